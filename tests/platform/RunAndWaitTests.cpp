#include <gtest/gtest.h>

#include <string>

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

}  // namespace
