// Replacing a file in one step: the target is old or new and whole, keeps what the user set on it,
// and the temporary file never outlives the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/ReplacementBatch.h"
#include "tests/support/FailingCall.h"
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
using testsupport::FailingCall;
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
        return testsupport::SortedFileNames(m_dir.File("*"));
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
    // The calls on the target by its name; reads and writes, which the seam cannot name, by number
    // (the copy reads and writes in chunks).
    const FailingCall aCases[] = {
        FailingCall::On(Operation::Copy, "\\target"),   FailingCall::On(Operation::Create, "\\target"),
        FailingCall::Nth(Operation::Read, 1),           FailingCall::Nth(Operation::Read, 3),
        FailingCall::Nth(Operation::Write, 1),          FailingCall::Nth(Operation::Write, 2),
        FailingCall::On(Operation::Rename, "\\target"), FailingCall::On(Operation::Sync, "\\target"),
        FailingCall::On(Operation::Close, "\\target"),
    };
    for (const FailingCall& c : aCases) {
        WriteBytes(m_dir.File("target"), "old");
        platform::faults::Reset();
        c.Arm();
        EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("source"), m_dir.File("target"))) << c.Name();
        EXPECT_TRUE(platform::faults::Fired()) << c.Name();
        EXPECT_EQ(ReadBytes(m_dir.File("target")), "old") << c.Name();
        EXPECT_EQ(Names(), (std::vector<std::string>{"source", "target"})) << c.Name();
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
        m_aSteps[0] = m_batch.StageBytes(m_dir.File("a.txt"), "new a");
        if (!m_aSteps[0])
            return false;
        const platform::CReplacementBatch::StagedFile b = m_batch.Stage(m_dir.File("b.txt"));
        m_aSteps[1] = b.step;
        if (b.pFile == nullptr || !platform::WriteChunk(std::string("new b"), b.pFile))
            return false;
        m_aSteps[2] = m_batch.StageMove(m_dir.File("c.new"), m_dir.File("c.txt"), true);
        if (ReadBytes(m_dir.File("a.txt")) != "old a" || ReadBytes(m_dir.File("b.txt")) != "old b")
            ADD_FAILURE() << "a target changed before the commit";
        return m_batch.Commit();
    }

    // The states of the three steps, a letter each: W waiting (or never staged), D done, S not on
    // disk, M not moved, R not reached.
    std::string States() const
    {
        std::string strStates;
        for (const platform::CReplacementBatch::CStepId& step : m_aSteps)
            strStates += StateLetter(m_batch.State(step));
        return strStates;
    }

    platform::CReplacementBatch m_batch;
    platform::CReplacementBatch::CStepId m_aSteps[3];

private:
    static char StateLetter(platform::CReplacementBatch::StepState state)
    {
        switch (state) {
        case platform::CReplacementBatch::StepState::Waiting: return 'W';
        case platform::CReplacementBatch::StepState::Done: return 'D';
        case platform::CReplacementBatch::StepState::NotOnDisk: return 'S';
        case platform::CReplacementBatch::StepState::NotMoved: return 'M';
        case platform::CReplacementBatch::StepState::NotReached: return 'R';
        }
        return '?';
    }

    const testsupport::CTempDir& m_dir;
};

