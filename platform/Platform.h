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

// Opens a file in binary stdio mode ("rb", "wb", "ab", ...; a "t" is ignored: no line-end
// translation ever happens here). Exclusive: while open, no other program may open the file
// (Win32 share mode none). POSIX has no share modes: there the file is locked (flock) before "w"
// empties it, so a second exclusive open fails and leaves the file as it is, while opens that
// take no lock still succeed. Null on failure.
FilePtr OpenFile(const std::string& strPath, const char* pszMode, ShareMode share = ShareMode::Shared);

// Whole-file helpers over OpenFile. ReadWholeFile leaves strBytes empty on failure.
bool ReadWholeFile(const std::string& strPath, std::string& strBytes);
bool WriteWholeFile(const std::string& strPath, const std::string& strBytes);

// Copies a file; an existing target is overwritten. False when the source is missing or the target
// cannot be written; a target that was opened but could not be written whole is removed, never
// left cut short.
bool CopyFile(const std::string& strFrom, const std::string& strTo);

// Removes a file. Fails on a directory and on a file that does not exist.
bool DeleteFile(const std::string& strPath);

// Renames a file. Fails when the target exists (also on POSIX, whose rename would replace it).
// On failure *pnCause, when given, receives the cause code in the numbering of the Windows class
// library's file exception (see FileCause below).
bool MoveFile(const std::string& strFrom, const std::string& strTo, int* pnCause = nullptr);

// Gives strFrom the name strTo in one step, replacing a file of that name: whoever opens strTo sees
// the old file or the new one, never a mix, and the new content is on disk before the name moves
// (Win32 MoveFileExW with replace and write-through; POSIX fsync and rename). False when it cannot be
// done; both files are then as they were. Counts as a rename for the test seam of Faults.h.
bool ReplaceExistingFile(const std::string& strFrom, const std::string& strTo);

// Replacing a file in one step. The new bytes go into a temporary file created exclusively beside the
// target (never through a file or link already there under that name), readable and writable by the
// owner only until it is complete; it then takes the target's name in one step (POSIX rename; Win32
// ReplaceFileW, or MoveFileExW with write-through for a new file), so whoever opens the target sees
// the old file whole or the new one whole, never a mix, and the new bytes are on disk first.
//  - A link is followed: the file it leads to is replaced, the link stays a link.
//  - The new file takes the permissions of the one it replaces (POSIX mode bits, and owner and group
//    where the process may set them; Win32 attributes and security, kept by ReplaceFileW). A new file
//    gets what a file created there normally gets.
//  - A target that is not a regular file, or that cannot be written (no write permission on POSIX,
//    for root no write bit at all; the read-only attribute on Windows), is refused.
//  - False on every failure; the target is then as it was and the temporary file is gone.
// For the test seam of Faults.h: creating the temporary file counts as Create, each chunk written as
// Write, the final step as Rename; CopyFileReplacing counts as Copy when it starts and reads its
// source through ReadChunk.
bool WriteFileReplacing(const std::string& strPath, const std::string& strBytes);
bool CopyFileReplacing(const std::string& strFrom, const std::string& strTo);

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
    };
    Kind kind = Kind::NotStarted;
    std::uint32_t nExitCode = 0;  // Exited: on Windows the whole status, 0xC0000005 for a crash
    int nSignal = 0;              // Signalled

    // True for a process that did not end by itself as a program does: ended by a signal (POSIX),
    // or an exit code in the error range of Windows status codes, 0xC0000000 and above, which is
    // what a crash or a forced end leaves there.
    bool EndedAbnormally() const;
};

// RunAndWait with a time limit. nLimitSeconds 0 means none: the process is started and waited for
// exactly as RunAndWait does. Above 0, the process and every process it starts are put together
// (a job object on Windows, a process group of its own on POSIX); when the limit passes before the
// process ends, all of them are ended and the result is TimedOut.
ProcessEnd RunAndWaitLimited(const std::string& strCommandLine, unsigned nLimitSeconds);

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

// ---- standard streams ----------------------------------------------------------------------------

// Writes a code page 1251 text to standard output or standard error: as UTF-8 bytes (POSIX, and on
// Windows a stream redirected to a file or pipe, with no line-end translation), or as UTF-16 to a
// Windows console, which then shows it whatever its code page.
void WriteStdout(const std::string& strText);
void WriteStderr(const std::string& strText);

}  // namespace platform
