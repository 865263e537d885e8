// Named locks between processes: flock on a file of the system's temporary folder.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/LockName.h"
#include "platform/Platform.h"

namespace platform {

namespace {

std::string TemporaryFolder()
{
    const char* pszFolder = std::getenv("TMPDIR");
    std::string strFolder = pszFolder != nullptr && *pszFolder != '\0' ? pszFolder : "/tmp";
    while (strFolder.size() > 1 && strFolder.back() == '/')
        strFolder.pop_back();
    return strFolder;
}

// A file another user made, or one with a second name or rights for others, is nobody's lock file
// of ours: taking it would let another program hold our runs off or see them.
bool IsOurLockFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1 &&
           (status.st_mode & 077) == 0;
}

// Opens the lock file: created anew exclusively, or the one there, neither through a link.
int OpenLockFile(const std::string& strNative)
{
    const int fd = open(strNative.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    return open(strNative.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

CNamedLock::Result CNamedLock::Acquire(const std::string& strName)
{
    Release();
    m_strPath.clear();
    if (!IsLockName(strName))
        return Result::Failed;
    const std::string strNative = TemporaryFolder() + "/" + strName;
    m_strPath = Utf8ToCp1251(strNative);
    if (faults::ShouldFail(Operation::Lock))
        return Result::Failed;
    // The holder removes the file before it lets go: a taker that locked a file whose name has gone,
    // or leads to a newer file, holds nothing and tries again.
    for (int nAttempt = 0; nAttempt < 100; ++nAttempt) {
        const int fd = OpenLockFile(strNative);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;  // removed between the two opens
            return Result::Failed;
        }
        struct stat opened {};
        if (fstat(fd, &opened) != 0 || !IsOurLockFile(opened)) {
            close(fd);
            return Result::Failed;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int nError = errno;
            close(fd);
            return nError == EWOULDBLOCK ? Result::InUse : Result::Failed;
        }
        struct stat named {};
        if (lstat(strNative.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            m_nHandle = fd;
            return Result::Held;
        }
        close(fd);
    }
    return Result::Failed;
}

void CNamedLock::Release()
{
    if (m_nHandle == -1)
        return;
    const int fd = static_cast<int>(m_nHandle);
    m_nHandle = -1;
    // Removed while still locked, so that no one takes the name's file between the two steps.
    struct stat opened {};
    struct stat named {};
    const std::string strNative = TemporaryFolder() + "/" + m_strPath.substr(m_strPath.rfind('/') + 1);
    if (fstat(fd, &opened) == 0 && lstat(strNative.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        unlink(strNative.c_str());
    close(fd);
}

}  // namespace platform
