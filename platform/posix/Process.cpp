#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"
#include "platform/posix/UniqueFd.h"

extern char** environ;

namespace platform {

namespace {

// The argument vector of a command line: the program as a path, the arguments as written.
std::vector<std::string> NativeArguments(const std::string& strCommandLine)
{
    const std::vector<std::string> arguments = SplitCommandLine(strCommandLine);
    std::vector<std::string> nativeArguments;
    if (arguments.empty())
        return nativeArguments;
    nativeArguments.reserve(arguments.size());
    nativeArguments.push_back(NativePath(arguments[0]));
    for (std::size_t i = 1; i < arguments.size(); ++i)
        nativeArguments.push_back(Cp1251ToUtf8(arguments[i]));
    return nativeArguments;
}

std::vector<char*> ArgumentPointers(std::vector<std::string>& nativeArguments)
{
    std::vector<char*> argv;
    for (std::string& strArgument : nativeArguments)
        argv.push_back(&strArgument[0]);
    argv.push_back(nullptr);
    return argv;
}

// posix_spawnp reports a program that cannot be executed by its result, unlike a bare fork.
bool Spawn(std::vector<std::string>& nativeArguments, short nFlags, pid_t& pid)
{
    std::vector<char*> argv = ArgumentPointers(nativeArguments);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    if (nFlags != 0)
        posix_spawnattr_setflags(&attributes, nFlags);
    const int nResult = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return nResult == 0;
}

ProcessEnd EndOfStatus(int nStatus)
{
    ProcessEnd end;
    if (WIFSIGNALED(nStatus)) {
        end.kind = ProcessEnd::Kind::Signalled;
        end.nSignal = WTERMSIG(nStatus);
    } else {
        end.kind = ProcessEnd::Kind::Exited;
        end.nExitCode = WIFEXITED(nStatus) ? static_cast<std::uint32_t>(WEXITSTATUS(nStatus)) : 0;
    }
    return end;
}

// What waitpid gives for the child, EINTR retried: the pid once it has ended, 0 while it runs
// (WNOHANG), -1 when waiting fails.
pid_t WaitFor(pid_t pid, int& nStatus, int nOptions)
{
    for (;;) {
        const pid_t nResult = waitpid(pid, &nStatus, nOptions);
        if (nResult >= 0 || errno != EINTR)
            return nResult;
    }
}

// A child that cannot be waited for counts as one that failed.
ProcessEnd LostChild()
{
    return ProcessEnd{ProcessEnd::Kind::Exited, static_cast<std::uint32_t>(-1), 0};
}

ProcessEnd EndOfKind(ProcessEnd::Kind kind)
{
    ProcessEnd end;
    end.kind = kind;
    return end;
}

std::int64_t MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Nap(long nMilliseconds)
{
    timespec nap{0, nMilliseconds * 1000000L};
    nanosleep(&nap, nullptr);
}

// A pipe whose two ends are not inherited by what is started (close-on-exec).
bool OpenPipe(CUniqueFd& readEnd, CUniqueFd& writeEnd)
{
    int aEnds[2] = {-1, -1};
    if (pipe2(aEnds, O_CLOEXEC) != 0)
        return false;
    readEnd = CUniqueFd(aEnds[0]);
    writeEnd = CUniqueFd(aEnds[1]);
    return true;
}

void CloseDescriptor(int& nFd)
{
    if (nFd >= 0)
        close(nFd);
    nFd = -1;
}

bool WriteWhole(int nFd, const void* pData, std::size_t nBytes)
{
    const char* pBytes = static_cast<const char*>(pData);
    while (nBytes > 0) {
        const ssize_t nDone = write(nFd, pBytes, nBytes);
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone <= 0)
            return false;
        pBytes += nDone;
        nBytes -= static_cast<std::size_t>(nDone);
    }
    return true;
}

// Reads exactly nBytes, or fewer when the other end closed first; EINTR retried.
std::size_t ReadWhole(int nFd, void* pData, std::size_t nBytes)
{
    char* pBytes = static_cast<char*>(pData);
    std::size_t nTotal = 0;
    while (nTotal < nBytes) {
        const ssize_t nDone = read(nFd, pBytes + nTotal, nBytes - nTotal);
        if (nDone < 0 && errno == EINTR)
            continue;
        if (nDone <= 0)
            break;
        nTotal += static_cast<std::size_t>(nDone);
    }
    return nTotal;
}

// ---- the keeper ----
//
// The process of a tied run is started by a keeper: a child of this program, forked (not a program
// of its own), that is a child subreaper in a process group of its own. A subreaper receives every
// orphan of its descendants, also one that called setsid(), so all of the tree stays its children's
// children, and when it has no child left (waitpid: ECHILD) the tree is gone. In a group of its own
// the keeper outlives this program when a scheduler kills this program's process group, and it
// learns of that by the end of the command pipe, whose write end only this program holds: an end of
// file means "end the tree", whether this program closed it (the limit passed, a signal came) or
// died. The Designer, in a group of its own too, gets SIGKILL should the keeper itself die.

enum class KeeperState : int {
    None = 0,
    NotStarted,    // the program could not be executed
    NotContained,  // the tie could not be set up: the program never ran
    Ended,         // the process ended by itself; nStatus is its wait status
    EndedByKeeper, // the keeper ended it when asked; nStatus is its wait status
};

struct KeeperReport {
    KeeperState state = KeeperState::None;
    int nStatus = 0;
};

// What the Designer's child tells the keeper through the exec pipe when it does not get to exec.
constexpr int kChildNotContained = -1;

volatile sig_atomic_t s_bKeeperAsked = 0;

void OnKeeperSignal(int /*nSignal*/)
{
    s_bKeeperAsked = 1;
}

// The pids of the processes whose parent is this one.
std::vector<pid_t> OwnChildren()
{
    std::vector<pid_t> children;
    const pid_t self = getpid();
    DIR* pProc = opendir("/proc");
    if (pProc == nullptr)
        return children;
    while (const dirent* pEntry = readdir(pProc)) {
        char* pEnd = nullptr;
        const long nPid = std::strtol(pEntry->d_name, &pEnd, 10);
        if (nPid <= 0 || *pEnd != '\0')
            continue;
        char szPath[64];
        std::snprintf(szPath, sizeof szPath, "/proc/%ld/stat", nPid);
        const CUniqueFd fd(open(szPath, O_RDONLY | O_CLOEXEC));
        if (!fd.IsValid())
            continue;
        char szStat[512];
        const ssize_t nRead = read(fd.Get(), szStat, sizeof szStat - 1);
        if (nRead <= 0)
            continue;
        szStat[nRead] = '\0';
        // "pid (name) state ppid ...": the name may hold anything, so the fields start after its last ')'.
        const char* pAfterName = std::strrchr(szStat, ')');
        char chState = 0;
        long nParent = 0;
        if (pAfterName != nullptr && std::sscanf(pAfterName + 1, " %c %ld", &chState, &nParent) == 2 &&
            nParent == self)
            children.push_back(static_cast<pid_t>(nPid));
    }
    closedir(pProc);
    return children;
}

// Ends every process of the tree and reaps it; returns once the keeper has no child left. The
// Designer is still unreaped when this starts, so its pid, which is also its group's id, cannot
// have gone to another process: the group is killed in one go. What left the group is among the
// keeper's own children by the time its parent has died, and only the keeper can reap those, so
// their pids are safe to signal too.
void EndTree(pid_t designer, int& nDesignerStatus)
{
    kill(-designer, SIGKILL);
    kill(designer, SIGKILL);
    for (;;) {
        for (const pid_t child : OwnChildren())
            kill(child, SIGKILL);
        int nStatus = 0;
        pid_t nReaped = 0;
        while ((nReaped = waitpid(-1, &nStatus, WNOHANG)) > 0) {
            if (nReaped == designer)
                nDesignerStatus = nStatus;
        }
        if (nReaped < 0 && errno == ECHILD)
            return;
        Nap(2);
    }
}

// True once the Designer has ended; it stays unreaped (WNOWAIT) until EndTree.
bool DesignerEnded(pid_t designer)
{
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(designer), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno != EINTR;
    return info.si_pid == designer;
}

[[noreturn]] void EndKeeper(int nReportFd, KeeperState state, int nStatus)
{
    const KeeperReport report{state, nStatus};
    WriteWhole(nReportFd, &report, sizeof report);
    _exit(0);
}

[[noreturn]] void RunKeeper(std::vector<std::string>& nativeArguments, int nCommandFd, int nReportFd)
{
    setpgid(0, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pipeAction {};
    // This program may be gone when the report is written.
    sigaction(SIGPIPE, &ignore, &pipeAction);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &fallback, nullptr);
    // Asked to end by a signal of its own, the keeper ends the tree first. The Designer gets the
    // dispositions this program had (a signal ignored by nohup stays ignored there).
    constexpr int kAsking[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction ask {};
    ask.sa_handler = OnKeeperSignal;
    struct sigaction aOld[3];
    for (std::size_t i = 0; i < 3; ++i)
        sigaction(kAsking[i], &ask, &aOld[i]);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    if (faults::ShouldFail(Operation::Contain) || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        EndKeeper(nReportFd, KeeperState::NotContained, 0);
    CUniqueFd execRead;
    CUniqueFd execWrite;
    if (!OpenPipe(execRead, execWrite))
        EndKeeper(nReportFd, KeeperState::NotContained, 0);
    std::vector<char*> argv = ArgumentPointers(nativeArguments);
    const pid_t keeper = getpid();
    const pid_t designer = fork();
    if (designer < 0)
        EndKeeper(nReportFd, KeeperState::NotStarted, 0);
    if (designer == 0) {
        setpgid(0, 0);
        int nCode = kChildNotContained;
        // The parent-death signal is set first and the parent checked after it: a keeper that died
        // before would never send it.
        if (!faults::ShouldFail(Operation::Contain) && prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == keeper) {
            sigaction(SIGPIPE, &pipeAction, nullptr);
            for (std::size_t i = 0; i < 3; ++i)
                sigaction(kAsking[i], &aOld[i], nullptr);
            execvp(argv[0], argv.data());
            nCode = errno != 0 ? errno : ENOEXEC;
        }
        WriteWhole(execWrite.Get(), &nCode, sizeof nCode);
        _exit(127);
    }
    setpgid(designer, designer);
    // Only the child's copy of the writing end is left open: the read ends when exec closes it.
    execWrite.Close();
    int nCode = 0;
    const bool bNotRun = ReadWhole(execRead.Get(), &nCode, sizeof nCode) == sizeof nCode;
    execRead.Close();
    int nStatus = 0;
    if (bNotRun) {
        EndTree(designer, nStatus);
        EndKeeper(nReportFd, nCode == kChildNotContained ? KeeperState::NotContained : KeeperState::NotStarted, 0);
    }

    bool bAsked = false;
    while (!bAsked && !DesignerEnded(designer)) {
        pollfd command{nCommandFd, POLLIN, 0};
        const int nReady = poll(&command, 1, 20);
        if (nReady > 0) {
            char chIgnored = 0;
            const ssize_t nRead = read(nCommandFd, &chIgnored, 1);
            bAsked = nRead == 0 || (nRead < 0 && errno != EINTR && errno != EAGAIN);
        } else if (nReady < 0 && errno != EINTR) {
            bAsked = true;
        }
        if (s_bKeeperAsked != 0)
            bAsked = true;
    }
    // Asked at the moment the Designer ended by itself: it did end by itself.
    const bool bByItself = DesignerEnded(designer);
    EndTree(designer, nStatus);
    EndKeeper(nReportFd, bByItself ? KeeperState::Ended : KeeperState::EndedByKeeper, nStatus);
}

// ---- this program's side of a tied run ----

// While a tied run waits, a signal that would end this program ends the tree first: it closes
// the command pipe (the keeper ends the tree) and waits for the keeper, and then, its handler reset
// to the default (SA_RESETHAND), raises the signal again, so that this program ends by it as it
// would have without us.
volatile sig_atomic_t s_nCommandFd = -1;
volatile sig_atomic_t s_nKeeper = 0;

void OnEndingSignal(int nSignal)
{
    const int nSavedErrno = errno;
    const int nFd = s_nCommandFd;
    s_nCommandFd = -1;
    if (nFd >= 0)
        close(nFd);
    const pid_t keeper = s_nKeeper;
    if (keeper > 0) {
        int nStatus = 0;
        while (waitpid(keeper, &nStatus, 0) < 0 && errno == EINTR) {
        }
    }
    raise(nSignal);
    errno = nSavedErrno;
}

class CEndingSignals {
public:
    CEndingSignals(pid_t keeper, int nCommandFd)
    {
        s_nKeeper = keeper;
        s_nCommandFd = nCommandFd;
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kCount; ++i) {
            m_abInstalled[i] = false;
            // A signal this program ignores (nohup, a background start) stays ignored.
            if (sigaction(kSignals[i], nullptr, &m_old[i]) == 0 && m_old[i].sa_handler != SIG_IGN)
                m_abInstalled[i] = sigaction(kSignals[i], &action, nullptr) == 0;
        }
    }
    ~CEndingSignals()
    {
        for (std::size_t i = 0; i < kCount; ++i) {
            if (m_abInstalled[i])
                sigaction(kSignals[i], &m_old[i], nullptr);
        }
        s_nCommandFd = -1;
        s_nKeeper = 0;
    }
    CEndingSignals(const CEndingSignals&) = delete;
    CEndingSignals& operator=(const CEndingSignals&) = delete;

    // Asks the keeper to end the tree. The descriptor is taken from the handler first.
    static void EndTree()
    {
        int nFd = s_nCommandFd;
        s_nCommandFd = -1;
        CloseDescriptor(nFd);
    }

private:
    static constexpr std::size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction m_old[kCount];
    bool m_abInstalled[kCount];
};

constexpr int CEndingSignals::kSignals[];

// Waits for the keeper's report until the deadline (-1: none). False when the deadline passed.
bool WaitForReport(int nReportFd, std::int64_t nDeadline)
{
    for (;;) {
        int nTimeout = -1;
        if (nDeadline >= 0) {
            const std::int64_t nLeft = nDeadline - MonotonicMilliseconds();
            if (nLeft <= 0)
                return false;
            nTimeout = nLeft < 60 * 60 * 1000 ? static_cast<int>(nLeft) : 60 * 60 * 1000;
        }
        pollfd report{nReportFd, POLLIN, 0};
        const int nReady = poll(&report, 1, nTimeout);
        if (nReady > 0 || (nReady < 0 && errno != EINTR))
            return true;
    }
}

}  // namespace

bool ProcessEnd::EndedAbnormally() const
{
    return kind == Kind::Signalled;
}

ProcessEnd RunAndWaitLimited(const std::string& strCommandLine, unsigned nLimitSeconds)
{
    std::vector<std::string> nativeArguments = NativeArguments(strCommandLine);
    if (nativeArguments.empty())
        return ProcessEnd();
    CUniqueFd commandRead;
    CUniqueFd commandWrite;
    CUniqueFd reportRead;
    CUniqueFd reportWrite;
    if (faults::ShouldFail(Operation::Contain) || !OpenPipe(commandRead, commandWrite) ||
        !OpenPipe(reportRead, reportWrite))
        return EndOfKind(ProcessEnd::Kind::NotContained);
    const pid_t keeper = faults::ShouldFail(Operation::Contain) ? -1 : fork();
    if (keeper == 0) {
        commandWrite.Close();
        reportRead.Close();
        RunKeeper(nativeArguments, commandRead.Get(), reportWrite.Get());
    }
    // Each side keeps the ends it uses alone, so that either sees the other's end as the pipe's.
    commandRead.Close();
    reportWrite.Close();
    if (keeper < 0)
        return EndOfKind(ProcessEnd::Kind::NotContained);
    setpgid(keeper, keeper);

    KeeperReport report;
    bool bTimedOut = false;
    int nKeeperStatus = 0;
    {
        // From here the command pipe's end is the signal handler's: whoever ends the tree closes it.
        const CEndingSignals endingSignals(keeper, commandWrite.Release());
        const std::int64_t nDeadline =
            nLimitSeconds > 0 ? MonotonicMilliseconds() + static_cast<std::int64_t>(nLimitSeconds) * 1000 : -1;
        if (!WaitForReport(reportRead.Get(), nDeadline)) {
            bTimedOut = true;
            CEndingSignals::EndTree();
        }
        if (ReadWhole(reportRead.Get(), &report, sizeof report) != sizeof report)
            report = KeeperReport();
        // The keeper has written its report once the tree is gone; its end follows at once.
        WaitFor(keeper, nKeeperStatus, 0);
        CEndingSignals::EndTree();
    }
    reportRead.Close();

    switch (report.state) {
    case KeeperState::NotStarted:
        return ProcessEnd();
    case KeeperState::NotContained:
        return EndOfKind(ProcessEnd::Kind::NotContained);
    case KeeperState::Ended:
        return EndOfStatus(report.nStatus);
    case KeeperState::EndedByKeeper:
        return bTimedOut ? EndOfKind(ProcessEnd::Kind::TimedOut) : EndOfStatus(report.nStatus);
    case KeeperState::None:
        break;
    }
    return LostChild();
}

ProcessEnd RunAndWaitFree(const std::string& strCommandLine)
{
    std::vector<std::string> nativeArguments = NativeArguments(strCommandLine);
    pid_t pid = 0;
    if (nativeArguments.empty() || !Spawn(nativeArguments, 0, pid))
        return ProcessEnd();
    int nStatus = 0;
    return WaitFor(pid, nStatus, 0) == pid ? EndOfStatus(nStatus) : LostChild();
}

bool RunAndWait(const std::string& strCommandLine, int* pnExitCode)
{
    const ProcessEnd end = RunAndWaitFree(strCommandLine);
    if (end.kind == ProcessEnd::Kind::NotStarted)
        return false;
    if (pnExitCode != nullptr)
        *pnExitCode = end.kind == ProcessEnd::Kind::Signalled ? 128 + end.nSignal : static_cast<int>(end.nExitCode);
    return true;
}

bool StartEscapingProcess(const std::string& strCommandLine, std::uint32_t* pnProcessId)
{
    std::vector<std::string> nativeArguments = NativeArguments(strCommandLine);
    pid_t pid = 0;
    if (nativeArguments.empty() || !Spawn(nativeArguments, POSIX_SPAWN_SETSID, pid))
        return false;
    if (pnProcessId != nullptr)
        *pnProcessId = static_cast<std::uint32_t>(pid);
    return true;
}

void EndThisProcessAbnormally()
{
    kill(getpid(), SIGKILL);
    _exit(137);
}

std::vector<std::string> ProcessArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(Utf8ToCp1251(argv[i]));
    return arguments;
}

}  // namespace platform
