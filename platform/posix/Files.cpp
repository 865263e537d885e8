#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"
#include "platform/posix/UniqueFd.h"

namespace platform {

namespace {

// The cause a Windows class library would report for the same failure.
int CauseOfErrno(int nError)
{
    switch (nError) {
    case ENOENT: return causeFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return causeBadPath;
    case EMFILE:
    case ENFILE: return causeTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    // A rename onto an existing file is "access denied" to the class library.
    case EEXIST:
    case ENOTEMPTY: return causeAccessDenied;
    case EBUSY:
    case ETXTBSY: return causeSharingViolation;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return causeDiskFull;
    case EIO: return causeHardIO;
    default: return causeGeneric;
    }
}

// The stdio mode fdopen gets for an open descriptor: the first letter and a "+", nothing else.
std::string StreamMode(const char* pszMode, bool bPlus)
{
    std::string strMode(1, pszMode[0]);
    if (bPlus)
        strMode += '+';
    return strMode;
}

// An empty owner with errno set: the failure OpenDescriptor returns, its descriptor closed.
CUniqueFd Refused(int nError)
{
    errno = nError;
    return CUniqueFd();
}

// The descriptor OpenFile gives a stream. Opened non-blocking, so that a FIFO of that name is neither
// waited on for its other end nor read from, and taken only when fstat shows a regular file; then
// blocking again, locked (flock) when exclusive, and emptied for "w" only after all of that.
//
// The exclusive open of POSIX: an advisory lock of the whole file (flock), taken before "w" empties
// it, so a second exclusive open (another run of the program in the same folder) fails and leaves
// the first one's file as it is. The lock belongs to this open file alone and goes with it; the
// processes we start do not inherit it (close-on-exec). Programs that take no lock are not kept out:
// POSIX has nothing like the Win32 share modes.
CUniqueFd OpenDescriptor(const std::string& strNative, const char* pszMode, ShareMode share, NameRule rule)
{
    const bool bPlus = std::strchr(pszMode, '+') != nullptr;
    const bool bWriting = pszMode[0] != 'r';
    const bool bOwn = rule == NameRule::OwnEntry;
    int nFlags = O_CLOEXEC | O_NONBLOCK | (bOwn ? O_NOFOLLOW : 0);
    switch (pszMode[0]) {
    case 'r': nFlags |= bPlus ? O_RDWR : O_RDONLY; break;
    case 'w': nFlags |= (bPlus ? O_RDWR : O_WRONLY) | O_CREAT; break;
    case 'a': nFlags |= (bPlus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return Refused(EINVAL);
    }
    // The program's own name is looked at first, without following it: a link there goes (for "w")
    // or is refused. What the name is otherwise is told by the descriptor alone.
    struct stat entry {};
    if (bOwn && lstat(strNative.c_str(), &entry) == 0) {
        const bool bLink = S_ISLNK(entry.st_mode) || (S_ISREG(entry.st_mode) && entry.st_nlink > 1);
        if (bLink && pszMode[0] == 'w') {
            // The program's own file under a name that leads elsewhere: the link goes, not its target.
            if (unlink(strNative.c_str()) != 0 && errno != ENOENT)
                return CUniqueFd();
            nFlags |= O_EXCL;
        } else if (bLink) {
            return Refused(ELOOP);
        }
    } else if (bOwn && errno != ENOENT) {
        return CUniqueFd();
    } else if (bOwn && bWriting) {
        nFlags |= O_EXCL;
    }
    CUniqueFd fd(open(strNative.c_str(), nFlags, 0666));
    if (!fd.IsValid())
        return fd;
    struct stat opened {};
    if (fstat(fd.Get(), &opened) != 0)
        return CUniqueFd();
    if (!S_ISREG(opened.st_mode))
        return Refused(S_ISDIR(opened.st_mode) ? EISDIR : ENXIO);
    // A second name made between the look and the open: never written through.
    if (bOwn && bWriting && opened.st_nlink > 1)
        return Refused(EMLINK);
    const int nStatus = fcntl(fd.Get(), F_GETFL);
    if (nStatus == -1 || fcntl(fd.Get(), F_SETFL, nStatus & ~O_NONBLOCK) == -1)
        return CUniqueFd();
    if (share == ShareMode::Exclusive && flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return CUniqueFd();
    if (pszMode[0] == 'w' && ftruncate(fd.Get(), 0) != 0)
        return CUniqueFd();
    return fd;
}

// The stream of an open descriptor, which it then owns; null (the descriptor closed) when fdopen
// fails.
FilePtr StreamOf(CUniqueFd fd, const char* pszMode)
{
    if (!fd.IsValid())
        return FilePtr();
    FilePtr pFile(fdopen(fd.Get(), pszMode));
    if (pFile)
        static_cast<void>(fd.Release());
    return pFile;
}

struct DirCloser {
    void operator()(DIR* pDir) const { closedir(pDir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// rename that refuses to replace an existing target, atomically where the kernel can.
int RenameNoReplace(const std::string& strFrom, const std::string& strTo)
{
#if defined(SYS_renameat2)
    constexpr unsigned kRenameNoReplace = 1;  // RENAME_NOREPLACE
    if (syscall(SYS_renameat2, AT_FDCWD, strFrom.c_str(), AT_FDCWD, strTo.c_str(), kRenameNoReplace) == 0)
        return 0;
    if (errno != ENOSYS && errno != EINVAL)
        return errno;
#endif
    // Without kernel support: a file gets a second name and loses the first, which fails on an
    // existing target as wanted; a directory cannot be linked, so it is checked and renamed.
    struct stat from {};
    if (lstat(strFrom.c_str(), &from) != 0)
        return errno;
    if (!S_ISDIR(from.st_mode)) {
        if (link(strFrom.c_str(), strTo.c_str()) != 0)
            return errno;
        if (unlink(strFrom.c_str()) != 0) {
            const int nError = errno;
            unlink(strTo.c_str());
            return nError;
        }
        return 0;
    }
    struct stat to {};
    if (lstat(strTo.c_str(), &to) == 0)
        return EEXIST;
    return rename(strFrom.c_str(), strTo.c_str()) == 0 ? 0 : errno;
}

}  // namespace

FilePtr OpenFile(const std::string& strPath, const char* pszMode, ShareMode share, NameRule rule)
{
    const bool bReading = pszMode[0] == 'r';
    if (faults::ShouldFail(bReading ? Operation::Open : Operation::Create, strPath)) {
        errno = EACCES;
        return FilePtr();
    }
    return StreamOf(OpenDescriptor(NativePath(strPath), pszMode, share, rule),
                    StreamMode(pszMode, std::strchr(pszMode, '+') != nullptr).c_str());
}

namespace {

// Streams of OpenDescriptor for the plain copy, which counts as Copy alone for the test seam.
FilePtr OpenStream(const std::string& strPath, const char* pszMode)
{
    return StreamOf(OpenDescriptor(NativePath(strPath), pszMode, ShareMode::Shared, NameRule::FollowLinks), pszMode);
}

}  // namespace

bool CopyFile(const std::string& strFrom, const std::string& strTo)
{
    if (faults::ShouldFail(Operation::Copy, strTo))
        return false;
    FilePtr pFrom(OpenStream(strFrom, "r"));
    if (!pFrom)
        return false;
    struct stat from {};
    if (fstat(fileno(pFrom.get()), &from) != 0)
        return false;
    // Opening the target truncates it; when it is the source itself that would destroy the data.
    struct stat to {};
    if (stat(NativePath(strTo).c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
        return false;
    // Only a regular file is opened as the target, so what is removed below is always one.
    FilePtr pTo(OpenStream(strTo, "w"));
    if (!pTo)
        return false;
    const bool bCopied = CopyChunks(pFrom.get(), pTo.get());
    if (CloseFile(pTo.release(), strTo) && bCopied)
        return true;
    // A target cut short would read as a whole file (a load copy the Designer loads, a copy of
    // the infobase); CopyFileW removes what it could not finish, and so does this.
    unlink(NativePath(strTo).c_str());
    return false;
}

bool DeleteFile(const std::string& strPath)
{
    if (faults::ShouldFail(Operation::Delete, strPath))
        return false;
    return unlink(NativePath(strPath).c_str()) == 0;
}

bool MoveFile(const std::string& strFrom, const std::string& strTo, int* pnCause)
{
    int nError = 0;
    if (faults::ShouldFail(Operation::Rename, strTo))
        nError = EACCES;
    else
        nError = RenameNoReplace(NativePath(strFrom), NativePath(strTo));
    if (pnCause != nullptr)
        *pnCause = nError == 0 ? causeNone : CauseOfErrno(nError);
    return nError == 0;
}

bool FileExists(const std::string& strPath)
{
    struct stat status {};
    return stat(NativePath(strPath).c_str(), &status) == 0;
}

bool CreateDirectory(const std::string& strPath)
{
    return mkdir(NativePath(strPath).c_str(), 0777) == 0;
}

bool CreateOwnFolder(const std::string& strPath)
{
    const std::string strNative = NativePath(strPath);
    // mkdir never makes its folder through what is already there, a link included; the umask may
    // take bits from 0700, never add any.
    return !faults::ShouldFail(Operation::Create, strNative) && mkdir(strNative.c_str(), 0700) == 0;
}

bool RemoveEmptyFolder(const std::string& strPath)
{
    const std::string strNative = NativePath(strPath);
    // rmdir removes no link: a link of the name fails with ENOTDIR.
    return !faults::ShouldFail(Operation::Delete, strNative) && rmdir(strNative.c_str()) == 0;
}

std::vector<std::string> FindFiles(const std::string& strMask)
{
    std::vector<std::string> names;
    const std::size_t nName = LastNameStart(strMask);
    const std::string strDir = nName == 0 ? "." : strMask.substr(0, nName);
    const std::string strNameMask = strMask.substr(nName);
    DirPtr pDir(opendir(NativePath(strDir).c_str()));
    if (!pDir)
        return names;
    while (const dirent* pEntry = readdir(pDir.get())) {
        const std::string strName = Utf8ToCp1251(pEntry->d_name);
        if (strName == "." || strName == "..")
            continue;
        if (MatchesMask(strName, strNameMask))
            names.push_back(strName);
    }
    return names;
}

bool SetCurrentDirectory(const std::string& strPath)
{
    if (faults::ShouldFail(Operation::SetCurrentDir))
        return false;
    return chdir(NativePath(strPath).c_str()) == 0;
}

}  // namespace platform
