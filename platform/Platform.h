// The only door from the program to the operating system.
//
// Every path and text here is a code page 1251 byte string, as everywhere in the program. The POSIX
// implementation (platform/posix) converts paths to UTF-8 for the system; the Win32 implementation
// (platform/win32) converts them to UTF-16 itself and calls the W functions, so the program does not
// depend on the ANSI code page of the machine it runs on.
//
// No function throws. Failures are reported by the return value, as the Windows API does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// ---- files ---------------------------------------------------------------------------------------

struct FileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

enum class ShareMode { Shared, Exclusive };

// What a name that already stands for something gets when the program opens, writes or replaces it.
//  - FollowLinks: the user's own files (the project file, the infobase put back from its copy, a
//    module read). A link is followed: the file it leads to is read, written or replaced, the link
//    stays a link.
//  - OwnEntry: the files the program makes for itself (the run log, a module's new text, backup and
//    load copies, the copy of the infobase, the result files it reads). Only the entry of that name
//    counts: a link there (symbolic, or a file with other names besides, a hard link) is replaced as
//    an entry, never followed, and the file it leads to is never read or written. Reading refuses a
//    symbolic link.
// Either way, only a regular file is ever read or written: a folder, a FIFO, a device or a socket of
// that name is refused without waiting on it.
enum class NameRule { FollowLinks, OwnEntry };

// Opens a file in binary stdio mode ("rb", "wb", "ab", ...; a "t" is ignored: no line-end
// translation ever happens here). Nothing it opens can block it: the name is opened non-blocking
// (POSIX O_NONBLOCK, cleared once open) and refused unless the opened file is a regular one (POSIX
// fstat; Win32 a disk file that is not a folder), in every mode, before "w" empties anything.
// Exclusive: while open, no other program may open the file (Win32 share mode none). POSIX has no
// share modes: there the file is locked (flock) before "w" empties it, so a second exclusive open
// fails and leaves the file as it is, while opens that take no lock still succeed.
// OwnEntry: reading refuses a symbolic link. "w" creates a missing name exclusively (O_EXCL,
// CREATE_NEW); a link of that name is removed (the link, never its target) and the file created
// exclusively in its place; a regular file of one name is emptied (POSIX), or removed and made anew
// (Win32, which so also removes a link the system does not report as one, as Wine does not report
// its host's links; a file held open without sharing stays and the open fails). "a" refuses a link.
// Null on failure.
[[nodiscard]] FilePtr OpenFile(const std::string& strPath, const char* pszMode, ShareMode share = ShareMode::Shared,
                 NameRule rule = NameRule::FollowLinks);

// Whole-file helpers over OpenFile. ReadWholeFile leaves strBytes empty on failure. WriteWholeFile
// counts its close for the test seam (Close), whose result it reports.
[[nodiscard]] bool ReadWholeFile(const std::string& strPath, std::string& strBytes, NameRule rule = NameRule::FollowLinks);
[[nodiscard]] bool WriteWholeFile(const std::string& strPath, const std::string& strBytes, NameRule rule = NameRule::FollowLinks);

// Reads and writes of open files go through these two so that the test seam (Faults.h) can make
// them fail; they behave as fread and fwrite otherwise. An injected failure reads as a real one:
// ReadChunk gives 0 with the end-of-file indicator clear (and ferror set where the run-time library
// allows), WriteChunk gives false. So a short read is the end of the file only when feof says so.
std::size_t ReadChunk(void* pBuffer, std::size_t nBytes, std::FILE* pFile);
[[nodiscard]] bool WriteChunk(const void* pBuffer, std::size_t nBytes, std::FILE* pFile);
[[nodiscard]] bool WriteChunk(const std::string& strBytes, std::FILE* pFile);
// Putting a written file on disk and closing it go through these two, so that the results of fsync
// and fclose (FlushFileBuffers and the close of the handle on Windows) can be made to fail too.
// SyncFile flushes the stream and then the system's buffers (POSIX fsync, Win32 FlushFileBuffers);
// false when either fails. CloseFile closes the stream, false for a null one; an injected failure
// closes it all the same, as a failed fclose does, and reports false. strName: the file's name,
// by which the test seam may fail the call (faults::FailCallOn); empty where none is given.
[[nodiscard]] bool SyncFile(std::FILE* pFile, const std::string& strName = std::string());
[[nodiscard]] bool CloseFile(std::FILE* pFile, const std::string& strName = std::string());
// Copies the rest of pFrom to pTo through the two above, so that a copy can also fail half way, as
// it does when the disk fills up. False when a read or a write failed.
[[nodiscard]] bool CopyChunks(std::FILE* pFrom, std::FILE* pTo);

