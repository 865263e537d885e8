// Zarnell's own folder of the running user: made owner-only, taken only when it is still that.
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/posix/StateFolder.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

namespace {

std::string Variable(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? pszValue : "";
}

std::string HomeFolder()
{
    const std::string strHome = Variable("HOME");
    if (!strHome.empty())
        return strHome;
    const struct passwd* pEntry = getpwuid(geteuid());
    return pEntry != nullptr && pEntry->pw_dir != nullptr ? pEntry->pw_dir : "";
}

std::string StateFolderPath()
{
    std::string strFolder = Variable("ZARNELL_STATE_DIR");
    if (strFolder.empty()) {
        const std::string strXdg = Variable("XDG_STATE_HOME");
        if (!strXdg.empty() && strXdg[0] == '/') {
            strFolder = strXdg + "/zarnell";
        } else {
            const std::string strHome = HomeFolder();
            if (strHome.empty())
                return std::string();
            strFolder = strHome + "/.local/state/zarnell";
        }
    }
    while (strFolder.size() > 1 && strFolder.back() == '/')
        strFolder.pop_back();
    return strFolder;
}

// Every folder of the path that is missing, made 0700 (the umask can only take rights away). What
// exists already is left as it is: only the last folder is checked.
void MakeMissingFolders(const std::string& strFolder)
{
    for (std::size_t nEnd = strFolder.find('/', 1); ; nEnd = strFolder.find('/', nEnd + 1)) {
        const std::string strPart = strFolder.substr(0, nEnd);
        if (mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        if (nEnd == std::string::npos)
            return;
    }
}

}  // namespace

bool OwnStateFolder(std::string& strNative)
{
    strNative = StateFolderPath();
    if (faults::ShouldFail(Operation::StateFolder) || strNative.empty())
        return false;
    MakeMissingFolders(strNative);
    // Opened as itself: a link under the name fails here, whatever it leads to.
    const CUniqueFd fd(open(strNative.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsValid())
        return false;
    struct stat status {};
    return fstat(fd.Get(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & 077) == 0;
}

bool GetStateFolder(std::string& strFolder)
{
    std::string strNative;
    const bool bOurs = OwnStateFolder(strNative);
    strFolder = Utf8ToCp1251(strNative);
    return bOurs;
}

}  // namespace platform
