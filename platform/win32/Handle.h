// Owners of Windows handles: one owner each, closed when it goes, never copied.
#pragma once

#include "platform/win32/WindowsApi.h"

namespace platform {

// The one owner of a handle of some kind. Traits name the kind:
//   using Type = ...;                 the handle type
//   static Type Invalid();            what an empty owner holds
//   static bool IsValid(Type handle); false for every value that owns nothing
//   static void Close(Type handle);   frees a valid handle
// Copies are refused (a copy would close the handle twice); a move hands the handle over and
// leaves the source empty.
template <typename Traits>
class CUniqueHandle {
public:
    using Type = typename Traits::Type;

    CUniqueHandle() = default;
    explicit CUniqueHandle(Type hHandle) : m_hHandle(hHandle) {}
    ~CUniqueHandle() { Close(); }
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;
    CUniqueHandle(CUniqueHandle&& other) noexcept : m_hHandle(other.Detach()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_hHandle = other.Detach();
        }
        return *this;
    }

    Type Get() const { return m_hHandle; }
    bool IsValid() const { return Traits::IsValid(m_hHandle); }
    // Gives the handle up without closing it; the owner is empty afterwards.
    Type Detach()
    {
        const Type hHandle = m_hHandle;
        m_hHandle = Traits::Invalid();
        return hHandle;
    }
    // Closes the handle if it is valid; the owner is empty afterwards.
    void Close()
    {
        if (IsValid())
            Traits::Close(m_hHandle);
        m_hHandle = Traits::Invalid();
    }
    // Closes the handle and returns the place for a function that hands out a new one through
    // an out parameter; the owner takes whatever is written there.
    Type* Receive()
    {
        Close();
        return &m_hHandle;
    }

private:
    Type m_hHandle = Traits::Invalid();
};

// The handle type and the empty value of the kinds where null, and only null, owns nothing; such
// a kind adds its Close.
template <typename T>
struct NullInvalidTraits {
    using Type = T;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type handle) { return handle != nullptr; }
};

// Kernel objects (process, thread, file): functions report failure with either null or
// INVALID_HANDLE_VALUE, so neither is owned.
struct KernelHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type hHandle) { return hHandle != nullptr && hHandle != INVALID_HANDLE_VALUE; }
    static void Close(Type hHandle) { ::CloseHandle(hHandle); }
};
using CHandle = CUniqueHandle<KernelHandleTraits>;

// Directory searches of FindFirstFileW, which fails with INVALID_HANDLE_VALUE only.
struct FindHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type hFind) { return hFind != INVALID_HANDLE_VALUE; }
    static void Close(Type hFind) { ::FindClose(hFind); }
};
using CFindHandle = CUniqueHandle<FindHandleTraits>;

}  // namespace platform
