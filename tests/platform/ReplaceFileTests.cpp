// Replacing a file in one step: the target is old or new and whole, keeps what the user set on it,
// and the temporary file never outlives the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include "platform/win32/WindowsApi.h"

#include "platform/win32/WideText.h"
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

using platform::Operation;

class ReplaceFileTest : public ::testing::Test {
protected:
    void TearDown() override { platform::faults::Reset(); }

    // The names of the folder, sorted, so that a temporary file left behind shows.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names = platform::FindFiles(m_dir.File("*"));
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::CTempDir m_dir;
};

TEST_F(ReplaceFileTest, WriteReplacesAndCreates)
{
    WriteBytes(m_dir.File("p.ini"), "old text, longer than the new one");
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("fresh.ini"), "made"));
    EXPECT_EQ(ReadBytes(m_dir.File("fresh.ini")), "made");
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("empty.ini"), ""));
    EXPECT_EQ(ReadBytes(m_dir.File("empty.ini")), "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"empty.ini", "fresh.ini", "p.ini"}));
}

TEST_F(ReplaceFileTest, CopyReplacesAndKeepsTheSource)
{
    std::string strBig;
    for (int i = 0; i < 300000; ++i)
        strBig += static_cast<char>(i * 7 % 251);
    WriteBytes(m_dir.File("1Cv8.1CD"), strBig);
    WriteBytes(m_dir.File("1Cv8.1CD0"), "an older copy");
    EXPECT_TRUE(platform::CopyFileReplacing(m_dir.File("1Cv8.1CD"), m_dir.File("1Cv8.1CD0")));
    EXPECT_EQ(ReadBytes(m_dir.File("1Cv8.1CD0")), strBig);
    EXPECT_EQ(ReadBytes(m_dir.File("1Cv8.1CD")), strBig);
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("missing"), m_dir.File("1Cv8.1CD0")));
    EXPECT_EQ(ReadBytes(m_dir.File("1Cv8.1CD0")), strBig);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1Cv8.1CD", "1Cv8.1CD0"}));
}

// Each failing call of the seam: false, the old bytes whole, no temporary file left.
TEST_F(ReplaceFileTest, EveryFailureLeavesTheOldFileWholeAndNoTemporaryFile)
{
    const std::string strSource(200000, 's');
    WriteBytes(m_dir.File("source"), strSource);
    const struct {
        Operation op;
        int nCall;
    } aCases[] = {
        {Operation::Copy, 1},  {Operation::Create, 1}, {Operation::Read, 1},  {Operation::Read, 3},
        {Operation::Write, 1}, {Operation::Write, 2},  {Operation::Rename, 1}, {Operation::Sync, 1},
        {Operation::Close, 1},
    };
    for (const auto& c : aCases) {
        WriteBytes(m_dir.File("target"), "old");
        platform::faults::Reset();
        platform::faults::FailNthCall(c.op, c.nCall);
        EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("source"), m_dir.File("target")))
            << platform::OperationName(c.op) << " " << c.nCall;
        EXPECT_TRUE(platform::faults::Fired()) << platform::OperationName(c.op) << " " << c.nCall;
        EXPECT_EQ(ReadBytes(m_dir.File("target")), "old") << platform::OperationName(c.op) << " " << c.nCall;
        EXPECT_EQ(Names(), (std::vector<std::string>{"source", "target"})) << platform::OperationName(c.op);
    }
    for (const platform::NameRule rule : {platform::NameRule::FollowLinks, platform::NameRule::OwnEntry}) {
        for (const Operation op :
             {Operation::Create, Operation::Write, Operation::Sync, Operation::Close, Operation::Rename}) {
            platform::faults::Reset();
            platform::faults::FailNthCall(op, 1);
            EXPECT_FALSE(platform::WriteFileReplacing(m_dir.File("target"), "new", rule)) << platform::OperationName(op);
            EXPECT_TRUE(platform::faults::Fired()) << platform::OperationName(op);
            EXPECT_EQ(ReadBytes(m_dir.File("target")), "old") << platform::OperationName(op);
            EXPECT_EQ(Names(), (std::vector<std::string>{"source", "target"})) << platform::OperationName(op);
        }
    }
    // Each is one call of its own, so the table above fails each of them.
    platform::faults::Reset();
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("target"), "new"));
    EXPECT_EQ(platform::faults::CallCount(Operation::Sync), 1);
    EXPECT_EQ(platform::faults::CallCount(Operation::Close), 1);
    EXPECT_EQ(platform::faults::CallCount(Operation::Rename), 1);
}

