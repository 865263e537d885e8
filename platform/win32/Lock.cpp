// Named locks between processes: a file of Zarnell's own folder held open without sharing.
#include "platform/win32/WindowsApi.h"

#include "platform/Faults.h"
#include "platform/LockName.h"
#include "platform/Platform.h"
#include "platform/win32/StateFolder.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// No sharing keeps every other opener out while the holder lives; the system removes the file when
// the handle closes, also when the process is killed. A link or junction planted under the name is
// opened as itself, never followed. The handle is not inheritable: the Designer started meanwhile
// never holds the lock.
HANDLE OpenLockFile(const std::wstring& strPath, DWORD dwDisposition)
{
    return ::CreateFileW(strPath.c_str(), GENERIC_READ | DELETE, 0, nullptr, dwDisposition,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IsPlainFile(HANDLE hFile)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(hFile, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           info.nNumberOfLinks == 1;
}

}  // namespace

CNamedLock::Result CNamedLock::Acquire(const std::string& strName)
{
    Release();
    m_strPath.clear();
    if (!IsLockName(strName))
        return Result::Failed;
    // A folder of another user's could hold a file planted under the name that keeps every run
    // out; such a folder fails the lock rather than be used.
    std::wstring strFolder;
    const bool bFolder = OwnStateFolder(strFolder);
    const std::wstring strPath = strFolder + L"\\" + Wide(strName);
    m_strPath = Narrow(strPath);
    if (!bFolder || faults::ShouldFail(Operation::Lock))
        return Result::Failed;
    // A file that a holder has just closed is still being removed for a moment (access denied);
    // between a failed create and the open the holder may have gone (not found).
    for (int nAttempt = 0; nAttempt < 20; ++nAttempt) {
        HANDLE hFile = OpenLockFile(strPath, CREATE_NEW);
        if (hFile == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS)
            hFile = OpenLockFile(strPath, OPEN_EXISTING);
        if (hFile != INVALID_HANDLE_VALUE) {
            if (!IsPlainFile(hFile)) {
                ::CloseHandle(hFile);
                return Result::Failed;
            }
            m_nHandle = reinterpret_cast<std::intptr_t>(hFile);
            return Result::Held;
        }
        const DWORD dwError = ::GetLastError();
        if (dwError == ERROR_SHARING_VIOLATION)
            return Result::InUse;
        if (dwError != ERROR_ACCESS_DENIED && dwError != ERROR_FILE_NOT_FOUND)
            return Result::Failed;
        ::Sleep(10);
    }
    return Result::Failed;
}

void CNamedLock::Release()
{
    if (m_nHandle == -1)
        return;
    ::CloseHandle(reinterpret_cast<HANDLE>(m_nHandle));
    m_nHandle = -1;
}

}  // namespace platform
