// The built programs as an administrator starts them: exit code, run log, project file and the
// infobase afterwards. Every test runs the Linux zarnell and Zarnell.exe under Wine.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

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

// The line a message of an unattended run leaves on standard error (UTF-8).
std::string StderrLine(const char* pszKind, const std::string& strCp1251Text)
{
    return std::string("Zarnell: ") + pszKind + ": " + platform::Cp1251ToUtf8(strCp1251Text) + "\n";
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
            // The window start keeps its box alone; the unattended one says it on standard error too.
            EXPECT_EQ(result.strStderr, start.nExitCode != 0 ? "Zarnell: error: " + strMessage + "\n" : "");
        } else {
            const ProcessResult result = run.RunZarnell(start.aArgs);
            EXPECT_EQ(result.nExitCode, start.nExitCode) << start.aArgs.size();
            EXPECT_NE(result.strStderr.find(strMessage), std::string::npos) << result.strStderr;
        }
        EXPECT_TRUE(run.Entries().empty()) << "no log and no project file";
    }
}

// An unattended run of a project whose reading stops at a line the reader rejects: nothing runs,
// the run fails, and the project file is left byte for byte as the user wrote it. The line is one
// the user indented by hand, or a header that lost its closing bracket, whose entries would
// otherwise have landed in the section above.
TEST_P(E2eTest, ProjectThatStopsReadingFailsTheUnattendedRunAndIsLeftAsItIs)
{
    const struct {
        const char* pszName;
        const char* pszFind;     // the line before which the case changes the file
        const char* pszInsert;   // inserted there
        const char* pszReplace;  // and this replaces the found line, when given
        const char* pszStdout;
    } aCases[] = {
        {"rejected", "[file]", "\tb_check=0\r\n", nullptr, "Failing on char 9\n"},
        {"headertypo", "[str2]\r\n", "", "[str2\r\n", "Failing on char 91\n"},
    };
    for (const auto& c : aCases) {
        CE2eRun run(GetParam(), c.pszName);
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
        run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
        std::string strProject = run.Bytes("x.ini");
        const std::size_t nAt = strProject.find(c.pszFind);
        ASSERT_NE(nAt, std::string::npos) << c.pszName;
        if (c.pszReplace != nullptr)
            strProject.replace(nAt, std::string(c.pszFind).size(), c.pszReplace);
        strProject.insert(nAt, c.pszInsert);
        std::ofstream(run.Path("x.ini"), std::ios::binary) << strProject;
        const std::string strBase = run.Bytes("base/1Cv8.1CD");

        const std::string strMessage = platform::Cp1251ToUtf8(
            "Файл \"x.ini\" прочитан не полностью: задания не выполнены, файл оставлен без изменений.");
        ProcessResult result;
        if (Wine()) {
            CBackgroundProcess zarnell(run.ZarnellCommand({"/p", "x.ini"}), run.Dir());
            const ProcessResult box = run.Drive({"answer-box", "--timeout-ms", "30000", "--button", "1"});
            EXPECT_EQ(box.strStdout, strMessage + "\n") << c.pszName;
            result = zarnell.Wait(60);
        } else {
            result = run.RunZarnell({"/p", "x.ini"});
            EXPECT_NE(result.strStderr.find(strMessage), std::string::npos) << result.strStderr;
        }
        EXPECT_EQ(result.nExitCode, 1) << c.pszName;
        EXPECT_EQ(result.strStdout, c.pszStdout);
        // Shown or not, the message is on standard error once, as one line.
        EXPECT_EQ(result.strStderr, "Zarnell: error: " + strMessage + "\n") << c.pszName;
        EXPECT_EQ(run.Bytes("x.ini"), strProject) << c.pszName;
        EXPECT_FALSE(run.Exists("x.ini0"));
        EXPECT_FALSE(run.Exists("Zarnell.txt"));
        EXPECT_FALSE(run.Exists("dump"));
        EXPECT_EQ(run.Bytes("base/1Cv8.1CD"), strBase);
    }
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
        std::ofstream(run.Path("dump/Document.M" + std::to_string(n) + ".Module.txt"), std::ios::binary) << "x";

    CBackgroundProcess first(run.ZarnellCommand({"/p", "x.ini"}), run.Dir());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.Bytes("Zarnell.txt").find("1) ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(run.Bytes("Zarnell.txt").find("1) "), std::string::npos) << "the first run never opened its log";

    const std::string strMessage = platform::Cp1251ToUtf8("Ошибка создания лог файла Zarnell.txt!");
    // Where nobody sees a box, as from a scheduler: it ends by itself, its message on standard error.
    const ProcessResult unseen = run.RunWithoutDesktop({"/p", "x.ini"});
    ASSERT_FALSE(unseen.bTimedOut);
    EXPECT_EQ(unseen.nExitCode, 1);
    EXPECT_EQ(unseen.strStderr, "Zarnell: error: " + strMessage + "\n");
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
    EXPECT_FALSE(run.Exists("dump/Document.M0.Module.txt"));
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
    EXPECT_EQ(result.strStderr, "Zarnell: message: " + strMessage + "\n");
    EXPECT_EQ(run.Bytes("Zarnell.txt"), "Нет выбранных заданий!");
    // The pipeline saved the project once: the new file's layout with the default dump folder.
    const std::string strDump = run.ProgramPath("");
    const std::string strExpected = "[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\nc_path_exe=\r\nc_path_1cd=\r\nc_path_mod=" +
                                    strDump.substr(0, strDump.size() - 1) + "\\_Modules\r\nc_path_cfg=\r\nc_name=\r\nc_pasw=\r\n"
                                    "b_dump=0\r\nb_insert=0\r\nb_load=0\r\nb_check=0\r\nb_update=0\r\nb_loadcf=0\r\n\r\n";
    EXPECT_EQ(run.Bytes("new.ini"), strExpected);
}