std::string ChildProgram()
{
    return testsupport::BuildPath(ZARNELL_TEST_CHILD);
}

// Temporary files that a killed replacement left (regular files of the temporary names, held by
// nobody) go with the next replacement of the same target; those of other targets stay.
// Several files replaced together: two staged files and a move of a file written beside them.
// Nothing changes while they are staged; the commit puts all on disk first, then moves the names
// in the order staged.
class CThreeFileBatch {
public:
    explicit CThreeFileBatch(const testsupport::CTempDir& dir) : m_dir(dir)
    {
        WriteBytes(dir.File("a.txt"), "old a");
        WriteBytes(dir.File("b.txt"), "old b");
        WriteBytes(dir.File("c.txt"), "old c");
        WriteBytes(dir.File("c.new"), "new c");
    }

    // Stages and commits; false at the first failure.
    bool Run()
    {
        if (!m_batch.StageBytes(m_dir.File("a.txt"), "new a"))
            return false;
        std::FILE* pFile = m_batch.Stage(m_dir.File("b.txt"));
        if (pFile == nullptr || !platform::WriteChunk(std::string("new b"), pFile))
            return false;
        m_batch.StageMove(m_dir.File("c.new"), m_dir.File("c.txt"), true);
        if (ReadBytes(m_dir.File("a.txt")) != "old a" || ReadBytes(m_dir.File("b.txt")) != "old b")
            ADD_FAILURE() << "a target changed before the commit";
        return m_batch.Commit();
    }

    platform::CReplacementBatch m_batch;

private:
    const testsupport::CTempDir& m_dir;
};