// Copies a file; an existing target is overwritten. False when the source is missing or the target
// cannot be written; a target that was opened but could not be written whole is removed, never
// left cut short.
[[nodiscard]] bool CopyFile(const std::string& strFrom, const std::string& strTo);

// Removes a file: the entry of that name, a link itself and never the file it leads to (Win32 moves a
// file of its own over the name and removes that, since Wine's DeleteFileW removes what a host's link
// leads to). Fails on a directory, on a file that does not exist, and on Windows on a read-only file
// and on one another program holds open without sharing.
[[nodiscard]] bool DeleteFile(const std::string& strPath);

// Renames a file. Fails when the target exists (also on POSIX, whose rename would replace it).
// On failure *pnCause, when given, receives the cause code in the numbering of the Windows class
// library's file exception (see FileCause below); an injected failure reports causeAccessDenied.
[[nodiscard]] bool MoveFile(const std::string& strFrom, const std::string& strTo, int* pnCause = nullptr);

// Gives strFrom the name strTo in one step, replacing a file of that name: whoever opens strTo sees
// the old file or the new one, never a mix, and the new content is on disk before the name moves
// (POSIX fsync of strFrom, then rename; Win32 FlushFileBuffers, then MoveFileExW with replace and
// write-through). strFrom must be a regular file. False when it cannot be done; both files are then
// as they were. For the test seam of Faults.h the sync counts as Sync, the move as Rename, in that
// order.
[[nodiscard]] bool ReplaceExistingFile(const std::string& strFrom, const std::string& strTo);

// Replacing a file in one step. The new bytes go into a temporary file created exclusively beside the
// target (name + ".tmp", or ".tmp1" ... ".tmp99" when that name is taken; never through a file or link
// already there under that name), readable and writable by the owner only until it is complete and
// locked while it is written (POSIX flock; Win32 a handle shared with nobody). It then takes the
// target's name in one step (POSIX rename; Win32 ReplaceFileW, or MoveFileExW with write-through), so
// whoever opens the target sees the old file whole or the new one whole, never a mix, and the new
// bytes are on disk first.
//  - Temporary files of the same target that no live replacement holds (a killed run's) are removed
//    first: each regular file of those names that can be locked (POSIX: of this user, or any for
//    root) or replaced (Win32: no open handle keeps it) goes, removed as an entry; one a live
//    replacement writes stays. A link of such a name is never followed (POSIX leaves it).
//  - rule FollowLinks: a link is followed, the file it leads to is replaced and the link stays a link.
//    rule OwnEntry: the entry of that name is replaced, a link as a link, never followed.
//  - Permissions. A file that FollowLinks replaces keeps its own (POSIX mode bits, and owner and group
//    where the process may set them, as root may; Win32 attributes and security, kept by
//    ReplaceFileW). A copy otherwise takes those of its source (POSIX the mode bits without set-id
//    bits, and for root owner and group; Win32 the source's DACL, protected from inheritance), so a
//    copy of a file readable by its owner alone is readable by its owner alone. A write otherwise gets
//    what a file created there normally gets.
//  - FollowLinks refuses a target that is not a regular file, or that cannot be written (no write
//    permission on POSIX, for root no write bit at all; the read-only attribute on Windows). OwnEntry
//    refuses an entry that is neither a regular file nor a link (a folder, a FIFO, a device); the
//    program's own file is replaced whatever its permissions, as the folder allows.
//  - The source of a copy must be a regular file; it is opened non-blocking, so a FIFO is refused.
//  - False on every failure; the target is then as it was and the temporary file is gone.
// For the test seam of Faults.h: creating the temporary file counts as Create, each chunk written as
// Write, putting it on disk as Sync, closing it as Close, the final step as Rename, in that order;
// CopyFileReplacing counts as Copy when it starts and reads its source through ReadChunk.
[[nodiscard]] bool WriteFileReplacing(const std::string& strPath, const std::string& strBytes,
                        NameRule rule = NameRule::FollowLinks);