// Every unattended start that stops at a message, where nobody can see a box: it ends by itself
// with its exit code, the message is on standard error, and the project file stays as it was.
TEST_P(E2eTest, AnUnattendedStartWithoutADesktopEndsByItselfWithItsMessageOnStandardError)
{
    const struct {
        const char* pszWhat;
        const char* pszProject;  // the bytes of x.ini, nullptr for none, "<folder>" for a folder
        std::vector<std::string> aArgs;
        const char* pszKind;
        std::string strMessage;
        bool bLog;  // the run reaches its log
    } aStarts[] = {
        {"missing", nullptr, {"/p", "x.ini"}, "message", "Не найден \"x.ini\" файл, создан новый.", true},
        {"rejected line", "[values]\r\nb_dump=1\r\n\tb_check=0\r\n", {"/p", "x.ini"}, "error",
         "Файл \"x.ini\" прочитан не полностью: задания не выполнены, файл оставлен без изменений.", false},
        {"unreadable", "<folder>", {"/p", "x.ini"}, "error",
         "Ошибка чтения файла \"x.ini\", файл оставлен без изменений.", false},
        {"name check", nullptr, {"/p", "x.txt"}, "error", "Файл \"x.txt\" должен иметь расширение \".ini\"", false},
    };
    for (const auto& start : aStarts) {
        SCOPED_TRACE(start.pszWhat);
        CE2eRun run(GetParam(), "nodesktop");
        if (start.pszProject != nullptr && std::string(start.pszProject) == "<folder>")
            std::filesystem::create_directory(run.Path("x.ini"));
        else if (start.pszProject != nullptr)
            std::ofstream(run.Path("x.ini"), std::ios::binary) << start.pszProject;
        const ProcessResult result = run.RunWithoutDesktop(start.aArgs);
        ASSERT_FALSE(result.bTimedOut) << "the run waited for an answer";
        EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
        EXPECT_EQ(result.strStderr, StderrLine(start.pszKind, start.strMessage));
        if (start.pszProject != nullptr && std::string(start.pszProject) != "<folder>") {
            EXPECT_EQ(run.Bytes("x.ini"), start.pszProject);
        }
        EXPECT_EQ(run.Exists("Zarnell.txt"), start.bLog);
    }
}