TEST_F(ReplaceFileTest, ABatchReplacesEveryFileAtTheCommitInItsOrder)
{
    {
        CThreeFileBatch batch(m_dir);
        platform::faults::Reset();
        EXPECT_EQ(batch.States(), "WWW") << "nothing is told before the commit";
        ASSERT_TRUE(batch.Run());
        EXPECT_EQ(batch.m_batch.Done(), 3u);
        EXPECT_EQ(batch.States(), "DDD");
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
        const platform::CReplacementBatch::CStepId first = batch.StageBytes(m_dir.File("a.txt"), "first");
        ASSERT_TRUE(first);
        EXPECT_EQ(batch.StageBytes(m_dir.File("a.txt"), "second"), first) << "the same step";
        EXPECT_EQ(batch.Steps(), 1u);
        ASSERT_TRUE(batch.Commit());
        EXPECT_EQ(batch.State(first), platform::CReplacementBatch::StepState::Done);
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
        FailingCall call;
        std::size_t nDone;     // steps done when the commit fails
        const char* pszStates;  // each step's state then, as CThreeFileBatch::States tells them
    };
    // Each call by the file it works on (the move's sync by its source, its rename by its new name);
    // the writes, which the seam cannot name, by number: the one of a, the one of b.
    const Case aCases[] = {
        {FailingCall::On(Operation::Create, "\\a.txt"), 0, "WWW"},
        {FailingCall::On(Operation::Create, "\\b.txt"), 0, "WWW"},
        {FailingCall::Nth(Operation::Write, 1), 0, "WWW"},
        {FailingCall::Nth(Operation::Write, 2), 0, "WWW"},
        {FailingCall::On(Operation::Sync, "\\a.txt"), 0, "SRR"},
        {FailingCall::On(Operation::Close, "\\a.txt"), 0, "SRR"},
        {FailingCall::On(Operation::Sync, "\\b.txt"), 0, "RSR"},
        {FailingCall::On(Operation::Close, "\\b.txt"), 0, "RSR"},
        {FailingCall::On(Operation::Sync, "\\c.new"), 0, "RRS"},
        {FailingCall::On(Operation::Rename, "\\a.txt"), 0, "MRR"},
        {FailingCall::On(Operation::Rename, "\\b.txt"), 1, "DMR"},
        {FailingCall::On(Operation::Rename, "\\c.txt"), 2, "DDM"},
    };
    for (const Case& c : aCases) {
        const std::string strCase = c.call.Name();
        {
            CThreeFileBatch batch(m_dir);
            platform::faults::Reset();
            c.call.Arm();
            EXPECT_FALSE(batch.Run()) << strCase;
            EXPECT_TRUE(platform::faults::Fired()) << strCase;
            platform::faults::Reset();
            EXPECT_EQ(batch.m_batch.Done(), c.nDone) << strCase;
            EXPECT_EQ(batch.States(), c.pszStates) << strCase;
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

// What a failed commit leaves is seen while the batch still lives: its temporary files are gone at
// once, and a second commit runs no step again, so the targets stay as the failure left them.
TEST_F(ReplaceFileTest, AFailedCommitRemovesItsFilesAtOnceAndASecondCommitDoesNothing)
{
    const struct {
        FailingCall call;
        std::size_t nDone;
    } aCases[] = {
        {FailingCall::On(Operation::Sync, "\\b.txt"), 0},
        {FailingCall::On(Operation::Rename, "\\a.txt"), 0},
        {FailingCall::On(Operation::Rename, "\\b.txt"), 1},
    };
    for (const auto& c : aCases) {
        const std::string strCase = c.call.Name();
        CThreeFileBatch batch(m_dir);
        platform::faults::Reset();
        c.call.Arm();
        EXPECT_FALSE(batch.Run()) << strCase;
        EXPECT_TRUE(platform::faults::Fired()) << strCase;
        platform::faults::Reset();
        const std::vector<std::string> left = Names();
        EXPECT_EQ(left, (std::vector<std::string>{"a.txt", "b.txt", "c.new", "c.txt"})) << strCase;

        EXPECT_FALSE(batch.m_batch.Commit()) << strCase;
        EXPECT_EQ(platform::faults::CallCount(Operation::Sync), 0) << strCase;
        EXPECT_EQ(platform::faults::CallCount(Operation::Rename), 0) << strCase;
        EXPECT_EQ(batch.m_batch.Done(), 0u) << strCase;
        EXPECT_EQ(ReadBytes(m_dir.File("a.txt")), c.nDone > 0 ? "new a" : "old a") << strCase;
        EXPECT_EQ(ReadBytes(m_dir.File("b.txt")), "old b") << strCase;
        EXPECT_EQ(ReadBytes(m_dir.File("c.txt")), "old c") << strCase;
        EXPECT_EQ(Names(), left) << strCase;
    }
}

// A staged file whose bytes could not be written is no step of the batch: its temporary file goes
// at once, and the commit neither empties the target nor fails for it.
TEST_F(ReplaceFileTest, AStagedFileWhoseWriteFailedIsNotCommitted)
{
    WriteBytes(m_dir.File("a.txt"), "old a");
    WriteBytes(m_dir.File("b.txt"), "old b");
    platform::CReplacementBatch batch;
    ASSERT_TRUE(batch.StageBytes(m_dir.File("b.txt"), "new b"));
    platform::faults::FailNthCall(Operation::Write, 1);
    EXPECT_FALSE(batch.StageBytes(m_dir.File("a.txt"), "new a"));
    EXPECT_TRUE(platform::faults::Fired());
    platform::faults::Reset();
    EXPECT_EQ(batch.Steps(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "b.txt.tmp"}));
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(ReadBytes(m_dir.File("a.txt")), "old a");
    EXPECT_EQ(ReadBytes(m_dir.File("b.txt")), "new b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A caller that gives up part way through staging forgets the steps it staged: their temporary
// files go, the other steps stay and commit in their order.
TEST_F(ReplaceFileTest, AForgottenStepIsNotCommittedAndTheOthersAre)
{
    using StepState = platform::CReplacementBatch::StepState;
    WriteBytes(m_dir.File("a.txt"), "old a");
    WriteBytes(m_dir.File("b.txt"), "old b");
    WriteBytes(m_dir.File("b.new"), "new b");
    {
        platform::CReplacementBatch batch;
        const platform::CReplacementBatch::CStepId a = batch.StageBytes(m_dir.File("a.txt"), "new a");
        ASSERT_TRUE(a);
        const platform::CReplacementBatch::CStepId move = batch.StageMove(m_dir.File("b.txt"), m_dir.File("b.txt0"), false);
        const platform::CReplacementBatch::CStepId c = batch.StageBytes(m_dir.File("c.txt"), "never");
        ASSERT_TRUE(c);
        EXPECT_NE(move, a);
        EXPECT_NE(move, c);
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "a.txt.tmp", "b.new", "b.txt", "c.txt.tmp"}));
        batch.Forget(c);
        batch.Forget(move);
        EXPECT_EQ(batch.Steps(), 1u);
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "a.txt.tmp", "b.new", "b.txt"}));
        batch.Forget(c);                                      // forgotten already: nothing to forget
        batch.Forget(platform::CReplacementBatch::CStepId());  // no step
        EXPECT_EQ(batch.Steps(), 1u);
        ASSERT_TRUE(batch.Commit());
        EXPECT_EQ(batch.Done(), 1u);
        EXPECT_EQ(batch.State(a), StepState::Done);
        EXPECT_EQ(batch.State(move), StepState::Waiting) << "a forgotten step is none of the batch's";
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
        const platform::CReplacementBatch::CStepId a = batch.StageBytes("a.txt", "new a");
        ASSERT_TRUE(a);
        batch.StageMove("b.new", "b.txt", true);
        ASSERT_TRUE(platform::SetCurrentDirectory(elsewhere.Path()));
        EXPECT_TRUE(batch.Commit());
        EXPECT_EQ(batch.Done(), 2u);
        EXPECT_EQ(batch.Target(a), "a.txt") << "the target is told as the caller gave it";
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
        EXPECT_TRUE(platform::RunAndWait("\"" + ChildProgram() + "\" --hold \"" + strHeld + "\" \"" + strReady + "\" 1500",
                                         &nExitCode));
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