[[nodiscard]] bool CopyFileReplacing(const std::string& strFrom, const std::string& strTo, NameRule rule = NameRule::FollowLinks);

// True when strPath (a link followed) is a regular file that a one-step replacement with
// NameRule::FollowLinks takes: one the process may write (POSIX write permission, for root any write
// bit; Windows no read-only attribute). False for anything else, a missing file included.
bool MayReplaceFile(const std::string& strPath);
// Gives the open file pFile, which is to take the name of strOf (a link followed), the permissions a
// one-step replacement of strOf keeps: POSIX its mode exactly, set-id bits included, and for root its
// owner and group. Windows: the file keeps the security the folder hands down, as a file created
// there gets, and nothing is changed. False when strOf is no regular file or the mode cannot be set.
[[nodiscard]] bool TakeReplacedFilePermissions(std::FILE* pFile, const std::string& strOf);

// A file that another program writes for this one (the Designer's dump of an infobase), made the
// program's own before it takes its name, as a replacement's temporary file would be.
//  - Begin makes a folder beside strTarget exclusively: strTarget + ".tmp", or ".tmp1" ... ".tmp99"
//    when that name is taken (never through a link or anything else already there), open to the
//    owner alone (POSIX 0700; Win32 a DACL of the user alone, handed down to what is made in it)
//    and held while the object lives. Name() is the name the other program is given: the target's
//    own file name inside that folder. Nothing is there yet, so a writer that refuses an existing
//    file writes it too, and no other user can put anything under that name or read what is
//    written there. Folders of those names that no live object holds (a killed run's) go first,
//    with the file of the target's name in them; one that holds anything else stays.
//  - Commit makes what was written the target: it must be a regular file, not a link, of at least
//    one byte. Whatever mode its writer gave it, it is made the owner's alone (POSIX 0600; Win32 the
//    user's DACL alone, protected from what is handed down), put on disk and moved over the
//    target's name in one step as an entry: a link there is replaced as a link, never followed.
//    False when it cannot be done; the target is then as it was.
//  - Whatever did not take the target's name goes with the object: the file of Name() and the
//    folder (a folder the writer left anything else in stays).
// For the test seam of Faults.h: Begin counts as Create; Commit counts Sync, then Rename.
class CDropFile {
public:
    CDropFile() = default;
    ~CDropFile();
    CDropFile(const CDropFile&) = delete;
    CDropFile& operator=(const CDropFile&) = delete;

    [[nodiscard]] bool Begin(const std::string& strTarget);
    // Empty before Begin succeeds and after Commit.
    const std::string& Name() const { return m_strName; }
    [[nodiscard]] bool Commit();

private:
    void Discard();

    std::string m_strName;
    // The target, the folder and the file in the system's own form (POSIX: native and absolute;
    // Win32: as the program names them).
    std::string m_strTarget;
    std::string m_strFolder;
    std::string m_strFile;
    std::intptr_t m_nFolder = -1;  // POSIX descriptor or Windows handle of the folder, held while it lives
};

// Puts a folder's entries on disk (POSIX fsync of the folder; Win32: the moves of the program are
// written through already, so the folder is only checked to be one). False when it cannot be done:
// the renames made in it may then not outlast a power loss. Counts as SyncFolder for the test seam
// of Faults.h, as do the folder syncs of CReplacementBatch::Commit and of every one-step
// replacement (WriteFileReplacing, CopyFileReplacing, ReplaceExistingFile, CDropFile::Commit); those
// last ones report true all the same, since their target has its new file by then.
[[nodiscard]] bool SyncFolder(const std::string& strPath);

