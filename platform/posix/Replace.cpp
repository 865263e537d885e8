#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include "platform/Faults.h"
#include "platform/ModuleFileNames.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/StagedStep.h"
#include "platform/posix/NativePath.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

namespace {

// Puts a file or folder that is already written on disk. Non-blocking and without following a link,
// so that a FIFO or a link put under the name in the meantime is neither waited on nor synced in its
// place.
bool SyncPath(const std::string& strNativePath, int nFlags)
{
    CUniqueFd fd(open(strNativePath.c_str(), nFlags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.IsValid())
        return false;
    struct stat status {};
    const bool bKind = fstat(fd.Get(), &status) == 0 && ((nFlags & O_DIRECTORY) != 0 || S_ISREG(status.st_mode));
    const bool bSynced = bKind && (!faults::SyncsEnabled() || fsync(fd.Get()) == 0);
    return fd.CheckedClose() && bSynced;
}

// Puts a folder's entries, the renames made in it, on disk. Every folder sync comes here, so that
// the test seam counts each as SyncFolder and can fail it.
bool SyncFolderEntries(const std::string& strNativeFolder)
{
    if (faults::ShouldFail(Operation::SyncFolder, strNativeFolder)) {
        errno = EIO;
        return false;
    }
    return SyncPath(strNativeFolder, O_RDONLY | O_DIRECTORY);
}

// The stream's data and then the system's buffers on disk; the test seam sees the call as Sync on
// strName (empty when the caller does not name the file).
bool SyncStream(std::FILE* pFile, const std::string& strName)
{
    if (pFile == nullptr || std::fflush(pFile) != 0)
        return false;
    if (faults::ShouldFail(Operation::Sync, strName))
        return false;
    return !faults::SyncsEnabled() || fsync(fileno(pFile)) == 0;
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
    const CUniqueFd fd(open(strNativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.IsValid())
        sync_file_range(fd.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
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

// The owner first: a change of owner clears the set-id bits, which the mode then restores. Only
// root may give a file away; when even that fails the new file stays the process's own, with the old
// file's mode, which is no wider a permission than before.
bool GivePermissions(int nFd, mode_t nMode, bool bSetOwner, uid_t nOwner, gid_t nGroup)
{
    if (bSetOwner && geteuid() == 0)
        static_cast<void>(fchown(nFd, nOwner, nGroup));
    return fchmod(nFd, nMode) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a killed run leaves beside a target under its temporary names (TemporaryName): a
// replacement's temporary file, or the folder a drop file is written into.
enum class Leftover { File, Folder };

// Removes what killed runs left beside a target: an entry of a temporary name of the kind asked for
// (a regular file, or a folder with at most the entry of the target's name in it), of this user
// (any for root), whose lock nobody holds. A live replacement or drop file holds its lock from the
// moment it has checked what it made until that has the target's name or is gone, so it is never
// taken for a stale one. A link of such a name is not the program's and stays, as does a folder
// that holds anything else. The names are looked up in the target's folder, opened once, so that a
// long path is not walked for each of them; a folder that cannot be opened keeps what it holds.
void RemoveStaleLeftovers(const std::string& strTarget, Leftover kind)
{
    const CUniqueFd parent(open(DirectoryOf(strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.IsValid())
        return;
    const bool bFolder = kind == Leftover::Folder;
    const std::string strBase = LastNameOfPath(strTarget);
    const uid_t nUser = geteuid();
    for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
        const std::string strName = TemporaryName(strBase, nTry);
        struct stat entry {};
        if (fstatat(parent.Get(), strName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(bFolder ? S_ISDIR(entry.st_mode) : S_ISREG(entry.st_mode)) || (nUser != 0 && entry.st_uid != nUser))
            continue;
        const CUniqueFd fd(openat(parent.Get(), strName.c_str(),
                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (bFolder ? O_DIRECTORY : O_NONBLOCK)));
        if (!fd.IsValid())
            continue;
        // Removed only while its lock is held here and the name still names what was locked.
        struct stat opened {};
        if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || fstat(fd.Get(), &opened) != 0 ||
            fstatat(parent.Get(), strName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, entry))
            continue;
        if (bFolder) {
            struct stat inner {};
            if (fstatat(fd.Get(), strBase.c_str(), &inner, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(inner.st_mode))
                unlinkat(fd.Get(), strBase.c_str(), 0);
        }
        unlinkat(parent.Get(), strName.c_str(), bFolder ? AT_REMOVEDIR : 0);
    }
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
        m_lock.Close();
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
        if (faults::ShouldFail(Operation::Create, m_strTarget))
            return false;
        RemoveStaleLeftovers(m_strTarget, Leftover::File);
        // O_EXCL with O_CREAT never opens what is already there, a link included: a live
        // replacement's file or a planted one makes the next name be tried.
        for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
            const std::string strName = TemporaryName(m_strTarget, nTry);
            CUniqueFd fd(open(strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (!fd.IsValid()) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            // Locked before anything is written; a replacement that took the new file for a stale one
            // in the moment before has removed its name, which shows here, and the next name is tried.
            struct stat opened {};
            struct stat named {};
            if (flock(fd.Get(), LOCK_EX) != 0 || fstat(fd.Get(), &opened) != 0 ||
                lstat(strName.c_str(), &named) != 0 || !SameFile(opened, named))
                continue;
            m_strTemporary = strName;
            m_lock = std::move(fd);
            // The stream has a descriptor of its own on the same open file: closing it keeps the lock.
            CUniqueFd stream(fcntl(m_lock.Get(), F_DUPFD_CLOEXEC, 0));
            m_pFile = stream.IsValid() ? fdopen(stream.Get(), "wb") : nullptr;
            if (m_pFile == nullptr)
                return false;
            static_cast<void>(stream.Release());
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
        if (!GivePermissions(nFd, m_nMode, m_bSetOwner, m_nOwner, m_nGroup))
            return false;
        // Without the sync a crash soon after the rename can leave the name on an empty file.
        const bool bSynced = SyncStream(m_pFile, m_strTarget);
        std::FILE* pFile = m_pFile;
        m_pFile = nullptr;
        return CloseFile(pFile, m_strTarget) && bSynced;
    }

    // Gives the synced file the target's name.
    bool Move()
    {
        if (faults::ShouldFail(Operation::Rename, m_strTarget))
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
        // The rename itself lives in the directory. Once the name has moved, false would tell the
        // caller that the target is as it was, which it no longer is; a folder that cannot be
        // synced leaves the target whole, old or new.
        static_cast<void>(SyncFolderEntries(DirectoryOf(m_strTarget)));
        return true;
    }

    const std::string& NativeTarget() const { return m_strTarget; }

private:
    std::string m_strTarget;
    std::string m_strTemporary;
    std::FILE* m_pFile = nullptr;
    CUniqueFd m_lock;
    mode_t m_nMode = 0600;
    bool m_bSetOwner = false;
    uid_t m_nOwner = 0;
    gid_t m_nGroup = 0;
};

}  // namespace

bool SyncFile(std::FILE* pFile, const std::string& strName)
{
    return SyncStream(pFile, strName);
}

bool ReplaceExistingFile(const std::string& strFrom, const std::string& strTo)
{
    const std::string strNativeFrom = NativePath(strFrom);
    const std::string strNativeTo = NativePath(strTo);
    if (faults::ShouldFail(Operation::Sync, strNativeFrom) || !SyncPath(strNativeFrom, O_RDONLY))
        return false;
    if (faults::ShouldFail(Operation::Rename, strNativeTo))
        return false;
    if (rename(strNativeFrom.c_str(), strNativeTo.c_str()) != 0)
        return false;
    // Once the name has moved the files are not as they were, which is what false would say; a
    // folder that cannot be synced leaves the target whole.
    static_cast<void>(SyncFolderEntries(DirectoryOf(strNativeTo)));
    return true;
}

CDropFile::~CDropFile()
{
    Discard();
}

bool CDropFile::Begin(const std::string& strTarget)
{
    Discard();
    if (faults::ShouldFail(Operation::Create, strTarget))
        return false;
    const std::string strNative = Anchored(NativePath(strTarget));
    RemoveStaleLeftovers(strNative, Leftover::Folder);
    for (int nTry = 0; nTry < kTemporaryNames; ++nTry) {
        const std::string strFolder = TemporaryName(strNative, nTry);
        // mkdir never makes its folder through what is already there, a link included.
        if (mkdir(strFolder.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Locked at once; a run that took the new folder for a stale one in the moment before has
        // removed it, which shows here, and the next name is tried.
        CUniqueFd fd(open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        struct stat opened {};
        struct stat named {};
        if (!fd.IsValid() || flock(fd.Get(), LOCK_EX) != 0 || fstat(fd.Get(), &opened) != 0 ||
            lstat(strFolder.c_str(), &named) != 0 || !SameFile(opened, named))
            continue;
        // The umask may have taken bits from mkdir's mode, never added any: 0700 is what it asked.
        const int nFd = fd.Release();
        m_nFolder = nFd;
        m_strTarget = strNative;
        m_strFolder = strFolder;
        m_strFile = strFolder + "/" + LastNameOfPath(strNative);
        m_strName = TemporaryName(strTarget, nTry) + "\\" + LastNameOfPath(strTarget);
        if (fchmod(nFd, 0700) != 0) {
            Discard();
            return false;
        }
        return true;
    }
    return false;
}

bool CDropFile::Commit()
{
    if (m_nFolder < 0)
        return false;
    if (faults::ShouldFail(Operation::Sync, m_strFile))
        return false;
    CUniqueFd fd(open(m_strFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.IsValid())
        return false;
    // The writer may have given the file a mode of its own, or replaced it with one of its own: the
    // file that takes the name is the owner's alone, and on disk before it does.
    struct stat opened {};
    const bool bReady = fstat(fd.Get(), &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size > 0 &&
                        fchmod(fd.Get(), 0600) == 0 && (!faults::SyncsEnabled() || fsync(fd.Get()) == 0);
    if (!fd.CheckedClose() || !bReady)
        return false;
    if (faults::ShouldFail(Operation::Rename, m_strTarget))
        return false;
    // The name moved is the file checked; rename replaces a link of the target's name as an entry.
    struct stat named {};
    if (lstat(m_strFile.c_str(), &named) != 0 || !SameFile(opened, named) ||
        rename(m_strFile.c_str(), m_strTarget.c_str()) != 0)
        return false;
    // The target has its new file now, which false would deny; a folder that cannot be synced
    // leaves it whole.
    static_cast<void>(SyncFolderEntries(DirectoryOf(m_strTarget)));
    Discard();
    return true;
}

void CDropFile::Discard()
{
    if (m_nFolder >= 0) {
        // The lock goes last, with the owner, so that no other run takes the folder for a stale one
        // before it is gone.
        const CUniqueFd folder(static_cast<int>(m_nFolder));
        // The entry of the file's name, a link as a link; a folder that holds anything else stays.
        unlinkat(folder.Get(), LastNameOfPath(m_strFile).c_str(), 0);
        rmdir(m_strFolder.c_str());
    }
    m_nFolder = -1;
    m_strName.clear();
    m_strTarget.clear();
    m_strFolder.clear();
    m_strFile.clear();
}

bool MayReplaceFile(const std::string& strPath)
{
    const std::string strNative = NativePath(strPath);
    struct stat status {};
    return stat(strNative.c_str(), &status) == 0 && S_ISREG(status.st_mode) && MayReplace(strNative, status);
}

bool TakeReplacedFilePermissions(std::FILE* pFile, const std::string& strOf)
{
    if (faults::ShouldFail(Operation::Permissions))
        return false;
    struct stat status {};
    if (pFile == nullptr || stat(NativePath(strOf).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return std::fflush(pFile) == 0 &&
           GivePermissions(fileno(pFile), status.st_mode & 07777, true, status.st_uid, status.st_gid);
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
    if (faults::ShouldFail(Operation::Copy, strTo))
        return false;
    // Non-blocking, so that a pipe given as the source is refused instead of waited on.
    CUniqueFd fd(open(NativePath(strFrom).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.IsValid())
        return false;
    FilePtr pFrom(fdopen(fd.Get(), "rb"));
    if (!pFrom)
        return false;
    const int nFd = fd.Release();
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
    bool Sync() override
    {
        return !m_bSync || (!faults::ShouldFail(Operation::Sync, m_strFrom) && SyncPath(m_strFrom, O_RDONLY));
    }
    bool Move() override
    {
        return !faults::ShouldFail(Operation::Rename, m_strTo) && rename(m_strFrom.c_str(), m_strTo.c_str()) == 0;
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

bool SyncFolders(const std::vector<std::string>& aFolders)
{
    // Every folder is tried, also after one failed: each sync that succeeds makes its renames last.
    bool bSynced = true;
    for (const std::string& strFolder : aFolders)
        bSynced = SyncFolderEntries(strFolder) && bSynced;
    return bSynced;
}

}  // namespace staging

bool SyncFolder(const std::string& strPath)
{
    return SyncFolderEntries(NativePath(strPath));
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
