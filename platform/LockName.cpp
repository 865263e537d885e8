#include "platform/LockName.h"

#include <utility>

#include "platform/Platform.h"

namespace platform {

bool IsLockName(const std::string& strName)
{
    // "." and ".." need their own test because the loop below accepts dots; 200 characters still
    // pass, 201 do not.
    if (strName.empty() || strName == "." || strName == ".." || strName.size() > 200)
        return false;
    for (char ch : strName) {
        const bool bPlain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                            ch == '-' || ch == '_' || ch == '.';
        if (!bPlain)
            return false;
    }
    return true;
}

// The handle's ownership moves the same way on both systems; only Release differs.
CNamedLock::~CNamedLock()
{
    Release();
}

CNamedLock::CNamedLock(CNamedLock&& other) noexcept
    : m_nHandle(other.m_nHandle), m_strPath(std::move(other.m_strPath)), m_strSystemPath(std::move(other.m_strSystemPath))
{
    other.m_nHandle = -1;
}

CNamedLock& CNamedLock::operator=(CNamedLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_nHandle = other.m_nHandle;
        m_strPath = std::move(other.m_strPath);
        m_strSystemPath = std::move(other.m_strSystemPath);
        other.m_nHandle = -1;
    }
    return *this;
}

}  // namespace platform