// What a name stands for, links followed.
enum class FileKind { Missing, Regular, Directory, Other };
FileKind GetFileKind(const std::string& strPath);

// Cause codes of a failed file operation, numbered like the class library's CFileException.
enum FileCause : int {
    causeNone = 0,
    causeGeneric = 1,
    causeFileNotFound = 2,
    causeBadPath = 3,
    causeTooManyOpenFiles = 4,
    causeAccessDenied = 5,
    causeInvalidFile = 6,
    causeRemoveCurrentDir = 7,
    causeDirectoryFull = 8,
    causeBadSeek = 9,
    causeHardIO = 10,
    causeSharingViolation = 11,
    causeLockViolation = 12,
    causeDiskFull = 13,
    causeEndOfFile = 14,
};

// True when a file or directory of that name exists.
bool FileExists(const std::string& strPath);

// Creates one directory; false when it exists already or its parent is missing.
[[nodiscard]] bool CreateDirectory(const std::string& strPath);
// Creates a folder of the program's own: exclusively (false when anything of that name exists, a
// link included, which is never followed) and owner-only (POSIX mode 0700; Windows a protected DACL
// that gives this user alone full control, handed down to what is made inside). Counts as Create
// for the test seam of Faults.h.
[[nodiscard]] bool CreateOwnFolder(const std::string& strPath);
// Removes a folder that is empty; false when it holds anything, is missing or is no folder (a link
// to one included). Counts as Delete for the test seam.
[[nodiscard]] bool RemoveEmptyFolder(const std::string& strPath);

// Entries of a directory that match a mask with the wildcards "*" and "?", matched as Windows
// does: without regard to letter case (Latin and Cyrillic letters), "*.*" matching every name.
// The mask may carry a directory part ("C:\\dump\\*.txt0"); the names returned never do. "." and
// ".." are never returned; sub-directories are. Order: as the file system yields them.
std::vector<std::string> FindFiles(const std::string& strMask);

// The Windows wildcard match used by FindFiles, exposed for tests and for the stand-in Designer.
bool MatchesMask(const std::string& strName, const std::string& strMask);

// What identifies a folder whatever its spelling (letter case, "..", links, trailing separators):
// the volume and file index on Windows, the device and inode on POSIX.
struct FolderId {
    std::uint64_t nVolume = 0;
    std::uint64_t nIndex = 0;
    bool operator==(const FolderId& other) const { return nVolume == other.nVolume && nIndex == other.nIndex; }
};

// The identity of an existing folder; false when the path names no folder that can be opened.
[[nodiscard]] bool GetFolderId(const std::string& strPath, FolderId& id);

// The identity of an existing file or folder of any kind, links followed, told apart as folders are:
// two names give the same identity only when they name one file (another spelling, letter case on
// a system that ignores it, a symbolic or a hard link). False when the path names nothing that can
// be opened for its attributes; a file another program holds open without sharing still answers.
[[nodiscard]] bool GetFileId(const std::string& strPath, FolderId& id);

// True when the path names the root of a drive ("C:\", "\\server\share\") or of the file system
// ("/"), in any spelling, a link to one included.
bool IsRootFolder(const std::string& strPath);

// A path as this system's own programs take it on their command lines: unchanged on Windows; on
// POSIX every "\" becomes "/", as the program's own file operations read it.
std::string SystemPathForm(const std::string& strPath);

// True where an absolute path begins with "/" (POSIX), so that an argument of a command line that
// begins with it may be a path; false on Windows, where "/" begins a switch.
bool SlashBeginsAbsolutePaths();

// The current directory, of any length. Empty on failure.
std::string GetCurrentDirectory();
// The same, and whether code page 1251 holds its name whole: bExact is false when the system gave
// no directory, or when its name holds a character that 1251 lacks. That character stands as "?" in
// the result, which then names another folder or none, and is good for a message only.
std::string GetCurrentDirectory(bool& bExact);
[[nodiscard]] bool SetCurrentDirectory(const std::string& strPath);