TEST_F(ReplaceFileTest, ABatchReplacesEveryFileAtTheCommitInItsOrder)
{
    {
        CThreeFileBatch batch(m_dir);
        platform::faults::Reset();
        ASSERT_TRUE(batch.Run());
        EXPECT_EQ(batch.m_batch.Done(), 3u);
        // Every file on disk before the first name moves.
        EXPECT_EQ(platform::faults::CallCount(Operation::Sync), 3);
        EXPECT_EQ(platform::faults::CallCount(Operation::Close), 2);
        EXPECT_EQ(platform::faults::CallCount(Operation::Rename), 3);
    }
    EXPECT_EQ(ReadBytes(m_dir.File("a.txt")), "new a");
    EXPECT_EQ(ReadBytes(m_dir.File("b.txt")), "new b");
    EXPECT_EQ(ReadBytes(m_dir.File("c.txt")), "new c");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    // Staging a target again replaces what was staged; a batch that goes uncommitted leaves nothing.
    {
        platform::CReplacementBatch batch;
        ASSERT_TRUE(batch.StageBytes(m_dir.File("a.txt"), "first"));
        ASSERT_TRUE(batch.StageBytes(m_dir.File("a.txt"), "second"));
        EXPECT_EQ(batch.Steps(), 1u);
        ASSERT_TRUE(batch.Commit());
    }
    EXPECT_EQ(ReadBytes(m_dir.File("a.txt")), "second");
    {
        platform::CReplacementBatch batch;
        ASSERT_TRUE(batch.StageBytes(m_dir.File("b.txt"), "never"));
    }
    EXPECT_EQ(ReadBytes(m_dir.File("b.txt")), "new b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

// Each call of a batch failing in turn: before the first name moves no target changes; a rename that
// fails leaves the steps before it done and none after; no temporary file outlives the batch.
TEST_F(ReplaceFileTest, EveryFailureOfABatchLeavesEachTargetOldOrNewAndNoTemporaryFile)
{
    struct Case {
        Operation op;
        int nCall;
        std::size_t nDone;  // steps done when the commit fails
    };
    const Case aCases[] = {
        {Operation::Create, 1, 0}, {Operation::Create, 2, 0}, {Operation::Write, 1, 0}, {Operation::Write, 2, 0},
        {Operation::Sync, 1, 0},   {Operation::Close, 1, 0},  {Operation::Sync, 2, 0},  {Operation::Close, 2, 0},
        {Operation::Sync, 3, 0},   {Operation::Rename, 1, 0}, {Operation::Rename, 2, 1}, {Operation::Rename, 3, 2},
    };
    for (const Case& c : aCases) {
        const std::string strCase = std::string(platform::OperationName(c.op)) + " " + std::to_string(c.nCall);
        {
            CThreeFileBatch batch(m_dir);
            platform::faults::Reset();
            platform::faults::FailNthCall(c.op, c.nCall);
            EXPECT_FALSE(batch.Run()) << strCase;
            EXPECT_TRUE(platform::faults::Fired()) << strCase;
            platform::faults::Reset();
            EXPECT_EQ(batch.m_batch.Done(), c.nDone) << strCase;
        }
        const char* const aNames[] = {"a", "b", "c"};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string strBytes = ReadBytes(m_dir.File(std::string(aNames[i]) + ".txt"));
            EXPECT_EQ(strBytes, std::string(i < c.nDone ? "new " : "old ") + aNames[i]) << strCase;
        }
        std::vector<std::string> names = Names();
        names.erase(std::remove(names.begin(), names.end(), "c.new"), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"})) << strCase;
    }
}

// A caller that gives up part way through staging goes back to where it was: the steps staged
// since are forgotten and their temporary files go, the earlier steps stay and commit.
TEST_F(ReplaceFileTest, ATruncatedBatchCommitsOnlyTheStepsBeforeTheMark)
{
    WriteBytes(m_dir.File("a.txt"), "old a");
    WriteBytes(m_dir.File("b.txt"), "old b");
    WriteBytes(m_dir.File("b.new"), "new b");
    {
        platform::CReplacementBatch batch;
        ASSERT_TRUE(batch.StageBytes(m_dir.File("a.txt"), "new a"));
        const std::size_t nMark = batch.Steps();
        batch.StageMove(m_dir.File("b.txt"), m_dir.File("b.txt0"), false);
        ASSERT_TRUE(batch.StageBytes(m_dir.File("c.txt"), "never"));
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "a.txt.tmp", "b.new", "b.txt", "c.txt.tmp"}));
        batch.Truncate(nMark);
        EXPECT_EQ(batch.Steps(), nMark);
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "a.txt.tmp", "b.new", "b.txt"}));
        batch.Truncate(nMark + 5);  // beyond the end: nothing to forget
        EXPECT_EQ(batch.Steps(), nMark);
        ASSERT_TRUE(batch.Commit());
        EXPECT_EQ(batch.Done(), 1u);
    }
    EXPECT_EQ(ReadBytes(m_dir.File("a.txt")), "new a");
    EXPECT_EQ(ReadBytes(m_dir.File("b.txt")), "old b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.new", "b.txt"}));
}

