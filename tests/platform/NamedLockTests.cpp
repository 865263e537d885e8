// The locks between runs: one holder at a time, gone with the holder whatever way it ends, never
// taken through a file that is not one of ours.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using platform::CNamedLock;
using Result = platform::CNamedLock::Result;

namespace {

class NamedLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::KeepSystemTemporaryFolderInBuild();
        platform::faults::Reset();
        // A name of this test's own, so that parallel test programs never meet.
        m_strName = "zarnell-test-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000000) + ".lock";
    }
    void TearDown() override { platform::faults::Reset(); }

    std::string m_strName;
};

TEST_F(NamedLockTest, OneHolderAtATimeAndTheFileGoesWithTheLock)
{
    CNamedLock first;
    ASSERT_EQ(first.Acquire(m_strName), Result::Held);
    EXPECT_TRUE(first.IsHeld());
    const std::string strPath = first.FilePath();
    EXPECT_NE(strPath.find(m_strName), std::string::npos) << strPath;
    EXPECT_NE(strPath.find("state"), std::string::npos) << "the lock is in the state folder the tests name";
    EXPECT_TRUE(platform::FileExists(strPath));

    CNamedLock second;
    EXPECT_EQ(second.Acquire(m_strName), Result::InUse);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(second.FilePath(), strPath);
    // Another name is another lock.
    CNamedLock other;
    EXPECT_EQ(other.Acquire("x" + m_strName), Result::Held);

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_FALSE(platform::FileExists(strPath));
    EXPECT_EQ(second.Acquire(m_strName), Result::Held);

    // A move hands the lock over; the object moved from holds nothing and releases nothing.
    CNamedLock moved(std::move(second));
    EXPECT_TRUE(moved.IsHeld());
    second.Release();
    EXPECT_EQ(first.Acquire(m_strName), Result::InUse);
    {
        CNamedLock scoped = std::move(moved);
    }
    EXPECT_EQ(first.Acquire(m_strName), Result::Held);
}

TEST_F(NamedLockTest, NamesThatAreNoPlainFileNameAreRefused)
{
    for (const char* pszName : {"", ".", "..", "a/b", "a\\b", "..\\x", "имя", "a:b", "a b"}) {
        CNamedLock lock;
        EXPECT_EQ(lock.Acquire(pszName), Result::Failed) << pszName;
        EXPECT_FALSE(lock.IsHeld());
    }
    // A name that climbs out of the temporary folder is no name of it, though the folder above may
    // be one where the lock file could be made.
    for (const std::string& strName : {"../" + m_strName, "..\\" + m_strName, "./" + m_strName}) {
        CNamedLock lock;
        EXPECT_EQ(lock.Acquire(strName), Result::Failed) << strName;
        EXPECT_FALSE(lock.IsHeld());
    }
    // Both sides of the longest name (200 characters), and every kind of character a name may hold.
    ASSERT_LT(m_strName.size(), 190u);
    const std::string strLongest = m_strName + "-AZaz09_." + std::string(200 - m_strName.size() - 9, 'x');
    ASSERT_EQ(strLongest.size(), 200u);
    {
        CNamedLock lock;
        EXPECT_EQ(lock.Acquire(strLongest), Result::Held);
    }
    CNamedLock lock;
    EXPECT_EQ(lock.Acquire(strLongest + "x"), Result::Failed);
    EXPECT_FALSE(lock.IsHeld());
}

// A lock taken anew lets go of the one it held: that name is free for the others.
TEST_F(NamedLockTest, AcquiringAnotherNameReleasesTheFirst)
{
    CNamedLock lock;
    ASSERT_EQ(lock.Acquire(m_strName), Result::Held);
    const std::string strFirst = lock.FilePath();
    ASSERT_EQ(lock.Acquire("x" + m_strName), Result::Held);
    EXPECT_FALSE(platform::FileExists(strFirst));
    CNamedLock other;
    EXPECT_EQ(other.Acquire(m_strName), Result::Held);
    EXPECT_EQ(other.Acquire("x" + m_strName), Result::InUse);
}

