// Test seam of the platform layer: make one platform operation fail, or turn the pauses off.
//
// Production code never calls anything here; the state starts switched off. Tests and benchmarks
// use it to prove that a failing file operation never loses data and never reads as success.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

enum class Operation {
    Open,         // OpenFile for reading (ReadWholeFile included)
    Create,       // OpenFile for writing or appending (WriteWholeFile included)
    Read,         // a read from an open file (through ReadChunk below)
    Write,        // a write to an open file (through WriteChunk below)
    Delete,       // DeleteFile
    Rename,       // MoveFile
    Copy,         // CopyFile
    SetCurrentDir,// SetCurrentDirectory
    Lock,         // CNamedLock::Acquire
    Sync,         // putting a written file on disk (through SyncFile below)
    Close,        // closing a written file whose result counts (through CloseFile below)
    Contain,      // each step that ties a started process's tree to this program (RunAndWaitLimited)
    ReadFolder,   // one step of CFolder::ReadEntries (POSIX readdir; Win32 FindFirstFileW, FindNextFileW)
    Count
};

const char* OperationName(Operation op);

namespace faults {

// Makes the nCall-th call (1-based, counted from now) of op fail, and the nCount - 1 calls after it
// too; 0 switches injection off.
void FailNthCall(Operation op, int nCall, int nCount = 1);
// Ends the process at once, as a kill does (Platform.h's EndThisProcessAbnormally: nothing flushed,
// closed or removed), at the nCall-th call of op, before that call does anything; 0 switches it
// off. For tests that run the operation in a child process and look at what a kill leaves.
void KillAtNthCall(Operation op, int nCall);
// Switches every injection off and zeroes the call counters.
void Reset();
// Calls of op counted since the last Reset (counted also while no injection is armed).
int CallCount(Operation op);
// True once the armed failure has been delivered.
bool Fired();

// Pauses on (the default) or off.
void SetPausesEnabled(bool bEnabled);
bool PausesEnabled();
// Syncs on (the default) or off: off, a sync (of a file or a folder) is counted and fails as armed
// but does not wait for the disk. For benchmarks, to tell what durability costs.
void SetSyncsEnabled(bool bEnabled);
bool SyncsEnabled();
// Calls of Sleep since the last Reset that came while no CFineTimer lived (counted also while the
// pauses are off): each would have lasted whole timer ticks on Windows.
int CoarsePauseCount();
// Called by each Sleep implementation.
void CountPause();

// A folder that IsRootFolder takes for a root (as well as the real ones), so that refusing a root
// can be shown on a folder of the test's own; empty (the default) for none.
void SetRootStandIn(const std::string& strFolder);
// True when a stand-in is set and strPath names the same folder.
bool IsRootStandIn(const std::string& strPath);

// Called by the platform implementation at the start of each operation: counts the call and
// answers whether it must fail.
bool ShouldFail(Operation op);

}  // namespace faults

// Reads and writes of open files go through these two so that read and write failures can be
// injected; they behave as fread and fwrite otherwise. An injected failure reads as a real one:
// ReadChunk gives 0 with the end-of-file indicator clear (and ferror set where the run-time library
// allows), WriteChunk gives false. So a short read is the end of the file only when feof says so.
// An injected MoveFile failure reports causeAccessDenied.
std::size_t ReadChunk(void* pBuffer, std::size_t nBytes, std::FILE* pFile);
bool WriteChunk(const void* pBuffer, std::size_t nBytes, std::FILE* pFile);
bool WriteChunk(const std::string& strBytes, std::FILE* pFile);
// Putting a written file on disk and closing it go through these two, so that the results of fsync and
// fclose (FlushFileBuffers and the close of the handle on Windows) can be made to fail too.
// SyncFile flushes the stream and then the system's buffers (POSIX fsync, Win32 FlushFileBuffers);
// false when either fails. CloseFile closes the stream, false for a null one;
// an injected failure closes it all the same, as a failed fclose does, and reports false.
bool SyncFile(std::FILE* pFile);
bool CloseFile(std::FILE* pFile);
// Copies the rest of pFrom to pTo through the two above, so that a copy can also fail half way, as
// it does when the disk fills up. False when a read or a write failed.
bool CopyChunks(std::FILE* pFrom, std::FILE* pTo);

}  // namespace platform
