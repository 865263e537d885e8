// Owners of Windows handles: one owner each, closed when it goes, never copied.
#pragma once

#include "platform/win32/WindowsApi.h"

namespace platform {

// A kernel object handle closed by CloseHandle (process, thread, file).
class CHandle {
public:
    CHandle() = default;
    explicit CHandle(HANDLE hHandle) : m_hHandle(hHandle) {}
    ~CHandle() { Close(); }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    CHandle(CHandle&& other) noexcept : m_hHandle(other.Detach()) {}
    CHandle& operator=(CHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_hHandle = other.Detach();
        }
        return *this;
    }

    HANDLE Get() const { return m_hHandle; }
    bool IsValid() const { return m_hHandle != nullptr && m_hHandle != INVALID_HANDLE_VALUE; }
    HANDLE Detach()
    {
        HANDLE hHandle = m_hHandle;
        m_hHandle = nullptr;
        return hHandle;
    }
    void Close()
    {
        if (IsValid())
            ::CloseHandle(m_hHandle);
        m_hHandle = nullptr;
    }

private:
    HANDLE m_hHandle = nullptr;
};

// A directory search handle closed by FindClose.
class CFindHandle {
public:
    CFindHandle() = default;
    explicit CFindHandle(HANDLE hFind) : m_hFind(hFind) {}
    ~CFindHandle() { Close(); }
    CFindHandle(const CFindHandle&) = delete;
    CFindHandle& operator=(const CFindHandle&) = delete;
    CFindHandle(CFindHandle&& other) noexcept : m_hFind(other.m_hFind) { other.m_hFind = INVALID_HANDLE_VALUE; }
    CFindHandle& operator=(CFindHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_hFind = other.m_hFind;
            other.m_hFind = INVALID_HANDLE_VALUE;
        }
        return *this;
    }

    HANDLE Get() const { return m_hFind; }
    bool IsValid() const { return m_hFind != INVALID_HANDLE_VALUE; }
    void Close()
    {
        if (IsValid())
            ::FindClose(m_hFind);
        m_hFind = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
};

}  // namespace platform
