// The Linux command answers --help and --version as commands of that system do, reads an absolute
// project path as a name, and the Windows build carries the same version in its version resource.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// A cron line names its project by an absolute path: on Linux an argument that begins with "/" and
// is no switch Zarnell knows is that name, before "/p" or "-p" or after it. The project in a folder of
// its own runs from another start folder, and jobs 1 to 5 put the block into the database
// configuration.
TEST(E2eLinuxCommand, AnAbsoluteProjectPathIsTheProject)
{
    const char kCode[] = "\tЗаписьЖурналаРегистрации(\"Заказ\");";
    const std::vector<std::vector<std::string>> aStarts{{"/p", "<project>"}, {"-p", "<project>"}, {"<project>", "/p"}};
    for (std::size_t nStart = 0; nStart < aStarts.size(); ++nStart) {
        SCOPED_TRACE(nStart);
        CE2eRun run(Flavour::Native, "abspath" + std::to_string(nStart));
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
        fs::create_directories(run.Path("proj"));
        fs::create_directories(run.Path("start"));
        run.WriteProject("proj/trade.ini", run.Settings("011111", kUser, kPassword),
                         {{std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", kCode, "", true}});
        const std::string strProject = run.Path("proj/trade.ini");
        ASSERT_EQ(strProject[0], '/');
        std::vector<std::string> aCommand{ZARNELL_NATIVE_EXE};
        for (const std::string& strArg : aStarts[nStart])
            aCommand.push_back(strArg == "<project>" ? strProject : strArg);

        const ProcessResult result = e2e::Run(aCommand, run.Path("start"), 120);
        ASSERT_FALSE(result.bTimedOut);
        EXPECT_EQ(result.nExitCode, 0) << result.strStderr;
        EXPECT_EQ(result.strStderr, "");
        const std::string strLog = run.Bytes("start/Zarnell.txt");
        EXPECT_NE(strLog.find("Программа завершилась с кодом 0 (успех)"), std::string::npos)
            << platform::Cp1251ToUtf8(strLog);
        EXPECT_NE(strLog.find("5) "), std::string::npos) << platform::Cp1251ToUtf8(strLog);
        std::string strBlock = kCode;
        EXPECT_NE(run.ModuleText(kModule, true).find(strBlock), std::string::npos)
            << platform::Cp1251ToUtf8(run.ModuleText(kModule, true));
        EXPECT_FALSE(run.Exists("proj/Zarnell.txt"));
    }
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