// A limit that is not whole decimal seconds fails the unattended run before anything is saved or
// run, with a message that names the setting and its value.
TEST_P(E2eTest, AnUnattendedRunWithAWrongTimeLimitFailsAndLeavesTheFile)
{
    for (const char* pszValue : {"0x3C", "1e3", "abc"}) {
        SCOPED_TRACE(pszValue);
        CE2eRun run(GetParam(), "badlimit");
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
        std::map<std::string, std::string> values = run.Settings("011111", kUser, kPassword);
        values["n_timeout"] = pszValue;
        run.WriteProject("x.ini", values, {LogTask()});
        const std::string strProject = run.Bytes("x.ini");
        const std::string strBase = run.Bytes("base/1Cv8.1CD");

        const ProcessResult result = run.RunWithoutDesktop({"/p", "x.ini"});
        ASSERT_FALSE(result.bTimedOut);
        EXPECT_EQ(result.nExitCode, 1);
        EXPECT_EQ(result.strStderr,
                  StderrLine("error", std::string("Значение параметра n_timeout \"") + pszValue +
                                          "\" в файле \"x.ini\" не является целым числом секунд: задания не выполнены, "
                                          "файл оставлен без изменений."));
        EXPECT_EQ(run.Bytes("x.ini"), strProject);
        EXPECT_FALSE(run.Exists("Zarnell.txt"));
        EXPECT_FALSE(run.Exists("dump"));
        EXPECT_EQ(run.Bytes("base/1Cv8.1CD"), strBase);
    }
}

// A start folder whose name holds a letter code page 1251 lacks: refused at once, nothing made in
// it or beside it (the folder the name would read as, "?азына", least of all).
TEST_P(E2eTest, AStartFolderOutsideCodePage1251IsRefusedAndNothingIsMade)
{
    CE2eRun run(GetParam(), "kazakh");
    const std::string strFolder = "\xD2\x9A\xD0\xB0\xD0\xB7\xD1\x8B\xD0\xBD\xD0\xB0";  // "Қазына", UTF-8
    std::filesystem::create_directory(std::filesystem::u8path(run.Path(strFolder)));
    const std::string strProject = "[values]\r\nb_dump=1\r\n";
    std::ofstream(std::filesystem::u8path(run.Path(strFolder + "/x.ini")), std::ios::binary) << strProject;

    const ProcessResult result = run.RunWithoutDesktop({"/p", "x.ini"}, strFolder);
    ASSERT_FALSE(result.bTimedOut);
    EXPECT_EQ(result.nExitCode, 1);
    const std::string strShown = platform::Utf8ToCp1251(run.ProgramPath(strFolder));
    EXPECT_EQ(result.strStderr,
              StderrLine("error", "Путь текущего каталога \"" + strShown +
                                      "\" содержит символы, которых нет в кодовой странице 1251 (показаны знаком "
                                      "\"?\"): задания не выполнены, ничего не создано."));
    EXPECT_EQ(run.Entries(), std::vector<std::string>{strFolder});
    std::vector<std::string> aInside;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(run.Path(strFolder))))
        aInside.push_back(entry.path().filename().u8string());
    EXPECT_EQ(aInside, std::vector<std::string>{"x.ini"});
    EXPECT_EQ(run.Bytes(strFolder + "/x.ini"), strProject);
}

