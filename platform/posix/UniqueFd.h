// The one owner of a POSIX file descriptor, as CUniqueHandle is of a Windows handle: closed when it
// goes, never copied.
#pragma once

#include <unistd.h>

#include <cerrno>

namespace platform {

// Copies are refused (a copy would close the descriptor twice); a move hands it over and leaves
// the source empty. The destructor's close cannot report anything: where the result of a close
// counts (a written file whose last data it may carry), the owner calls CheckedClose and looks.
class CUniqueFd {
public:
    CUniqueFd() = default;
    explicit CUniqueFd(int nFd) : m_nFd(nFd) {}
    ~CUniqueFd() { Close(); }
    CUniqueFd(const CUniqueFd&) = delete;
    CUniqueFd& operator=(const CUniqueFd&) = delete;
    CUniqueFd(CUniqueFd&& other) noexcept : m_nFd(other.Release()) {}
    CUniqueFd& operator=(CUniqueFd&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_nFd = other.Release();
        }
        return *this;
    }

    int Get() const { return m_nFd; }
    bool IsValid() const { return m_nFd >= 0; }
    // Gives the descriptor up without closing it (to fdopen, say); the owner is empty afterwards.
    int Release()
    {
        const int nFd = m_nFd;
        m_nFd = -1;
        return nFd;
    }
    // Closes the descriptor if there is one; the owner is empty afterwards. errno stays what it
    // was, so that a failure being returned keeps the cause it was found with.
    void Close()
    {
        if (m_nFd >= 0) {
            const int nError = errno;
            static_cast<void>(::close(m_nFd));
            errno = nError;
        }
        m_nFd = -1;
    }
    // Closes the descriptor and tells whether the close succeeded; false when there was none.
    [[nodiscard]] bool CheckedClose()
    {
        const int nFd = Release();
        return nFd >= 0 && ::close(nFd) == 0;
    }

private:
    int m_nFd = -1;
};

}  // namespace platform
