// Zarnell's own folder: where it is, made owner-only, refused when it is not the user's alone, and
// what a refused folder does to the locks made in it.
#include <gtest/gtest.h>

#include <string>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using platform::CNamedLock;
using Result = platform::CNamedLock::Result;
using testsupport::CScopedVariable;

namespace {

// Each test runs on a fixture object of its own, so each gets a fresh m_dir, and the fault seam is
// cleared both before and after it. A failure armed in one test and not used up would otherwise
// strike the first folder request of the next.
class StateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::KeepSystemTemporaryFolderInBuild();
        platform::faults::Reset();
    }
    void TearDown() override { platform::faults::Reset(); }

    // Outlives what a test body declares: the locks and scoped variables of the body are gone
    // before TearDown runs and before this folder is destroyed.
    testsupport::CTempDir m_dir{"state"};
};

// Three levels are missing at once, the last with a Cyrillic name, so both the making of parents
// and the conversion of the name to the system's form are exercised.
TEST_F(StateFolderTest, TheFolderTheVariableNamesIsMadeWithWhatIsMissingAboveIt)
{
    const std::string strFolder = m_dir.File("a\\b\\Состояние");
    // The value ends in a separator while the expected path has none; after SystemPathForm the two
    // must still compare equal.
    const CScopedVariable state("ZARNELL_STATE_DIR", platform::SystemPathForm(strFolder + "\\"));
    std::string strGot;
    ASSERT_TRUE(platform::GetStateFolder(strGot));
    EXPECT_EQ(platform::SystemPathForm(strGot), platform::SystemPathForm(strFolder)) << testsupport::Utf8(strGot);
    EXPECT_TRUE(platform::FileExists(strFolder));
#ifndef _WIN32
    // Each level that had to be made is checked, not just the last. The mask drops the file type
    // bits: a folder's 040700 & 0777 leaves 0700.
    for (const char* pszPart : {"a", "a\\b", "a\\b\\Состояние"}) {
        struct stat status {};
        ASSERT_EQ(stat(platform::NativePath(m_dir.File(pszPart)).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << pszPart;
    }
#endif
    // Taken again as it is; a lock is made in it.
    EXPECT_TRUE(platform::GetStateFolder(strGot));
    // Acquire is given a bare file name and must place it in the state folder. The lock is
    // declared after the variable, so it is destroyed while the variable still names that folder.
    CNamedLock lock;
    ASSERT_EQ(lock.Acquire("zarnell-state-test.lock"), Result::Held);
    EXPECT_EQ(platform::SystemPathForm(lock.FilePath()),
              platform::SystemPathForm(strFolder + "\\zarnell-state-test.lock"));
    EXPECT_TRUE(platform::FileExists(lock.FilePath()));
}

#ifndef _WIN32
// Without the variable: XDG_STATE_HOME where it is absolute (a relative one is ignored, as the
// desktop's own programs ignore it), else the home's .local/state.
TEST_F(StateFolderTest, WithoutTheVariableTheFolderIsTheUsersStateHome)
{
    // Unset follows at once because the case meant here is an absent variable, not an empty one.
    CScopedVariable state("ZARNELL_STATE_DIR", "");
    state.Unset();
    // Set for the whole test, also while XDG_STATE_HOME is absolute: the first result then shows
    // that XDG_STATE_HOME wins over the home, and the fallback never reaches the real home folder.
    const CScopedVariable home("HOME", platform::SystemPathForm(m_dir.File("home")));
    std::string strGot;
    {
        const CScopedVariable xdg("XDG_STATE_HOME", platform::SystemPathForm(m_dir.File("xdg")));
        ASSERT_TRUE(platform::GetStateFolder(strGot));
        EXPECT_EQ(platform::NativePath(strGot), platform::NativePath(m_dir.File("xdg\\zarnell")));
    }
    // The empty string stands for "not set" and is unset below. Both rounds expect the same
    // folder, so the second one also takes a folder that the first has already made.
    for (const char* pszXdg : {"", "relative/state"}) {
        CScopedVariable xdg("XDG_STATE_HOME", pszXdg);
        if (*pszXdg == '\0')
            xdg.Unset();
        ASSERT_TRUE(platform::GetStateFolder(strGot)) << pszXdg;
        EXPECT_EQ(platform::NativePath(strGot), platform::NativePath(m_dir.File("home\\.local\\state\\zarnell")));
    }
    // A relative value, had it been used, would have made this folder in the current directory of
    // the test program.
    EXPECT_FALSE(platform::FileExists("relative"));
}

// What was put under the folder's name and is not the user's own folder alone is refused, never
// repaired and never written into; a lock of that folder fails, naming its file.
TEST_F(StateFolderTest, AFolderThatIsNotTheUsersAloneIsRefusedAndLocksInItFail)
{
    const std::string strState = m_dir.File("state");
    const std::string strNative = platform::NativePath(strState);
    const std::string strTarget = platform::NativePath(m_dir.File("target"));
    // The target is itself private and ours, so the first case can be refused for being a link and
    // for nothing else.
    ASSERT_EQ(mkdir(strTarget.c_str(), 0700), 0);
    // The lambdas capture nothing, as a plain function pointer requires; both paths come in as
    // arguments.
    const struct {
        const char* pszName;
        void (*plant)(const std::string& strPath, const std::string& strTarget);
    } aCases[] = {
        {"link to a private folder of ours",
         [](const std::string& p, const std::string& t) { ASSERT_EQ(symlink(t.c_str(), p.c_str()), 0); }},
        {"dangling link", [](const std::string& p, const std::string& t) {
             ASSERT_EQ(symlink((t + "-none").c_str(), p.c_str()), 0);
         }},
        {"folder others may enter", [](const std::string& p, const std::string&) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             // The rights are set by chmod because mkdir's mode is cut by the umask: under 077 a
             // mkdir with 0755 would give 0700, a private folder that is rightly accepted.
             ASSERT_EQ(chmod(p.c_str(), 0755), 0);
         }},
        {"folder the group may write", [](const std::string& p, const std::string&) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             ASSERT_EQ(chmod(p.c_str(), 0770), 0);
         }},
        {"file", [](const std::string& p, const std::string&) { testsupport::WriteBytes(platform::Utf8ToCp1251(p), "x"); }},
        {"private folder of another user", [](const std::string& p, const std::string&) {
             // The group argument of -1 leaves the group as it is. When chown succeeds the rights
             // stay 0700, so the owner alone is the reason for the refusal.
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             // Only root can give a folder to another user (CI runs as root); any other user plants
             // one that others may enter instead.
             if (geteuid() != 0 || chown(p.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0)
                 chmod(p.c_str(), 0755);
         }},
    };
    const CScopedVariable state("ZARNELL_STATE_DIR", platform::SystemPathForm(strState));
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        c.plant(strNative, strTarget);
        struct stat planted {};
        // An ASSERT inside a plant lambda leaves only that lambda, so this check is what ends the
        // test when nothing was planted. lstat looks at the link itself; stat would fail on the
        // dangling one.
        ASSERT_EQ(lstat(strNative.c_str(), &planted), 0);
        std::string strGot;
        EXPECT_FALSE(platform::GetStateFolder(strGot));
        // The path is given back even on refusal, so that a caller can name the folder it could
        // not use.
        EXPECT_EQ(platform::NativePath(strGot), strNative);
        CNamedLock lock;
        EXPECT_EQ(lock.Acquire("zarnell-state-test.lock"), Result::Failed);
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_EQ(platform::NativePath(lock.FilePath()), strNative + "/zarnell-state-test.lock");
        EXPECT_TRUE(platform::FindFiles(m_dir.File("target\\*")).empty()) << "nothing made through the link";
        struct stat status {};
        ASSERT_EQ(lstat(strNative.c_str(), &status), 0) << "what was planted stays";
        // The whole mode is compared, file type included, so a link or file replaced by a folder
        // would show here too.
        EXPECT_EQ(status.st_mode, planted.st_mode) << "its rights are not repaired";
        EXPECT_EQ(status.st_uid, planted.st_uid);
        // Every case plants under the same name, so it must be free again for the next. A link
        // counts as no folder here, even one leading to a folder, and unlink removes the link
        // without touching its target.
        if (S_ISDIR(status.st_mode)) {
            EXPECT_FALSE(platform::FileExists(strState + "\\zarnell-state-test.lock"));
            rmdir(strNative.c_str());
        } else {
            unlink(strNative.c_str());
        }
    }
    // The variable still names the same path, so this also shows that earlier refusals are not
    // remembered.
    std::string strGot;
    EXPECT_TRUE(platform::GetStateFolder(strGot)) << "made anew once the name is free";
}
#endif

