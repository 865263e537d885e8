// The window layer's handle kinds (owners of platform::CUniqueHandle), and the scope guards of COM
// and painting.
#pragma once

#include "platform/win32/Handle.h"

#include <objbase.h>
#include <shlobj.h>

namespace win32 {

// Icons of LoadImageW, destroyed with DestroyIcon.
struct IconHandleTraits : platform::NullInvalidTraits<HICON> {
    static void Close(Type hIcon) { DestroyIcon(hIcon); }
};
using CIconHandle = platform::CUniqueHandle<IconHandleTraits>;

// Shell item id lists, released with CoTaskMemFree.
struct ItemIdListTraits : platform::NullInvalidTraits<PIDLIST_ABSOLUTE> {
    static void Close(Type pidl) { CoTaskMemFree(pidl); }
};
using CItemIdList = platform::CUniqueHandle<ItemIdListTraits>;

// COM on this thread for the life of the object (the shell's dialogs want it).
class CComApartment {
public:
    CComApartment() : m_bInitialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~CComApartment()
    {
        if (m_bInitialised)
            CoUninitialize();
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;

private:
    bool m_bInitialised;
};

// A device context of BeginPaint, ended with EndPaint.
class CPaintDc {
public:
    explicit CPaintDc(HWND hwnd) : m_hwnd(hwnd) { m_hdc = BeginPaint(hwnd, &m_paint); }
    ~CPaintDc() { EndPaint(m_hwnd, &m_paint); }
    CPaintDc(const CPaintDc&) = delete;
    CPaintDc& operator=(const CPaintDc&) = delete;

    HDC Get() const { return m_hdc; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_paint{};
    HDC m_hdc = nullptr;
};

}  // namespace win32
