#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

using Kind = platform::ProcessEnd::Kind;
using Clock = std::chrono::steady_clock;

// Seen from outside: no process of that id exists any more, not even one that ended and was not
// waited for (a zombie still takes signals; a Windows process that ended still answers a wait).
bool ProcessGone(std::uint32_t nPid)
{
#ifdef _WIN32
    HANDLE hProcess = ::OpenProcess(SYNCHRONIZE, FALSE, nPid);
    if (hProcess == nullptr)
        return true;
    const bool bEnded = ::WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0;
    ::CloseHandle(hProcess);
    return bEnded;
#else
    return kill(static_cast<pid_t>(nPid), 0) != 0 && errno == ESRCH;
#endif
}

// A failed check must not leave a ticking process behind for the next tests (nor hold the test
// runner's output pipe open): what is still there is ended by its id.
void EndLeftover(std::uint32_t nPid)
{
    if (nPid == 0 || ProcessGone(nPid))
        return;
#ifdef _WIN32
    HANDLE hProcess = ::OpenProcess(PROCESS_TERMINATE, FALSE, nPid);
    if (hProcess != nullptr) {
        ::TerminateProcess(hProcess, 1);
        ::CloseHandle(hProcess);
    }
#else
    kill(static_cast<pid_t>(nPid), SIGKILL);
#endif
}

// The ids an "--escape" child wrote: its ticking grandchild's, then its own. Zeros until written.
struct EscapeIds {
    std::uint32_t nGrandchild = 0;
    std::uint32_t nChild = 0;
};

EscapeIds ReadIds(const std::string& strFile)
{
    std::string strText;
    // Polled before the child wrote them: no file reads as zeros.
    static_cast<void>(platform::ReadWholeFile(strFile, strText));
    EscapeIds ids;
    char* pEnd = nullptr;
    ids.nGrandchild = static_cast<std::uint32_t>(std::strtoul(strText.c_str(), &pEnd, 10));
    ids.nChild = static_cast<std::uint32_t>(std::strtoul(pEnd, nullptr, 10));
    return ids;
}

// The bytes of a file, empty while there is none: polled before the ticker's first dot.
std::string Bytes(const std::string& strFile)
{
    std::string strBytes;
    static_cast<void>(platform::ReadWholeFile(strFile, strBytes));
    return strBytes;
}