// A name is taken as it stands when staged: a relative one resolves in the current directory of
// that moment, so a commit made after the current directory changed replaces the files staged and
// creates or moves nothing where the program stands then.
TEST_F(ReplaceFileTest, RelativeNamesOfABatchKeepTheFolderTheyWereStagedIn)
{
    testsupport::CTempDir elsewhere("elsewhere");
    WriteBytes(m_dir.File("a.txt"), "old a");
    WriteBytes(m_dir.File("b.new"), "new b");
    const std::string strStart = platform::GetCurrentDirectory();
    {
        platform::CReplacementBatch batch;
        ASSERT_TRUE(platform::SetCurrentDirectory(m_dir.Path()));
        ASSERT_TRUE(batch.StageBytes("a.txt", "new a"));
        batch.StageMove("b.new", "b.txt", true);
        ASSERT_TRUE(platform::SetCurrentDirectory(elsewhere.Path()));
        EXPECT_TRUE(batch.Commit());
        EXPECT_EQ(batch.Done(), 2u);
        EXPECT_EQ(batch.Target(0), "a.txt") << "the target is told as the caller gave it";
    }
    ASSERT_TRUE(platform::SetCurrentDirectory(strStart));
    EXPECT_EQ(ReadBytes(m_dir.File("a.txt")), "new a");
    EXPECT_EQ(ReadBytes(m_dir.File("b.txt")), "new b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(platform::FindFiles(elsewhere.File("*")), std::vector<std::string>());
}

TEST_F(ReplaceFileTest, StaleTemporaryFilesOfTheTargetGo)
{
    WriteBytes(m_dir.File("1Cv8.1CD"), "infobase");
    for (const char* pszName : {"1Cv8.1CD0.tmp", "1Cv8.1CD0.tmp1", "1Cv8.1CD0.tmp2", "1Cv8.1CD0.tmp99", "other.tmp"})
        WriteBytes(m_dir.File(pszName), "a partial copy");
    EXPECT_TRUE(platform::CopyFileReplacing(m_dir.File("1Cv8.1CD"), m_dir.File("1Cv8.1CD0"), platform::NameRule::OwnEntry));
    EXPECT_EQ(ReadBytes(m_dir.File("1Cv8.1CD0")), "infobase");
    EXPECT_EQ(Names(), (std::vector<std::string>{"1Cv8.1CD", "1Cv8.1CD0", "other.tmp"}));

    WriteBytes(m_dir.File("p.ini.tmp"), "stale");
    WriteBytes(m_dir.File("p.ini.tmp3"), "stale");
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{"1Cv8.1CD", "1Cv8.1CD0", "other.tmp", "p.ini"}));
}

// A temporary file that a live replacement in another process holds is never taken for a stale one:
// it stays whole and the replacement takes the next name; once let go, it is stale and goes.
TEST_F(ReplaceFileTest, ATemporaryFileAnotherProcessHoldsStays)
{
    WriteBytes(m_dir.File("p.ini"), "old");
    const std::string strHeld = m_dir.File("p.ini.tmp");
    const std::string strReady = m_dir.File("ready");
    int nExitCode = -1;
    std::thread holder([&] {
        platform::RunAndWait("\"" + ChildProgram() + "\" --hold \"" + strHeld + "\" \"" + strReady + "\" 1500",
                             &nExitCode);
    });
    for (int i = 0; i < 200 && !Exists(strReady); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool bHeld = Exists(strReady);
    if (bHeld) {
        EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
        EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
        EXPECT_TRUE(Exists(strHeld)) << "the live replacement's file was removed";
        EXPECT_EQ(Names(), (std::vector<std::string>{"p.ini", "p.ini.tmp", "ready"}));
    }
    holder.join();
    ASSERT_TRUE(bHeld) << "the holding process did not start";
    EXPECT_EQ(nExitCode, 0);
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "newer"));
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "newer");
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.ini", "ready"}));
}

// A file with a second name (a hard link, which any user may make to a file he can read) under the
// program's own name: the name gets a file of its own, the other name keeps its bytes.
bool MakeHardLink(const std::string& strExisting, const std::string& strNew)
{
#ifdef _WIN32
    return ::CreateHardLinkW(platform::Wide(strNew).c_str(), platform::Wide(strExisting).c_str(), nullptr) != FALSE;
#else
    return link(platform::NativePath(strExisting).c_str(), platform::NativePath(strNew).c_str()) == 0;
#endif
}

