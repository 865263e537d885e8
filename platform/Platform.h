// The only door from the program to the operating system.
//
// Every path and text here is a code page 1251 byte string, as everywhere in the program. The POSIX
// implementation (platform/posix) converts paths to UTF-8 for the system; the Win32 implementation
// (platform/win32) converts them to UTF-16 itself and calls the W functions, so the program does not
// depend on the ANSI code page of the machine it runs on.
//
// No function throws. Failures are reported by the return value, as the Windows API does.
#pragma once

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
FilePtr OpenFile(const std::string& strPath, const char* pszMode, ShareMode share = ShareMode::Shared,
                 NameRule rule = NameRule::FollowLinks);

// Whole-file helpers over OpenFile. ReadWholeFile leaves strBytes empty on failure. WriteWholeFile
// counts its close for the test seam (Close), whose result it reports.
bool ReadWholeFile(const std::string& strPath, std::string& strBytes, NameRule rule = NameRule::FollowLinks);
bool WriteWholeFile(const std::string& strPath, const std::string& strBytes, NameRule rule = NameRule::FollowLinks);

// Copies a file; an existing target is overwritten. False when the source is missing or the target
// cannot be written; a target that was opened but could not be written whole is removed, never
// left cut short.
bool CopyFile(const std::string& strFrom, const std::string& strTo);

// Removes a file: the entry of that name, a link itself and never the file it leads to (Win32 moves a
// file of its own over the name and removes that, since Wine's DeleteFileW removes what a host's link
// leads to). Fails on a directory, on a file that does not exist, and on Windows on a read-only file
// and on one another program holds open without sharing.
bool DeleteFile(const std::string& strPath);

// Renames a file. Fails when the target exists (also on POSIX, whose rename would replace it).
// On failure *pnCause, when given, receives the cause code in the numbering of the Windows class
// library's file exception (see FileCause below).
bool MoveFile(const std::string& strFrom, const std::string& strTo, int* pnCause = nullptr);

// Gives strFrom the name strTo in one step, replacing a file of that name: whoever opens strTo sees
// the old file or the new one, never a mix, and the new content is on disk before the name moves
// (POSIX fsync of strFrom, then rename; Win32 FlushFileBuffers, then MoveFileExW with replace and
// write-through). strFrom must be a regular file. False when it cannot be done; both files are then
// as they were. For the test seam of Faults.h the sync counts as Sync, the move as Rename, in that
// order.
bool ReplaceExistingFile(const std::string& strFrom, const std::string& strTo);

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
bool WriteFileReplacing(const std::string& strPath, const std::string& strBytes,
                        NameRule rule = NameRule::FollowLinks);
bool CopyFileReplacing(const std::string& strFrom, const std::string& strTo, NameRule rule = NameRule::FollowLinks);

// Several files replaced together, durability paid once. Each staged file is written as
// WriteFileReplacing writes it (a temporary file created exclusively beside the target, owner-only
// and locked until it takes the name, the same NameRule), but nothing is put on disk while it is
// staged. Commit then puts every staged file on disk, gives each its name in the order staged, and
// syncs each folder once. So whoever opens a target sees the old file or the new one whole, and a
// kill or a power loss at any point leaves every target old or new, never cut short.
//  - A failure before the first name moves (a sync, a close, the first rename) removes every
//    staged temporary file and changes no target. A failure part way leaves the steps before it
//    done: Done() tells how many, Failed() which step failed; nothing after it is done.
//  - Moves are names the caller has written itself (a module's new text) or an existing file given
//    a new name (a backup copy); they replace a file of the new name as an entry (POSIX rename;
//    Win32 MoveFileExW with replace and write-through). A move's source is synced first when asked.
//  - Staging a target that is staged already replaces what was staged for it.
//  - Names are taken as they stand when staged: a relative name resolves in the current directory
//    of that moment, whatever the current directory is at the commit.
// For the test seam of Faults.h: Stage counts as Create and its writes as Write; Commit counts, for
// each staged file and each synced move in turn, Sync and Close (Sync alone for a move), then each
// step's Rename, in the order staged. The folders' syncs are not counted: a folder that cannot be
// synced leaves every file whole.
class CReplacementBatch {
public:
    CReplacementBatch();
    ~CReplacementBatch();  // removes every staged temporary file whose name did not move
    CReplacementBatch(const CReplacementBatch&) = delete;
    CReplacementBatch& operator=(const CReplacementBatch&) = delete;

    // Starts the temporary file of strTarget and gives its stream, which the caller writes through
    // WriteChunk and never closes; null when it cannot be created (the batch is then as before).
    // strPermissionsOf: the file this one is a copy of, whose permissions it takes as a copy by
    // CopyFileReplacing does; empty for a file of its own.
    std::FILE* Stage(const std::string& strTarget, NameRule rule = NameRule::OwnEntry,
                     const std::string& strPermissionsOf = std::string());
    // Stage, then the bytes. False when either fails; the target is then not staged.
    bool StageBytes(const std::string& strTarget, const std::string& strBytes, NameRule rule = NameRule::OwnEntry);
    // Forgets a staged target and removes its temporary file.
    void Unstage(const std::string& strTarget);
    // strFrom takes the name strTo at the commit, synced first when bSync.
    void StageMove(const std::string& strFrom, const std::string& strTo, bool bSync);
    // Forgets every step from the nSteps-th on (a caller that gave up part way through staging
    // goes back to Steps() as it was), removing their temporary files.
    void Truncate(std::size_t nSteps);

