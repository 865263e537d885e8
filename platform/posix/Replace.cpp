#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/StagedStep.h"
#include "platform/posix/NativePath.h"

namespace platform {

namespace {

// Puts a file or folder that is already written on disk. Non-blocking and without following a link,
// so that a FIFO or a link put under the name in the meantime is neither waited on nor synced in its
// place.
bool SyncPath(const std::string& strNativePath, int nFlags)
{
    const int nFd = open(strNativePath.c_str(), nFlags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (nFd < 0)
        return false;
    struct stat status {};
    const bool bKind = fstat(nFd, &status) == 0 && ((nFlags & O_DIRECTORY) != 0 || S_ISREG(status.st_mode));
    const bool bSynced = bKind && (!faults::SyncsEnabled() || fsync(nFd) == 0);
    return close(nFd) == 0 && bSynced;
}

// A staged name keeps the folder it was given in when the current directory changes before the
// commit: a relative name is made absolute at once. When the system cannot tell the current
// directory the name stays as given.
std::string Anchored(const std::string& strNative)
{
    if (!strNative.empty() && strNative[0] == '/')
        return strNative;
    const std::string strHere = NativeCurrentDirectory();
    if (strHere.empty())
        return strNative;
    return (strHere == "/" ? strHere : strHere + "/") + strNative;
}

// Starts putting a written file on disk without waiting for it; only a sync tells that it is there.
// Linux alone can be asked; elsewhere the sync does it all.
void StartWriteback(std::FILE* pFile)
{
#ifdef SYNC_FILE_RANGE_WRITE
    if (faults::SyncsEnabled() && std::fflush(pFile) == 0)
        sync_file_range(fileno(pFile), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    static_cast<void>(pFile);
#endif
}

void StartWriteback(const std::string& strNativePath)
{
#ifdef SYNC_FILE_RANGE_WRITE
    if (!faults::SyncsEnabled())
        return;
    const int nFd = open(strNativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (nFd >= 0) {
        sync_file_range(nFd, 0, 0, SYNC_FILE_RANGE_WRITE);
        close(nFd);
    }
#else
    static_cast<void>(strNativePath);
#endif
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

constexpr int kTemporaryNames = 100;

std::string TemporaryName(const std::string& strTarget, int nTry)
{
    return strTarget + ".tmp" + (nTry == 0 ? std::string() : std::to_string(nTry));
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files of a target that a killed replacement left: a regular file of such a
// name (of this user; any for root) whose lock nobody holds. A live replacement holds its lock from
// the moment it has checked its file until the file has the target's name, so it is never taken for
// a stale one. A link of such a name is not the program's and stays. The names are looked up in
// the target's folder, opened once, so that a long path is not walked for each of them; a folder
// that cannot be opened keeps what it holds.
void RemoveStaleTemporaries(const std::string& strTarget)
{
    const int nFolder = open(DirectoryOf(strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFolder < 0)
        return;
    const std::size_t nSlash = strTarget.find_last_of('/');
    const std::string strBase = nSlash == std::string::npos ? strTarget : strTarget.substr(nSlash + 1);
    const uid_t nUser = geteuid();
    for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
        const std::string strName = TemporaryName(strBase, nTry);
        struct stat entry {};
        if (fstatat(nFolder, strName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode) ||
            (nUser != 0 && entry.st_uid != nUser))
            continue;
        const int nFd = openat(nFolder, strName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (nFd < 0)
            continue;
        struct stat opened {};
        // Removed only while its lock is held here and the name still names the file locked.
        if (flock(nFd, LOCK_EX | LOCK_NB) == 0 && fstat(nFd, &opened) == 0 &&
            fstatat(nFolder, strName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, entry))
            unlinkat(nFolder, strName.c_str(), 0);
        close(nFd);
    }
    close(nFolder);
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
        // The lock goes last, so that no other replacement takes the file for a stale one before it
        // is gone or has the target's name.
        if (m_nLock >= 0)
            close(m_nLock);
    }

    // pSource: the source of a copy, whose permissions a copy takes where the target's are not kept.
    bool Begin(const std::string& strTarget, NameRule rule, const struct stat* pSource)
    {
        m_strTarget = Anchored(NativePath(strTarget));
        if (rule == NameRule::FollowLinks && !FollowLinks(m_strTarget))
            return false;
        struct stat status {};
        const int nFound = rule == NameRule::FollowLinks ? stat(m_strTarget.c_str(), &status)
                                                         : lstat(m_strTarget.c_str(), &status);
        bool bKeepTarget = false;
        if (nFound == 0) {
            if (rule == NameRule::FollowLinks) {
                if (!S_ISREG(status.st_mode) || !MayReplace(m_strTarget, status))
                    return false;
                bKeepTarget = true;
            } else if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
                // A folder, a FIFO or a device of the program's own name is nothing it made.
                return false;
            }
        } else if (errno != ENOENT) {
            return false;
        }
        if (bKeepTarget) {
            m_nMode = status.st_mode & 07777;
            m_bSetOwner = true;
            m_nOwner = status.st_uid;
            m_nGroup = status.st_gid;
        } else if (pSource != nullptr) {
            // A copy is as private as its source; set-id bits are never handed to a new file.
            m_nMode = pSource->st_mode & 0777;
            m_bSetOwner = true;
            m_nOwner = pSource->st_uid;
            m_nGroup = pSource->st_gid;
        } else {
            m_nMode = DefaultFileMode();
        }
        if (faults::ShouldFail(Operation::Create))
            return false;
        RemoveStaleTemporaries(m_strTarget);
        // O_EXCL with O_CREAT never opens what is already there, a link included: a live
        // replacement's file or a planted one makes the next name be tried.
        for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
            const std::string strName = TemporaryName(m_strTarget, nTry);
            const int nFd = open(strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (nFd < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            // Locked before anything is written; a replacement that took the new file for a stale one
            // in the moment before has removed its name, which shows here, and the next name is tried.
            struct stat opened {};
            struct stat named {};
            if (flock(nFd, LOCK_EX) != 0 || fstat(nFd, &opened) != 0 || lstat(strName.c_str(), &named) != 0 ||
                !SameFile(opened, named)) {
                close(nFd);
                continue;
            }
            m_strTemporary = strName;
            m_nLock = nFd;
            // The stream has a descriptor of its own on the same open file: closing it keeps the lock.
            const int nStreamFd = fcntl(nFd, F_DUPFD_CLOEXEC, 0);
            m_pFile = nStreamFd < 0 ? nullptr : fdopen(nStreamFd, "wb");
            if (m_pFile == nullptr) {
                if (nStreamFd >= 0)
                    close(nStreamFd);
                return false;
            }
            return true;
        }
        return false;
    }

    std::FILE* File() const { return m_pFile; }

    // Puts the written file on disk and closes its stream; the lock stays until the object goes.
    bool SyncAndClose()
    {
        const int nFd = fileno(m_pFile);
        if (std::fflush(m_pFile) != 0 || std::ferror(m_pFile))
            return false;
        // The owner first: a change of owner clears the set-id bits, which the mode then restores.
        // Only root may give a file away; when even that fails the new file stays the process's own,
        // with the old file's mode, which is no wider a permission than before.
        bool bOwnerSet = !m_bSetOwner || geteuid() != 0;
        if (!bOwnerSet)
            bOwnerSet = fchown(nFd, m_nOwner, m_nGroup) == 0;
        static_cast<void>(bOwnerSet);
        if (fchmod(nFd, m_nMode) != 0)
            return false;
        // Without the sync a crash soon after the rename can leave the name on an empty file.
        const bool bSynced = SyncFile(m_pFile);
        std::FILE* pFile = m_pFile;
        m_pFile = nullptr;
        return CloseFile(pFile) && bSynced;
    }

    // Gives the synced file the target's name.
    bool Move()
    {
        if (faults::ShouldFail(Operation::Rename))
            return false;
        if (rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0)
            return false;
        m_strTemporary.clear();
        return true;
    }

    bool Commit()
    {
        if (!SyncAndClose() || !Move())
            return false;
        // The rename itself lives in the directory; when that cannot be synced the file is still whole.
        SyncPath(DirectoryOf(m_strTarget), O_RDONLY | O_DIRECTORY);
        return true;
    }

    const std::string& NativeTarget() const { return m_strTarget; }

private:
    std::string m_strTarget;
    std::string m_strTemporary;
    std::FILE* m_pFile = nullptr;
    int m_nLock = -1;
    mode_t m_nMode = 0600;
    bool m_bSetOwner = false;
    uid_t m_nOwner = 0;
    gid_t m_nGroup = 0;
};

}  // namespace

bool SyncFile(std::FILE* pFile)
{
    if (pFile == nullptr || std::fflush(pFile) != 0)
        return false;
    if (faults::ShouldFail(Operation::Sync))
        return false;
    return !faults::SyncsEnabled() || fsync(fileno(pFile)) == 0;
}

bool ReplaceExistingFile(const std::string& strFrom, const std::string& strTo)
{
    const std::string strNativeFrom = NativePath(strFrom);
    const std::string strNativeTo = NativePath(strTo);
    if (faults::ShouldFail(Operation::Sync) || !SyncPath(strNativeFrom, O_RDONLY))
        return false;
    if (faults::ShouldFail(Operation::Rename))
        return false;
    if (rename(strNativeFrom.c_str(), strNativeTo.c_str()) != 0)
        return false;
    SyncPath(DirectoryOf(strNativeTo), O_RDONLY | O_DIRECTORY);
    return true;
}

bool WriteFileReplacing(const std::string& strPath, const std::string& strBytes, NameRule rule)
{
    CReplacement replacement;
    if (!replacement.Begin(strPath, rule, nullptr))
        return false;
    if (!strBytes.empty() && !WriteChunk(strBytes, replacement.File()))
        return false;
    return replacement.Commit();
}

bool CopyFileReplacing(const std::string& strFrom, const std::string& strTo, NameRule rule)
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
    if (!replacement.Begin(strTo, rule, &from))
        return false;
    if (!CopyChunks(pFrom.get(), replacement.File()))
        return false;
    return replacement.Commit();
}

namespace staging {

namespace {

class CStagedFile : public CStep {
public:
    explicit CStagedFile(std::unique_ptr<CReplacement> pReplacement) : m_pReplacement(std::move(pReplacement)) {}

    std::FILE* File() const override { return m_pReplacement->File(); }
    void StartWriteback() override { platform::StartWriteback(m_pReplacement->File()); }
    bool Sync() override { return m_pReplacement->SyncAndClose(); }
    bool Move() override { return m_pReplacement->Move(); }
    std::string Folder() const override { return DirectoryOf(m_pReplacement->NativeTarget()); }

private:
    std::unique_ptr<CReplacement> m_pReplacement;
};

class CStagedMove : public CStep {
public:
    CStagedMove(const std::string& strFrom, const std::string& strTo, bool bSync)
        : m_strFrom(Anchored(NativePath(strFrom))), m_strTo(Anchored(NativePath(strTo))), m_bSync(bSync)
    {
    }

    std::FILE* File() const override { return nullptr; }
    void StartWriteback() override
    {
        if (m_bSync)
            platform::StartWriteback(m_strFrom);
    }
    bool Sync() override { return !m_bSync || (!faults::ShouldFail(Operation::Sync) && SyncPath(m_strFrom, O_RDONLY)); }
    bool Move() override
    {
        return !faults::ShouldFail(Operation::Rename) && rename(m_strFrom.c_str(), m_strTo.c_str()) == 0;
    }
    std::string Folder() const override { return DirectoryOf(m_strTo); }

private:
    const std::string m_strFrom;
    const std::string m_strTo;
    const bool m_bSync;
};

}  // namespace

std::unique_ptr<CStep> StageFile(const std::string& strTarget, NameRule rule, const std::string& strPermissionsOf)
{
    struct stat source {};
    const bool bSource = !strPermissionsOf.empty() && stat(NativePath(strPermissionsOf).c_str(), &source) == 0 &&
                         S_ISREG(source.st_mode);
    auto pReplacement = std::make_unique<CReplacement>();
    if (!pReplacement->Begin(strTarget, rule, bSource ? &source : nullptr))
        return nullptr;
    return std::make_unique<CStagedFile>(std::move(pReplacement));
}

std::unique_ptr<CStep> StageMove(const std::string& strFrom, const std::string& strTo, bool bSync)
{
    return std::make_unique<CStagedMove>(strFrom, strTo, bSync);
}

void SyncFolders(const std::vector<std::string>& aFolders)
{
    for (const std::string& strFolder : aFolders)
        SyncPath(strFolder, O_RDONLY | O_DIRECTORY);
}

}  // namespace staging

bool SyncFolder(const std::string& strPath)
{
    return SyncPath(NativePath(strPath), O_RDONLY | O_DIRECTORY);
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
