// The built programs as an administrator starts them: exit code, run log, project file and the
// infobase afterwards. Every test runs the Linux zarnell and Zarnell.exe under Wine.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/Codepage.h"
#include "tests/e2e/E2eRun.h"

namespace e2e {
namespace {

const char kLogLine[] = "\tЗаписьЖурналаРегистрации(\"Заказ\", , , Ссылка);";

InsertionTask LogTask(const std::string& strCode = kLogLine)
{
    return {std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", strCode, "", true};
}

std::string Lf(std::string strText)
{
    std::string strResult;
    for (char ch : strText) {
        if (ch != '\r')
            strResult += ch;
    }
    return strResult;
}

using E2eTest = CProgramTest;

// Refused either way; the start a scheduler makes ("/p") then fails, a window start ends with 0.
TEST_P(E2eTest, ProjectNameWithoutIniEndingIsRefusedAndNoFileIsWritten)
{
    const struct {
        std::vector<std::string> aArgs;
        int nExitCode;
    } aStarts[] = {{{"x.txt"}, 0}, {{"/p", "x.txt"}, 1}};
    for (const auto& start : aStarts) {
        CE2eRun run(GetParam(), "extension");
        const std::string strMessage = platform::Cp1251ToUtf8("Файл \"x.txt\" должен иметь расширение \".ini\"");
        if (Wine()) {
            CBackgroundProcess zarnell(run.ZarnellCommand(start.aArgs), run.Dir());
            const ProcessResult box = run.Drive({"answer-box", "--timeout-ms", "30000", "--button", "1"});
            EXPECT_EQ(box.nExitCode, 0) << "no message box came";
            EXPECT_EQ(box.strStdout, strMessage + "\n");
            const ProcessResult result = zarnell.Wait(60);
            EXPECT_EQ(result.nExitCode, start.nExitCode) << start.aArgs.size();
        } else {
            const ProcessResult result = run.RunZarnell(start.aArgs);
            EXPECT_EQ(result.nExitCode, start.nExitCode) << start.aArgs.size();
            EXPECT_NE(result.strStderr.find(strMessage), std::string::npos) << result.strStderr;
        }
        EXPECT_TRUE(run.Entries().empty()) << "no log and no project file";
    }
}

// An unattended run of a project whose reading stops at a line the reader rejects: nothing runs,
// the run fails, and the project file is left byte for byte as the user wrote it.
TEST_P(E2eTest, ProjectThatStopsReadingFailsTheUnattendedRunAndIsLeftAsItIs)
{
    CE2eRun run(GetParam(), "rejected");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
    // A line the user indented by hand, between the settings and the tasks.
    std::string strProject = run.Bytes("x.ini");
    strProject.insert(strProject.find("[file]"), "\tb_check=0\r\n");
    std::ofstream(run.Path("x.ini"), std::ios::binary) << strProject;
    const std::string strBase = run.Bytes("base/1Cv8.1CD");

    const std::string strMessage =
        platform::Cp1251ToUtf8("Файл \"x.ini\" прочитан не полностью: задания не выполнены, файл оставлен без изменений.");
    ProcessResult result;
    if (Wine()) {
        CBackgroundProcess zarnell(run.ZarnellCommand({"/p", "x.ini"}), run.Dir());
        const ProcessResult box = run.Drive({"answer-box", "--timeout-ms", "30000", "--button", "1"});
        EXPECT_EQ(box.strStdout, strMessage + "\n");
        result = zarnell.Wait(60);
    } else {
        result = run.RunZarnell({"/p", "x.ini"});
        EXPECT_NE(result.strStderr.find(strMessage), std::string::npos) << result.strStderr;
    }
    EXPECT_EQ(result.nExitCode, 1);
    EXPECT_EQ(result.strStdout, "Failing on char 9\n");
    EXPECT_EQ(run.Bytes("x.ini"), strProject);
    EXPECT_FALSE(run.Exists("x.ini0"));
    EXPECT_FALSE(run.Exists("Zarnell.txt"));
    EXPECT_FALSE(run.Exists("dump"));
    EXPECT_EQ(run.Bytes("base/1Cv8.1CD"), strBase);
}

// A second run started in the same folder while the first one runs fails at once, and the first
// run's log stays the first run's. The first run is kept busy clearing a large dump folder.
TEST_P(E2eTest, SecondRunInTheSameFolderFailsAtOnceAndLeavesTheFirstRunsLog)
{
    CE2eRun run(GetParam(), "twice");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("010000", kUser, kPassword), {});
    std::filesystem::create_directories(run.Path("dump"));
    for (int n = 0; n < 8000; ++n)
        std::ofstream(run.Path("dump/m" + std::to_string(n) + ".txt"), std::ios::binary) << "x";

    CBackgroundProcess first(run.ZarnellCommand({"/p", "x.ini"}), run.Dir());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.Bytes("Zarnell.txt").find("1) ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(run.Bytes("Zarnell.txt").find("1) "), std::string::npos) << "the first run never opened its log";

    const std::string strMessage = platform::Cp1251ToUtf8("Ошибка создания лог файла Zarnell.txt!");
    ProcessResult second;
    if (Wine()) {
        CBackgroundProcess zarnell(run.ZarnellCommand({"/p", "x.ini"}), run.Dir());
        const ProcessResult box = run.Drive({"answer-box", "--timeout-ms", "30000", "--button", "1"});
        EXPECT_EQ(box.strStdout, strMessage + "\n");
        second = zarnell.Wait(60);
    } else {
        second = run.RunZarnell({"/p", "x.ini"});
        EXPECT_NE(second.strStderr.find(strMessage), std::string::npos) << second.strStderr;
    }
    EXPECT_EQ(second.nExitCode, 1);
    // The first run was still at its first job while the second one came and went.
    const std::string strDuring = run.Bytes("Zarnell.txt");
    EXPECT_EQ(strDuring.find("Программа завершилась"), std::string::npos)
        << "the first run had ended: the runs did not overlap";

    const ProcessResult result = first.Wait(120);
    EXPECT_EQ(result.nExitCode, 0) << result.strStderr;
    const std::regex layout(
        "\r\n1\\) \\d\\d:\\d\\d:\\d\\d Выгрузить файлы конфигурации...\r\nЗадание выполнено успешно\\."
        "\r\nПрограмма завершилась с кодом 0 \\(успех\\) --- \\d\\d:\\d\\d:\\d\\d ---\r\n");
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(std::regex_match(strLog, layout)) << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(run.Exists("dump/m0.txt"));
}

TEST_P(E2eTest, NewProjectIsCreatedWithItsMessageAndARunWithoutJobsFails)
{
    CE2eRun run(GetParam(), "new");
    const std::string strMessage = platform::Cp1251ToUtf8("Не найден \"new.ini\" файл, создан новый.");
    ProcessResult result;
    if (Wine()) {
        CBackgroundProcess zarnell(run.ZarnellCommand({"/p", "new.ini"}), run.Dir());
        // A real window that waits: the file is written only once the message has been answered.
        const ProcessResult box = run.Drive({"read-box", "--timeout-ms", "30000"});
        EXPECT_EQ(box.strStdout, strMessage + "\n");
        EXPECT_FALSE(run.Exists("new.ini"));
        EXPECT_EQ(run.Drive({"answer-box", "--button", "1"}).nExitCode, 0);
        result = zarnell.Wait(60);
    } else {
        result = run.RunZarnell({"/p", "new.ini"});
        EXPECT_NE(result.strStderr.find(strMessage), std::string::npos) << result.strStderr;
    }
    EXPECT_EQ(result.nExitCode, 1);
    EXPECT_EQ(run.Bytes("Zarnell.txt"), "Нет выбранных заданий!");
    // The pipeline saved the project once: the new file's layout with the default dump folder.
    const std::string strDump = run.ProgramPath("");
    const std::string strExpected = "[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\nc_path_exe=\r\nc_path_1cd=\r\nc_path_mod=" +
                                    strDump.substr(0, strDump.size() - 1) + "\\_Modules\r\nc_path_cfg=\r\nc_name=\r\nc_pasw=\r\n"
                                    "b_dump=0\r\nb_insert=0\r\nb_load=0\r\nb_check=0\r\nb_update=0\r\nb_loadcf=0\r\n\r\n";
    EXPECT_EQ(run.Bytes("new.ini"), strExpected);
}

TEST_P(E2eTest, JobsOneToFivePutTheBlockIntoTheDatabaseConfiguration)
{
    CE2eRun run(GetParam(), "success");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    ASSERT_FALSE(result.bTimedOut);
    EXPECT_EQ(result.nExitCode, 0) << result.strStderr;

    const std::string strLog = run.Bytes("Zarnell.txt");
    const std::regex layout(
        "\r\n1\\) \\d\\d:\\d\\d:\\d\\d Выгрузить файлы конфигурации...\r\nЗадание выполнено успешно\\."
        "\r\n2\\) \\d\\d:\\d\\d:\\d\\d Изменить файлы конфигурации...\r\nЗадание выполнено успешно\\.\r\n\r\n"
        "Документ\\.Заказ\\.МодульОбъекта\\.txt\r\nЗавершено \\(hours: 00, mins: 00, secs: \\d\\d\\), статус: успех\r\n"
        "\r\n3\\) \\d\\d:\\d\\d:\\d\\d Загрузить файлы конфигурации...\r\nСоздана резервная копия базы:\r\n[^\r\n]+1Cv8\\.1CD0\r\n"
        "Задание выполнено успешно\\."
        "\r\n4\\) \\d\\d:\\d\\d:\\d\\d Синтаксическая проверка модулей\r\nЗадание выполнено успешно\\."
        "\r\n5\\) \\d\\d:\\d\\d:\\d\\d Обновить конфигурацию базы данных\r\nЗадание выполнено успешно\\."
        "\r\nПрограмма завершилась с кодом 0 \\(успех\\) --- \\d\\d:\\d\\d:\\d\\d ---\r\n");
    EXPECT_TRUE(std::regex_match(strLog, layout)) << platform::Cp1251ToUtf8(strLog);

    const std::string strApplied = run.ModuleText(kModule, true);
    EXPECT_NE(strApplied.find(Lf(kLogLine)), std::string::npos) << platform::Cp1251ToUtf8(strApplied);
    EXPECT_EQ(strApplied, run.ModuleText(kModule, false));
    // The password is in the project file as typed and nowhere in the log.
    EXPECT_EQ(strLog.find(kPassword), std::string::npos);
    EXPECT_NE(run.Bytes("x.ini").find(std::string("c_pasw=") + kPassword + "\r\n"), std::string::npos);
}

TEST_P(E2eTest, ABlockThatBreaksTheSyntaxFailsTheCheckAndIsRolledBack)
{
    CE2eRun run(GetParam(), "broken");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask("\tЕсли Отказ Тогда")});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    for (const char* pszPart : {"\r\n4) ", "Задание не выполнено:\r\n{документ.заказ.модульобъекта(",
                                "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n",
                                "Восстановление (Rollback) выполнено успешно.\r\n"})
        EXPECT_NE(strLog.find(pszPart), std::string::npos) << pszPart << "\n" << platform::Cp1251ToUtf8(strLog);
    EXPECT_EQ(strLog.find("\r\n5) "), std::string::npos);
    EXPECT_TRUE(std::regex_search(strLog, std::regex("\r\nПрограмма завершилась с кодом 1 \\(ошибка\\) --- \\d\\d:\\d\\d:\\d\\d ---\r\n$")));
    EXPECT_EQ(run.ModuleText(kModule, false), Lf(kModuleText));
    EXPECT_EQ(run.ModuleText(kModule, true), Lf(kModuleText));
}

