/*
 * Counts the calls of each kind of system operation and, when armed, makes chosen ones fail or
 * ends the process at one of them. FailNthCall and KillAtNthCall set the plan, ShouldFail counts
 * and decides, and the stream wrappers at the end ask it before they read or write. All of it
 * shares the one object behind State(), which also holds the switches for pauses and syncs.
 */
#include "platform/Faults.h"

#include <array>

#include "platform/Platform.h"

namespace platform {

// Sets the error indicator of a stream, so that an injected failure reads as a real one to ferror.
// Defined by each system implementation: only it may know the run-time library's stream layout.
void MarkStreamFailed(std::FILE* pFile);
// True while a CFineTimer lives (platform/FineTimer.cpp).
bool FineTimerHeld();

namespace {

// Operation::Count is both the array size and the value for "no operation", so it must never be
// used as an index.
constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::Count);

struct FaultState {
    std::array<int, kOperationCount> calls{};
    // The call number (in calls[op]) that must fail; 0 when nothing is armed for op.
    std::array<int, kOperationCount> failingCall{};
    // How many calls from failingCall on fail.
    std::array<int, kOperationCount> failingCount{};
    bool bFired = false;
    bool bPausesEnabled = true;
    bool bSyncsEnabled = true;
    // Count means that no kill is armed; ShouldFail returns before it could match.
    Operation killOp = Operation::Count;
    int nKillCall = 0;
    int nCoarsePauses = 0;
    std::string strRootStandIn;
};

FaultState& State()
{
    static FaultState s_state;
    return s_state;
}

std::size_t Index(Operation op)
{
    return static_cast<std::size_t>(op);
}

}  // namespace

const char* OperationName(Operation op)
{
    switch (op) {
    case Operation::Open: return "Open";
    case Operation::Create: return "Create";
    case Operation::Read: return "Read";
    case Operation::Write: return "Write";
    case Operation::Delete: return "Delete";
    case Operation::Rename: return "Rename";
    case Operation::Copy: return "Copy";
    case Operation::SetCurrentDir: return "SetCurrentDir";
    case Operation::Lock: return "Lock";
    case Operation::Sync: return "Sync";
    case Operation::Close: return "Close";
    case Operation::Contain: return "Contain";
    case Operation::ReadFolder: return "ReadFolder";
    case Operation::Count: break;
    }
    return "?";
}

namespace faults {

// nCall counts from now on: after 5 writes, nCall 2 and nCount 3 make writes 7, 8 and 9 fail. An
// nCall of zero or less disarms op, and an nCount below 1 is taken as 1.
void FailNthCall(Operation op, int nCall, int nCount)
{
    if (op == Operation::Count)
        return;
    FaultState& state = State();
    state.failingCall[Index(op)] = nCall > 0 ? state.calls[Index(op)] + nCall : 0;
    state.failingCount[Index(op)] = nCount > 0 ? nCount : 1;
    state.bFired = false;
}

void Reset()
{
    FaultState& state = State();
    state.calls.fill(0);
    state.failingCall.fill(0);
    state.failingCount.fill(0);
    state.bFired = false;
    state.nCoarsePauses = 0;
    state.killOp = Operation::Count;
    state.nKillCall = 0;
}

// Here nCall is the total since the last Reset, not a number from now on as in FailNthCall. Only
// one kill is held at a time; a later one replaces it.
void KillAtNthCall(Operation op, int nCall)
{
    State().killOp = nCall > 0 ? op : Operation::Count;
    State().nKillCall = nCall;
}

int CallCount(Operation op)
{
    return op == Operation::Count ? 0 : State().calls[Index(op)];
}

bool Fired()
{
    return State().bFired;
}

void SetPausesEnabled(bool bEnabled)
{
    State().bPausesEnabled = bEnabled;
}

bool PausesEnabled()
{
    return State().bPausesEnabled;
}

void SetSyncsEnabled(bool bEnabled)
{
    State().bSyncsEnabled = bEnabled;
}

bool SyncsEnabled()
{
    return State().bSyncsEnabled;
}

int CoarsePauseCount()
{
    return State().nCoarsePauses;
}

void CountPause()
{
    // Pauses made while a CFineTimer lives are not counted.
    if (!FineTimerHeld())
        ++State().nCoarsePauses;
}

void SetRootStandIn(const std::string& strFolder)
{
    State().strRootStandIn = strFolder;
}

bool IsRootStandIn(const std::string& strPath)
{
    const std::string& strStandIn = State().strRootStandIn;
    FolderId folder;
    FolderId standIn;
    return !strStandIn.empty() && GetFolderId(strPath, folder) && GetFolderId(strStandIn, standIn) && folder == standIn;
}

// To be asked exactly once per operation, since every call advances the count that the armed
// numbers refer to.
bool ShouldFail(Operation op)
{
    if (op == Operation::Count)
        return false;
    FaultState& state = State();
    const int nCall = ++state.calls[Index(op)];
    if (op == state.killOp && nCall == state.nKillCall)
        EndThisProcessAbnormally();
    if (state.failingCall[Index(op)] == 0 || nCall != state.failingCall[Index(op)])
        return false;
    // Armed for call 7 with a count of 3, call 7 moves the mark to 8, call 8 moves it to 9, and
    // call 9 disarms it.
    if (--state.failingCount[Index(op)] > 0)
        ++state.failingCall[Index(op)];
    else
        state.failingCall[Index(op)] = 0;
    state.bFired = true;
    return true;
}

}  // namespace faults

// An injected failure returns 0 as the end of the file does; ferror tells them apart. Nothing is
// consumed from the stream then.
std::size_t ReadChunk(void* pBuffer, std::size_t nBytes, std::FILE* pFile)
{
    if (faults::ShouldFail(Operation::Read)) {
        MarkStreamFailed(pFile);
        return 0;
    }
    return std::fread(pBuffer, 1, nBytes, pFile);
}

bool WriteChunk(const void* pBuffer, std::size_t nBytes, std::FILE* pFile)
{
    if (faults::ShouldFail(Operation::Write)) {
        MarkStreamFailed(pFile);
        return false;
    }
    // A short write counts as failure.
    return std::fwrite(pBuffer, 1, nBytes, pFile) == nBytes;
}

bool WriteChunk(const std::string& strBytes, std::FILE* pFile)
{
    return WriteChunk(strBytes.data(), strBytes.size(), pFile);
}

// A null stream fails without being counted as a close.
bool CloseFile(std::FILE* pFile)
{
    if (pFile == nullptr)
        return false;
    const bool bInjected = faults::ShouldFail(Operation::Close);
    // The stream is closed even when a failure is injected, so it does not leak; pFile must not be
    // used afterwards, whatever the result.
    const bool bClosed = std::fclose(pFile) == 0;
    return bClosed && !bInjected;
}

}  // namespace platform