TEST_F(NamedLockTest, ALockFileThatCannotBeMadeFailsAndNothingIsHeld)
{
    platform::faults::FailNthCall(platform::Operation::Lock, 1);
    CNamedLock lock;
    EXPECT_EQ(lock.Acquire(m_strName), Result::Failed);
    EXPECT_TRUE(platform::faults::Fired());
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_NE(lock.FilePath().find(m_strName), std::string::npos);
    EXPECT_FALSE(platform::FileExists(lock.FilePath()));
    // The next call is not armed.
    EXPECT_EQ(lock.Acquire(m_strName), Result::Held);
    EXPECT_EQ(platform::faults::CallCount(platform::Operation::Lock), 2);
}

#ifndef _WIN32

// The lock file's name in the system's form.
std::string NativeLockPath(const std::string& strName)
{
    CNamedLock probe;
    // Only the name is wanted, which Acquire sets whatever it finds (the lock may be held already).
    static_cast<void>(probe.Acquire(strName));
    EXPECT_FALSE(probe.FilePath().empty()) << strName;
    const std::string strPath = platform::NativePath(probe.FilePath());
    return strPath;
}

// A holder killed while it holds the lock leaves no lock behind, and a stale file of a holder
// that died before it could remove it is taken.
TEST_F(NamedLockTest, AKilledHolderLeavesNothingThatKeepsTheNextOneOut)
{
    int aPipe[2];
    ASSERT_EQ(pipe(aPipe), 0);
    const pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        CNamedLock lock;
        const char chResult = lock.Acquire(m_strName) == Result::Held ? 'h' : 'f';
        (void)!write(aPipe[1], &chResult, 1);
        for (;;)
            pause();
    }
    char chResult = 0;
    ASSERT_EQ(read(aPipe[0], &chResult, 1), 1);
    EXPECT_EQ(chResult, 'h');
    CNamedLock lock;
    EXPECT_EQ(lock.Acquire(m_strName), Result::InUse);
    kill(nChild, SIGKILL);
    waitpid(nChild, nullptr, 0);
    close(aPipe[0]);
    close(aPipe[1]);
    EXPECT_TRUE(platform::FileExists(lock.FilePath())) << "a killed holder cannot remove its file";
    EXPECT_EQ(lock.Acquire(m_strName), Result::Held);
}

// The Designer a run starts must not hold the run's lock: a run killed while its Designer goes on
// would otherwise keep every later run out until that Designer ends.
TEST_F(NamedLockTest, AProgramStartedMeanwhileDoesNotInheritTheLock)
{
    int aPipe[2];
    ASSERT_EQ(pipe(aPipe), 0);
    const pid_t nHolder = fork();
    ASSERT_GE(nHolder, 0);
    if (nHolder == 0) {
        CNamedLock lock;
        pid_t nSleep = -1;
        char szSleep[] = "sleep";
        char szSeconds[] = "30";
        char* aArgs[] = {szSleep, szSeconds, nullptr};
        const bool bStarted = lock.Acquire(m_strName) == Result::Held &&
                              posix_spawnp(&nSleep, "sleep", nullptr, nullptr, aArgs, environ) == 0;
        (void)!write(aPipe[1], &nSleep, sizeof nSleep);
        // Ends as a killed holder does: nothing released, nothing removed.
        _exit(bStarted ? 0 : 1);
    }
    pid_t nSleep = -1;
    ASSERT_EQ(read(aPipe[0], &nSleep, sizeof nSleep), static_cast<ssize_t>(sizeof nSleep));
    int nStatus = -1;
    waitpid(nHolder, &nStatus, 0);
    close(aPipe[0]);
    close(aPipe[1]);
    ASSERT_EQ(nStatus, 0);
    CNamedLock next;
    EXPECT_EQ(next.Acquire(m_strName), Result::Held);
    kill(nSleep, SIGKILL);
    waitpid(nSleep, nullptr, 0);
}