TEST_P(E2eTest, AWrongPasswordFailsTheDumpAndNothingElseRuns)
{
    CE2eRun run(GetParam(), "password");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, "не тот"), {LogTask()});
    const std::string strBase = run.Bytes("base/1Cv8.1CD");

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 1);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_NE(strLog.find("Задание не выполнено:\r\nИдентификация пользователя не выполнена\r\n"), std::string::npos)
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_EQ(strLog.find("\r\n2) "), std::string::npos);
    EXPECT_EQ(strLog.find("Rollback"), std::string::npos);
    EXPECT_EQ(run.Bytes("base/1Cv8.1CD"), strBase);
    EXPECT_FALSE(run.Exists("base/1Cv8.1CD0"));
}

// An environment variable for the programs this test starts (the stand-in reads its faults there).
class CScopedVariable {
public:
    CScopedVariable(const char* pszName, const std::string& strValue) : m_pszName(pszName)
    {
        setenv(pszName, strValue.c_str(), 1);
    }
    ~CScopedVariable() { unsetenv(m_pszName); }
    CScopedVariable(const CScopedVariable&) = delete;
    CScopedVariable& operator=(const CScopedVariable&) = delete;

private:
    const char* m_pszName;
};

bool Holds(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

// True once the trace has stood still for half a second within the deadline: what wrote it is gone.
bool StopsGrowing(const CE2eRun& run, const std::string& strTrace, int nSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    std::string strBefore = run.Bytes(strTrace);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string strNow = run.Bytes(strTrace);
        if (strNow == strBefore)
            return true;
        strBefore = strNow;
    }
    return false;
}

