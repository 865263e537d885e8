#include "platform/win32/WindowsApi.h"

#include <share.h>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// The cause the class library's file exception gives for a system error code.
int CauseOfError(DWORD dwError)
{
    switch (dwError) {
    case ERROR_FILE_NOT_FOUND: return causeFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return causeBadPath;
    case ERROR_TOO_MANY_OPEN_FILES: return causeTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
    case ERROR_WRITE_PROTECT: return causeAccessDenied;
    case ERROR_SHARING_VIOLATION: return causeSharingViolation;
    case ERROR_LOCK_VIOLATION: return causeLockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return causeDiskFull;
    case ERROR_HANDLE_EOF: return causeEndOfFile;
    default: return causeGeneric;
    }
}

// Binary mode always: the text flag is dropped, so no line ends and no Ctrl+Z are ever translated.
std::wstring BinaryMode(const char* pszMode)
{
    std::wstring strMode;
    for (const char* p = pszMode; *p != '\0'; ++p) {
        if (*p != 't' && *p != 'b')
            strMode += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    }
    return strMode + L'b';
}

}  // namespace

FilePtr OpenFile(const std::string& strPath, const char* pszMode, ShareMode share)
{
    const bool bReading = pszMode[0] == 'r';
    if (faults::ShouldFail(bReading ? Operation::Open : Operation::Create)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FilePtr();
    }
    const int nShare = share == ShareMode::Exclusive ? _SH_DENYRW : _SH_DENYNO;
    return FilePtr(::_wfsopen(Wide(strPath).c_str(), BinaryMode(pszMode).c_str(), nShare));
}

bool CopyFile(const std::string& strFrom, const std::string& strTo)
{
    if (faults::ShouldFail(Operation::Copy)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return ::CopyFileW(Wide(strFrom).c_str(), Wide(strTo).c_str(), FALSE) != FALSE;
}

bool DeleteFile(const std::string& strPath)
{
    if (faults::ShouldFail(Operation::Delete)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return ::DeleteFileW(Wide(strPath).c_str()) != FALSE;
}

bool MoveFile(const std::string& strFrom, const std::string& strTo, int* pnCause)
{
    DWORD dwError = ERROR_SUCCESS;
    if (faults::ShouldFail(Operation::Rename))
        dwError = ERROR_ACCESS_DENIED;
    else if (!::MoveFileW(Wide(strFrom).c_str(), Wide(strTo).c_str()))
        dwError = ::GetLastError();
    if (pnCause != nullptr)
        *pnCause = dwError == ERROR_SUCCESS ? causeNone : CauseOfError(dwError);
    return dwError == ERROR_SUCCESS;
}

bool FileExists(const std::string& strPath)
{
    return ::GetFileAttributesW(Wide(strPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CreateDirectory(const std::string& strPath)
{
    return ::CreateDirectoryW(Wide(strPath).c_str(), nullptr) != FALSE;
}

// The search asks the system for every entry and applies our own match: the system's would also
// match the short 8.3 names ("*.txt" finding "a.txt0"), which no user sees.
std::vector<std::string> FindFiles(const std::string& strMask)
{
    std::vector<std::string> names;
    const std::size_t nSeparator = strMask.find_last_of("\\/:");
    const std::string strDir = nSeparator == std::string::npos ? std::string() : strMask.substr(0, nSeparator + 1);
    const std::string strNameMask = nSeparator == std::string::npos ? strMask : strMask.substr(nSeparator + 1);
    WIN32_FIND_DATAW data{};
    CFindHandle find(::FindFirstFileW(Wide(strDir + "*").c_str(), &data));
    if (!find.IsValid())
        return names;
    do {
        const std::string strName = Narrow(data.cFileName);
        if (strName == "." || strName == "..")
            continue;
        if (MatchesMask(strName, strNameMask))
            names.push_back(strName);
    } while (::FindNextFileW(find.Get(), &data));
    return names;
}

std::string GetCurrentDirectory()
{
    // The first call tells the size; the directory may change in between, so ask until it fits.
    DWORD dwSize = ::GetCurrentDirectoryW(0, nullptr);
    while (dwSize > 0) {
        std::wstring strBuffer(dwSize, L'\0');
        const DWORD dwLength = ::GetCurrentDirectoryW(dwSize, &strBuffer[0]);
        if (dwLength == 0)
            break;
        if (dwLength < dwSize) {
            strBuffer.resize(dwLength);
            return Narrow(strBuffer);
        }
        dwSize = dwLength;
    }
    return std::string();
}

bool SetCurrentDirectory(const std::string& strPath)
{
    if (faults::ShouldFail(Operation::SetCurrentDir)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return ::SetCurrentDirectoryW(Wide(strPath).c_str()) != FALSE;
}

}  // namespace platform
