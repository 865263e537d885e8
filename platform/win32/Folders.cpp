// Folder identity and the form of paths on the command lines of other programs.
#include "platform/win32/WindowsApi.h"

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// A folder opened for its attributes only: any program may go on using it meanwhile.
CHandle OpenFolder(const std::wstring& strPath)
{
    return CHandle(::CreateFileW(strPath.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool IdOfHandle(const CHandle& handle, FolderId& id, bool bFolderOnly = true)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.IsValid() || !::GetFileInformationByHandle(handle.Get(), &info) ||
        (bFolderOnly && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0))
        return false;
    id.nVolume = info.dwVolumeSerialNumber;
    id.nIndex = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}

// The path the system resolved the folder to, links followed, in the ordinary "C:\..." or
// "\\server\share\..." form (the "\\?\" prefix taken off, so that ".." is resolved again).
std::wstring FinalPath(const CHandle& folder)
{
    DWORD dwSize = ::GetFinalPathNameByHandleW(folder.Get(), nullptr, 0, FILE_NAME_NORMALIZED);
    while (dwSize > 0) {
        std::wstring strBuffer(dwSize, L'\0');
        const DWORD dwLength = ::GetFinalPathNameByHandleW(folder.Get(), &strBuffer[0], dwSize, FILE_NAME_NORMALIZED);
        if (dwLength == 0)
            break;
        if (dwLength < dwSize) {
            strBuffer.resize(dwLength);
            if (strBuffer.compare(0, 8, L"\\\\?\\UNC\\") == 0)
                return L"\\\\" + strBuffer.substr(8);
            if (strBuffer.compare(0, 4, L"\\\\?\\") == 0)
                return strBuffer.substr(4);
            return strBuffer;
        }
        dwSize = dwLength;
    }
    return std::wstring();
}

}  // namespace

bool GetFolderId(const std::string& strPath, FolderId& id)
{
    return !strPath.empty() && IdOfHandle(OpenFolder(Wide(strPath)), id);
}

// Attributes alone are no access the sharing of another open handle keeps out, and the backup
// semantics open files and folders alike.
bool GetFileId(const std::string& strPath, FolderId& id)
{
    return !strPath.empty() && IdOfHandle(OpenFolder(Wide(strPath)), id, false);
}

bool IsRootFolder(const std::string& strPath)
{
    if (faults::IsRootStandIn(strPath))
        return true;
    const CHandle folder = strPath.empty() ? CHandle() : OpenFolder(Wide(strPath));
    FolderId id;
    if (!IdOfHandle(folder, id))
        return false;
    // Only a root is its own parent. The parent is taken of the resolved path: ".." of a link's
    // own spelling would be the folder that holds the link.
    std::wstring strFinal = FinalPath(folder);
    if (strFinal.empty())
        strFinal = Wide(strPath);
    if (strFinal.back() != L'\\' && strFinal.back() != L'/')
        strFinal += L'\\';
    FolderId parent;
    return IdOfHandle(OpenFolder(strFinal + L".."), parent) && parent == id;
}

bool SlashBeginsAbsolutePaths()
{
    return false;
}

std::string SystemPathForm(const std::string& strPath)
{
    return strPath;
}

std::string GetCurrentDirectory()
{
    bool bExact = false;
    return GetCurrentDirectory(bExact);
}

std::string GetCurrentDirectory(bool& bExact)
{
    bExact = false;
    // The first call tells the size; the directory may change in between, so ask until it fits.
    DWORD dwSize = ::GetCurrentDirectoryW(0, nullptr);
    while (dwSize > 0) {
        std::wstring strBuffer(dwSize, L'\0');
        const DWORD dwLength = ::GetCurrentDirectoryW(dwSize, &strBuffer[0]);
        if (dwLength == 0)
            break;
        if (dwLength < dwSize) {
            std::string strDir;
            bExact = Utf16ToCp1251Exact(std::u16string(strBuffer.begin(), strBuffer.begin() + dwLength), strDir);
            return strDir;
        }
        dwSize = dwLength;
    }
    return std::string();
}

}  // namespace platform