// One entry of a folder, as the folder holds it.
struct FolderEntry {
    std::string strName;       // code page 1251: for masks, rules and messages
    std::string strExactName;  // the system's own name (POSIX: its bytes; Win32: its UTF-16 as UTF-8)
    FileKind kind = FileKind::Missing;  // of the entry itself: a link is Other, whatever it leads to
};

// A folder held open to read its entries and to remove them by their exact names. A name read from
// the folder is a name, never a path: it is removed from this folder even where it holds a "\"
// (possible on POSIX, whose paths of the program read "\" as "/") or a character code page 1251
// lacks. On POSIX the folder stays the one opened even when its path is renamed or replaced
// meanwhile; on Windows the entries are named by the folder's path.
class CFolder {
public:
    CFolder() = default;
    ~CFolder();
    CFolder(const CFolder&) = delete;
    CFolder& operator=(const CFolder&) = delete;

    // False when strPath names no folder that can be opened (missing, a file, empty).
    [[nodiscard]] bool Open(const std::string& strPath);
    // The entries whose names match strMask (MatchesMask's rules), "." and ".." left out, in the
    // order the file system yields them. False when the folder is not open or cannot be read.
    [[nodiscard]] bool ReadEntries(const std::string& strMask, std::vector<FolderEntry>& entries) const;
    // Removes one entry of the folder by its exact name; a link goes as a link. Fails on a
    // directory and on an entry that is gone. Counts as Delete for the test seam of Faults.h.
    [[nodiscard]] bool DeleteEntry(const FolderEntry& entry) const;

private:
    std::string m_strPath;  // Win32: the folder, which each name is joined to
    int m_nFolder = -1;     // POSIX: the open folder
};

// ---- processes -----------------------------------------------------------------------------------

// Starts a command line as a process (no separate program name: the first argument of the line is
// the program), in the current directory with the program's environment, and waits without limit
// until it ends. False when it could not be started. The exit code is not part of the contract of
// the program, but is given for the tools and tests that want it.
[[nodiscard]] bool RunAndWait(const std::string& strCommandLine, int* pnExitCode = nullptr);

// How a started process ended.
struct ProcessEnd {
    enum class Kind {
        NotStarted,  // the command could not be started: there was no process
        Exited,      // it ended by itself (or was ended by another program) with nExitCode
        Signalled,   // POSIX: it was ended by the signal nSignal
        TimedOut,    // it outlasted the limit and was ended here, with every process it started
        NotContained,  // it was not let run: its processes could not be tied to this program
    };
    Kind kind = Kind::NotStarted;
    std::uint32_t nExitCode = 0;  // Exited: on Windows the whole status, 0xC0000005 for a crash
    int nSignal = 0;              // Signalled

    // True for a process that did not end by itself as a program does: ended by a signal (POSIX),
    // or an exit code in the error range of Windows status codes, 0xC0000000 and above, which is
    // what a crash or a forced end leaves there.
    bool EndedAbnormally() const;
};

// Runs a process as part of this program's work, under a time limit (nLimitSeconds 0: none). The
// process and every process it starts, also one that leaves its process group or session, are tied
// together and to this program, and none of them outlives the call:
//  - when the process ends by itself, what it started and left running is ended;
//  - when the limit passes first, all of them are ended and the result is TimedOut;
//  - when this program ends meanwhile, however it ends (killed with its process group as a
//    scheduler does it, too), all of them are ended. POSIX: SIGTERM, SIGINT and SIGHUP that would
//    end this program (not ignored) end the tree first, then this program by the same signal.
// The call returns only after every process of the tree is gone (waited for, no zombie left).
// Windows: a job object that kills on close, without breakaway, the process put in before it runs.
// POSIX: a keeper process of this program, a child subreaper outside its process group, starts the
// process in a group of its own with a parent-death signal, and ends and reaps the tree.
// When the tie cannot be set up the process is never let run and the result is NotContained.
[[nodiscard]] ProcessEnd RunAndWaitLimited(const std::string& strCommandLine, unsigned nLimitSeconds);

