#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace {

// The child's path as the build knows it; in the Windows build run under Wine, a Unix path is
// reached through drive Z:.
std::string ChildProgram()
{
    std::string strPath = ZARNELL_TEST_CHILD;
#ifdef _WIN32
    if (!strPath.empty() && strPath[0] == '/')
        strPath = "Z:" + strPath;
    for (char& ch : strPath) {
        if (ch == '/')
            ch = '\\';
    }
#endif
    return strPath;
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
