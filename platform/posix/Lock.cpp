// Named locks between processes: flock on a file of Zarnell's own folder of the running user.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/LockName.h"
#include "platform/Platform.h"
#include "platform/posix/StateFolder.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

namespace {

// A file another user made, or one with a second name or rights for others, is nobody's lock file
// of ours: taking it would let another program hold our runs off or see them.
bool IsOurLockFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1 &&
           (status.st_mode & 077) == 0;
}

// Opens the lock file: created anew exclusively, or the one there, neither through a link.
CUniqueFd OpenLockFile(const std::string& strNative)
{
    CUniqueFd fd(open(strNative.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.IsValid() || errno != EEXIST)
        return fd;
    return CUniqueFd(open(strNative.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

CNamedLock::Result CNamedLock::Acquire(const std::string& strName)
{
    Release();
    m_strPath.clear();
    m_strSystemPath.clear();
    if (!IsLockName(strName))
        return Result::Failed;
    // A folder of another user's, or one that others may enter, could hold a file planted under the
    // name that keeps every run out; such a folder fails the lock rather than be used.
    std::string strFolder;
    const bool bFolder = OwnStateFolder(strFolder);
    const std::string strNative = strFolder + "/" + strName;
    m_strPath = Utf8ToCp1251(strNative);
    if (!bFolder || faults::ShouldFail(Operation::Lock))
        return Result::Failed;
    m_strSystemPath = strNative;
    // The holder removes the file before it lets go: a taker that locked a file whose name has gone,
    // or leads to a newer file, holds nothing and tries again.
    for (int nAttempt = 0; nAttempt < 100; ++nAttempt) {
        CUniqueFd fd = OpenLockFile(strNative);
        if (!fd.IsValid()) {
            if (errno == ENOENT)
                continue;  // removed between the two opens
            return Result::Failed;
        }
        struct stat opened {};
        if (fstat(fd.Get(), &opened) != 0)
            return Result::Failed;
        if (opened.st_nlink == 0)
            continue;  // let go and removed by its holder since the open: its name leads elsewhere now
        if (!IsOurLockFile(opened))
            return Result::Failed;
        faults::ReachLockStep(faults::LockStep::Opened);
        if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? Result::InUse : Result::Failed;
        struct stat named {};
        if (lstat(strNative.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            m_nHandle = fd.Release();
            return Result::Held;
        }
    }
    return Result::Failed;
}

void CNamedLock::Release()
{
    if (m_nHandle == -1)
        return;
    // The lock goes with the owner, last: the file is removed while still locked, so that no one
    // takes the name's file between the two steps.
    const CUniqueFd fd(static_cast<int>(m_nHandle));
    m_nHandle = -1;
    struct stat opened {};
    struct stat named {};
    const std::string& strNative = m_strSystemPath;
    if (fstat(fd.Get(), &opened) == 0 && lstat(strNative.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        faults::ReachLockStep(faults::LockStep::Removing);
        unlink(strNative.c_str());
    }
    faults::ReachLockStep(faults::LockStep::Releasing);
}

}  // namespace platform