// A project name with a letter code page 1251 lacks would read as "?азына.ini": a file that is not
// there, made anew (on Linux) or not at all (on Windows). It is refused, and nothing is made.
TEST_P(E2eTest, AProjectNameOutsideCodePage1251IsRefusedAndNothingIsMade)
{
    CE2eRun run(GetParam(), "kazakhname");
    const std::string strName = "\xD2\x9A\xD0\xB0\xD0\xB7\xD1\x8B\xD0\xBD\xD0\xB0.ini";  // "Қазына.ini", UTF-8
    const ProcessResult result = run.RunWithoutDesktop({"/p", strName});
    ASSERT_FALSE(result.bTimedOut);
    EXPECT_EQ(result.nExitCode, 1);
    EXPECT_EQ(result.strStderr, StderrLine("error", "Имя файла проекта \"?азына.ini\" содержит символы, которых нет в "
                                                    "кодовой странице 1251 (показаны знаком \"?\"): задания не выполнены, "
                                                    "ничего не создано."));
    EXPECT_TRUE(run.Entries().empty());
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

bool Holds(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

// Waits until pred holds, at most nSeconds; true when it did.
bool WaitFor(const std::function<bool()>& pred, int nSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The stand-in Designer's processes (the Designer and the helper it starts to hang) that live and
// carry strTrace as their ZARNELL_SIM_HANG_TRACE: every one of them inherited it from this run, also
// under Wine, whose processes keep the environment they were started with. A process that has ended
// and waits to be reaped shows an empty environment and counts as gone.
std::vector<int> LiveHangingProcesses(const std::string& strTrace)
{
    const std::string strEntry = "ZARNELL_SIM_HANG_TRACE=" + strTrace;
    std::vector<int> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string strPid = entry.path().filename().string();
        if (strPid.find_first_not_of("0123456789") != std::string::npos || std::stoi(strPid) == getpid())
            continue;
        const auto read = [&entry](const char* pszName) {
            std::ifstream file(entry.path() / pszName, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        };
        const std::string strCommand = read("cmdline");
        if (strCommand.find("/sim-hang") == std::string::npos && strCommand.find("DESIGNER") == std::string::npos)
            continue;
        const std::string strEnvironment = read("environ");
        for (std::size_t nAt = 0; nAt < strEnvironment.size();) {
            const std::size_t nEnd = std::min(strEnvironment.find('\0', nAt), strEnvironment.size());
            if (strEnvironment.compare(nAt, nEnd - nAt, strEntry) == 0)
                pids.push_back(std::stoi(strPid));
            nAt = nEnd + 1;
        }
    }
    return pids;
}

// True once none of those processes lives, within nSeconds.
bool HangingProcessesGo(const CE2eRun& run, const std::string& strTrace, int nSeconds)
{
    const std::string strPath = run.Path(strTrace);
    return WaitFor([&strPath] { return LiveHangingProcesses(strPath).empty(); }, nSeconds);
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
        // The process the hanging Designer started ran, and went with it: none of the stand-in's
        // processes of this run lives once the run has ended.
        ASSERT_TRUE(run.Exists("trace.txt"));
        EXPECT_FALSE(run.Bytes("trace.txt").empty());
        EXPECT_TRUE(LiveHangingProcesses(run.Path("trace.txt")).empty());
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
    ASSERT_FALSE(LiveHangingProcesses(run.Path("trace.txt")).empty()) << "the hanging processes are not seen";
    ASSERT_GT(zarnell.Pid(), 0);
    ASSERT_EQ(kill(Wine() ? zarnell.Pid() : -zarnell.Pid(), SIGKILL), 0);
    zarnell.Wait(30);
    EXPECT_TRUE(HangingProcessesGo(run, "trace.txt", 20)) << "the hanging Designer outlived Zarnell";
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

// Ends every process whose command line names a program in strDir (Wine shows a program's Windows
// path there, so the folder's own name is looked for).
void KillProgramsStartedFrom(const std::string& strDir)
{
    const std::string strName = std::filesystem::path(strDir).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string strPid = entry.path().filename().string();
        if (strPid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        const std::string strCommand((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (strCommand.find(strName) != std::string::npos)
            kill(std::stoi(strPid), SIGKILL);
    }
}

// A run killed during job 4 leaves the configuration loaded and the database configuration not.
// The next run finds every block in place, yet does not stop: it checks and updates, and the
// database configuration holds the block afterwards.
TEST_P(E2eTest, ARunKilledAfterTheLoadIsFinishedByTheNextRun)
{
    CE2eRun run(GetParam(), "killed");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
    {
        const CScopedVariable hang("ZARNELL_SIM_HANG", "CheckModules");
        const CScopedVariable trace("ZARNELL_SIM_HANG_TRACE", run.Path("trace.txt"));
        CBackgroundProcess first(run.ZarnellCommand({"/p", "x.ini"}), run.Dir());
        ASSERT_TRUE(WaitFor([&] { return run.Exists("trace.txt"); }, 90)) << "job 4 never started";
        ASSERT_FALSE(LiveHangingProcesses(run.Path("trace.txt")).empty()) << "the hanging Designer is not seen";
        // Killed as a scheduler ends a task, with the Designer it waits for. Under Wine the
        // Designer's processes are no part of the killed group: they go by their folder.
        first.Wait(0);
        if (Wine())
            KillProgramsStartedFrom(run.Dir());
        ASSERT_TRUE(HangingProcessesGo(run, "trace.txt", 20)) << "the hanging Designer outlived the kill";
    }
    ASSERT_NE(run.ModuleText(kModule, false).find(Lf(kLogLine)), std::string::npos) << "job 3 loaded the block";
    ASSERT_EQ(run.ModuleText(kModule, true), Lf(kModuleText)) << "the update never ran";
    EXPECT_TRUE(run.Exists("base/1Cv8.1CD.zarnell-pending"));

    const ProcessResult second = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(second.nExitCode, 0) << second.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    const std::regex layout(
        "\r\n1\\) \\d\\d:\\d\\d:\\d\\d Выгрузить файлы конфигурации...\r\nЗадание выполнено успешно\\."
        "\r\n2\\) \\d\\d:\\d\\d:\\d\\d Изменить файлы конфигурации...\r\n[^]*"
        "\r\n3\\) \\d\\d:\\d\\d:\\d\\d Загрузить файлы конфигурации...\r\n"
        "Изменение конфигурации не требуется, но загруженная ранее конфигурация еще не перенесена в базу данных:\r\n"
        "[^\r\n]+1Cv8\\.1CD\\.zarnell-pending\r\nЗагрузка не нужна, программа продолжает работу\\.\r\n"
        "\r\n4\\) \\d\\d:\\d\\d:\\d\\d Синтаксическая проверка модулей\r\nСоздана резервная копия базы:\r\n[^\r\n]+\r\n"
        "Задание выполнено успешно\\."
        "\r\n5\\) \\d\\d:\\d\\d:\\d\\d Обновить конфигурацию базы данных\r\nЗадание выполнено успешно\\."
        "\r\nПрограмма завершилась с кодом 0 \\(успех\\) --- \\d\\d:\\d\\d:\\d\\d ---\r\n");
    EXPECT_TRUE(std::regex_match(strLog, layout)) << platform::Cp1251ToUtf8(strLog);
    const std::string strApplied = run.ModuleText(kModule, true);
    EXPECT_NE(strApplied.find(Lf(kLogLine)), std::string::npos) << platform::Cp1251ToUtf8(strApplied);
    EXPECT_EQ(strApplied.find(Lf(kLogLine)), strApplied.rfind(Lf(kLogLine))) << "the block is there once";
    EXPECT_FALSE(run.Exists("base/1Cv8.1CD.zarnell-pending"));

    // Now nothing waits: the third run stops early, as it always did.
    const ProcessResult third = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(third.nExitCode, 0) << third.strStderr;
    EXPECT_TRUE(Holds(run.Bytes("Zarnell.txt"), "Изменение конфигурации не требуется, программа остановлена.\r\n"));
}

// The same project run from two start folders on one infobase and one dump folder (each spelt
// its own way): the second run fails at once, names what is in use and changes nothing; the first
// ends with exit code 0 and its block in the database configuration. The first run is kept busy
// clearing a large dump folder.
TEST_P(E2eTest, ASecondRunOnTheSameInfobaseFromAnotherFolderFailsAtOnce)
{
    CE2eRun run(GetParam(), "twofolders");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    std::filesystem::create_directories(run.Path("a"));
    std::filesystem::create_directories(run.Path("b"));
    std::map<std::string, std::string> values = run.Settings("011111", kUser, kPassword);
    const std::string strSep = Wine() ? "\\" : "/";
    values["c_path_exe"] = Wine() ? run.ProgramPath("1cv8.exe") : values["c_path_exe"];
    run.WriteProject("a/x.ini", values, {LogTask()});
    std::map<std::string, std::string> other = values;
    other["c_path_1cd"] = run.ProgramPath("b") + strSep + ".." + strSep + "base" + strSep + "1Cv8.1CD";
    other["c_path_mod"] = run.ProgramPath("dump") + strSep;
    run.WriteProject("b/x.ini", other, {LogTask()});
    std::filesystem::create_directories(run.Path("dump"));
    for (int n = 0; n < 8000; ++n)
        std::ofstream(run.Path("dump/Document.M" + std::to_string(n) + ".Module.txt"), std::ios::binary) << "x";

    CBackgroundProcess first(run.ZarnellCommand({"/p", "x.ini"}), run.Path("a"));
    ASSERT_TRUE(WaitFor([&] { return Holds(run.Bytes("a/Zarnell.txt"), "1) "); }, 60)) << "the first run never began";

    const auto tStart = std::chrono::steady_clock::now();
    const ProcessResult second = e2e::Run(run.ZarnellCommand({"/p", "x.ini"}), run.Path("b"), 60);
    const auto tTook = std::chrono::steady_clock::now() - tStart;
    EXPECT_EQ(second.nExitCode, 1) << second.strStderr;
    EXPECT_FALSE(Holds(run.Bytes("a/Zarnell.txt"), "Программа завершилась")) << "the runs did not overlap";
    const std::regex refused(
        "Информационная база \\(параметр c_path_1cd\\) используется другим запуском программы:\r\n"
        "[^\r\n]+base[\\\\/]1Cv8\\.1CD\r\nЗадания не выполнены\\.\r\n"
        "\r\nПрограмма завершилась с кодом 1 \\(ошибка\\) --- \\d\\d:\\d\\d:\\d\\d ---\r\n");
    const std::string strRefused = run.Bytes("b/Zarnell.txt");
    EXPECT_TRUE(std::regex_match(strRefused, refused)) << platform::Cp1251ToUtf8(strRefused);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(tTook).count(), 20) << "it did not fail at once";

    const ProcessResult result = first.Wait(180);
    EXPECT_EQ(result.nExitCode, 0) << result.strStderr << platform::Cp1251ToUtf8(run.Bytes("a/Zarnell.txt"));
    EXPECT_TRUE(Holds(run.Bytes("a/Zarnell.txt"), "Программа завершилась с кодом 0 (успех)"));
    const std::string strApplied = run.ModuleText(kModule, true);
    EXPECT_NE(strApplied.find(Lf(kLogLine)), std::string::npos) << platform::Cp1251ToUtf8(strApplied);
    EXPECT_FALSE(run.Exists("base/1Cv8.1CD.zarnell-pending"));

    // Once the first run has ended, the second one runs: it finds the block in place.
    const ProcessResult again = e2e::Run(run.ZarnellCommand({"/p", "x.ini"}), run.Path("b"), 120);
    EXPECT_EQ(again.nExitCode, 0) << platform::Cp1251ToUtf8(run.Bytes("b/Zarnell.txt"));
}

// The infobase copy cannot be made before job 3 (here a folder stands in the copy's place, as a
// full disk refuses the file): the job ends before the Designer starts, nothing is rolled back, and
// the log says the infobase was not changed.
TEST_P(E2eTest, ACopyThatCannotBeMadeLeavesTheInfobaseAsItWasWithoutARollback)
{
    CE2eRun run(GetParam(), "nocopy");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
    std::filesystem::create_directories(run.Path("base/1Cv8.1CD0"));
    const std::string strBase = run.Bytes("base/1Cv8.1CD");

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    const std::regex tail(
        "\r\n3\\) \\d\\d:\\d\\d:\\d\\d Загрузить файлы конфигурации...\r\nОшибка создания резервной копии файла:\r\n"
        "[^\r\n]+1Cv8\\.1CD\r\n"
        "\r\nИнформационная база не изменена, восстановление конфигурации не требуется\\.\r\n"
        "\r\nПрограмма завершилась с кодом 1 \\(ошибка\\) --- \\d\\d:\\d\\d:\\d\\d ---\r\n$");
    EXPECT_TRUE(std::regex_search(strLog, tail)) << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(Holds(strLog, "Rollback"));
    EXPECT_FALSE(Holds(strLog, "Ошибка восстановления конфигурации!"));
    EXPECT_EQ(run.Bytes("base/1Cv8.1CD"), strBase);
    EXPECT_FALSE(run.Exists("base/1Cv8.1CD.zarnell-pending"));
}


// A project file whose lines end in CR alone, as an older editor saves it: every setting and task
// is read, the block reaches the database configuration, and the file keeps them all.
TEST_P(E2eTest, ProjectWithCrOnlyLineEndsRunsWithItsSettingsAndTasks)
{
    CE2eRun run(GetParam(), "cronly");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
    const std::string strCrLf = run.Bytes("x.ini");
    std::string strCrOnly;
    for (char ch : strCrLf) {
        if (ch != '\n')
            strCrOnly += ch;
    }
    std::ofstream(run.Path("x.ini"), std::ios::binary) << strCrOnly;

    // Without the progress echo, standard output would show any line the reader rejected.
    const ProcessResult result = run.RunZarnell({"/p", "x.ini", "--quiet"});
    ASSERT_FALSE(result.bTimedOut);
    EXPECT_EQ(result.nExitCode, 0) << result.strStderr << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
    EXPECT_EQ(result.strStdout, "");
    EXPECT_NE(run.ModuleText(kModule, true).find(Lf(kLogLine)), std::string::npos);
    // Saved once by the run, now with CR LF: every line the user had is there.
    const std::string strSaved = run.Bytes("x.ini");
    for (const char* pszLine : {"c_pasw=", "c_name=", "b_update=1", "[file]", "[str1]", "[insert]", "[str2]", "[check]"})
        EXPECT_TRUE(Holds(strSaved, std::string("\r\n") + pszLine)) << pszLine << "\n" << platform::Cp1251ToUtf8(strSaved);
    EXPECT_TRUE(Holds(strSaved, std::string("\r\nc_pasw=") + kPassword + "\r\n"));
    EXPECT_TRUE(Holds(strSaved, "\r\n1=" + std::string(kModule) + ".txt\r\n"));
    EXPECT_FALSE(run.Exists("x.ini0"));
}

// A task whose anchor entries are not there (written "1 =" with a space) is no task with empty
// anchors, whose block would replace the whole module: it fails, the module stays as dumped, and
// the database configuration keeps its text.
TEST_P(E2eTest, ATaskWithoutItsAnchorEntriesFailsAndTheModuleStays)
{
    CE2eRun run(GetParam(), "noanchor");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword),
                     {{std::string(kModule) + ".txt", "", kLogLine, "", true}});
    std::string strProject = run.Bytes("x.ini");
    for (const char* pszSection : {"[str1]\r\n1=", "[str2]\r\n1="}) {
        const std::size_t nAt = strProject.find(pszSection);
        ASSERT_NE(nAt, std::string::npos);
        strProject.insert(nAt + std::string(pszSection).size() - 1, " ");
    }
    std::ofstream(run.Path("x.ini"), std::ios::binary) << strProject;
    const std::string strDbBefore = run.ModuleText(kModule, true);

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    for (const char* pszPart : {"\r\n2) ", "Ошибка: нет записи задания 1 в разделе [str1]\r\n",
                                "Ошибка: нет записи задания 1 в разделе [str2]\r\n", "Программа завершилась с кодом 1 (ошибка)"})
        EXPECT_TRUE(Holds(strLog, pszPart)) << pszPart << "\n" << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(Holds(strLog, "\r\n3) "));
    EXPECT_EQ(platform::Utf8ToCp1251(run.Bytes(platform::Cp1251ToUtf8("dump/" + std::string(kModule) + ".txt")).substr(3)), kModuleText)
        << "the module as dumped";
    EXPECT_EQ(run.ModuleText(kModule, true), strDbBefore);
    EXPECT_EQ(run.ModuleText(kModule, false), strDbBefore);
}

// A block that changed only in its digits has the old block's fingerprint: the old one's marker
// is found, but not this block after it, so the new block replaces the old one between the anchors.
TEST_P(E2eTest, ABlockThatChangedOnlyInItsDigitsIsInserted)
{
    const std::string strOld = "\tВозврат \"1.1\";";
    const std::string strNew = "\tВозврат \"1.2\";";
    // The fingerprint of both blocks, as the marker line an earlier run wrote carries it.
    const std::string strHash = "10200001000001010100000000115";
    CE2eRun run(GetParam(), "digits");
    const std::string strVersion = "Функция Версия() Экспорт\r\n\t//" + strHash + "  May 01, 2024\r\n" + strOld +
                                   "\r\nКонецФункции\r\n";
    run.MakeInfobase({{kModule, kModuleText + strVersion}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword),
                     {{std::string(kModule) + ".txt", "Функция Версия() Экспорт", strNew, "КонецФункции", true}});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 0) << result.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, "\r\nНайден хэш " + strHash +
                                  ", но не перед блоком задания: вставка выполняется\r\n"))
        << platform::Cp1251ToUtf8(strLog);
    const std::string strApplied = run.ModuleText(kModule, true);
    EXPECT_TRUE(Holds(strApplied, Lf(strNew))) << platform::Cp1251ToUtf8(strApplied);
    EXPECT_FALSE(Holds(strApplied, Lf(strOld))) << platform::Cp1251ToUtf8(strApplied);
    EXPECT_EQ(strApplied, run.ModuleText(kModule, false));
}

