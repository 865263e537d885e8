#include <fcntl.h>
#include <unistd.h>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

bool SyncPath(const std::string& strNativePath, int nFlags)
{
    const int nFd = open(strNativePath.c_str(), nFlags | O_CLOEXEC);
    if (nFd < 0)
        return false;
    const bool bSynced = fsync(nFd) == 0;
    return close(nFd) == 0 && bSynced;
}

std::string DirectoryOf(const std::string& strNativePath)
{
    const std::size_t nSlash = strNativePath.find_last_of('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strNativePath.substr(0, nSlash);
}

}  // namespace

bool ReplaceExistingFile(const std::string& strFrom, const std::string& strTo)
{
    if (faults::ShouldFail(Operation::Rename))
        return false;
    const std::string strNativeFrom = NativePath(strFrom);
    const std::string strNativeTo = NativePath(strTo);
    // Without the sync a crash soon after the rename can leave the new name on an empty file.
    if (!SyncPath(strNativeFrom, O_RDONLY))
        return false;
    if (rename(strNativeFrom.c_str(), strNativeTo.c_str()) != 0)
        return false;
    // The rename itself lives in the directory; when that cannot be synced the file is still whole.
    SyncPath(DirectoryOf(strNativeTo), O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace platform