    // bSyncFolders false leaves the folders to the caller (SyncFolder), for a caller that commits
    // many batches in one folder.
    bool Commit(bool bSyncFolders = true);
    std::size_t Steps() const { return m_aSteps.size(); }
    std::size_t Done() const { return m_nDone; }
    // The index of the step that failed (its place in the order staged); Steps() when none did.
    std::size_t Failed() const { return m_nFailed; }
    // The target (the new name) of a step.
    const std::string& Target(std::size_t nStep) const;

private:
    struct Step;
    std::vector<std::unique_ptr<Step>> m_aSteps;
    std::size_t m_nDone = 0;
    std::size_t m_nFailed = 0;
};

// Puts a folder's entries on disk (POSIX fsync of the folder; Win32 FlushFileBuffers of it, where
// the system allows). False when it cannot be done.
bool SyncFolder(const std::string& strPath);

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
bool CreateDirectory(const std::string& strPath);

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
bool GetFolderId(const std::string& strPath, FolderId& id);

// True when the path names the root of a drive ("C:\", "\\server\share\") or of the file system
// ("/"), in any spelling, a link to one included.
bool IsRootFolder(const std::string& strPath);

// A path as this system's own programs take it on their command lines: unchanged on Windows; on
// POSIX every "\" becomes "/", as the program's own file operations read it.
std::string SystemPathForm(const std::string& strPath);

// The current directory, of any length. Empty on failure.
std::string GetCurrentDirectory();
// The same, and whether code page 1251 holds its name whole: bExact is false when the system gave
// no directory, or when its name holds a character that 1251 lacks. That character stands as "?" in
// the result, which then names another folder or none, and is good for a message only.
std::string GetCurrentDirectory(bool& bExact);
bool SetCurrentDirectory(const std::string& strPath);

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
    bool Open(const std::string& strPath);
    // The entries whose names match strMask (MatchesMask's rules), "." and ".." left out, in the
    // order the file system yields them. False when the folder is not open or cannot be read.
    bool ReadEntries(const std::string& strMask, std::vector<FolderEntry>& entries) const;
    // Removes one entry of the folder by its exact name; a link goes as a link. Fails on a
    // directory and on an entry that is gone. Counts as Delete for the test seam of Faults.h.
    bool DeleteEntry(const FolderEntry& entry) const;

private:
    std::string m_strPath;  // Win32: the folder, which each name is joined to
    int m_nFolder = -1;     // POSIX: the open folder
};

// ---- processes -----------------------------------------------------------------------------------

// Starts a command line as a process (no separate program name: the first argument of the line is
// the program), in the current directory with the program's environment, and waits without limit
// until it ends. False when it could not be started. The exit code is not part of the contract of
// the program, but is given for the tools and tests that want it.
bool RunAndWait(const std::string& strCommandLine, int* pnExitCode = nullptr);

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
ProcessEnd RunAndWaitLimited(const std::string& strCommandLine, unsigned nLimitSeconds);

// RunAndWait that tells how the process ended: no limit, no tie, the process lives on its own and
// may outlive this program (the Designer opened for the user, who closes it).
ProcessEnd RunAndWaitFree(const std::string& strCommandLine);

// For the stand-in Designer and the process tests, which play a Designer whose helper tries to get
// away from it: starts a command line without waiting, as a process that leaves its parent's
// process group and session (POSIX: setsid) or breaks away from the parent's job (Windows; when the
// job refuses, it is started plainly). pnProcessId receives its process id. False when it could not
// be started.
bool StartEscapingProcess(const std::string& strCommandLine, std::uint32_t* pnProcessId = nullptr);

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

// ---- locks between runs -------------------------------------------------------------------------

// A lock that one holder at a time may have under a name, across the processes of the machine: a
// file of that name in the system's temporary folder (POSIX: $TMPDIR, else /tmp; Windows: the folder
// of GetTempPathW). It goes when the object goes or the process ends in any way (POSIX: flock on the
// file, which dies with the descriptor; Windows: the file opened without sharing and with
// FILE_FLAG_DELETE_ON_CLOSE), so a killed holder leaves nothing that keeps the next one out.
//  - The file is created exclusively (POSIX: O_EXCL, mode 0600, never through a link; a file found
//    there is taken only when it is a regular file of this user's, with no link and no rights for
//    others) and never written; the holder removes it on release (POSIX: while still holding it, and
//    a taker checks that the name still leads to the file it locked).
//  - The lock is not inherited by the processes this one starts.
//  - Two CNamedLock objects of one process with one name exclude each other too.
// For the test seam of Faults.h each Acquire counts as Lock; an injected failure reads as a file that
// could not be created (Failed).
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
    Result Acquire(const std::string& strName);
    void Release();
    bool IsHeld() const { return m_nHandle != -1; }
    // The lock file's full name, set by Acquire whatever its result (empty for a refused name).
    const std::string& FilePath() const { return m_strPath; }

private:
    std::intptr_t m_nHandle = -1;  // POSIX descriptor or Windows handle
    std::string m_strPath;
};

// ---- standard streams ----------------------------------------------------------------------------

// Writes a code page 1251 text to standard output or standard error: as UTF-8 bytes (POSIX, and on
// Windows a stream redirected to a file or pipe, with no line-end translation), or as UTF-16 to a
// Windows console, which then shows it whatever its code page.
void WriteStdout(const std::string& strText);
void WriteStderr(const std::string& strText);

}  // namespace platform
