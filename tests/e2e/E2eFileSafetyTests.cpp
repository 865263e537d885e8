// What the built programs do to the files an administrator keeps: the modules of the dump folder
// after a job 2 that fails, task files that are no modules, and the project file's permissions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "platform/Codepage.h"
#include "tests/e2e/E2eRun.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;


InsertionTask Task(const std::string& strFile, const std::string& strSearch1, const std::string& strCode)
{
    return {strFile, strSearch1, strCode, "", true};
}

// The names of the dump folder that are no module texts of the Designer's own (backups, load copies).
std::vector<std::string> LeftoversOf(const std::string& strDir)
{
    std::vector<std::string> aNames;
    for (const auto& entry : fs::directory_iterator(strDir)) {
        const std::string strName = entry.path().filename().string();
        const std::string strUpper = platform::Cp1251ToUtf8(platform::UpperCase1251(platform::Utf8ToCp1251(strName)));
        if (strUpper.find(".LOAD") != std::string::npos || strName.back() == '0' || strName.back() == '1')
            aNames.push_back(strName);
    }
    return aNames;
}

class E2eFileSafetyTest : public CProgramTest {
protected:
    // A run folder whose dump folder holds the module as the Designer dumped it (job 1 alone).
    void Dump(CE2eRun& run)
    {
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
        run.WriteProject("x.ini", run.Settings("010000", kUser, kPassword), {});
        const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
        ASSERT_EQ(result.nExitCode, 0) << result.strStderr;
    }
    std::string ModuleFile() const { return "dump/" + platform::Cp1251ToUtf8(kModule) + ".txt"; }
};

// Two tasks patch one module, a third fails: the rollback gives back the module as the Designer
// dumped it, and leaves no load copy that a later job 3 would load.
TEST_P(E2eFileSafetyTest, FailedJobTwoGivesBackTheModuleAsDumpedAndNoLoadCopy)
{
    CE2eRun run(GetParam(), "onemodule");
    Dump(run);
    const std::string strDumped = run.Bytes(ModuleFile());
    ASSERT_FALSE(strDumped.empty());

    const std::string strFile = std::string(kModule) + ".txt";
    run.WriteProject("x.ini", run.Settings("001000", kUser, kPassword),
                     {Task(strFile, "Процедура ПриЗаписи(Отказ)", "\tСообщить(\"Первый\");"),
                      Task(strFile, "КонецЕсли;", "\tПредупреждение(\"Второй\");"),
                      Task(strFile, "нет такой строки", "\tА = 3;")});
    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    ASSERT_FALSE(result.bTimedOut);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(result.nExitCode, 1) << platform::Cp1251ToUtf8(strLog);
    EXPECT_NE(strLog.find("Ошибка: не найдена строка 1"), std::string::npos) << platform::Cp1251ToUtf8(strLog);
    EXPECT_NE(strLog.find("Откат изменений выполнен успешно."), std::string::npos) << platform::Cp1251ToUtf8(strLog);

    EXPECT_EQ(run.Bytes(ModuleFile()), strDumped) << "the module is not as it was before the job";
    EXPECT_TRUE(LeftoversOf(run.Path("dump")).empty());
}

// Task files that are no module of the dump folder: each is refused with the open-error message, the
// job goes on to the next, and the program ends by itself.
TEST_P(E2eFileSafetyTest, TaskFilesThatAreNoModuleInsideTheDumpFolderAreRefused)
{
    CE2eRun run(GetParam(), "notmodules");
    Dump(run);
    fs::create_directories(run.Path("dump/Папка.txt"));
    std::ofstream(run.Path("outside.txt"), std::ios::binary) << "Процедура А()\r\nКонецПроцедуры\r\n";
    const std::string strOutside = run.Bytes("outside.txt");
    std::vector<InsertionTask> tasks{Task(".", "", "\tА();"), Task("..", "", "\tА();"),
                                     Task("Папка.txt", "", "\tА();"), Task("..\\outside.txt", "", "\tА();")};
    if (!Wine()) {
        // A pipe would keep a reader waiting for ever; Wine's own file layer is not put to that test.
        ASSERT_EQ(mkfifo(run.Path("dump/Труба.txt").c_str(), 0600), 0);
        tasks.push_back(Task("Труба.txt", "", "\tА();"));
    }
    run.WriteProject("x.ini", run.Settings("001000", kUser, kPassword), tasks);

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"}, 60);
    ASSERT_FALSE(result.bTimedOut) << "the run hung";
    EXPECT_EQ(result.nExitCode, 1);
    const std::string strLog = run.Bytes("Zarnell.txt");
    for (const InsertionTask& task : tasks)
        EXPECT_NE(strLog.find("Ошибка открытия файла:\r\n" + task.strFile + "\r\n"), std::string::npos)
            << platform::Cp1251ToUtf8(task.strFile) << "\n" << platform::Cp1251ToUtf8(strLog);
    EXPECT_EQ(run.Bytes("outside.txt"), strOutside);
    EXPECT_FALSE(run.Exists("outside.txt0"));
    EXPECT_FALSE(run.Exists("OUTSIDE.LOAD"));
    EXPECT_TRUE(fs::is_directory(run.Path("dump/Папка.txt")));
}

INSTANTIATE_TEST_SUITE_P(Programs, E2eFileSafetyTest, ::testing::Values(Flavour::Native, Flavour::Wine),
                         [](const ::testing::TestParamInfo<Flavour>& flavour) { return FlavourName(flavour.param); });

// POSIX permissions belong to the Linux build: a project that holds the password and is readable by
// its owner only stays so, and a project reached through a link stays a link, after a run saved it.
TEST(E2eProjectFile, PrivateAndLinkedProjectsKeepWhatTheUserSetAfterARun)
{
    CE2eRun run(Flavour::Native, "projectmode");
    // The user name as typed with blanks after it: the save that every run makes first trims it.
    std::map<std::string, std::string> values = run.Settings("000000", kUser, kPassword);
    values["c_name"] = std::string(kUser) + "  ";
    run.WriteProject("private.ini", values, {});
    ASSERT_EQ(chmod(run.Path("private.ini").c_str(), 0600), 0);
    fs::create_directories(run.Path("kept"));
    run.WriteProject("kept/linked.ini", values, {});
    fs::create_symlink("kept/linked.ini", run.Path("linked.ini"));

    for (const char* pszProject : {"private.ini", "linked.ini"}) {
        const ProcessResult result = run.RunZarnell({"/p", pszProject});
        EXPECT_EQ(result.nExitCode, 1) << pszProject << ": no job is switched on";
        EXPECT_NE(run.Bytes(pszProject).find("c_name=" + std::string(kUser) + "\r\n"), std::string::npos)
            << pszProject << ": the run did not save the project";
    }
    struct stat status {};
    ASSERT_EQ(stat(run.Path("private.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_TRUE(fs::is_symlink(run.Path("linked.ini")));
    EXPECT_TRUE(fs::is_regular_file(run.Path("kept/linked.ini")));
    EXPECT_FALSE(run.Exists("private.ini.tmp"));
}

}  // namespace
}  // namespace e2e