// True once the trace has grown after this call (within the deadline).
bool Grows(const std::string& strTrace, int nSeconds = 20)
{
    const std::string strBefore = Bytes(strTrace);
    const auto deadline = Clock::now() + std::chrono::seconds(nSeconds);
    while (Clock::now() < deadline) {
        if (Bytes(strTrace).size() > strBefore.size())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// True once the process nPid is gone (within the deadline): the fact itself, not a quiet spell of
// what it writes, which a slow machine can fake.
bool GoneWithin(std::uint32_t nPid, int nSeconds = 10)
{
    const auto deadline = Clock::now() + std::chrono::seconds(nSeconds);
    while (!ProcessGone(nPid)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string ChildProgram()
{
    return testsupport::BuildPath(ZARNELL_TEST_CHILD);
}

class RunAndWaitTest : public ::testing::Test {
protected:
    testsupport::CTempDir m_dir{"run"};
};

TEST_F(RunAndWaitTest, WaitsForTheChildAndGivesItsExitCode)
{
    const std::string strOut = m_dir.File("Результат.txt");
    int nExitCode = -1;
    ASSERT_TRUE(platform::RunAndWait("\"" + ChildProgram() + "\" \"" + strOut + "\"", &nExitCode));
    EXPECT_EQ(nExitCode, 3);
    EXPECT_TRUE(testsupport::Exists(strOut));
}

TEST_F(RunAndWaitTest, ArgumentsArriveAsSplit)
{
    const std::string strOut = m_dir.File("args.txt");
    const std::string strLine = "\"" + ChildProgram() + "\" \"" + strOut +
                                "\" DESIGNER /F\"C:\\Базы\\Торговля\" /P\"\" C:\\dump\\ a\\\"b \"x  y\"";
    int nExitCode = -1;
    ASSERT_TRUE(platform::RunAndWait(strLine, &nExitCode));
    EXPECT_EQ(nExitCode, 3);
    EXPECT_EQ(testsupport::ReadBytes(strOut), "DESIGNER\n/FC:\\Базы\\Торговля\n/P\nC:\\dump\\\na\"b\nx  y\n");
}

TEST_F(RunAndWaitTest, AProgramThatDoesNotExistCannotStart)
{
    int nExitCode = -1;
    EXPECT_FALSE(platform::RunAndWait("zarnell-no-such-program-1cv8", &nExitCode));
    EXPECT_FALSE(platform::RunAndWait("\"" + m_dir.File("missing\\1cv8.exe") + "\" DESIGNER", &nExitCode));
    EXPECT_FALSE(platform::RunAndWait(""));
}

// ---- the end of a process, and the time limit ----

TEST_F(RunAndWaitTest, TheEndOfAProcessIsToldAsItWas)
{
    for (unsigned nLimit : {0u, 30u}) {
        SCOPED_TRACE(nLimit);
        const std::string strOut = m_dir.File("out.txt");
        platform::ProcessEnd end = platform::RunAndWaitLimited("\"" + ChildProgram() + "\" \"" + strOut + "\"", nLimit);
        EXPECT_EQ(end.kind, platform::ProcessEnd::Kind::Exited);
        EXPECT_EQ(end.nExitCode, 3u);
        EXPECT_FALSE(end.EndedAbnormally());

        end = platform::RunAndWaitLimited("\"" + ChildProgram() + "\" --crash", nLimit);
        EXPECT_TRUE(end.EndedAbnormally());
#ifdef _WIN32
        EXPECT_EQ(end.kind, platform::ProcessEnd::Kind::Exited);
        EXPECT_EQ(end.nExitCode, 0xC0000005u);
#else
        EXPECT_EQ(end.kind, platform::ProcessEnd::Kind::Signalled);
        EXPECT_EQ(end.nSignal, 9);
#endif

        end = platform::RunAndWaitLimited("\"" + m_dir.File("missing\\1cv8.exe") + "\" DESIGNER", nLimit);
        EXPECT_EQ(end.kind, platform::ProcessEnd::Kind::NotStarted);
        EXPECT_FALSE(end.EndedAbnormally());
    }
}

std::string Quoted(const std::string& strText)
{
    return "\"" + strText + "\"";
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both sides of the limit: a process a little within it is left alone and ends by itself with its
// own exit code and its output whole; one past it is ended at the limit, not before.
TEST_F(RunAndWaitTest, ALimitEndsOnlyAProcessThatOutlastsIt)
{
    const struct {
        const char* pszName;
        unsigned nLimit;
        const char* pszPause;
        Kind kind;
    } aCases[] = {
        {"within", 3, "2000", Kind::Exited},
        {"no limit", 0, "2000", Kind::Exited},
        {"past", 2, "8000", Kind::TimedOut},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strOut = m_dir.File(std::string("sleep-") + c.pszName + ".txt");
        const Clock::time_point start = Clock::now();
        const platform::ProcessEnd end = platform::RunAndWaitLimited(
            Quoted(ChildProgram()) + " --sleep " + c.pszPause + " " + Quoted(strOut), c.nLimit);
        const double dSeconds = SecondsSince(start);
        EXPECT_EQ(end.kind, c.kind);
        if (c.kind == Kind::Exited) {
            EXPECT_EQ(end.nExitCode, 7u);
            EXPECT_FALSE(end.EndedAbnormally());
            EXPECT_EQ(testsupport::ReadBytes(strOut), "done");
            EXPECT_GE(dSeconds, 1.9);
        } else {
            EXPECT_FALSE(testsupport::Exists(strOut));
            EXPECT_GE(dSeconds, c.nLimit - 0.1);
            EXPECT_LT(dSeconds, 7.5);
        }
    }
}

// A helper that leaves the process group and session (Windows: tries to break away from the job)
// is ended with the rest, whether the limit passes or the process ends by itself and leaves it
// running; and it is gone, waited for, when the call returns.
TEST_F(RunAndWaitTest, NothingTheProcessStartedOutlivesTheCall)
{
    const struct {
        const char* pszName;
        unsigned nLimit;
        const char* pszEnd;
        Kind kind;
    } aCases[] = {
        {"past the limit", 1, "hang", Kind::TimedOut},
        {"ends by itself, limited", 30, "600", Kind::Exited},
        {"ends by itself, no limit", 0, "600", Kind::Exited},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strTrace = m_dir.File(std::string("trace-") + c.pszEnd + std::to_string(c.nLimit));
        const std::string strIds = m_dir.File(std::string("ids-") + c.pszEnd + std::to_string(c.nLimit));
        const platform::ProcessEnd end = platform::RunAndWaitLimited(
            Quoted(ChildProgram()) + " --escape " + Quoted(strTrace) + " " + Quoted(strIds) + " " + c.pszEnd, c.nLimit);
        EXPECT_EQ(end.kind, c.kind);
        if (c.kind == Kind::Exited) {
            EXPECT_EQ(end.nExitCode, 6u);
        }
        const EscapeIds ids = ReadIds(strIds);
        ASSERT_NE(ids.nGrandchild, 0u);
        ASSERT_NE(ids.nChild, 0u);
        EXPECT_TRUE(ProcessGone(ids.nGrandchild));
        EXPECT_TRUE(ProcessGone(ids.nChild));
        EXPECT_FALSE(Bytes(strTrace).empty());
        EXPECT_TRUE(GoneWithin(ids.nGrandchild)) << "the ticker still runs";
        EndLeftover(ids.nGrandchild);
        EndLeftover(ids.nChild);
    }
}

// The Designer opened for the user runs free: what it leaves running is not ended.
TEST_F(RunAndWaitTest, AFreeProcessAndWhatItStartedLiveOnTheirOwn)
{
    const std::string strTrace = m_dir.File("free-trace");
    const std::string strIds = m_dir.File("free-ids");
    const platform::ProcessEnd end = platform::RunAndWaitFree(Quoted(ChildProgram()) + " --escape " + Quoted(strTrace) +
                                                              " " + Quoted(strIds) + " 100");
    EXPECT_EQ(end.kind, Kind::Exited);
    EXPECT_EQ(end.nExitCode, 6u);
    const EscapeIds ids = ReadIds(strIds);
    ASSERT_NE(ids.nGrandchild, 0u);
    EXPECT_FALSE(ProcessGone(ids.nGrandchild));
    EXPECT_TRUE(Grows(strTrace));
#ifdef _WIN32
    HANDLE hProcess = ::OpenProcess(PROCESS_TERMINATE, FALSE, ids.nGrandchild);
    ASSERT_NE(hProcess, nullptr);
    ::TerminateProcess(hProcess, 1);
    ::CloseHandle(hProcess);
#else
    kill(static_cast<pid_t>(ids.nGrandchild), SIGKILL);
#endif
    EXPECT_TRUE(GoneWithin(ids.nGrandchild));
}

// Every step that ties the process to this program can fail; the process then never runs, and
// the result says so instead of a run without a tie.
TEST_F(RunAndWaitTest, AProcessThatCannotBeTiedNeverRuns)
{
#ifdef _WIN32
    const int nSteps = 3;  // the job object, its limits, the process put in
#else
    const int nSteps = 4;  // the pipes, the keeper, its subreaper setting, the parent-death signal
#endif
    for (int nStep = 1; nStep <= nSteps; ++nStep) {
        for (unsigned nLimit : {0u, 5u}) {
            SCOPED_TRACE(std::to_string(nStep) + " " + std::to_string(nLimit));
            const std::string strOut = m_dir.File("untied-" + std::to_string(nStep) + std::to_string(nLimit));
            platform::faults::Reset();
            platform::faults::FailNthCall(platform::Operation::Contain, nStep);
            const platform::ProcessEnd end =
                platform::RunAndWaitLimited(Quoted(ChildProgram()) + " --sleep 1 " + Quoted(strOut), nLimit);
            platform::faults::Reset();
            EXPECT_EQ(end.kind, Kind::NotContained);
            EXPECT_FALSE(end.EndedAbnormally());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(testsupport::Exists(strOut));
        }
    }
    // The step after the last is no step: the process runs.
    platform::faults::FailNthCall(platform::Operation::Contain, nSteps + 1);
    const std::string strOut = m_dir.File("tied");
    const platform::ProcessEnd end = platform::RunAndWaitLimited(Quoted(ChildProgram()) + " --sleep 1 " + Quoted(strOut), 0);
    platform::faults::Reset();
    EXPECT_EQ(end.kind, Kind::Exited);
    EXPECT_EQ(testsupport::ReadBytes(strOut), "done");
}

TEST_F(RunAndWaitTest, APastLimitEndsTheProcessAndWhatItStarted)
{
    const std::string strTrace = m_dir.File("trace.txt");
    const std::string strPid = m_dir.File("ticker-pid.txt");
    const std::int64_t tStart = platform::CalendarSeconds();
    const platform::ProcessEnd end = platform::RunAndWaitLimited(
        Quoted(ChildProgram()) + " --hang " + Quoted(strTrace) + " " + Quoted(strPid), 1);
    EXPECT_EQ(end.kind, platform::ProcessEnd::Kind::TimedOut);
    EXPECT_LT(platform::CalendarSeconds() - tStart, 20);
    // The grandchild ticked while it lived, and is gone.
    std::string strTicks;
    ASSERT_TRUE(platform::ReadWholeFile(strTrace, strTicks));
    EXPECT_FALSE(strTicks.empty());
    const std::uint32_t nTicker = static_cast<std::uint32_t>(std::strtoul(Bytes(strPid).c_str(), nullptr, 10));
    ASSERT_NE(nTicker, 0u) << "the ticker wrote no process id";
    EXPECT_TRUE(GoneWithin(nTicker)) << "the ticker still runs";
    EndLeftover(nTicker);
}


#ifndef _WIN32
// ---- a program of ours that ends while its Designer runs (POSIX) ----

class EndedParentTest : public RunAndWaitTest {
protected:
    // Starts, in a process group of its own as a scheduler starts a job, a child that plays this
    // program: it runs an "--escape" child under RunAndWaitLimited, whose grandchild ticks. With
    // pszShellPrefix the start goes through the shell, which can set signals to be ignored first.
    pid_t StartParent(unsigned nLimit, const char* pszShellPrefix = nullptr)
    {
        m_strTrace = m_dir.File("parent-trace-" + std::to_string(++m_nRun));
        m_strIds = m_dir.File("parent-ids-" + std::to_string(m_nRun));
        std::vector<std::string> args = {ChildProgram(), "--run", std::to_string(nLimit), ChildProgram(), "--escape",
                                         platform::SystemPathForm(m_strTrace), platform::SystemPathForm(m_strIds),
                                         "hang"};
        if (pszShellPrefix != nullptr) {
            std::string strLine = std::string(pszShellPrefix) + " exec";
            for (const std::string& strArg : args)
                strLine += " '" + strArg + "'";
            args = {"/bin/sh", "-c", strLine};
        }
        std::vector<char*> argv;
        for (std::string& strArg : args)
            argv.push_back(&strArg[0]);
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = -1;
        const int nResult = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        EXPECT_EQ(nResult, 0);
        return nResult == 0 ? pid : -1;
    }

    // Waits until the grandchild ticks and both ids are written.
    EscapeIds Running()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        EscapeIds ids;
        while (Clock::now() < deadline && (ids.nChild == 0 || Bytes(m_strTrace).empty())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ids = ReadIds(m_strIds);
        }
        EXPECT_NE(ids.nChild, 0u);
        EXPECT_TRUE(Grows(m_strTrace));
        return ids;
    }

    // The parent's wait status, or -1 when it did not end within the deadline (it is killed then).
    static int EndOf(pid_t pid, int nSeconds = 20)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(nSeconds);
        int nStatus = 0;
        while (Clock::now() < deadline) {
            if (waitpid(pid, &nStatus, WNOHANG) == pid)
                return nStatus;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(-pid, SIGKILL);
        waitpid(pid, &nStatus, 0);
        return -1;
    }

    std::string m_strTrace;
    std::string m_strIds;
    int m_nRun = 0;
};

// Killed with its whole process group, as `timeout -s KILL` or a CI runner ends a job, the program
// can do nothing more; its Designer and the Designer's helper end all the same, limit or none.
TEST_F(EndedParentTest, AParentKilledWithItsGroupTakesTheTreeWithIt)
{
    for (unsigned nLimit : {0u, 600u}) {
        SCOPED_TRACE(nLimit);
        const pid_t parent = StartParent(nLimit);
        ASSERT_GT(parent, 0);
        const EscapeIds ids = Running();
        ASSERT_EQ(kill(-parent, SIGKILL), 0);
        const int nStatus = EndOf(parent);
        EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL) << nStatus;
        EXPECT_TRUE(GoneWithin(ids.nChild));
        EXPECT_TRUE(GoneWithin(ids.nGrandchild));
        EXPECT_TRUE(GoneWithin(ids.nGrandchild)) << "the ticker still runs";
        EndLeftover(ids.nGrandchild);
        EndLeftover(ids.nChild);
    }
}

// A signal that ends the program ends the tree first, then the program, by that same signal: when
// the parent's end is seen, nothing of the tree is left.
TEST_F(EndedParentTest, AnEndingSignalEndsTheTreeThenTheProgramBySameSignal)
{
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP}) {
        for (unsigned nLimit : {0u, 600u}) {
            SCOPED_TRACE(std::to_string(nSignal) + " " + std::to_string(nLimit));
            const pid_t parent = StartParent(nLimit);
            ASSERT_GT(parent, 0);
            const EscapeIds ids = Running();
            ASSERT_EQ(kill(parent, nSignal), 0);
            const int nStatus = EndOf(parent);
            EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == nSignal) << nStatus;
            EXPECT_TRUE(ProcessGone(ids.nChild));
            EXPECT_TRUE(ProcessGone(ids.nGrandchild));
            EXPECT_TRUE(GoneWithin(ids.nGrandchild)) << "the ticker still runs";
            EndLeftover(ids.nGrandchild);
            EndLeftover(ids.nChild);
        }
    }
}

// A signal the program was started to ignore (nohup) stays ignored: the run goes on.
TEST_F(EndedParentTest, AnIgnoredSignalStaysIgnored)
{
    const pid_t parent = StartParent(0, "trap '' HUP;");
    ASSERT_GT(parent, 0);
    const EscapeIds ids = Running();
    ASSERT_EQ(kill(parent, SIGHUP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int nStatus = 0;
    EXPECT_EQ(waitpid(parent, &nStatus, WNOHANG), 0);
    EXPECT_TRUE(Grows(m_strTrace));
    kill(parent, SIGTERM);
    nStatus = EndOf(parent);
    EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGTERM) << nStatus;
    EXPECT_TRUE(ProcessGone(ids.nGrandchild));
    EndLeftover(ids.nGrandchild);
    EndLeftover(ids.nChild);
}
#endif

}  // namespace