TEST_F(ReplaceFileTest, MayReplaceFileRefusesTheReadOnlyAttribute)
{
    const std::string strName = m_dir.File("Модуль.txt");
    WriteBytes(strName, "old");
    EXPECT_TRUE(platform::MayReplaceFile(strName));
    const std::wstring strWide = platform::Wide(strName);
    ASSERT_TRUE(::SetFileAttributesW(strWide.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(platform::MayReplaceFile(strName));
    ::SetFileAttributesW(strWide.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(platform::MayReplaceFile(m_dir.File("нет такого")));
    EXPECT_FALSE(platform::MayReplaceFile(m_dir.Path()));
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

// The rule of the one-step replacement of a user's file, asked before anything is written: the
// owner's write bit (for root any write bit) decides, and only a regular file is one.
TEST_F(ReplaceFileTest, MayReplaceFileAsTheReplacementDoes)
{
    const struct {
        mode_t nMode;
        bool bMay;
    } aCases[] = {{0600, true}, {0640, true}, {0644, true}, {0200, true}, {0444, false}, {0400, false}, {0000, false}};
    const std::string strName = m_dir.File("Модуль.txt");
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.nMode);
        WriteBytes(strName, "old");
        ASSERT_EQ(chmod(platform::NativePath(strName).c_str(), c.nMode), 0);
        EXPECT_EQ(platform::MayReplaceFile(strName), c.bMay);
        EXPECT_EQ(platform::WriteFileReplacing(strName, "new"), c.bMay);
        ASSERT_EQ(chmod(platform::NativePath(strName).c_str(), 0600), 0);
        EXPECT_TRUE(platform::DeleteFile(strName));
    }
    EXPECT_FALSE(platform::MayReplaceFile(m_dir.File("нет такого")));
    EXPECT_FALSE(platform::MayReplaceFile(m_dir.Path()));
    ASSERT_EQ(mkfifo(platform::NativePath(m_dir.File("fifo")).c_str(), 0600), 0);
    EXPECT_FALSE(platform::MayReplaceFile(m_dir.File("fifo")));
    // A link leads to the file whose permissions count.
    WriteBytes(m_dir.File("real"), "old");
    ASSERT_EQ(chmod(platform::NativePath(m_dir.File("real")).c_str(), 0444), 0);
    ASSERT_EQ(symlink("real", platform::NativePath(m_dir.File("link")).c_str()), 0);
    EXPECT_FALSE(platform::MayReplaceFile(m_dir.File("link")));
    ASSERT_EQ(chmod(platform::NativePath(m_dir.File("real")).c_str(), 0644), 0);
    EXPECT_TRUE(platform::MayReplaceFile(m_dir.File("link")));
}

// A file that takes another's name gets that file's mode exactly, set-id bits too, whatever the
// umask made of it, before anything is written to it.
TEST_F(ReplaceFileTest, TakeReplacedFilePermissionsGivesTheModeExactly)
{
    const mode_t nOldMask = umask(022);
    for (const mode_t nMode : {0600, 0640, 0644, 0444, 0400, 0666, 02750}) {
        SCOPED_TRACE(nMode);
        WriteBytes(m_dir.File("module"), "module");
        ASSERT_EQ(chmod(platform::NativePath(m_dir.File("module")).c_str(), nMode), 0);
        const mode_t nSet = ModeOf(m_dir.File("module")) & 07777;  // a set-group-id bit may not be ours to set
        platform::FilePtr pFile = platform::OpenFile(m_dir.File("new"), "wb", platform::ShareMode::Shared,
                                                     platform::NameRule::OwnEntry);
        ASSERT_TRUE(pFile);
        EXPECT_TRUE(platform::TakeReplacedFilePermissions(pFile.get(), m_dir.File("module")));
        EXPECT_EQ(ModeOf(m_dir.File("new")) & 07777, nSet);
        EXPECT_TRUE(platform::WriteChunk("text", pFile.get()));
        EXPECT_TRUE(platform::CloseFile(pFile.release()));
        EXPECT_EQ(ReadBytes(m_dir.File("new")), "text");
        ASSERT_EQ(chmod(platform::NativePath(m_dir.File("module")).c_str(), 0600), 0);
        EXPECT_TRUE(platform::DeleteFile(m_dir.File("module")));
        EXPECT_TRUE(platform::DeleteFile(m_dir.File("new")));
    }
    umask(nOldMask);
}

TEST_F(ReplaceFileTest, TakeReplacedFilePermissionsFailsWithoutARegularFileOrThroughTheSeam)
{
    WriteBytes(m_dir.File("module"), "module");
    ASSERT_EQ(chmod(platform::NativePath(m_dir.File("module")).c_str(), 0600), 0);
    platform::FilePtr pFile =
        platform::OpenFile(m_dir.File("new"), "wb", platform::ShareMode::Shared, platform::NameRule::OwnEntry);
    ASSERT_TRUE(pFile);
    const mode_t nBefore = ModeOf(m_dir.File("new")) & 07777;
    EXPECT_FALSE(platform::TakeReplacedFilePermissions(pFile.get(), m_dir.File("missing")));
    EXPECT_FALSE(platform::TakeReplacedFilePermissions(pFile.get(), m_dir.Path()));
    EXPECT_FALSE(platform::TakeReplacedFilePermissions(nullptr, m_dir.File("module")));
    platform::faults::FailNthCall(Operation::Permissions, 1);
    EXPECT_FALSE(platform::TakeReplacedFilePermissions(pFile.get(), m_dir.File("module")));
    EXPECT_TRUE(platform::faults::Fired());
    EXPECT_EQ(ModeOf(m_dir.File("new")) & 07777, nBefore);
    platform::faults::Reset();
    EXPECT_TRUE(platform::TakeReplacedFilePermissions(pFile.get(), m_dir.File("module")));
    EXPECT_EQ(ModeOf(m_dir.File("new")) & 07777, 0600u);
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

namespace {

// A commit puts each folder of its targets on disk once its names have moved: without that a power
// loss may take the renames back. A folder that cannot be synced is no durable success: the commit
// is false, though every step is done and every file whole.
TEST_F(ReplaceFileTest, ACommitSyncsTheFolderOfEachTargetAndTellsWhenItCannot)
{
    const testsupport::CTempDir other("replace-other");
    {
        platform::CReplacementBatch batch;
        ASSERT_TRUE(batch.StageBytes(m_dir.File("a.txt"), "new a"));
        ASSERT_TRUE(batch.StageBytes(m_dir.File("b.txt"), "new b"));
        ASSERT_TRUE(batch.StageBytes(other.File("c.txt"), "new c"));
        platform::faults::Reset();
        ASSERT_TRUE(batch.Commit());
        EXPECT_EQ(platform::faults::CallCount(Operation::SyncFolder), 2) << "once for each of the two folders";
    }
    for (const bool bByName : {false, true}) {
        platform::CReplacementBatch batch;
        const platform::CReplacementBatch::CStepId a = batch.StageBytes(m_dir.File("a.txt"), "newer a");
        const platform::CReplacementBatch::CStepId c = batch.StageBytes(other.File("c.txt"), "newer c");
        ASSERT_TRUE(a && c);
        platform::faults::Reset();
        if (bByName)
            platform::faults::FailCallOn(Operation::SyncFolder, other.Path());
        else
            platform::faults::FailNthCall(Operation::SyncFolder, 1);
        EXPECT_FALSE(batch.Commit()) << bByName;
        EXPECT_TRUE(platform::faults::Fired()) << bByName;
        EXPECT_EQ(platform::faults::CallCount(Operation::SyncFolder), 2) << "the other folder is synced all the same";
        EXPECT_EQ(batch.Done(), batch.Steps());
        EXPECT_EQ(batch.State(a), platform::CReplacementBatch::StepState::Done) << "no step failed";
        EXPECT_EQ(batch.State(c), platform::CReplacementBatch::StepState::Done) << "no step failed";
        EXPECT_EQ(ReadBytes(m_dir.File("a.txt")), "newer a");
        EXPECT_EQ(ReadBytes(other.File("c.txt")), "newer c");
    }
    // Left to the caller, the folders are not synced by the commit.
    platform::CReplacementBatch batch;
    ASSERT_TRUE(batch.StageBytes(m_dir.File("a.txt"), "newest a"));
    platform::faults::Reset();
    platform::faults::FailNthCall(Operation::SyncFolder, 1);
    EXPECT_TRUE(batch.Commit(false));
    EXPECT_EQ(platform::faults::CallCount(Operation::SyncFolder), 0);
}

// A one-step replacement syncs its folder once the name has moved; a folder that cannot be synced
// leaves the new file in place, which is what true says.
TEST_F(ReplaceFileTest, AOneStepReplacementSyncsItsFolder)
{
    WriteBytes(m_dir.File("target"), "old");
    platform::faults::Reset();
    ASSERT_TRUE(platform::WriteFileReplacing(m_dir.File("target"), "new"));
    EXPECT_EQ(platform::faults::CallCount(Operation::SyncFolder), 1);
    platform::faults::FailNthCall(Operation::SyncFolder, 1);
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("target"), "newer"));
    EXPECT_TRUE(platform::faults::Fired());
    EXPECT_EQ(ReadBytes(m_dir.File("target")), "newer");
}

// Every other way a file takes its target's name in one step syncs the target's folder as well,
// once, after the move; a folder that cannot be synced leaves the new file in place.
TEST_F(ReplaceFileTest, EveryOneStepMoveSyncsTheFolderOfItsTarget)
{
    using Move = std::function<bool(const std::string& strTarget, const std::string& strBytes)>;
    const std::string strSource = m_dir.File("source");
    const std::pair<const char*, Move> kMoves[] = {
        {"CopyFileReplacing",
         [&strSource](const std::string& strTarget, const std::string& strBytes) {
             WriteBytes(strSource, strBytes);
             return platform::CopyFileReplacing(strSource, strTarget);
         }},
        {"ReplaceExistingFile",
         [&strSource](const std::string& strTarget, const std::string& strBytes) {
             WriteBytes(strSource, strBytes);
             return platform::ReplaceExistingFile(strSource, strTarget);
         }},
        {"CDropFile",
         [](const std::string& strTarget, const std::string& strBytes) {
             platform::CDropFile drop;
             if (!drop.Begin(strTarget))
                 return false;
             WriteBytes(drop.Name(), strBytes);
             return drop.Commit();
         }},
    };
    for (const auto& [pszName, move] : kMoves) {
        SCOPED_TRACE(pszName);
        const std::string strTarget = m_dir.File(std::string("target-") + pszName);
        WriteBytes(strTarget, "old");
        platform::faults::Reset();
        ASSERT_TRUE(move(strTarget, "new"));
        EXPECT_EQ(platform::faults::CallCount(Operation::SyncFolder), 1);
        platform::faults::FailNthCall(Operation::SyncFolder, 1);
        EXPECT_TRUE(move(strTarget, "newer"));
        EXPECT_TRUE(platform::faults::Fired());
        EXPECT_EQ(ReadBytes(strTarget), "newer");
        platform::faults::Reset();
    }
}

}  // namespace
