// The Linux command answers --help and --version as commands of that system do, and the Windows
// build carries the same version in its version resource.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Codepage.h"
#include "tests/e2e/E2eRun.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class E2eCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(E2E_RUNS_DIR) / ("command-" + std::string(::testing::UnitTest::GetInstance()
                                                                     ->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_dir);
    }
    bool FolderEmpty() const { return fs::is_empty(m_dir); }

    fs::path m_dir;
};

TEST_F(E2eCommandTest, HelpPrintsTheUsageAsUtf8AndTouchesNothing)
{
    // With a project named too: the request wins over the run, so a user's --help never runs jobs.
    const ProcessResult result = e2e::Run({ZARNELL_NATIVE_EXE, "/p", "x.ini", "--help"}, m_dir.string(), 30);
    EXPECT_EQ(result.nExitCode, 0);
    EXPECT_EQ(result.strStderr, "");
    for (const char* pszPart : {"zarnell /p ", "zarnell -p ", "Код завершения", "Zarnell.txt"})
        EXPECT_NE(result.strStdout.find(platform::Cp1251ToUtf8(pszPart)), std::string::npos) << pszPart;
    EXPECT_TRUE(FolderEmpty()) << "no project, no log";
}

TEST_F(E2eCommandTest, VersionPrintsOneLine)
{
    const ProcessResult result = e2e::Run({ZARNELL_NATIVE_EXE, "--version"}, m_dir.string(), 30);
    EXPECT_EQ(result.nExitCode, 0);
    EXPECT_EQ(result.strStdout, "zarnell " ZARNELL_PROJECT_VERSION "\n");
    EXPECT_EQ(result.strStderr, "");
    EXPECT_TRUE(FolderEmpty());
}

// A version resource keeps its strings as UTF-16 with the key, NUL-padded, before the value.
TEST(E2eVersionResource, ZarnellExeCarriesTheSameVersion)
{
    const std::string strBuild = WindowsBuild();
    if (strBuild.empty())
        GTEST_SKIP() << "no Windows build given";
    std::ifstream file(strBuild + "/ui/win32/Zarnell.exe", std::ios::binary);
    ASSERT_TRUE(file) << strBuild;
    const std::string strBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto Utf16 = [](const std::string& strAscii) {
        std::string strWide;
        for (char ch : strAscii) {
            strWide += ch;
            strWide += '\0';
        }
        return strWide;
    };
    for (const char* pszKey : {"FileVersion", "ProductVersion"}) {
        const std::size_t nKey = strBytes.find(Utf16(pszKey));
        ASSERT_NE(nKey, std::string::npos) << pszKey;
        const std::size_t nValue = strBytes.find(Utf16(ZARNELL_PROJECT_VERSION), nKey);
        ASSERT_NE(nValue, std::string::npos) << pszKey;
        EXPECT_LT(nValue - nKey, 40u) << pszKey << ": the value follows its key";
    }
}

}  // namespace
}  // namespace e2e