// RunAndWait that tells how the process ended: no limit, no tie, the process lives on its own and
// may outlive this program (the Designer opened for the user, who closes it).
ProcessEnd RunAndWaitFree(const std::string& strCommandLine);

// For the stand-in Designer and the process tests, which play a Designer whose helper tries to get
// away from it: starts a command line without waiting, as a process that leaves its parent's
// process group and session (POSIX: setsid) or breaks away from the parent's job (Windows; when the
// job refuses, it is started plainly). pnProcessId receives its process id. False when it could not
// be started.
[[nodiscard]] bool StartEscapingProcess(const std::string& strCommandLine, std::uint32_t* pnProcessId = nullptr);

// Ends this process at once as a crash would (Windows: the status 0xC0000005, access violation;
// POSIX: the signal SIGKILL), without flushing or closing anything. For the stand-in Designer.
[[noreturn]] void EndThisProcessAbnormally();

// Splits a command line into arguments by the rules of the Microsoft C run time (white space
// separates, double quotes group, backslashes escape only before a quote).
std::vector<std::string> SplitCommandLine(const std::string& strCommandLine);

// This process's own arguments, program name first, in code page 1251.
std::vector<std::string> ProcessArguments(int argc, char** argv);
// One flag per argument of ProcessArguments, in its order: true when code page 1251 holds the
// argument whole, false when a character of it has no 1251 form and stands as "?" there.
std::vector<bool> ArgumentsInCodePage(int argc, char** argv);

// The file that a command line whose program is strProgram starts, when strProgram is a bare name
// (no folder part) that the system looks up: on POSIX as posix_spawnp and execvp do (each folder of
// PATH in turn, an empty one being the current directory; without PATH the system's default path)
// for a regular file that may be executed; on Windows as CreateProcess does (the folder of this
// program, the current directory, the system folders, the Windows folder, then PATH; ".exe"
// appended to a name without an extension). Empty when strProgram has a folder part or nothing is
// found.
std::string FindProgramOnSearchPath(const std::string& strProgram);

// ---- time ----------------------------------------------------------------------------------------

// Calendar time in whole seconds.
std::int64_t CalendarSeconds();

// Local time of tTime formatted with strftime in the C locale ("%B" gives English month names).
// Empty when it cannot be formatted.
std::string FormatLocalTime(std::int64_t tTime, const char* pszFormat);

// A pause of nMilliseconds (the Windows Sleep). Tests may switch pauses off (see Faults.h). It
// lasts what it says only while a CFineTimer lives: on Windows a pause otherwise takes whole ticks
// of the default timer, so Sleep(1) lasts about 15.6 ms.
void Sleep(unsigned nMilliseconds);

// Holds the system timer at a resolution of 1 ms for as long as it lives. Win32: timeBeginPeriod(1)
// in the constructor and, when that succeeded, timeEndPeriod(1) in the destructor, so the two are
// paired on every path; the process also asks Windows to honour the resolution while its window
// is hidden, as it is in an unattended run. Lifetimes may nest. POSIX sleeps are that fine
// already: nothing is changed there.
class CFineTimer {
public:
    CFineTimer();
    ~CFineTimer();
    CFineTimer(const CFineTimer&) = delete;
    CFineTimer& operator=(const CFineTimer&) = delete;

private:
    bool m_bRaised;
};

// ---- Zarnell's own folder -------------------------------------------------------------------------