#ifdef _WIN32
TEST_F(StateFolderTest, WithoutTheVariableTheFolderIsInTheUsersLocalApplicationData)
{
    CScopedVariable state("ZARNELL_STATE_DIR", "");
    state.Unset();
    const CScopedVariable local("LOCALAPPDATA", m_dir.File("local"));
    std::string strGot;
    // The parent is made by the test; only the last level, Zarnell, is left for GetStateFolder.
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("local")));
    ASSERT_TRUE(platform::GetStateFolder(strGot));
    EXPECT_EQ(strGot, m_dir.File("local\\Zarnell"));
}

TEST_F(StateFolderTest, AFileUnderTheFoldersNameIsRefusedAndLocksInItFail)
{
    const std::string strState = m_dir.File("state");
    testsupport::WriteBytes(strState, "x");
    const CScopedVariable state("ZARNELL_STATE_DIR", strState);
    std::string strGot;
    EXPECT_FALSE(platform::GetStateFolder(strGot));
    EXPECT_EQ(strGot, strState);
    CNamedLock lock;
    EXPECT_EQ(lock.Acquire("zarnell-state-test.lock"), Result::Failed);
    EXPECT_EQ(lock.FilePath(), strState + "\\zarnell-state-test.lock");
    // The byte written before is still the whole content: the file was neither replaced nor used
    // as a lock.
    EXPECT_EQ(testsupport::ReadBytes(strState), "x");
}
#endif

