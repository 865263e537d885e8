#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace {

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

TEST_F(RunAndWaitTest, APastLimitEndsTheProcessAndWhatItStarted)
{
    const std::string strTrace = m_dir.File("trace.txt");
    const std::int64_t tStart = platform::CalendarSeconds();
    const platform::ProcessEnd end =
        platform::RunAndWaitLimited("\"" + ChildProgram() + "\" --hang \"" + strTrace + "\"", 1);
    EXPECT_EQ(end.kind, platform::ProcessEnd::Kind::TimedOut);
    EXPECT_LT(platform::CalendarSeconds() - tStart, 20);
    // The grandchild ticked while it lived, and ticks no more.
    std::string strTicks;
    ASSERT_TRUE(platform::ReadWholeFile(strTrace, strTicks));
    EXPECT_FALSE(strTicks.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::string strLater;
    platform::ReadWholeFile(strTrace, strLater);
    EXPECT_EQ(strLater, strTicks);
}

}  // namespace
