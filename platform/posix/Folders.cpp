// Folder identity and the form of paths on the command lines of other programs.
#include <sys/stat.h>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"

namespace platform {

bool GetFolderId(const std::string& strPath, FolderId& id)
{
    struct stat status {};
    if (strPath.empty() || stat(NativePath(strPath).c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    id.nVolume = static_cast<std::uint64_t>(status.st_dev);
    id.nIndex = static_cast<std::uint64_t>(status.st_ino);
    return true;
}

namespace {

bool IsRootStandIn(const std::string& strPath)
{
    const std::string& strStandIn = faults::RootStandIn();
    FolderId folder;
    FolderId standIn;
    return !strStandIn.empty() && GetFolderId(strPath, folder) && GetFolderId(strStandIn, standIn) && folder == standIn;
}

}  // namespace

bool IsRootFolder(const std::string& strPath)
{
    if (IsRootStandIn(strPath))
        return true;
    // Only the root is its own parent; ".." after a link is the parent of the link's target.
    FolderId folder;
    FolderId parent;
    return GetFolderId(strPath, folder) && GetFolderId(strPath + "/..", parent) && folder == parent;
}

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