// The folder where Zarnell keeps what every run of this user on this machine must find, whatever its
// start folder, and which survives a reboot: the records of loads waiting for their update of server
// infobases, and the run locks. It is the variable ZARNELL_STATE_DIR where set and not empty (the
// tests point it into the build folder); otherwise POSIX $XDG_STATE_HOME/zarnell (an absolute
// $XDG_STATE_HOME only), else $HOME/.local/state/zarnell (the home of the user's account where
// HOME is not set); Windows %LOCALAPPDATA%\Zarnell.
//  - What is missing of the path is made, each folder owner-only (POSIX mode 0700; Windows a
//    protected DACL that gives this user alone full control).
//  - The folder is taken only when it is a folder of its own, never a link (POSIX: a symbolic
//    link; Windows: a reparse point), owned by this user (Windows: by the process's user or the
//    default owner its token gives new objects, as for an elevated administrator), and on POSIX
//    with no rights for the group or others. Another user's folder, or one anyone may enter, could
//    hold a planted record or lock; it is refused, not repaired.
// True with strFolder (code page 1251) naming it; false when it cannot be made or is refused, with
// strFolder naming what was refused (empty when no folder can be named at all). Each call counts as
// StateFolder for the test seam; an injected failure reads as a folder that cannot be made.
[[nodiscard]] bool GetStateFolder(std::string& strFolder);

// ---- locks between runs -------------------------------------------------------------------------

// A lock that one holder at a time may have under a name, across the processes of one user on the
// machine: a file of that name in the state folder above (GetStateFolder). It goes when the object
// goes or the process ends in any way (POSIX: flock on the file, which dies with the descriptor;
// Windows: the file opened without sharing and with FILE_FLAG_DELETE_ON_CLOSE), so a killed holder
// leaves nothing that keeps the next one out. A state folder that is refused fails the lock.
//  - The file is created exclusively (POSIX: O_EXCL, mode 0600, never through a link; a file found
//    there is taken only when it is a regular file of this user's, with no link and no rights for
//    others) and never written; the holder removes it on release (POSIX: while still holding it, and
//    a taker checks that the name still leads to the file it locked).
//  - The lock is not inherited by the processes this one starts.
//  - Two CNamedLock objects of one process with one name exclude each other too.
// For the test seam of Faults.h each Acquire counts as Lock (after its StateFolder); an injected
// failure reads as a file that could not be created (Failed).
class CNamedLock {
public:
    enum class Result {
        Held,    // this object holds the lock now
        InUse,   // another holder has it
        Failed,  // the lock file could not be created or opened, or is not one of ours
    };

    CNamedLock() = default;
    ~CNamedLock();
    CNamedLock(CNamedLock&& other) noexcept;
    CNamedLock& operator=(CNamedLock&& other) noexcept;
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;

    // Takes the lock of strName (Latin letters, digits, "-", "_" and "." only; any other name
    // fails), releasing one held before. Does not wait for another holder.
    [[nodiscard]] Result Acquire(const std::string& strName);
    void Release();
    bool IsHeld() const { return m_nHandle != -1; }
    // The lock file's full name, set by Acquire whatever its result (empty for a refused name).
    const std::string& FilePath() const { return m_strPath; }

private:
    std::intptr_t m_nHandle = -1;  // POSIX descriptor or Windows handle
    std::string m_strPath;
    std::string m_strSystemPath;  // POSIX: the lock file as the system names it, for Release
};

// ---- standard streams ----------------------------------------------------------------------------

// Writes a code page 1251 text to standard output or standard error: as UTF-8 bytes (POSIX, and on
// Windows a stream redirected to a file or pipe, with no line-end translation), or as UTF-16 to a
// Windows console, which then shows it whatever its code page.
void WriteStdout(const std::string& strText);
void WriteStderr(const std::string& strText);

// What the process's standard output is: none (a Windows GUI program started without one, or a
// closed descriptor), a terminal (a console), or anything else (a pipe, a file), which a CI server
// or a scheduler reads.
enum class StandardOutput { None, Terminal, Other };
StandardOutput StandardOutputKind();

// ---- environment ---------------------------------------------------------------------------------

// The value of the environment variable strName, as a code page 1251 text (a character that it
// lacks becomes "?"). False when the process has no such variable; an empty one gives true and "".
bool ReadEnvironmentVariable(const std::string& strName, std::string& strValue);

}  // namespace platform
