#include "platform/win32/WindowsApi.h"

#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Faults.h"
#include "platform/ModuleFileNames.h"
#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/OwnEntry.h"
#include "platform/win32/OwnerOnlySecurity.h"
#include "platform/win32/WideText.h"

namespace platform {

HANDLE CreateOwnEntry(const std::wstring& strPath, DWORD dwAccess, DWORD dwShare)
{
    std::wstring strFull(MAX_PATH, L'\0');
    for (;;) {
        const DWORD dwLength = ::GetFullPathNameW(strPath.c_str(), static_cast<DWORD>(strFull.size()), &strFull[0], nullptr);
        if (dwLength == 0)
            return INVALID_HANDLE_VALUE;
        if (dwLength < strFull.size()) {
            strFull.resize(dwLength);
            break;
        }
        strFull.assign(dwLength + 1, L'\0');
    }
    for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
        const std::wstring strNew = strFull + Wide(TemporaryEnding(nTry));
        HANDLE hFile = ::CreateFileW(strNew.c_str(), dwAccess | DELETE, dwShare, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE) {
            const DWORD dwError = ::GetLastError();
            if (dwError == ERROR_FILE_EXISTS || dwError == ERROR_ALREADY_EXISTS)
                continue;
            return hFile;
        }
        const DWORD dwNameBytes = static_cast<DWORD>(strFull.size() * sizeof(wchar_t));
        std::vector<unsigned char> info(sizeof(FILE_RENAME_INFO) + dwNameBytes);
        FILE_RENAME_INFO* pRename = reinterpret_cast<FILE_RENAME_INFO*>(info.data());
        pRename->ReplaceIfExists = TRUE;
        pRename->RootDirectory = nullptr;
        pRename->FileNameLength = dwNameBytes;
        std::memcpy(pRename->FileName, strFull.c_str(), dwNameBytes);
        if (::SetFileInformationByHandle(hFile, FileRenameInfo, pRename, static_cast<DWORD>(info.size())))
            return hFile;
        const DWORD dwError = ::GetLastError();
        // Its one member is named by the macro DeleteFile, which windows.h defined; set it in order.
        FILE_DISPOSITION_INFO dispose{TRUE};
        ::SetFileInformationByHandle(hFile, FileDispositionInfo, &dispose, sizeof dispose);
        ::CloseHandle(hFile);
        ::SetLastError(dwError);
        return INVALID_HANDLE_VALUE;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Puts an empty file of our own in place of the entry, then marks that file for deletion through
// its handle, so a link is removed and not followed. The name disappears when the handle is
// closed.
bool RemoveOwnEntry(const std::wstring& strPath)
{
    HANDLE hFile = CreateOwnEntry(strPath, GENERIC_WRITE, 0);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    FILE_DISPOSITION_INFO dispose{TRUE};
    const bool bRemoved = ::SetFileInformationByHandle(hFile, FileDispositionInfo, &dispose, sizeof dispose) != FALSE;
    const DWORD dwError = ::GetLastError();
    ::CloseHandle(hFile);
    ::SetLastError(dwError);
    return bRemoved;
}

namespace {

// The cause the class library's file exception gives for a system error code.
int CauseOfError(DWORD dwError)
{
    // An existing target counts as access denied, which is what MoveFile reports when strTo is
    // taken. Codes not listed become causeGeneric.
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

// The system error a refused name reports: a folder or a device is not a file to open.
HANDLE Refuse(HANDLE hFile, DWORD dwError)
{
    if (hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(hFile);
    ::SetLastError(dwError);
    return INVALID_HANDLE_VALUE;
}


// The handle OpenFile gives a stream: a disk file that is not a folder, never a device, a pipe or a
// console; the program's own file never through a link (FILE_FLAG_OPEN_REPARSE_POINT opens a link as
// itself, and its attributes tell it). "w" empties the file only once all of that is known.
HANDLE OpenHandle(const std::wstring& strPath, const char* pszMode, ShareMode share, NameRule rule)
{
    const bool bPlus = std::strchr(pszMode, '+') != nullptr;
    const bool bWriting = pszMode[0] != 'r';
    const bool bOwn = rule == NameRule::OwnEntry;
    DWORD dwAccess = 0;
    DWORD dwDisposition = OPEN_EXISTING;
    switch (pszMode[0]) {
    case 'r': dwAccess = GENERIC_READ | (bPlus ? GENERIC_WRITE : 0); break;
    case 'w':
    case 'a':
        dwAccess = GENERIC_WRITE | (bPlus ? GENERIC_READ : 0);
        // CREATE_ALWAYS would empty an existing file before the checks below could refuse it.
        dwDisposition = OPEN_ALWAYS;
        break;
    default: return Refuse(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
    }
    // GetFileAttributesW tells a link by its own attributes, without following it.
    const DWORD dwFound = ::GetFileAttributesW(strPath.c_str());
    if (dwFound != INVALID_FILE_ATTRIBUTES && (dwFound & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Refuse(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
    // Share mode 0 makes other opens of the file fail while this handle is held; the other mode
    // lets them read and write, but not delete or rename.
    const DWORD dwShare = share == ShareMode::Exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE hFile = INVALID_HANDLE_VALUE;
    if (bOwn && pszMode[0] == 'w') {
        hFile = CreateOwnEntry(strPath, dwAccess, dwShare);
        if (hFile == INVALID_HANDLE_VALUE)
            return hFile;
    } else if (bOwn && dwFound != INVALID_FILE_ATTRIBUTES && (dwFound & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return Refuse(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
    } else {
        // No entry was found at the name, so one that appears in the meantime makes the call fail
        // instead of being opened.
        if (bOwn && bWriting && dwFound == INVALID_FILE_ATTRIBUTES)
            dwDisposition = CREATE_NEW;
        hFile = ::CreateFileW(strPath.c_str(), dwAccess, dwShare, nullptr, dwDisposition,
                              FILE_ATTRIBUTE_NORMAL | (bOwn ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return hFile;
    }
    // A device name such as NUL opens without error, so the type is asked of the handle itself.
    if (::GetFileType(hFile) != FILE_TYPE_DISK)
        return Refuse(hFile, ERROR_ACCESS_DENIED);
    // Attributes are read again from the open handle, since the entry may have changed after
    // GetFileAttributesW looked at it.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(hFile, &info))
        return Refuse(hFile, ::GetLastError());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (bOwn && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0))
        return Refuse(hFile, ERROR_ACCESS_DENIED);
    // Appending to the program's own file never writes into a file with other names besides.
    if (bOwn && bWriting && info.nNumberOfLinks > 1)
        return Refuse(hFile, ERROR_ACCESS_DENIED);
    if (pszMode[0] == 'w') {
        LARGE_INTEGER start{};
        if (!::SetFilePointerEx(hFile, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(hFile))
            return Refuse(hFile, ::GetLastError());
    }
    return hFile;
}

}  // namespace

FilePtr OpenFile(const std::string& strPath, const char* pszMode, ShareMode share, NameRule rule)
{
    const bool bReading = pszMode[0] == 'r';
    if (faults::ShouldFail(bReading ? Operation::Open : Operation::Create, strPath)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FilePtr();
    }
    HANDLE hFile = OpenHandle(Wide(strPath), pszMode, share, rule);
    if (hFile == INVALID_HANDLE_VALUE)
        return FilePtr();
    const bool bPlus = std::strchr(pszMode, '+') != nullptr;
    int nFlags = _O_BINARY;
    if (bReading && !bPlus)
        nFlags |= _O_RDONLY;
    if (pszMode[0] == 'a')
        nFlags |= _O_APPEND;
    const int nFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(hFile), nFlags);
    if (nFd < 0) {
        ::CloseHandle(hFile);
        return FilePtr();
    }
    std::string strMode(1, pszMode[0]);
    if (bPlus)
        strMode += '+';
    strMode += 'b';
    std::FILE* pFile = ::_fdopen(nFd, strMode.c_str());
    if (pFile == nullptr)
        ::_close(nFd);
    return FilePtr(pFile);
}

bool SyncFile(std::FILE* pFile, const std::string& strName)
{
    if (pFile == nullptr || std::fflush(pFile) != 0)
        return false;
    if (faults::ShouldFail(Operation::Sync, strName)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!faults::SyncsEnabled())
        return true;
    return ::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(pFile)))) != FALSE;
}

bool CopyFile(const std::string& strFrom, const std::string& strTo)
{
    if (faults::ShouldFail(Operation::Copy, strTo)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return ::CopyFileW(Wide(strFrom).c_str(), Wide(strTo).c_str(), FALSE) != FALSE;
}

bool DeleteFile(const std::string& strPath)
{
    if (faults::ShouldFail(Operation::Delete, strPath)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Removed as an entry: DeleteFileW itself would do so on Windows, but under Wine it removes the
    // file that a host's link of that name leads to.
    const std::wstring strWide = Wide(strPath);
    const DWORD dwAttributes = ::GetFileAttributesW(strWide.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if ((dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if ((dwAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        return ::DeleteFileW(strWide.c_str()) != FALSE;
    return RemoveOwnEntry(strWide);
}

bool MoveFile(const std::string& strFrom, const std::string& strTo, int* pnCause)
{
    DWORD dwError = ERROR_SUCCESS;
    if (faults::ShouldFail(Operation::Rename, strTo))
        dwError = ERROR_ACCESS_DENIED;
    else if (!::MoveFileW(Wide(strFrom).c_str(), Wide(strTo).c_str()))
        dwError = ::GetLastError();
    if (pnCause != nullptr)
        *pnCause = dwError == ERROR_SUCCESS ? causeNone : CauseOfError(dwError);
    return dwError == ERROR_SUCCESS;
}

bool FileExists(const std::string& strPath)
{
    // A folder counts as existing too, and a name whose attributes cannot be read counts as
    // absent.
    return ::GetFileAttributesW(Wide(strPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CreateDirectory(const std::string& strPath)
{
    // Makes one level only: the parent must exist, and a folder already there gives false.
    return ::CreateDirectoryW(Wide(strPath).c_str(), nullptr) != FALSE;
}

bool CreateOwnFolder(const std::string& strPath)
{
    if (faults::ShouldFail(Operation::Create, strPath))
        return false;
    // CreateDirectoryW never makes its folder through what is already there, a link included.
    COwnerOnlySecurity security(true);
    return ::CreateDirectoryW(Wide(strPath).c_str(), security.Attributes()) != FALSE;
}

bool RemoveEmptyFolder(const std::string& strPath)
{
    if (faults::ShouldFail(Operation::Delete, strPath))
        return false;
    const std::wstring strWide = Wide(strPath);
    // A reparse point of the name is somebody's link: it stays.
    const DWORD dwAttributes = ::GetFileAttributesW(strWide.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    return ::RemoveDirectoryW(strWide.c_str()) != FALSE;
}

// The search asks the system for every entry and applies our own match: the system's would also
// match the short 8.3 names ("*.txt" finding "a.txt0"), which no user sees.
std::vector<std::string> FindFiles(const std::string& strMask)
{
    std::vector<std::string> names;
    // "logs\*.txt" splits into "logs\" and "*.txt". The separator stays with the folder, so
    // "C:*.txt" searches the current directory of drive C and not its root.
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
        // Names are returned without the folder part, and folders that match are listed along with
        // files.
        if (MatchesMask(strName, strNameMask))
            names.push_back(strName);
    } while (::FindNextFileW(find.Get(), &data));
    return names;
}

bool SetCurrentDirectory(const std::string& strPath)
{
    if (faults::ShouldFail(Operation::SetCurrentDir)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The current directory belongs to the whole process, so relative paths in every thread
    // resolve against the new one.
    return ::SetCurrentDirectoryW(Wide(strPath).c_str()) != FALSE;
}

}  // namespace platform