// A folder that cannot be made or checked, as the system fails it: the folder and every lock in it fail.
TEST_F(StateFolderTest, AFolderThatCannotBeHadFailsThroughTheFaultSeam)
{
    const std::string strFolder = m_dir.File("seam");
    const CScopedVariable state("ZARNELL_STATE_DIR", platform::SystemPathForm(strFolder));
    // Nothing stands in the folder's way here, so the armed failure is the only cause of the
    // refusal.
    platform::faults::FailNthCall(platform::Operation::StateFolder, 1);
    std::string strGot;
    EXPECT_FALSE(platform::GetStateFolder(strGot));
    EXPECT_TRUE(platform::faults::Fired());
    EXPECT_FALSE(platform::FileExists(strFolder));

    // Starts the count again, so that the CallCount of 1 below belongs to Acquire alone: it asks
    // for the state folder exactly once and does not retry.
    platform::faults::Reset();
    platform::faults::FailNthCall(platform::Operation::StateFolder, 1);
    CNamedLock lock;
    EXPECT_EQ(lock.Acquire("zarnell-state-test.lock"), Result::Failed);
    EXPECT_TRUE(platform::faults::Fired());
    EXPECT_EQ(platform::faults::CallCount(platform::Operation::StateFolder), 1);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(platform::FileExists(strFolder + "\\zarnell-state-test.lock"));
    // The next call is not armed.
    EXPECT_EQ(lock.Acquire("zarnell-state-test.lock"), Result::Held);
    // Asked while the lock is held: the lock file inside does not make the folder unacceptable.
    EXPECT_TRUE(platform::GetStateFolder(strGot));
}

}  // namespace
