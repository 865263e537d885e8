#include "platform/Faults.h"

#include <array>
#include <utility>

#include "platform/Codepage.h"
#include "platform/Platform.h"

namespace platform {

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
    // FailCallOn: the ending of the path whose call must fail, and how many more calls given such a
    // path come first (0 when nothing is armed by name for op).
    std::array<std::string, kOperationCount> nameEnding{};
    std::array<int, kOperationCount> nameCallsLeft{};
    bool bFired = false;
    bool bPausesEnabled = true;
    bool bSyncsEnabled = true;
    Operation killOp = Operation::Count;
    int nKillCall = 0;
    int nCoarsePauses = 0;
    std::string strRootStandIn;
    std::function<void(faults::LockStep)> lockStepHook;
    bool bInLockStepHook = false;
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

bool IsSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

// The path ends in strEnding, "\\" and "/" taken for one another: the platform names a file in the
// system's form, a test in the program's.
bool EndsWith(const std::string& strPath, const std::string& strEnding)
{
    if (strEnding.size() > strPath.size())
        return false;
    const std::size_t nStart = strPath.size() - strEnding.size();
    for (std::size_t i = 0; i < strEnding.size(); ++i) {
        const char chPath = strPath[nStart + i];
        const char chEnding = strEnding[i];
        if (chPath != chEnding && !(IsSeparator(chPath) && IsSeparator(chEnding)))
            return false;
    }
    return true;
}

// The ending armed for op matches a call on strPath: in the program's form (code page 1251) or in
// the system's (UTF-8 on POSIX), whichever the implementation passed.
bool MatchesArmedName(const std::string& strEnding, const std::string& strPath)
{
    return EndsWith(strPath, strEnding) || EndsWith(strPath, Cp1251ToUtf8(strEnding));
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
    case Operation::StateFolder: return "StateFolder";
    case Operation::Permissions: return "Permissions";
    case Operation::SyncFolder: return "SyncFolder";
    case Operation::Count: break;
    }
    return "?";
}

namespace faults {

void FailNthCall(Operation op, int nCall, int nCount)
{
    if (op == Operation::Count)
        return;
    FaultState& state = State();
    state.failingCall[Index(op)] = nCall > 0 ? state.calls[Index(op)] + nCall : 0;
    state.failingCount[Index(op)] = nCount > 0 ? nCount : 1;
    state.nameCallsLeft[Index(op)] = 0;
    state.bFired = false;
}

void FailCallOn(Operation op, const std::string& strNameEnding, int nNth)
{
    if (op == Operation::Count)
        return;
    FaultState& state = State();
    state.failingCall[Index(op)] = 0;
    state.nameEnding[Index(op)] = strNameEnding;
    state.nameCallsLeft[Index(op)] = nNth > 0 ? nNth : 0;
    state.bFired = false;
}

bool WatchesNames(Operation op)
{
    return op != Operation::Count && State().nameCallsLeft[Index(op)] > 0;
}

void Reset()
{
    FaultState& state = State();
    state.calls.fill(0);
    state.failingCall.fill(0);
    state.failingCount.fill(0);
    state.nameCallsLeft.fill(0);
    state.bFired = false;
    state.nCoarsePauses = 0;
    state.killOp = Operation::Count;
    state.nKillCall = 0;
    state.lockStepHook = nullptr;
}

void SetLockStepHook(std::function<void(LockStep)> hook)
{
    State().lockStepHook = std::move(hook);
}

void ReachLockStep(LockStep step)
{
    FaultState& state = State();
    if (!state.lockStepHook || state.bInLockStepHook)
        return;
    state.bInLockStepHook = true;
    state.lockStepHook(step);
    state.bInLockStepHook = false;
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

bool ShouldFail(Operation op)
{
    return ShouldFail(op, std::string());
}

bool ShouldFail(Operation op, const std::string& strPath)
{
    if (op == Operation::Count)
        return false;
    FaultState& state = State();
    const int nCall = ++state.calls[Index(op)];
    if (op == state.killOp && nCall == state.nKillCall)
        EndThisProcessAbnormally();
    int& nNameCallsLeft = state.nameCallsLeft[Index(op)];
    if (nNameCallsLeft > 0) {
        const std::string& strEnding = state.nameEnding[Index(op)];
        if (!(strEnding.empty() || (!strPath.empty() && MatchesArmedName(strEnding, strPath))) || --nNameCallsLeft > 0)
            return false;
        state.bFired = true;
        return true;
    }
    if (state.failingCall[Index(op)] == 0 || nCall != state.failingCall[Index(op)])
        return false;
    if (--state.failingCount[Index(op)] > 0)
        ++state.failingCall[Index(op)];
    else
        state.failingCall[Index(op)] = 0;
    state.bFired = true;
    return true;
}

}  // namespace faults

}  // namespace platform
