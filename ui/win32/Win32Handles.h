// Thin owners of Windows handles: one class per kind, not copyable, movable where a caller needs it.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

namespace win32 {

class CIconHandle {
public:
    CIconHandle() = default;
    explicit CIconHandle(HICON hIcon) : m_hIcon(hIcon) {}
    ~CIconHandle() { Close(); }
    CIconHandle(const CIconHandle&) = delete;
    CIconHandle& operator=(const CIconHandle&) = delete;
    CIconHandle(CIconHandle&& other) noexcept : m_hIcon(other.Detach()) {}
    CIconHandle& operator=(CIconHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_hIcon = other.Detach();
        }
        return *this;
    }

    HICON Get() const { return m_hIcon; }
    HICON Detach()
    {
        HICON hIcon = m_hIcon;
        m_hIcon = nullptr;
        return hIcon;
    }
    void Close()
    {
        if (m_hIcon != nullptr)
            DestroyIcon(m_hIcon);
        m_hIcon = nullptr;
    }

private:
    HICON m_hIcon = nullptr;
};

// A shell item id list, released with CoTaskMemFree.
class CItemIdList {
public:
    CItemIdList() = default;
    explicit CItemIdList(PIDLIST_ABSOLUTE pidl) : m_pidl(pidl) {}
    ~CItemIdList() { CoTaskMemFree(m_pidl); }
    CItemIdList(const CItemIdList&) = delete;
    CItemIdList& operator=(const CItemIdList&) = delete;

    PIDLIST_ABSOLUTE Get() const { return m_pidl; }
    PIDLIST_ABSOLUTE* Receive()
    {
        CoTaskMemFree(m_pidl);
        m_pidl = nullptr;
        return &m_pidl;
    }

private:
    PIDLIST_ABSOLUTE m_pidl = nullptr;
};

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