// A module whose name holds ".Txt" before its final ".txt": its load copy never takes another
// module's name (once "Обработка.LoadЭкспорт", whose whole text the load replaced), and job 3's
// clearing keeps it, so the block reaches this module and no other.
TEST_P(E2eTest, AModuleNamedWithTxtNeverReplacesAnotherModule)
{
    const char kTxtModule[] = "Обработка.TxtЭкспорт.МодульОбъекта";
    const char kOther[] = "Обработка.LoadЭкспорт.МодульОбъекта";
    const std::string strOtherText = "Процедура Другая()\r\nКонецПроцедуры\r\n";
    CE2eRun run(GetParam(), "txtname");
    run.MakeInfobase({{kTxtModule, kModuleText}, {kOther, strOtherText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword),
                     {{std::string(kTxtModule) + ".txt", "Процедура ПриЗаписи(Отказ)", kLogLine, "", true}});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
    for (bool bDatabase : {false, true}) {
        EXPECT_EQ(run.ModuleText(kOther, bDatabase), Lf(strOtherText));
        EXPECT_TRUE(Holds(run.ModuleText(kTxtModule, bDatabase), Lf(kLogLine))) << bDatabase;
    }
}

// A password of backslashes only reaches the Designer whole: read from the project file as it is,
// and quoted on the command line so that none of them escapes the closing quote.
TEST_P(E2eTest, APasswordOfBackslashesOnlyReachesTheDesigner)
{
    const std::string strPassword = "\\\\\\";
    CE2eRun run(GetParam(), "backslashes");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, strPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, strPassword), {LogTask()});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 0) << result.strStderr << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
    EXPECT_NE(run.ModuleText(kModule, true).find(Lf(kLogLine)), std::string::npos);
    EXPECT_TRUE(Holds(run.Bytes("x.ini"), "\r\nc_pasw=" + strPassword + "\r\n"));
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
