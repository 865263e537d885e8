// What the built programs do to the files an administrator keeps: the modules of the dump folder
// after a job 2 that fails, task files that are no modules, and the project file's permissions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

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

// Job 2 gives a patched module its own mode back exactly (the Linux build keeps mode bits; Wine
// maps them by its own rules), and a module its owner may not write, read-only under Wine, fails
// its task with the message for a file that cannot be written: module, backup and load copy stay.
TEST_P(E2eFileSafetyTest, JobTwoKeepsAModulesModeAndLeavesAWriteProtectedOneAlone)
{
    const struct {
        mode_t nMode;
        bool bPatched;
    } aCases[] = {{0600, true}, {0640, true}, {0644, true}, {0444, false}, {0400, false}};
    for (const auto& c : aCases) {
        if (Wine() && c.bPatched)
            continue;
        SCOPED_TRACE(c.nMode);
        CE2eRun run(GetParam(), "mode" + std::to_string(c.nMode));
        Dump(run);
        const std::string strDumped = run.Bytes(ModuleFile());
        ASSERT_EQ(chmod(run.Path(ModuleFile()).c_str(), c.nMode), 0);
        const std::string strFile = std::string(kModule) + ".txt";
        run.WriteProject("x.ini", run.Settings("001000", kUser, kPassword),
                         {Task(strFile, "Процедура ПриЗаписи(Отказ)", "\tСообщить(\"Первый\");")});
        const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
        ASSERT_FALSE(result.bTimedOut);
        const std::string strLog = run.Bytes("Zarnell.txt");
        struct stat status {};
        ASSERT_EQ(stat(run.Path(ModuleFile()).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.nMode);
        const std::string strLoad = "dump/" + platform::Cp1251ToUtf8(platform::UpperCase1251(kModule)) + ".LOAD";
        if (c.bPatched) {
            EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(strLog);
            EXPECT_NE(run.Bytes(ModuleFile()), strDumped);
            EXPECT_EQ(run.Bytes(ModuleFile() + "0"), strDumped);
            struct stat load {};
            ASSERT_EQ(stat(run.Path(strLoad).c_str(), &load), 0);
            EXPECT_EQ(load.st_mode & 07777, c.nMode);
        } else {
            chmod(run.Path(ModuleFile()).c_str(), 0644);
            EXPECT_EQ(result.nExitCode, 1) << platform::Cp1251ToUtf8(strLog);
            EXPECT_NE(strLog.find("Ошибка создания файла\r\n" + strFile + "\r\n"), std::string::npos)
                << platform::Cp1251ToUtf8(strLog);
            EXPECT_EQ(run.Bytes(ModuleFile()), strDumped);
            EXPECT_FALSE(run.Exists(ModuleFile() + "0"));
            EXPECT_FALSE(run.Exists(ModuleFile() + "1"));
            EXPECT_FALSE(run.Exists(strLoad));
        }
    }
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

// Links planted under the names of the program's own files (a module's new text, its load copy, the
// run log, the infobase copy, the record of the load), each to a file outside: the run succeeds, each name becomes a file of
// the program's, and every file outside keeps its bytes.
TEST_P(E2eFileSafetyTest, LinksUnderTheProgramsOwnNamesAreReplacedAndNeverFollowed)
{
    CE2eRun run(GetParam(), "plantedlinks");
    Dump(run);
    fs::create_directories(run.Path("outside"));
    const std::string strLoadCopy = platform::Cp1251ToUtf8(platform::UpperCase1251(kModule)) + ".LOAD";
    const std::vector<std::pair<std::string, std::string>> aPlanted{
        {ModuleFile() + "1", "outside/new-text"},
        {"dump/" + strLoadCopy, "outside/load-copy"},
        {"Zarnell.txt", "outside/log"},
        {"base/1Cv8.1CD0", "outside/infobase-copy"},
        {"base/1Cv8.1CD.zarnell-pending", "outside/pending-record"},
    };
    for (const auto& planted : aPlanted) {
        std::ofstream(run.Path(planted.second), std::ios::binary) << "the bytes of " << planted.second << "\r\n";
        fs::remove(run.Path(planted.first));
        fs::create_symlink(run.Path(planted.second), run.Path(planted.first));
    }
    const std::string strInfobase = run.Bytes("base/1Cv8.1CD");
    run.WriteProject("x.ini", run.Settings("001100", kUser, kPassword),
                     {Task(std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", "\tСообщить(\"Вставка\");")});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"}, 120);
    ASSERT_FALSE(result.bTimedOut) << "the run hung";
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(strLog) << result.strStderr;
    for (const auto& planted : aPlanted)
        EXPECT_EQ(run.Bytes(planted.second), "the bytes of " + planted.second + "\r\n") << planted.first;
    EXPECT_FALSE(fs::is_symlink(run.Path("Zarnell.txt")));
    EXPECT_NE(strLog.find("Программа завершилась с кодом 0"), std::string::npos) << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(fs::is_symlink(run.Path("base/1Cv8.1CD0")));
    // The load without its update leaves its record, a file of its own.
    EXPECT_FALSE(fs::is_symlink(run.Path("base/1Cv8.1CD.zarnell-pending")));
    EXPECT_EQ(run.Bytes("base/1Cv8.1CD.zarnell-pending").rfind("Конфигурация загружена", 0), 0u);
    EXPECT_EQ(run.Bytes("base/1Cv8.1CD0"), strInfobase) << "the copy is not the infobase as it was before the load";
    EXPECT_NE(run.ModuleText(kModule, false).find("Сообщить(\"Вставка\");"), std::string::npos);
}

// The copy of the infobase holds its users and their passwords: it is as private as the infobase,
// also where an older, wider copy of an earlier run was there; the partial copies that killed runs
// left beside it go with the next copy.
TEST_P(E2eFileSafetyTest, TheInfobaseCopyIsAsPrivateAsTheInfobaseAndKilledCopiesGo)
{
    CE2eRun run(GetParam(), "privatecopy");
    Dump(run);
    ASSERT_EQ(chmod(run.Path("base/1Cv8.1CD").c_str(), 0600), 0);
    std::ofstream(run.Path("base/1Cv8.1CD0"), std::ios::binary) << "an older copy";
    ASSERT_EQ(chmod(run.Path("base/1Cv8.1CD0").c_str(), 0644), 0);
    for (const char* pszStale : {"base/1Cv8.1CD0.tmp", "base/1Cv8.1CD0.tmp1", "base/1Cv8.1CD0.tmp2"})
        std::ofstream(run.Path(pszStale), std::ios::binary) << "a partial copy";
    const std::string strInfobase = run.Bytes("base/1Cv8.1CD");
    run.WriteProject("x.ini", run.Settings("001100", kUser, kPassword),
                     {Task(std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", "\tСообщить(\"Вставка\");")});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"}, 120);
    ASSERT_FALSE(result.bTimedOut) << "the run hung";
    EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt")) << result.strStderr;
    EXPECT_EQ(run.Bytes("base/1Cv8.1CD0"), strInfobase);
    struct stat status {};
    ASSERT_EQ(stat(run.Path("base/1Cv8.1CD0").c_str(), &status), 0);
    // The Windows build gives the copy the infobase's DACL; Wine shows a DACL as mode bits of its own
    // mapping, in which the SYSTEM entry of every DACL it makes counts for the group and others.
    if (!Wine()) {
        EXPECT_EQ(status.st_mode & 07777, 0600u) << std::oct << (status.st_mode & 07777);
    }
    std::vector<std::string> aBase;
    for (const auto& entry : fs::directory_iterator(run.Path("base")))
        aBase.push_back(entry.path().filename().string());
    std::sort(aBase.begin(), aBase.end());
    // No partial copy is left; the record of the load stays, since job 5 was off.
    EXPECT_EQ(aBase, (std::vector<std::string>{"1Cv8.1CD", "1Cv8.1CD.zarnell-pending", "1Cv8.1CD0"}));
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

// FIFOs under the names of the program's own files: a module's new text, and the run log. Nothing
// waits for the other end: the job (or the run) fails with its message, exit code 1, and the module
// stays as the Designer dumped it. POSIX FIFOs are the Linux build's: Wine's own file layer is not put
// to that test.
TEST(E2eFifo, AFifoUnderTheProgramsOwnNameEndsTheRunWithoutWaiting)
{
    CE2eRun run(Flavour::Native, "fifos");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("010000", kUser, kPassword), {});
    ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    ASSERT_EQ(result.nExitCode, 0) << result.strStderr;

    const std::string strModule = "dump/" + platform::Cp1251ToUtf8(kModule) + ".txt";
    const std::string strDumped = run.Bytes(strModule);
    ASSERT_EQ(mkfifo(run.Path(strModule + "1").c_str(), 0600), 0);
    run.WriteProject("x.ini", run.Settings("001100", kUser, kPassword),
                     {Task(std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", "\tСообщить(\"Вставка\");")});
    result = run.RunZarnell({"/p", "x.ini"}, 60);
    ASSERT_FALSE(result.bTimedOut) << "the run waited on the FIFO";
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(result.nExitCode, 1) << platform::Cp1251ToUtf8(strLog);
    EXPECT_NE(strLog.find("Ошибка создания файла\r\n" + std::string(kModule) + ".txt1\r\n"), std::string::npos)
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_EQ(run.Bytes(strModule), strDumped);
    EXPECT_TRUE(fs::is_fifo(run.Path(strModule + "1")));

    ASSERT_TRUE(fs::remove(run.Path("Zarnell.txt")));
    ASSERT_EQ(mkfifo(run.Path("Zarnell.txt").c_str(), 0600), 0);
    run.WriteProject("x.ini", run.Settings("010000", kUser, kPassword), {});
    result = run.RunZarnell({"/p", "x.ini"}, 60);
    ASSERT_FALSE(result.bTimedOut) << "the run waited on the FIFO";
    EXPECT_EQ(result.nExitCode, 1);
    EXPECT_TRUE(fs::is_fifo(run.Path("Zarnell.txt")));
    EXPECT_EQ(run.Bytes(strModule), strDumped) << "a job ran without its log";
}

}  // namespace
}  // namespace e2e
