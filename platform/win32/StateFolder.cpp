// Zarnell's own folder of the running user: made owner-only, taken only when it is still that.
#include "platform/win32/WindowsApi.h"

#include <string>
#include <vector>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/OwnerOnlySecurity.h"
#include "platform/win32/StateFolder.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

std::wstring Variable(const wchar_t* pszName)
{
    const DWORD dwSize = ::GetEnvironmentVariableW(pszName, nullptr, 0);
    if (dwSize == 0)
        return std::wstring();
    std::wstring strValue(dwSize, L'\0');
    const DWORD dwLength = ::GetEnvironmentVariableW(pszName, &strValue[0], dwSize);
    if (dwLength == 0 || dwLength >= dwSize)
        return std::wstring();
    strValue.resize(dwLength);
    return strValue;
}

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

std::wstring StateFolderPath()
{
    std::wstring strFolder = Variable(L"ZARNELL_STATE_DIR");
    if (strFolder.empty()) {
        strFolder = Variable(L"LOCALAPPDATA");
        if (strFolder.empty())
            return std::wstring();
        if (!IsSeparator(strFolder.back()))
            strFolder += L'\\';
        strFolder += L"Zarnell";
    }
    // "C:\" keeps its separator; "D:\state\" does not.
    while (strFolder.size() > 3 && IsSeparator(strFolder.back()))
        strFolder.pop_back();
    return strFolder;
}

// Makes the folder and what is missing above it, each owner-only. What exists is left as it is.
void MakeMissingFolders(const std::wstring& strFolder, COwnerOnlySecurity& security, int nDepth)
{
    if (::CreateDirectoryW(strFolder.c_str(), security.Attributes()) || nDepth == 0 ||
        ::GetLastError() != ERROR_PATH_NOT_FOUND)
        return;
    std::size_t nEnd = strFolder.size();
    while (nEnd > 0 && !IsSeparator(strFolder[nEnd - 1]))
        --nEnd;
    while (nEnd > 0 && IsSeparator(strFolder[nEnd - 1]))
        --nEnd;
    if (nEnd == 0)
        return;
    MakeMissingFolders(strFolder.substr(0, nEnd), security, nDepth - 1);
    ::CreateDirectoryW(strFolder.c_str(), security.Attributes());
}

// The SID a token names in its TokenUser or TokenOwner entry.
std::vector<unsigned char> TokenEntry(HANDLE hToken, TOKEN_INFORMATION_CLASS what)
{
    DWORD dwSize = 0;
    ::GetTokenInformation(hToken, what, nullptr, 0, &dwSize);
    std::vector<unsigned char> entry(dwSize);
    if (dwSize == 0 || !::GetTokenInformation(hToken, what, entry.data(), dwSize, &dwSize))
        entry.clear();
    return entry;
}

// The folder's owner is this process's user, or the owner its token gives what it makes (the
// Administrators group for an elevated administrator).
bool IsOwnedByThisUser(HANDLE hFolder)
{
    DWORD dwSize = 0;
    ::GetKernelObjectSecurity(hFolder, OWNER_SECURITY_INFORMATION, nullptr, 0, &dwSize);
    if (dwSize == 0)
        return false;
    std::vector<unsigned char> descriptor(dwSize);
    PSID pOwner = nullptr;
    BOOL bDefaulted = FALSE;
    if (!::GetKernelObjectSecurity(hFolder, OWNER_SECURITY_INFORMATION, descriptor.data(), dwSize, &dwSize) ||
        !::GetSecurityDescriptorOwner(descriptor.data(), &pOwner, &bDefaulted) || pOwner == nullptr)
        return false;
    CHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
        return false;
    const std::vector<unsigned char> user = TokenEntry(token.Get(), TokenUser);
    if (!user.empty() && ::EqualSid(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, pOwner))
        return true;
    const std::vector<unsigned char> owner = TokenEntry(token.Get(), TokenOwner);
    return !owner.empty() && ::EqualSid(reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner, pOwner);
}

}  // namespace

bool OwnStateFolder(std::wstring& strPath)
{
    strPath = StateFolderPath();
    if (faults::ShouldFail(Operation::StateFolder) || strPath.empty())
        return false;
    COwnerOnlySecurity security(true);
    MakeMissingFolders(strPath, security, 32);
    // Opened as itself: a junction or symbolic link under the name is a reparse point here.
    CHandle folder(::CreateFileW(strPath.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder.IsValid())
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(folder.Get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && IsOwnedByThisUser(folder.Get());
}

bool GetStateFolder(std::string& strFolder)
{
    std::wstring strPath;
    const bool bOurs = OwnStateFolder(strPath);
    strFolder = Narrow(strPath);
    return bOurs;
}

}  // namespace platform
