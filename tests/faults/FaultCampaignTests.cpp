// The campaign itself: it passes an operation that keeps its promises and fails one that does not.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "tests/faults/FaultFixture.h"

namespace faulttest {

namespace {

const char kOld[] = "old text of the file\r\n";
const char kNew[] = "new text of the file\r\n";

// Replaces a file's text, either the careless way (truncate, write, say yes whatever happened) or
// through a file of its own that takes the name when it is whole.
class CReplaceRun : public CFolderRun {
public:
    explicit CReplaceRun(bool bCareful) : m_bCareful(bCareful) { testsupport::WriteBytes(Start("f.txt"), kOld); }

    void Run() override
    {
        if (!m_bCareful) {
            platform::FilePtr file = platform::OpenFile(Start("f.txt"), "wb");
            if (file)
                // The careless writer drops a failed write: that is the fault the campaign must find.
                static_cast<void>(platform::WriteChunk(std::string(kNew), file.get()));
            m_bResult = true;
            return;
        }
        m_bResult = platform::WriteWholeFile(Start("f.tmp"), kNew) &&
                    platform::ReplaceExistingFile(Start("f.tmp"), Start("f.txt"));
    }

    Outcome Judge() override
    {
        const std::string strBytes = Bytes(Start("f.txt"));
        Outcome outcome;
        outcome.bDone = strBytes == kNew;
        outcome.bReportedSuccess = m_bResult;
        // The new text counts as well, since a finished replacement is meant to drop the old one.
        // An empty or cut file matches neither text and reads as lost.
        outcome.bOriginalFound = strBytes == kOld || outcome.bDone;
        return outcome;
    }

private:
    const bool m_bCareful;
    bool m_bResult = false;
};

using FaultCampaignTest = testsupport::HeadlessTest;

TEST_F(FaultCampaignTest, PassesAnOperationThatKeepsItsPromises)
{
    const Tally tally = RunCampaign("self test, careful replace", [] { return std::make_unique<CReplaceRun>(true); },
                                    false);
    EXPECT_EQ(tally.nTried, 6) << "create, write, close, sync, rename and the folder's sync each fail once";
    EXPECT_EQ(tally.nSurvived, 6);
}

// The two injection points end differently. A failed create leaves f.txt untouched, so the old
// text is found; a failed write comes after the truncation, so it is lost. Both runs report
// success without the work done, which gives two false successes but one loss.
TEST_F(FaultCampaignTest, FailsAnOperationThatLosesDataAndSaysYes)
{
    ::testing::TestPartResultArray failures;
    Tally tally;
    {
        // Collects the failures the campaign is expected to raise, so that they do not fail this
        // test. The block ends the interception before the checks below, which must report in the
        // normal way.
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        tally = RunCampaign("self test, careless replace", [] { return std::make_unique<CReplaceRun>(false); }, false);
    }
    EXPECT_EQ(tally.nTried, 2);
    EXPECT_EQ(tally.nSurvived, 0);
    EXPECT_EQ(tally.nFalseSuccess, 2) << "neither a failed create nor a failed write is told";
    EXPECT_EQ(tally.nDataLost, 1) << "the failed write leaves the file cut short";
    // Stops the test here on a wrong count, because the lines below index the array.
    ASSERT_EQ(failures.size(), 2);
    // The campaign walks the operations in the order of their enum values, so Create is expected
    // at index 0 and Write at 1; reordering the enum could swap them.
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("call 1 of 1 of Create failing: work not done, "
                                                                          "reported as success, original found"),
              std::string::npos)
        << failures.GetTestPartResult(0).message();
    EXPECT_NE(std::string(failures.GetTestPartResult(1).message()).find("call 1 of 1 of Write failing: work not done, "
                                                                          "reported as success, ORIGINAL LOST"),
              std::string::npos)
        << failures.GetTestPartResult(1).message();
}

}  // namespace

}  // namespace faulttest
