/*
 * Checks the seam that makes a chosen platform call fail on demand. A test arms an operation, by
 * call number or by the ending of a file name, makes ordinary platform calls, then looks at their
 * results, at Fired() and CallCount(), and at the files on disk. An armed fault hits one call and
 * is then used up, so later calls work again without a Reset. The seam's state is shared by the
 * whole process, which is why it has to be cleared between tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Operation;
namespace faults = platform::faults;

// Resets the seam on both sides of a test, so that neither a fault left armed nor a count reaches
// the next one. Pauses are a separate switch and are turned on again as well.
class FaultSeamTest : public ::testing::Test {
protected:
    void SetUp() override { faults::Reset(); }
    void TearDown() override
    {
        faults::Reset();
        faults::SetPausesEnabled(true);
    }
    testsupport::CTempDir m_dir{"faults"};
};

TEST_F(FaultSeamTest, OnlyTheSecondRenameFails)
{
    // Each file holds its own name, so the content shows which file ended up where.
    for (const char* pszName : {"1", "2", "3"})
        testsupport::WriteBytes(m_dir.File(pszName), pszName);
    faults::FailNthCall(Operation::Rename, 2);
    EXPECT_TRUE(platform::MoveFile(m_dir.File("1"), m_dir.File("1.moved")));
    EXPECT_FALSE(faults::Fired());
    // The start value is none of the causes expected, so the check below passes only if the failed
    // move really wrote its cause.
    int nCause = -1;
    EXPECT_FALSE(platform::MoveFile(m_dir.File("2"), m_dir.File("2.moved"), &nCause));
    EXPECT_EQ(nCause, platform::causeAccessDenied);
    EXPECT_TRUE(faults::Fired());
    EXPECT_TRUE(platform::MoveFile(m_dir.File("3"), m_dir.File("3.moved")));
    // The failed call counts too: 1 and 3 went through, 2 was refused, which makes three.
    EXPECT_EQ(faults::CallCount(Operation::Rename), 3);
    EXPECT_EQ(testsupport::ReadBytes(m_dir.File("2")), "2");
    EXPECT_FALSE(testsupport::Exists(m_dir.File("2.moved")));
    EXPECT_EQ(testsupport::ReadBytes(m_dir.File("3.moved")), "3");
}

TEST_F(FaultSeamTest, CountedFromWhenArmed)
{
    testsupport::WriteBytes(m_dir.File("a"), "a");
    // This copy comes before the arming. It is the first in CallCount but not for the fault, whose
    // own count starts at FailNthCall: the next copy is its call 1 and the second in the total.
    EXPECT_TRUE(platform::CopyFile(m_dir.File("a"), m_dir.File("b")));
    faults::FailNthCall(Operation::Copy, 1);
    EXPECT_FALSE(platform::CopyFile(m_dir.File("a"), m_dir.File("c")));
    EXPECT_FALSE(testsupport::Exists(m_dir.File("c")));
    EXPECT_EQ(faults::CallCount(Operation::Copy), 2);
    faults::Reset();
    EXPECT_EQ(faults::CallCount(Operation::Copy), 0);
    EXPECT_FALSE(faults::Fired());
}

TEST_F(FaultSeamTest, ZeroDisarms)
{
    testsupport::WriteBytes(m_dir.File("a"), "a");
    faults::FailNthCall(Operation::Delete, 1);
    // Arming again replaces the earlier setting, and 0 stands for no call at all, so the delete
    // below goes through.
    faults::FailNthCall(Operation::Delete, 0);
    EXPECT_TRUE(platform::DeleteFile(m_dir.File("a")));
    EXPECT_FALSE(faults::Fired());
}

TEST_F(FaultSeamTest, EachOperationFailsAsItsRealFailure)
{
    const std::string strFile = m_dir.File("f");
    testsupport::WriteBytes(strFile, "content");
    std::string strBytes;

    faults::FailNthCall(Operation::Open, 1);
    EXPECT_FALSE(platform::OpenFile(strFile, "rb"));

    // Reading a whole file opens it first, so a failed open fails the read as well.
    faults::FailNthCall(Operation::Open, 1);
    EXPECT_FALSE(platform::ReadWholeFile(strFile, strBytes));

    faults::FailNthCall(Operation::Read, 1);
    // Old content in the buffer shows that a failed read empties it and does not leave the caller
    // with stale bytes.
    strBytes = "stale";
    EXPECT_FALSE(platform::ReadWholeFile(strFile, strBytes));
    EXPECT_TRUE(strBytes.empty());

    faults::FailNthCall(Operation::Create, 1);
    EXPECT_FALSE(platform::WriteWholeFile(m_dir.File("g"), "x"));
    EXPECT_FALSE(testsupport::Exists(m_dir.File("g")));

    faults::FailNthCall(Operation::Write, 1);
    EXPECT_FALSE(platform::WriteWholeFile(m_dir.File("h"), "x"));

    faults::FailNthCall(Operation::Delete, 1);
    EXPECT_FALSE(platform::DeleteFile(strFile));
    EXPECT_TRUE(testsupport::Exists(strFile));

    faults::FailNthCall(Operation::SetCurrentDir, 1);
    // Read after the arming on purpose: asking for the directory must not use up the fault meant
    // for setting it.
    const std::string strBefore = platform::GetCurrentDirectory();
    EXPECT_FALSE(platform::SetCurrentDirectory(m_dir.Path()));
    EXPECT_EQ(platform::GetCurrentDirectory(), strBefore);

    // Nothing was reset since the first arming, so this read succeeds only if the Open and Read
    // faults were each spent on the one call they were armed for. The content shows that the
    // refused delete left the file whole.
    EXPECT_TRUE(platform::ReadWholeFile(strFile, strBytes));
    EXPECT_EQ(strBytes, "content");
}

// A failed sync or close reads as a real one to every caller that checks it: the plain write says
// no, and a replacement in one step leaves the target as it was, since both come before the rename.
TEST_F(FaultSeamTest, SyncAndCloseFail)
{
    const std::string strFile = m_dir.File("f");
    testsupport::WriteBytes(strFile, "old");

    faults::FailNthCall(Operation::Close, 1);
    EXPECT_FALSE(platform::WriteWholeFile(m_dir.File("g"), "x"));
    EXPECT_TRUE(faults::Fired());

    platform::FilePtr pFile = platform::OpenFile(m_dir.File("h"), "wb");
    ASSERT_TRUE(pFile);
    ASSERT_TRUE(platform::WriteChunk(std::string("bytes"), pFile.get()));
    faults::FailNthCall(Operation::Sync, 1);
    EXPECT_FALSE(platform::SyncFile(pFile.get()));
    EXPECT_TRUE(faults::Fired());
    // The same stream syncs on the second try: the fault was for one call and left the file
    // usable.
    EXPECT_TRUE(platform::SyncFile(pFile.get()));
    faults::FailNthCall(Operation::Close, 1);
    // release() gives up ownership before the close, since CloseFile takes the stream even when it
    // reports failure; otherwise the pointer would close it a second time.
    EXPECT_FALSE(platform::CloseFile(pFile.release()));
    EXPECT_FALSE(platform::CloseFile(nullptr));
    EXPECT_EQ(testsupport::ReadBytes(m_dir.File("h")), "bytes");

    for (const Operation op : {Operation::Sync, Operation::Close}) {
        // Reset clears Fired(), which is still true from the faults before, so the check below
        // speaks of this operation alone.
        faults::Reset();
        faults::FailNthCall(op, 1);
        EXPECT_FALSE(platform::WriteFileReplacing(strFile, "new")) << platform::OperationName(op);
        EXPECT_TRUE(faults::Fired());
        EXPECT_EQ(testsupport::ReadBytes(strFile), "old") << platform::OperationName(op);
    }
    // Also sets the rename count back to 0, so the last check of this test counts only what
    // ReplaceExistingFile does.
    faults::Reset();
    testsupport::WriteBytes(m_dir.File("f.new"), "new");
    faults::FailNthCall(Operation::Sync, 1);
    EXPECT_FALSE(platform::ReplaceExistingFile(m_dir.File("f.new"), strFile));
    EXPECT_TRUE(faults::Fired());
    EXPECT_EQ(testsupport::ReadBytes(strFile), "old");
    EXPECT_EQ(testsupport::ReadBytes(m_dir.File("f.new")), "new");
    EXPECT_EQ(faults::CallCount(Operation::Rename), 0) << "the name moved before the content was on disk";
}

TEST_F(FaultSeamTest, AnInjectedReadFailureReadsAsAnError)
{
    testsupport::WriteBytes(m_dir.File("f"), "content");
    platform::FilePtr pFile = platform::OpenFile(m_dir.File("f"), "rb");
    ASSERT_TRUE(pFile);
    faults::FailNthCall(Operation::Read, 1);
    char buffer[16];
    EXPECT_EQ(platform::ReadChunk(buffer, sizeof buffer, pFile.get()), 0u);
    // A count of 0 alone could mean the end of the file. The caller tells the two apart by the
    // stream's flags, so the seam has to set the error flag and leave the end flag clear.
    EXPECT_FALSE(std::feof(pFile.get()));
    EXPECT_TRUE(std::ferror(pFile.get()));
}

TEST_F(FaultSeamTest, PausesOff)
{
    faults::SetPausesEnabled(false);
    EXPECT_FALSE(faults::PausesEnabled());
    const auto tStart = std::chrono::steady_clock::now();
    platform::Sleep(5000);
    // With pauses off the call has to return almost at once; the limit leaves room for a slow
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(2));
    faults::SetPausesEnabled(true);
    EXPECT_TRUE(faults::PausesEnabled());
}

TEST(OperationName, NamesEveryOperation)
{
    // The text is the enumerator's own spelling; the tests print it to tell which operation a
    // failure belongs to.
    EXPECT_STREQ(platform::OperationName(Operation::Rename), "Rename");
    EXPECT_STREQ(platform::OperationName(Operation::SetCurrentDir), "SetCurrentDir");
    EXPECT_STREQ(platform::OperationName(Operation::Sync), "Sync");
    EXPECT_STREQ(platform::OperationName(Operation::Close), "Close");
    EXPECT_STREQ(platform::OperationName(Operation::ReadFolder), "ReadFolder");
}

}  // namespace

namespace {

// A call named by the file it works on: the nNth call on a matching name fails, whatever calls of
// the operation on other names come before it; "\" and "/" are one; the program's 1251 names match
// the system's UTF-8 ones.
TEST_F(FaultSeamTest, ACallIsFailedByTheNameItIsGiven)
{
    const struct {
        // Compared with the end of the path a file is renamed to: here "b.txt" becomes "b.txt0",
        // so the ending carries the "0".
        const char* pszEnding;
        // Counts matching calls only. With ".txt0" and 2, the rename to a.txt0 is the first match
        // and passes, and the one to b.txt0 fails.
        int nNth;
        const char* pszFails;  // the one of the renames below that fails; null for none
    } aCases[] = {
        {"b.txt0", 1, "b.txt"},
        {"\\b.txt0", 1, "b.txt"},
        {"/b.txt0", 1, "b.txt"},
        {".txt0", 2, "b.txt"},
        {".txt0", 3, "\xC2.txt"},  // "В.txt"
        {"\xC2.txt0", 1, "\xC2.txt"},
        {"c.txt0", 1, nullptr},
        {"", 1, "a.txt"},
    };
    for (const auto& c : aCases) {
        const std::string strCase = std::string("ending \"") + c.pszEnding + "\", " + std::to_string(c.nNth);
        // Written anew for each case, since the end of the loop deletes the files under both
        // names.
        for (const char* pszName : {"a.txt", "b.txt", "\xC2.txt"})
            testsupport::WriteBytes(m_dir.File(pszName), pszName);
        faults::Reset();
        faults::FailCallOn(Operation::Rename, c.pszEnding, c.nNth);
        EXPECT_TRUE(faults::WatchesNames(Operation::Rename)) << strCase;
        // Gathers every name that failed, so a second failure would lengthen the string and break
        // the comparison.
        std::string strFailed;
        for (const char* pszName : {"a.txt", "b.txt", "\xC2.txt"}) {
            if (!platform::MoveFile(m_dir.File(pszName), m_dir.File(std::string(pszName) + "0")))
                strFailed += pszName;
        }
        EXPECT_EQ(strFailed, c.pszFails != nullptr ? c.pszFails : "") << strCase;
        EXPECT_EQ(faults::Fired(), c.pszFails != nullptr) << strCase;
        // The total counts all renames, matching or not, failed or not; only the fault's own count
        // looks at names.
        EXPECT_EQ(faults::CallCount(Operation::Rename), 3) << strCase;
        // A fault that fired is spent and stops watching; one whose name never came is still
        // waiting.
        EXPECT_EQ(faults::WatchesNames(Operation::Rename), c.pszFails == nullptr) << strCase;
        for (const char* pszName : {"a.txt", "b.txt", "\xC2.txt"}) {
            // A file is under its old name if its rename failed and under the new one otherwise,
            // so one of the two deletes finds nothing and the results are ignored.
            static_cast<void>(platform::DeleteFile(m_dir.File(pszName)));
            static_cast<void>(platform::DeleteFile(m_dir.File(std::string(pszName) + "0")));
        }
    }
}

// Arming by name and by number replace one another; Reset disarms both; another operation's calls
// on the name do not count.
TEST_F(FaultSeamTest, ArmingByNameAndByNumberReplaceOneAnother)
{
    testsupport::WriteBytes(m_dir.File("a.txt"), "a");
    faults::FailCallOn(Operation::Rename, "a.txt0");
    faults::FailNthCall(Operation::Rename, 2);
    EXPECT_FALSE(faults::WatchesNames(Operation::Rename));
    // This rename ends in the name armed first. It passes because the number has replaced the
    // name, and the next rename, the second since then, fails.
    EXPECT_TRUE(platform::MoveFile(m_dir.File("a.txt"), m_dir.File("a.txt0")));
    EXPECT_FALSE(platform::MoveFile(m_dir.File("a.txt0"), m_dir.File("a.txt")));

    faults::FailNthCall(Operation::Rename, 1);
    faults::FailCallOn(Operation::Rename, "a.txt");
    EXPECT_TRUE(platform::CopyFile(m_dir.File("a.txt0"), m_dir.File("b.txt"))) << "a copy is no rename";
    EXPECT_TRUE(platform::MoveFile(m_dir.File("b.txt"), m_dir.File("c.txt"))) << "armed by name, not by number";
    // False although the rename by number fired earlier and no Reset came between: arming again
    // clears it.
    EXPECT_FALSE(faults::Fired());
    EXPECT_FALSE(platform::MoveFile(m_dir.File("a.txt0"), m_dir.File("a.txt")));
    EXPECT_TRUE(faults::Fired());

    faults::FailCallOn(Operation::Rename, "a.txt");
    faults::Reset();
    EXPECT_FALSE(faults::WatchesNames(Operation::Rename));
    // The same rename that failed above now passes, so Reset dropped the name as well.
    EXPECT_TRUE(platform::MoveFile(m_dir.File("a.txt0"), m_dir.File("a.txt")));
    EXPECT_EQ(std::string(platform::OperationName(Operation::SyncFolder)), "SyncFolder");
}

// A folder's sync is counted and can be made to fail as the system fails it.
TEST_F(FaultSeamTest, AFolderSyncIsCountedAndFails)
{
    EXPECT_TRUE(platform::SyncFolder(m_dir.Path()));
    EXPECT_EQ(faults::CallCount(Operation::SyncFolder), 1);
    faults::FailNthCall(Operation::SyncFolder, 1);
    EXPECT_FALSE(platform::SyncFolder(m_dir.Path()));
    EXPECT_TRUE(faults::Fired());
    // The whole path serves as the ending here. The fault is spent on the first sync, and the one
    // after it succeeds.
    faults::FailCallOn(Operation::SyncFolder, m_dir.Path());
    EXPECT_FALSE(platform::SyncFolder(m_dir.Path()));
    EXPECT_TRUE(platform::SyncFolder(m_dir.Path()));
    // No fault is armed any more, so this is the system's own failure, reported the same way.
    EXPECT_FALSE(platform::SyncFolder(m_dir.File("missing"))) << "no folder, nothing synced";
}

}  // namespace
