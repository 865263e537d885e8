// Folder identity and the form of paths on the command lines of other programs.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"

namespace platform {

// Follows links, so a link to a folder gives the target's id. On failure id keeps what the caller
// had in it.
bool GetFolderId(const std::string& strPath, FolderId& id)
{
    struct stat status {};
    if (strPath.empty() || stat(NativePath(strPath).c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    id.nVolume = static_cast<std::uint64_t>(status.st_dev);
    id.nIndex = static_cast<std::uint64_t>(status.st_ino);
    return true;
}

// Like GetFolderId but for a path of any kind, folders included; two hard links to one file give
// equal ids.
bool GetFileId(const std::string& strPath, FolderId& id)
{
    struct stat status {};
    if (strPath.empty() || stat(NativePath(strPath).c_str(), &status) != 0)
        return false;
    id.nVolume = static_cast<std::uint64_t>(status.st_dev);
    id.nIndex = static_cast<std::uint64_t>(status.st_ino);
    return true;
}

bool IsRootFolder(const std::string& strPath)
{
    if (faults::IsRootStandIn(strPath))
        return true;
    // Only the root is its own parent; ".." after a link is the parent of the link's target.
    FolderId folder;
    FolderId parent;
    // "/usr" is compared with "/usr/..", a different inode, while "/" and "//.." are the same one.
    // An empty or missing path fails the first call and counts as no root.
    return GetFolderId(strPath, folder) && GetFolderId(strPath + "/..", parent) && folder == parent;
}

std::string GetCurrentDirectory()
{
    bool bExact = false;
    return GetCurrentDirectory(bExact);
}

std::string GetCurrentDirectory(bool& bExact)
{
    std::string strDir;
    const std::string strNative = NativeCurrentDirectory();
    // An empty native path skips the conversion, leaving the result empty and bExact false.
    bExact = !strNative.empty() && Utf8ToCp1251Exact(strNative, strDir);
    return strDir;
}

bool SlashBeginsAbsolutePaths()
{
    return true;
}

// Stays in code page 1251, unlike NativePath; each character there is one byte, so the bytewise
// swap cannot split one.
std::string SystemPathForm(const std::string& strPath)
{
    std::string strForm = strPath;
    for (char& ch : strForm) {
        if (ch == '\\')
            ch = '/';
    }
    return strForm;
}

}  // namespace platform
