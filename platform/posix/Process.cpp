#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"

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

// posix_spawnp reports a program that cannot be executed by its result, unlike a bare fork. With
// bOwnGroup the child leads a process group of its own, which takes in everything it starts.
bool Spawn(std::vector<std::string>& nativeArguments, bool bOwnGroup, pid_t& pid)
{
    std::vector<char*> argv;
    for (std::string& strArgument : nativeArguments)
        argv.push_back(&strArgument[0]);
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    if (bOwnGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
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

std::int64_t MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool ProcessEnd::EndedAbnormally() const
{
    return kind == Kind::Signalled;
}

ProcessEnd RunAndWaitLimited(const std::string& strCommandLine, unsigned nLimitSeconds)
{
    std::vector<std::string> nativeArguments = NativeArguments(strCommandLine);
    pid_t pid = 0;
    if (nativeArguments.empty() || !Spawn(nativeArguments, nLimitSeconds > 0, pid))
        return ProcessEnd();
    int nStatus = 0;
    if (nLimitSeconds == 0)
        return WaitFor(pid, nStatus, 0) == pid ? EndOfStatus(nStatus) : LostChild();
    // Polled in short naps: no signal handler of ours is installed, and the pipeline's thread has
    // nothing else to do meanwhile.
    const std::int64_t nDeadline = MonotonicMilliseconds() + static_cast<std::int64_t>(nLimitSeconds) * 1000;
    for (;;) {
        const pid_t nResult = WaitFor(pid, nStatus, WNOHANG);
        if (nResult == pid)
            return EndOfStatus(nStatus);
        if (nResult < 0)
            return LostChild();
        if (MonotonicMilliseconds() >= nDeadline) {
            // The whole group: a Designer that waits on a dialog may do so in a process it started.
            kill(-pid, SIGKILL);
            WaitFor(pid, nStatus, 0);
            ProcessEnd end;
            end.kind = ProcessEnd::Kind::TimedOut;
            return end;
        }
        timespec nap{0, 20 * 1000000L};
        nanosleep(&nap, nullptr);
    }
}

bool RunAndWait(const std::string& strCommandLine, int* pnExitCode)
{
    const ProcessEnd end = RunAndWaitLimited(strCommandLine, 0);
    if (end.kind == ProcessEnd::Kind::NotStarted)
        return false;
    if (pnExitCode != nullptr)
        *pnExitCode = end.kind == ProcessEnd::Kind::Signalled ? 128 + end.nSignal : static_cast<int>(end.nExitCode);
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
