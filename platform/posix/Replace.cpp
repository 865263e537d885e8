#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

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

// The name of the file a path leads to: every link on the last component followed, a relative link
// read from the link's own folder. A name that leads nowhere (a missing file, a dangling link) is
// the name a new file takes. False for a loop of links.
bool FollowLinks(std::string& strNative)
{
    for (int nHops = 0; nHops < 40; ++nHops) {
        struct stat status {};
        if (lstat(strNative.c_str(), &status) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(status.st_mode))
            return true;
        std::string strTarget(PATH_MAX, '\0');
        const ssize_t nLength = readlink(strNative.c_str(), &strTarget[0], strTarget.size());
        if (nLength <= 0 || static_cast<std::size_t>(nLength) >= strTarget.size())
            return false;
        strTarget.resize(static_cast<std::size_t>(nLength));
        strNative = strTarget[0] == '/' ? strTarget : DirectoryOf(strNative) + "/" + strTarget;
    }
    return false;
}

// The mode a file created now gets from the process's umask.
mode_t DefaultFileMode()
{
    const mode_t nMask = umask(0);
    umask(nMask);
    return 0666 & ~nMask;
}

// Root may write any file; a file the user took every write bit from is still not to be replaced.
bool MayReplace(const std::string& strNative, const struct stat& status)
{
    if (geteuid() == 0)
        return (status.st_mode & 0222) != 0;
    return access(strNative.c_str(), W_OK) == 0;
}

// One replacement: the temporary file beside the target, open for writing until Commit gives it the
// target's name. Whatever has not been committed is removed when the object goes.
class CReplacement {
public:
    CReplacement() = default;
    CReplacement(const CReplacement&) = delete;
    CReplacement& operator=(const CReplacement&) = delete;
    ~CReplacement()
    {
        if (m_pFile != nullptr)
            std::fclose(m_pFile);
        if (!m_strTemporary.empty())
            unlink(m_strTemporary.c_str());
    }

    bool Begin(const std::string& strTarget)
    {
        m_strTarget = NativePath(strTarget);
        if (!FollowLinks(m_strTarget))
            return false;
        struct stat status {};
        if (stat(m_strTarget.c_str(), &status) == 0) {
            if (!S_ISREG(status.st_mode) || !MayReplace(m_strTarget, status))
                return false;
            m_nMode = status.st_mode & 07777;
            m_bKeepOwner = true;
            m_nOwner = status.st_uid;
            m_nGroup = status.st_gid;
        } else if (errno != ENOENT) {
            return false;
        } else {
            m_nMode = DefaultFileMode();
        }
        if (faults::ShouldFail(Operation::Create))
            return false;
        // O_EXCL with O_CREAT never opens what is already there, a link included: a stale or planted
        // file of the first name makes the next name be tried.
        for (int nTry = 0; nTry < 100; ++nTry) {
            const std::string strName = m_strTarget + ".tmp" + (nTry == 0 ? std::string() : std::to_string(nTry));
            const int nFd = open(strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (nFd < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            m_strTemporary = strName;
            m_pFile = fdopen(nFd, "wb");
            if (m_pFile == nullptr) {
                close(nFd);
                return false;
            }
            return true;
        }
        return false;
    }

    std::FILE* File() const { return m_pFile; }

    bool Commit()
    {
        const int nFd = fileno(m_pFile);
        if (std::fflush(m_pFile) != 0 || std::ferror(m_pFile))
            return false;
        // The owner first: a change of owner clears the set-id bits, which the mode then restores.
        // Only root may give a file away; when even that fails the new file stays the process's own,
        // with the old file's mode, which is no wider a permission than before.
        bool bOwnerKept = !m_bKeepOwner || geteuid() != 0;
        if (!bOwnerKept)
            bOwnerKept = fchown(nFd, m_nOwner, m_nGroup) == 0;
        static_cast<void>(bOwnerKept);
        if (fchmod(nFd, m_nMode) != 0)
            return false;
        // Without the sync a crash soon after the rename can leave the name on an empty file.
        if (fsync(nFd) != 0)
            return false;
        std::FILE* pFile = m_pFile;
        m_pFile = nullptr;
        if (std::fclose(pFile) != 0)
            return false;
        if (faults::ShouldFail(Operation::Rename))
            return false;
        if (rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
            return false;
        m_strTemporary.clear();
        // The rename itself lives in the directory; when that cannot be synced the file is still whole.
        SyncPath(DirectoryOf(m_strTarget), O_RDONLY | O_DIRECTORY);
        return true;
    }

private:
    std::string m_strTarget;
    std::string m_strTemporary;
    std::FILE* m_pFile = nullptr;
    mode_t m_nMode = 0600;
    bool m_bKeepOwner = false;
    uid_t m_nOwner = 0;
    gid_t m_nGroup = 0;
};

}  // namespace

bool ReplaceExistingFile(const std::string& strFrom, const std::string& strTo)
{
    if (faults::ShouldFail(Operation::Rename))
        return false;
    const std::string strNativeFrom = NativePath(strFrom);
    const std::string strNativeTo = NativePath(strTo);
    if (!SyncPath(strNativeFrom, O_RDONLY))
        return false;
    if (rename(strNativeFrom.c_str(), strNativeTo.c_str()) != 0)
        return false;
    SyncPath(DirectoryOf(strNativeTo), O_RDONLY | O_DIRECTORY);
    return true;
}

bool WriteFileReplacing(const std::string& strPath, const std::string& strBytes)
{
    CReplacement replacement;
    if (!replacement.Begin(strPath))
        return false;
    if (!strBytes.empty() && !WriteChunk(strBytes, replacement.File()))
        return false;
    return replacement.Commit();
}

bool CopyFileReplacing(const std::string& strFrom, const std::string& strTo)
{
    if (faults::ShouldFail(Operation::Copy))
        return false;
    // Non-blocking, so that a pipe given as the source is refused instead of waited on.
    const int nFd = open(NativePath(strFrom).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (nFd < 0)
        return false;
    FilePtr pFrom(fdopen(nFd, "rb"));
    if (!pFrom) {
        close(nFd);
        return false;
    }
    struct stat from {};
    if (fstat(nFd, &from) != 0 || !S_ISREG(from.st_mode))
        return false;
    CReplacement replacement;
    if (!replacement.Begin(strTo))
        return false;
    if (!CopyChunks(pFrom.get(), replacement.File()))
        return false;
    return replacement.Commit();
}

FileKind GetFileKind(const std::string& strPath)
{
    struct stat status {};
    if (stat(NativePath(strPath).c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Other;
    if (S_ISREG(status.st_mode))
        return FileKind::Regular;
    return S_ISDIR(status.st_mode) ? FileKind::Directory : FileKind::Other;
}

}  // namespace platform
