// Test seam of the platform layer: make one platform operation fail, or turn the pauses off.
//
// Production code never calls anything here; the state starts switched off. Tests and benchmarks
// use it to prove that a failing file operation never loses data and never reads as success.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class Operation {
    Open,         // OpenFile for reading (ReadWholeFile included)
    Create,       // OpenFile for writing or appending (WriteWholeFile included)
    Read,         // a read from an open file (through ReadChunk of Platform.h)
    Write,        // a write to an open file (through WriteChunk of Platform.h)
    Delete,       // DeleteFile
    Rename,       // MoveFile
    Copy,         // CopyFile
    SetCurrentDir,// SetCurrentDirectory
    Lock,         // CNamedLock::Acquire
    Sync,         // putting a written file on disk (through SyncFile of Platform.h)
    Close,        // closing a written file whose result counts (through CloseFile of Platform.h)
    Contain,      // each step that ties a started process's tree to this program (RunAndWaitLimited)
    ReadFolder,   // one step of CFolder::ReadEntries (POSIX readdir; Win32 FindFirstFileW, FindNextFileW)
    StateFolder,  // GetStateFolder: making or checking Zarnell's own folder (CNamedLock::Acquire asks it)
    Permissions,  // TakeReplacedFilePermissions
    SyncFolder,   // putting a folder's entries on disk: SyncFolder, a batch's commit, a replacement's rename
    Count
};

const char* OperationName(Operation op);

namespace faults {

// Makes the nCall-th call (1-based, counted from now) of op fail, and the nCount - 1 calls after it
// too; 0 switches injection off.
void FailNthCall(Operation op, int nCall, int nCount = 1);
// Makes the nNth call of op (1-based, counted from now) that is given a path ending in
// strNameEnding fail ("\\" and "/" count as one; an empty ending matches every call). A table of
// cases then names the call by the file it works on ("the rename of the backup copy"), and one
// call more of op elsewhere does not renumber it. Calls of op without a path never match a
// non-empty ending. Replaces what was armed for op, by number or by name.
void FailCallOn(Operation op, const std::string& strNameEnding, int nNth = 1);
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

// The points of a run lock (CNamedLock, POSIX) where taking and letting go can overlap: a test
// runs the other side exactly there, so that a race shows every time, not now and then.
enum class LockStep {
    Opened,     // Acquire: the lock file is open and checked, not yet locked
    Removing,   // Release: the file still locked and named, about to be removed
    Releasing,  // Release: between removing the file and letting the lock go
};
// Calls hook at each such point (nested calls from within the hook do not call it again); an
// empty hook (the default, and after Reset) switches it off.
void SetLockStepHook(std::function<void(LockStep)> hook);
// Called by the lock implementation at each point.
void ReachLockStep(LockStep step);

// Called by the platform implementation at the start of each operation: counts the call and
// answers whether it must fail. strPath: the file or folder the call works on, as the
// implementation names it (the program's 1251 form or the system's own), for FailCallOn.
bool ShouldFail(Operation op);
bool ShouldFail(Operation op, const std::string& strPath);
// True while FailCallOn has armed op: only then does the path of a call matter, so an
// implementation that would have to convert a path for ShouldFail converts it only then.
bool WatchesNames(Operation op);

}  // namespace faults

}  // namespace platform