// A holder whose file has gone from the name (removed by hand) removes only its own file when it lets
// go: the newer holder's file stays, and keeps a third run out.
TEST_F(NamedLockTest, ALockLetGoRemovesOnlyItsOwnFile)
{
    CNamedLock first;
    ASSERT_EQ(first.Acquire(m_strName), Result::Held);
    const std::string strPath = NativeLockPath(m_strName);
    ASSERT_EQ(unlink(strPath.c_str()), 0);
    CNamedLock second;
    ASSERT_EQ(second.Acquire(m_strName), Result::Held);
    first.Release();
    EXPECT_TRUE(platform::FileExists(second.FilePath()));
    CNamedLock third;
    EXPECT_EQ(third.Acquire(m_strName), Result::InUse);
}

// A regular file of the running user under the name, with the mode given.
void PlantOwnFile(const std::string& strPath, mode_t nMode)
{
    const int fd = open(strPath.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fchmod(fd, nMode), 0);
    close(fd);
}

// Whatever another program put under the name is not taken for a lock file, nor written through.
TEST_F(NamedLockTest, ALinkOrAFileThatIsNotOursUnderTheNameIsRefusedAndLeftAlone)
{
    const std::string strPath = NativeLockPath(m_strName);
    testsupport::CTempDir folder("lock");
    const std::string strTarget = platform::NativePath(folder.File("target"));
    testsupport::WriteBytes(folder.File("target"), "someone's file");
    // A file that would pass every other check (regular, ours, private), so that each case below is
    // refused by its own check alone: a link is refused as a link, a second name as a second name.
    ASSERT_EQ(chmod(strTarget.c_str(), 0600), 0);

    const struct {
        const char* pszName;
        void (*plant)(const std::string& strPath, const std::string& strTarget);
    } aCases[] = {
        {"link to a file", [](const std::string& p, const std::string& t) { ASSERT_EQ(symlink(t.c_str(), p.c_str()), 0); }},
        {"dangling link", [](const std::string& p, const std::string& t) {
             ASSERT_EQ(symlink((t + "-none").c_str(), p.c_str()), 0);
         }},
        {"second name of a file", [](const std::string& p, const std::string& t) { ASSERT_EQ(link(t.c_str(), p.c_str()), 0); }},
        {"readable by group and others", [](const std::string& p, const std::string&) { PlantOwnFile(p, 0644); }},
        // The bits of others alone, and of the group alone: each is refused by itself.
        {"readable by others alone", [](const std::string& p, const std::string&) { PlantOwnFile(p, 0604); }},
        {"writable by others alone", [](const std::string& p, const std::string&) { PlantOwnFile(p, 0602); }},
        {"readable by the group alone", [](const std::string& p, const std::string&) { PlantOwnFile(p, 0640); }},
        {"folder", [](const std::string& p, const std::string&) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
        {"private file of another user", [](const std::string& p, const std::string&) {
             const int fd = open(p.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
             ASSERT_GE(fd, 0);
             // Only root can give a file to another user (CI runs as root); any other user plants
             // one that others may read instead.
             if (geteuid() != 0 || fchown(fd, geteuid() + 1, static_cast<gid_t>(-1)) != 0)
                 fchmod(fd, 0644);
             close(fd);
         }},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        c.plant(strPath, strTarget);
        CNamedLock lock;
        EXPECT_EQ(lock.Acquire(m_strName), Result::Failed);
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_EQ(testsupport::ReadBytes(folder.File("target")), "someone's file");
        struct stat status {};
        EXPECT_EQ(lstat(strPath.c_str(), &status), 0) << "what was planted stays";
        if (S_ISDIR(status.st_mode))
            rmdir(strPath.c_str());
        else
            unlink(strPath.c_str());
    }
    EXPECT_FALSE(platform::FileExists(folder.File("target-none")));
    CNamedLock lock;
    EXPECT_EQ(lock.Acquire(m_strName), Result::Held);
}

#endif

}  // namespace

#ifndef _WIN32
namespace {

// Many processes take and let go one name at once, for a fixed number of rounds each: a holder
// makes a marker file exclusively while it holds the lock and removes it before letting go, so a
// second holder at the same time finds the marker there. Taking while another lets go is where a
// lock that checks or removes in the wrong order lets two in.
TEST_F(NamedLockTest, ManyProcessesTakingAndLettingGoNeverHoldItTogether)
{
    constexpr int kProcesses = 8;
    constexpr int kRounds = 400;
    const testsupport::CTempDir dir("lock-stress");
    const std::string strMarker = platform::NativePath(dir.File("held"));
    int aStart[2];
    ASSERT_EQ(pipe(aStart), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(aStart[1]);
            char ch = 0;
            // Every process starts when the pipe closes, so that they overlap from the first round.
            static_cast<void>(read(aStart[0], &ch, 1));
            int nTogether = 0;
            int nHeld = 0;
            for (int nRound = 0; nRound < kRounds; ++nRound) {
                CNamedLock lock;
                const Result result = lock.Acquire(m_strName);
                if (result == Result::Failed)
                    _exit(3);
                if (result != Result::Held)
                    continue;
                ++nHeld;
                const int nMarker = open(strMarker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (nMarker < 0) {
                    ++nTogether;
                } else {
                    close(nMarker);
                    unlink(strMarker.c_str());
                }
            }
            _exit(nTogether > 0 ? 1 : (nHeld > 0 ? 0 : 2));
        }
        children.push_back(child);
    }
    close(aStart[0]);
    close(aStart[1]);
    int nTogether = 0;
    int nFailed = 0;
    for (const pid_t child : children) {
        int nStatus = 0;
        ASSERT_EQ(waitpid(child, &nStatus, 0), child);
        ASSERT_TRUE(WIFEXITED(nStatus));
        nTogether += WEXITSTATUS(nStatus) == 1 ? 1 : 0;
        nFailed += WEXITSTATUS(nStatus) == 3 ? 1 : 0;
    }
    EXPECT_EQ(nTogether, 0) << "processes that found another holder while they held the lock";
    EXPECT_EQ(nFailed, 0) << "processes whose lock failed";
}

// The races of taking and letting go, run exactly where they overlap (the test seam's lock steps):
// a taker that opened the file a holder is just letting go of, and a taker that comes between the
// holder's two steps of letting go. Either way one holder at a time, and the lock is then held.
TEST_F(NamedLockTest, ATakerOverlappingAHolderLettingGoNeverMakesTwoHolders)
{
    using platform::faults::LockStep;
    for (const LockStep step : {LockStep::Opened, LockStep::Removing, LockStep::Releasing}) {
        const char* const pszStep = step == LockStep::Opened     ? "opened"
                                    : step == LockStep::Removing ? "removing"
                                                                 : "releasing";
        CNamedLock holder;
        ASSERT_EQ(holder.Acquire(m_strName), Result::Held);
        CNamedLock taker;
        CNamedLock third;
        Result takerResult = Result::Failed;
        Result thirdResult = Result::Failed;
        bool bRan = false;
        platform::faults::SetLockStepHook([&](platform::faults::LockStep reached) {
            if (reached != step || bRan)
                return;
            bRan = true;
            if (step == LockStep::Opened) {
                // The taker has the holder's file open: the holder lets go and a third takes it.
                holder.Release();
                thirdResult = third.Acquire(m_strName);
            } else {
                // Between the holder's two steps another takes the lock.
                takerResult = taker.Acquire(m_strName);
            }
        });
        if (step == LockStep::Opened) {
            takerResult = taker.Acquire(m_strName);
        } else {
            holder.Release();
            thirdResult = third.Acquire(m_strName);
        }
        platform::faults::SetLockStepHook(nullptr);
        EXPECT_TRUE(bRan) << pszStep;
        EXPECT_NE(takerResult == Result::Held, thirdResult == Result::Held)
            << pszStep << ": exactly one of the two takers holds the lock";
        CNamedLock latecomer;
        EXPECT_EQ(latecomer.Acquire(m_strName), Result::InUse) << pszStep;
        taker.Release();
        third.Release();
    }
}

}  // namespace
#endif