// The helper the hanging Designer starts goes with it at the limit, also one that left the
// Designer's process group and session (or tried to break away from its job).
TEST_P(E2eTest, AHangingDesignerIsEndedAfterTheLimitAndTheRunRollsBack)
{
    for (const char* pszEscape : {"0", "1"}) {
        SCOPED_TRACE(pszEscape);
        CE2eRun run(GetParam(), std::string("hang") + pszEscape);
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
        std::map<std::string, std::string> values = run.Settings("011111", kUser, kPassword);
        values["n_timeout"] = "3";
        run.WriteProject("x.ini", values, {LogTask()});
        const CScopedVariable hang("ZARNELL_SIM_HANG", "UpdateDBCfg");
        const CScopedVariable escape("ZARNELL_SIM_HANG_ESCAPE", pszEscape);
        const CScopedVariable trace("ZARNELL_SIM_HANG_TRACE", run.Path("trace.txt"));

        const ProcessResult result = run.RunZarnell({"/p", "x.ini"}, 60);
        ASSERT_FALSE(result.bTimedOut);
        EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
        const std::string strLog = run.Bytes("Zarnell.txt");
        for (const char* pszPart :
             {"\r\n5) ", "Задание не выполнено:\r\nКонфигуратор не завершился за 3 сек. (параметр n_timeout) и остановлен:\r\n",
              "/P\"****\" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg",
              "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n",
              "Восстановление (Rollback) выполнено успешно.\r\n", "Программа завершилась с кодом 1 (ошибка)"})
            EXPECT_TRUE(Holds(strLog, pszPart)) << pszPart << "\n" << platform::Cp1251ToUtf8(strLog);
        // The process the hanging Designer started went with it, before the rollback began: its
        // trace no longer grows.
        ASSERT_TRUE(run.Exists("trace.txt"));
        const std::string strTrace = run.Bytes("trace.txt");
        EXPECT_FALSE(strTrace.empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_EQ(run.Bytes("trace.txt"), strTrace);
        // The project file keeps the limit.
        EXPECT_TRUE(Holds(run.Bytes("x.ini"), "\r\nn_timeout=3\r\n")) << run.Bytes("x.ini");
    }
}

// Whatever ends Zarnell ends the Designer and what it started, with no limit set: a scheduler that
// kills the program's process group (as `timeout -s KILL` or a CI runner does) on Linux, a kill of
// the program's own process under Wine (its job goes with its last handle).
TEST_P(E2eTest, AKilledZarnellTakesItsHangingDesignerWithIt)
{
    CE2eRun run(GetParam(), "killed");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
    const CScopedVariable hang("ZARNELL_SIM_HANG", "DumpConfigFiles");
    const CScopedVariable escape("ZARNELL_SIM_HANG_ESCAPE", "1");
    const CScopedVariable trace("ZARNELL_SIM_HANG_TRACE", run.Path("trace.txt"));

    CBackgroundProcess zarnell(run.ZarnellCommand({"/p", "x.ini"}), run.Dir());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto ticks = [&run] { return run.Exists("trace.txt") ? run.Bytes("trace.txt").size() : 0u; };
    while (ticks() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(ticks(), 3u) << "the Designer's helper never ran";
    ASSERT_GT(zarnell.Pid(), 0);
    ASSERT_EQ(kill(Wine() ? zarnell.Pid() : -zarnell.Pid(), SIGKILL), 0);
    zarnell.Wait(30);
    EXPECT_TRUE(StopsGrowing(run, "trace.txt", 20));
}

TEST_P(E2eTest, ADesignerThatCrashesAfterAnEmptyResultFileFailsTheRun)
{
    CE2eRun run(GetParam(), "crash");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
    const std::string strDbBefore = run.ModuleText(kModule, true);
    const CScopedVariable crash("ZARNELL_SIM_CRASH", "LoadConfigFiles");

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    for (const char* pszPart : {"\r\n3) ", "Задание не выполнено:\r\nКонфигуратор завершился аварийно (",
                                "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n",
                                "Программа завершилась с кодом 1 (ошибка)"})
        EXPECT_TRUE(Holds(strLog, pszPart)) << pszPart << "\n" << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(Holds(strLog, "\r\n4) "));
    EXPECT_EQ(run.ModuleText(kModule, true), strDbBefore);
}

TEST_P(E2eTest, ADumpFolderThatIsTheInfobaseFolderRemovesNothingAndFails)
{
    for (const char* pszDump : {"base", "."}) {
        CE2eRun run(GetParam(), std::string("refused") + (pszDump[0] == '.' ? "start" : "base"));
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
        std::map<std::string, std::string> values = run.Settings("011111", kUser, kPassword);
        values["c_path_mod"] = run.ProgramPath(pszDump);
        run.WriteProject("x.ini", values, {LogTask()});
        const std::string strBase = run.Bytes("base/1Cv8.1CD");
        const std::string strProject = run.Bytes("x.ini");

        const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
        EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
        const std::string strLog = run.Bytes("Zarnell.txt");
        EXPECT_TRUE(Holds(strLog, "Задание не выполнено:\r\nКаталог выгрузки (параметр c_path_mod) не очищен, это "))
            << platform::Cp1251ToUtf8(strLog);
        EXPECT_FALSE(Holds(strLog, "\r\n2) "));
        EXPECT_EQ(run.Bytes("base/1Cv8.1CD"), strBase);
        EXPECT_TRUE(run.Exists("x.ini"));
        EXPECT_TRUE(run.Exists(GetParam() == Flavour::Wine ? "1cv8.exe" : "base/1Cv8.1CD"));
    }
}

TEST(E2eLinuxBuild, TheDefaultDumpFolderWorksThroughJobsOneToFive)
{
    CE2eRun run(Flavour::Native, "defaultdump");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    std::map<std::string, std::string> values = run.Settings("011111", kUser, kPassword);
    values["c_path_mod"] = "";
    run.WriteProject("x.ini", values, {LogTask()});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 0) << result.strStderr << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
    EXPECT_NE(run.ModuleText(kModule, true).find(Lf(kLogLine)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, E2eTest, ::testing::Values(Flavour::Native, Flavour::Wine),
                         [](const ::testing::TestParamInfo<Flavour>& flavour) { return FlavourName(flavour.param); });

TEST(E2eLinuxBuild, StartedWithoutTheSwitchItSaysSoAndTouchesNothing)
{
    CE2eRun run(Flavour::Native, "nowindow");
    const ProcessResult result = run.RunZarnell({"x.ini"});
    EXPECT_EQ(result.nExitCode, 1);
    EXPECT_NE(result.strStderr.find("/p"), std::string::npos) << result.strStderr;
    EXPECT_TRUE(run.Entries().empty());
}

}  // namespace
}  // namespace e2e