TEST_F(ReplaceFileTest, TheProgramsOwnNameWithASecondNameIsReplacedAsAnEntry)
{
    WriteBytes(m_dir.File("source"), "module text");
    WriteBytes(m_dir.File("victim"), "victim's bytes");
    ASSERT_TRUE(MakeHardLink(m_dir.File("victim"), m_dir.File("M.LOAD")));
    EXPECT_TRUE(platform::CopyFileReplacing(m_dir.File("source"), m_dir.File("M.LOAD"), platform::NameRule::OwnEntry));
    EXPECT_EQ(ReadBytes(m_dir.File("M.LOAD")), "module text");
    EXPECT_EQ(ReadBytes(m_dir.File("victim")), "victim's bytes");

    ASSERT_TRUE(platform::DeleteFile(m_dir.File("M.LOAD")));
    ASSERT_TRUE(MakeHardLink(m_dir.File("victim"), m_dir.File("M.LOAD")));
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("M.LOAD"), "written", platform::NameRule::OwnEntry));
    EXPECT_EQ(ReadBytes(m_dir.File("M.LOAD")), "written");
    EXPECT_EQ(ReadBytes(m_dir.File("victim")), "victim's bytes");

    // The open of the program's own file for writing: the same.
    ASSERT_TRUE(platform::DeleteFile(m_dir.File("M.LOAD")));
    ASSERT_TRUE(MakeHardLink(m_dir.File("victim"), m_dir.File("Zarnell.txt")));
    {
        platform::FilePtr pLog =
            platform::OpenFile(m_dir.File("Zarnell.txt"), "wb", platform::ShareMode::Exclusive, platform::NameRule::OwnEntry);
        ASSERT_TRUE(pLog);
        EXPECT_TRUE(platform::WriteChunk(std::string("log"), pLog.get()));
    }
    EXPECT_EQ(ReadBytes(m_dir.File("Zarnell.txt")), "log");
    EXPECT_EQ(ReadBytes(m_dir.File("victim")), "victim's bytes");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Zarnell.txt", "source", "victim"}));
}

TEST_F(ReplaceFileTest, AFolderIsNeverReplaced)
{
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("M.LOAD")));
    WriteBytes(m_dir.File("source"), "text");
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("source"), m_dir.File("M.LOAD")));
    EXPECT_EQ(platform::GetFileKind(m_dir.File("M.LOAD")), platform::FileKind::Directory);
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("M.LOAD"), m_dir.File("target")));
    EXPECT_FALSE(Exists(m_dir.File("target")));
}

TEST_F(ReplaceFileTest, FileKinds)
{
    WriteBytes(m_dir.File("file"), "x");
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("folder")));
    EXPECT_EQ(platform::GetFileKind(m_dir.File("file")), platform::FileKind::Regular);
    EXPECT_EQ(platform::GetFileKind(m_dir.File("folder")), platform::FileKind::Directory);
    EXPECT_EQ(platform::GetFileKind(m_dir.File("missing")), platform::FileKind::Missing);
    EXPECT_EQ(platform::GetFileKind(m_dir.File("missing\\below")), platform::FileKind::Missing);
}

#ifdef _WIN32

TEST_F(ReplaceFileTest, ReadOnlyFileIsRefusedAndOtherAttributesAreKept)
{
    WriteBytes(m_dir.File("p.ini"), "old");
    const std::string strName = m_dir.File("p.ini");
    const std::wstring strWide = platform::Wide(strName);
    ASSERT_TRUE(::SetFileAttributesW(strWide.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(platform::WriteFileReplacing(strName, "new"));
    EXPECT_EQ(ReadBytes(strName), "old");
    ASSERT_TRUE(::SetFileAttributesW(strWide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Wine keeps the hidden attribute only where the file system stores extended attributes.
    const bool bHiddenHeld = (::GetFileAttributesW(strWide.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;
    EXPECT_TRUE(platform::WriteFileReplacing(strName, "new"));
    EXPECT_EQ(ReadBytes(strName), "new");
    if (bHiddenHeld) {
        EXPECT_NE(::GetFileAttributesW(strWide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    }
    ::SetFileAttributesW(strWide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

#else

mode_t ModeOf(const std::string& strPath)
{
    struct stat status {};
    return lstat(platform::NativePath(strPath).c_str(), &status) == 0 ? status.st_mode : 0;
}

TEST_F(ReplaceFileTest, TheNewFileTakesTheOldPermissions)
{
    for (const mode_t nMode : {0600, 0640, 0755}) {
        WriteBytes(m_dir.File("p.ini"), "old");
        ASSERT_EQ(chmod(platform::NativePath(m_dir.File("p.ini")).c_str(), nMode), 0);
        EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
        EXPECT_EQ(ModeOf(m_dir.File("p.ini")) & 07777, nMode);
        EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
    }
}

TEST_F(ReplaceFileTest, AFileWithoutWritePermissionIsRefused)
{
    WriteBytes(m_dir.File("p.ini"), "old");
    ASSERT_EQ(chmod(platform::NativePath(m_dir.File("p.ini")).c_str(), 0444), 0);
    EXPECT_FALSE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("p.ini"), m_dir.File("p.ini")));
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "old");
    EXPECT_EQ(ModeOf(m_dir.File("p.ini")) & 07777, 0444u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.ini"}));
}

TEST_F(ReplaceFileTest, ALinkIsFollowedAndStaysALink)
{
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("real")));
    WriteBytes(m_dir.File("real\\p.ini"), "old");
    ASSERT_EQ(chmod(platform::NativePath(m_dir.File("real\\p.ini")).c_str(), 0600), 0);
    ASSERT_EQ(symlink("real/p.ini", platform::NativePath(m_dir.File("p.ini")).c_str()), 0);
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_TRUE(S_ISLNK(ModeOf(m_dir.File("p.ini"))));
    EXPECT_EQ(ReadBytes(m_dir.File("real\\p.ini")), "new");
    EXPECT_EQ(ModeOf(m_dir.File("real\\p.ini")) & 07777, 0600u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.ini", "real"}));
}

// A link planted under the temporary name would make a careless save write where it points.
TEST_F(ReplaceFileTest, ALinkUnderTheTemporaryNameIsNeverWrittenThrough)
{
    WriteBytes(m_dir.File("p.ini"), "old");
    WriteBytes(m_dir.File("victim"), "victim's bytes");
    ASSERT_EQ(symlink("victim", platform::NativePath(m_dir.File("p.ini.tmp")).c_str()), 0);
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
    EXPECT_EQ(ReadBytes(m_dir.File("victim")), "victim's bytes");
    EXPECT_TRUE(S_ISLNK(ModeOf(m_dir.File("p.ini.tmp"))));
}

// Whatever the mode bits, root may write; the ownership of another user's file stays with it, so
// that a save by root does not take the file from its owner. For another user the file is its own.
TEST_F(ReplaceFileTest, TheNewFileKeepsOwnerAndGroup)
{
    const std::string strNative = platform::NativePath(m_dir.File("p.ini"));
    WriteBytes(m_dir.File("p.ini"), "old");
    ASSERT_EQ(chmod(strNative.c_str(), 0640), 0);
    const bool bRoot = geteuid() == 0;
    if (bRoot) {
        ASSERT_EQ(chown(strNative.c_str(), 4321, 4322), 0);
    }
    struct stat before {};
    ASSERT_EQ(stat(strNative.c_str(), &before), 0);
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    struct stat after {};
    ASSERT_EQ(stat(strNative.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "not replaced";
    EXPECT_EQ(after.st_uid, bRoot ? 4321u : geteuid());
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
}

// A copy is as private as its source (the infobase copy holds the users of the infobase): mode bits
// without set-id bits, and for root the source's owner and group; an older, wider copy of the
// program's own does not widen it. A replaced file of the user's keeps its own.
TEST_F(ReplaceFileTest, ACopyTakesThePermissionsOfItsSource)
{
    const std::string strSource = platform::NativePath(m_dir.File("1Cv8.1CD"));
    WriteBytes(m_dir.File("1Cv8.1CD"), "infobase");
    ASSERT_EQ(chmod(strSource.c_str(), 0600), 0);
    const bool bRoot = geteuid() == 0;
    if (bRoot) {
        ASSERT_EQ(chown(strSource.c_str(), 4321, 4322), 0);
    }
    WriteBytes(m_dir.File("1Cv8.1CD0"), "an older copy");
    ASSERT_EQ(chmod(platform::NativePath(m_dir.File("1Cv8.1CD0")).c_str(), 0644), 0);
    EXPECT_TRUE(platform::CopyFileReplacing(m_dir.File("1Cv8.1CD"), m_dir.File("1Cv8.1CD0"), platform::NameRule::OwnEntry));
    EXPECT_TRUE(platform::CopyFileReplacing(m_dir.File("1Cv8.1CD"), m_dir.File("new copy")));
    for (const char* pszCopy : {"1Cv8.1CD0", "new copy"}) {
        struct stat copy {};
        ASSERT_EQ(stat(platform::NativePath(m_dir.File(pszCopy)).c_str(), &copy), 0);
        EXPECT_EQ(copy.st_mode & 07777, 0600u) << pszCopy;
        EXPECT_EQ(copy.st_uid, bRoot ? 4321u : geteuid()) << pszCopy;
        EXPECT_EQ(ReadBytes(m_dir.File(pszCopy)), "infobase") << pszCopy;
    }

    ASSERT_EQ(chmod(strSource.c_str(), 04750), 0);
    EXPECT_TRUE(platform::CopyFileReplacing(m_dir.File("1Cv8.1CD"), m_dir.File("1Cv8.1CD0"), platform::NameRule::OwnEntry));
    EXPECT_EQ(ModeOf(m_dir.File("1Cv8.1CD0")) & 07777, 0750u);

    // The user's file replaced by a copy keeps what the user set on it.
    WriteBytes(m_dir.File("user.ini"), "old");
    ASSERT_EQ(chmod(platform::NativePath(m_dir.File("user.ini")).c_str(), 0664), 0);
    EXPECT_TRUE(platform::CopyFileReplacing(m_dir.File("1Cv8.1CD"), m_dir.File("user.ini")));
    EXPECT_EQ(ModeOf(m_dir.File("user.ini")) & 07777, 0664u);
}

// The program's own names: a link there is replaced as a link, whichever call makes the file, and
// the file it leads to keeps its bytes; the user's rule follows it.
TEST_F(ReplaceFileTest, ALinkUnderTheProgramsOwnNameIsReplacedNotFollowed)
{
    WriteBytes(m_dir.File("source"), "text");
    WriteBytes(m_dir.File("victim"), "victim's bytes");
    const std::string strVictim = platform::NativePath(m_dir.File("victim"));
    const auto plant = [&](const char* pszName) {
        unlink(platform::NativePath(m_dir.File(pszName)).c_str());
        ASSERT_EQ(symlink(strVictim.c_str(), platform::NativePath(m_dir.File(pszName)).c_str()), 0);
    };
    plant("M.LOAD");
    EXPECT_TRUE(platform::CopyFileReplacing(m_dir.File("source"), m_dir.File("M.LOAD"), platform::NameRule::OwnEntry));
    plant("1Cv8.1CD0");
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("1Cv8.1CD0"), "text", platform::NameRule::OwnEntry));
    plant("M.txt1");
    EXPECT_TRUE(platform::WriteWholeFile(m_dir.File("M.txt1"), "text", platform::NameRule::OwnEntry));
    plant("Zarnell.txt");
    {
        platform::FilePtr pLog =
            platform::OpenFile(m_dir.File("Zarnell.txt"), "wb", platform::ShareMode::Exclusive, platform::NameRule::OwnEntry);
        ASSERT_TRUE(pLog);
        EXPECT_TRUE(platform::WriteChunk(std::string("text"), pLog.get()));
    }
    for (const char* pszName : {"M.LOAD", "1Cv8.1CD0", "M.txt1", "Zarnell.txt"}) {
        EXPECT_TRUE(S_ISREG(ModeOf(m_dir.File(pszName)))) << pszName;
        EXPECT_EQ(ReadBytes(m_dir.File(pszName)), "text") << pszName;
    }
    EXPECT_EQ(ReadBytes(m_dir.File("victim")), "victim's bytes");

    // Reading the program's own file refuses a link; appending to it too.
    plant("DumpCfgFiles.txt");
    std::string strBytes = "stale";
    EXPECT_FALSE(platform::ReadWholeFile(m_dir.File("DumpCfgFiles.txt"), strBytes, platform::NameRule::OwnEntry));
    EXPECT_TRUE(strBytes.empty());
    EXPECT_FALSE(platform::OpenFile(m_dir.File("DumpCfgFiles.txt"), "ab", platform::ShareMode::Shared,
                                    platform::NameRule::OwnEntry));
    EXPECT_TRUE(platform::ReadWholeFile(m_dir.File("DumpCfgFiles.txt"), strBytes));
    EXPECT_EQ(strBytes, "victim's bytes");
    EXPECT_EQ(ReadBytes(m_dir.File("victim")), "victim's bytes");
    EXPECT_TRUE(S_ISLNK(ModeOf(m_dir.File("DumpCfgFiles.txt"))));
}

// Interrupts a call that blocks for longer than its deadline (an open of a FIFO waits for the other
// end), so that a test of such a call fails instead of hanging; the time taken tells the two apart.
class CDeadline {
public:
    explicit CDeadline(unsigned nSeconds) : m_tStart(std::chrono::steady_clock::now())
    {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &m_previous);
        // Then every half second, so that each of several calls that block is interrupted in turn.
        itimerval timer{};
        timer.it_value.tv_sec = static_cast<time_t>(nSeconds);
        timer.it_interval.tv_usec = 500000;
        setitimer(ITIMER_REAL, &timer, nullptr);
    }
    ~CDeadline()
    {
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &m_previous, nullptr);
    }
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_tStart).count();
    }

private:
    std::chrono::steady_clock::time_point m_tStart;
    struct sigaction m_previous {};
};

// A FIFO or a folder under any name the program opens is refused at once in every mode, under both
// rules; nothing waits for the FIFO's other end, nothing is written into it.
TEST_F(ReplaceFileTest, NothingOpenedWaitsOnAFifo)
{
    ASSERT_EQ(mkfifo(platform::NativePath(m_dir.File("fifo")).c_str(), 0600), 0);
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("folder")));
    WriteBytes(m_dir.File("source"), "text");
    for (const char* pszName : {"fifo", "folder"}) {
        for (const platform::NameRule rule : {platform::NameRule::FollowLinks, platform::NameRule::OwnEntry}) {
            for (const char* pszMode : {"rb", "wb", "ab", "r+b"}) {
                for (const platform::ShareMode share : {platform::ShareMode::Shared, platform::ShareMode::Exclusive}) {
                    const CDeadline deadline(3);
                    EXPECT_FALSE(platform::OpenFile(m_dir.File(pszName), pszMode, share, rule)) << pszName << " " << pszMode;
                    EXPECT_LT(deadline.Seconds(), 2.0) << pszName << " " << pszMode;
                }
            }
            const CDeadline deadline(3);
            std::string strBytes;
            EXPECT_FALSE(platform::ReadWholeFile(m_dir.File(pszName), strBytes, rule)) << pszName;
            EXPECT_FALSE(platform::WriteWholeFile(m_dir.File(pszName), "x", rule)) << pszName;
            EXPECT_FALSE(platform::WriteFileReplacing(m_dir.File(pszName), "x", rule)) << pszName;
            EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("source"), m_dir.File(pszName), rule)) << pszName;
            EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File(pszName), m_dir.File("target"), rule)) << pszName;
            EXPECT_FALSE(platform::CopyFile(m_dir.File(pszName), m_dir.File("target"))) << pszName;
            EXPECT_FALSE(platform::CopyFile(m_dir.File("source"), m_dir.File(pszName))) << pszName;
            EXPECT_LT(deadline.Seconds(), 2.0) << pszName;
        }
    }
    // A link to the FIFO is no way round it.
    ASSERT_EQ(symlink("fifo", platform::NativePath(m_dir.File("to-fifo")).c_str()), 0);
    {
        const CDeadline deadline(3);
        std::string strBytes;
        EXPECT_FALSE(platform::ReadWholeFile(m_dir.File("to-fifo"), strBytes));
        EXPECT_FALSE(platform::WriteWholeFile(m_dir.File("to-fifo"), "x"));
        EXPECT_LT(deadline.Seconds(), 2.0);
    }
    EXPECT_EQ(platform::GetFileKind(m_dir.File("fifo")), platform::FileKind::Other);
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "folder", "source", "to-fifo"}));
}

TEST_F(ReplaceFileTest, APipeIsNeitherSourceNorTarget)
{
    ASSERT_EQ(mkfifo(platform::NativePath(m_dir.File("fifo")).c_str(), 0600), 0);
    WriteBytes(m_dir.File("file"), "x");
    EXPECT_EQ(platform::GetFileKind(m_dir.File("fifo")), platform::FileKind::Other);
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("fifo"), m_dir.File("target")));
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("file"), m_dir.File("fifo")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "file"}));
}

#endif

}  // namespace
