// The JUnit report a run writes where the project names one (c_report), read back by a real XML
// parser as a CI server reads it (tests/e2e/junit_summary.py), for both programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/Codepage.h"
#include "tests/e2e/E2eRun.h"

namespace e2e {
namespace {

// One line without a line end, and kModuleText has nothing like it: the first run has a block to
// insert, the next finds it in place.
const char kLogLine[] = "\tЗаписьЖурналаРегистрации(\"Заказ\", , , Ссылка);";

// What the reader made of the report, in code page 1251 as the test's texts are; "<unreadable>"
// and the reader's complaint when the file is no JUnit report.
std::string Summary(const CE2eRun& run, const std::string& strReport)
{
    // The reader runs natively for both programs, so it gets the Linux path from Path, never
    // ProgramPath. It has 60 seconds.
    const ProcessResult result = e2e::Run({"python3", ZARNELL_SOURCE_DIR "/tests/e2e/junit_summary.py", run.Path(strReport)},
                                          run.Dir(), 60);
    // The complaint is returned as text rather than asserted here, so the caller's comparison
    // fails and prints it.
    if (result.nExitCode != 0)
        return "<unreadable> " + result.strStderr;
    return platform::Utf8ToCp1251(result.strStdout);
}

// The map is taken by value, so the caller's settings stay as they were. The name is relative: the
// program starts in the run's folder and the tests read the report there.
std::map<std::string, std::string> WithReport(std::map<std::string, std::string> values)
{
    values["c_report"] = "report.xml";
    return values;
}

using E2eReportTest = CProgramTest;

// Two runs of one project on one infobase. The first does all five jobs; the second finds the
// block already there and stops early, so its report must replace the first with fewer cases.
TEST_P(E2eReportTest, ASuccessfulRunAndTheRunThatFindsItsBlocksInPlace)
{
    CE2eRun run(GetParam(), "report-success");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    const InsertionTask task{std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", kLogLine, "", true};
    // The digits stand for b_loadcf, b_dump, b_insert, b_load, b_check, b_update, so "011111"
    // leaves out only b_loadcf. Jobs are numbered among those switched on, which makes the dump
    // job 1.
    run.WriteProject("x.ini", WithReport(run.Settings("011111", kUser, kPassword)), {task});

    ASSERT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 0);
    // The whole text is compared, so the order counts too: a task's case follows the job that ran
    // it. Five jobs and one task make six cases.
    EXPECT_EQ(Summary(run, "report.xml"),
              "suite x.ini tests=6 failures=0\n"
              "property outcome=Задание выполнено успешно.\n"
              "case jobs | 1) Выгрузить файлы конфигурации... | ok\n"
              "case jobs | 2) Изменить файлы конфигурации... | ok\n"
              "case tasks | Документ.Заказ.МодульОбъекта.txt, задача 1 | ok\n"
              "case jobs | 3) Загрузить файлы конфигурации... | ok\n"
              "case jobs | 4) Синтаксическая проверка модулей | ok\n"
              "case jobs | 5) Обновить конфигурацию базы данных | ok\n");
    // The setting is kept by the run's save, and the password is in no line of the report.
    EXPECT_NE(run.Bytes("x.ini").find("c_report=report.xml\r\n"), std::string::npos);
    // The raw bytes are searched, not the summary, which holds only what the reader prints. The
    // password literal is in code page 1251 and is converted to match a UTF-8 report.
    EXPECT_EQ(run.Bytes("report.xml").find(platform::Cp1251ToUtf8(kPassword)), std::string::npos);

    ASSERT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 0);
    const std::string strSecond = Summary(run, "report.xml");
    EXPECT_NE(strSecond.find("suite x.ini tests=4 failures=0\n"), std::string::npos) << platform::Cp1251ToUtf8(strSecond);
    EXPECT_NE(strSecond.find("property stopped=Изменение конфигурации не требуется, программа остановлена.\n"),
              std::string::npos)
        << platform::Cp1251ToUtf8(strSecond);
    // No job numbered 4 may appear, as the run stopped before the syntax check.
    EXPECT_EQ(strSecond.find("4) "), std::string::npos);
}

// The inserted line opens a second "Если" while the module still has one "КонецЕсли", so insertion
// and loading work and only the syntax check fails. Six cases are jobs 1 to 4, the task and the
// flagged module; the two failures are job 4 and that module.
TEST_P(E2eReportTest, AFailedCheckNamesEachModuleItFlagged)
{
    CE2eRun run(GetParam(), "report-check");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    const InsertionTask task{std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", "\tЕсли Отказ Тогда", "", true};
    run.WriteProject("x.ini", WithReport(run.Settings("011111", kUser, kPassword)), {task});

    ASSERT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 1);
    const std::string strSummary = Summary(run, "report.xml");
    EXPECT_NE(strSummary.find("suite x.ini tests=6 failures=2\n"), std::string::npos) << platform::Cp1251ToUtf8(strSummary);
    EXPECT_NE(strSummary.find("property outcome=Ошибка выполнения задания, смотреть лог файл!\n"), std::string::npos);
    EXPECT_NE(strSummary.find("case jobs | 4) Синтаксическая проверка модулей | failure: Задание не выполнено:\n"),
              std::string::npos)
        << platform::Cp1251ToUtf8(strSummary);
    // The module's name is expected in lower case, as the check's message gives it. The match ends
    // at the bracket, so the position after it is left open.
    EXPECT_NE(strSummary.find("case check | документ.заказ.модульобъекта | failure: {документ.заказ.модульобъекта("),
              std::string::npos)
        << platform::Cp1251ToUtf8(strSummary);
    // The database update must not start after a failed check.
    EXPECT_EQ(strSummary.find("5) "), std::string::npos);
}

// The search text occurs nowhere in the module, so task 1 fails and takes job 2 with it. That
// gives three cases (jobs 1 and 2, task 1) with two failures, and jobs 3 to 5 are not reached.
TEST_P(E2eReportTest, AFailedTaskIsAFailedCase)
{
    CE2eRun run(GetParam(), "report-task");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    const InsertionTask missing{std::string(kModule) + ".txt", "Процедура НетТакой()", kLogLine, "", true};
    // A task that is switched off did not run: it is no case of the report.
    const InsertionTask off{std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", kLogLine, "", false};
    run.WriteProject("x.ini", WithReport(run.Settings("011111", kUser, kPassword)), {missing, off});

    ASSERT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 1);
    EXPECT_EQ(Summary(run, "report.xml"),
              "suite x.ini tests=3 failures=2\n"
              "property outcome=Ошибка выполнения задания, смотреть лог файл!\n"
              "case jobs | 1) Выгрузить файлы конфигурации... | ok\n"
              "case jobs | 2) Изменить файлы конфигурации... | failure: Задание не выполнено:\n"
              "case tasks | Документ.Заказ.МодульОбъекта.txt, задача 1 | failure: ошибка\n");
}

// Without the setting no report is written, and the project file gets no such line.
TEST_P(E2eReportTest, NoSettingNoReport)
{
    // "010000" switches on the dump alone, the shortest run that still does a job.
    CE2eRun run(GetParam(), "report-none");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("010000", kUser, kPassword), {});
    ASSERT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 0);
    const std::vector<std::string> entries = run.Entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "report.xml"), 0) << "no report file";
    // Without this check the test would also pass if the program had never started its work.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Zarnell.txt"), 1) << "the run did run";
    EXPECT_EQ(run.Bytes("x.ini").find("c_report"), std::string::npos);
}

// A report that cannot be written fails the run: a CI server would otherwise read an old one.
TEST_P(E2eReportTest, AReportThatCannotBeWrittenFailsTheRun)
{
    CE2eRun run(GetParam(), "report-folder");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", WithReport(run.Settings("010000", kUser, kPassword)), {});
    // A folder that already has the report's name makes the write fail in both builds, without
    // relying on file permissions.
    std::filesystem::create_directories(run.Path("report.xml"));
    // The same switches end with 0 in NoSettingNoReport, so the 1 comes from the report and not
    // from the dump.
    EXPECT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 1);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_NE(strLog.find("(параметр c_report)!"), std::string::npos) << platform::Cp1251ToUtf8(strLog);
    EXPECT_NE(strLog.find("Программа завершилась с кодом 1"), std::string::npos) << platform::Cp1251ToUtf8(strLog);
}

// A report named by a whole path goes there, not below the start folder.
TEST_P(E2eReportTest, AWholeReportPathIsWrittenWhereItPoints)
{
    CE2eRun run(GetParam(), "report-whole-path");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    std::map<std::string, std::string> values = run.Settings("010000", kUser, kPassword);
    std::filesystem::create_directories(run.Path("reports"));
    // The program needs the path in its own form, with drive Z: and backslashes under Wine, while
    // Summary below reads the same file by its Linux path.
    values["c_report"] = run.ProgramPath("reports/out.xml");
    run.WriteProject("x.ini", values, {});
    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
    EXPECT_EQ(Summary(run, "reports/out.xml"),
              "suite x.ini tests=1 failures=0\n"
              "property outcome=Задание выполнено успешно.\n"
              "case jobs | 1) Выгрузить файлы конфигурации... | ok\n");
    // Entries lists one level only: the report in its subfolder shows up as "reports", so an
    // "out.xml" here would be a stray copy.
    const std::vector<std::string> entries = run.Entries();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "out.xml"), 0) << "nothing in the start folder";
}

// Each test runs once per program, with the flavour's name as the suffix of the test's name. Wine
// instances may be skipped in CProgramTest::SetUp.
INSTANTIATE_TEST_SUITE_P(Programs, E2eReportTest, ::testing::Values(Flavour::Native, Flavour::Wine),
                         [](const ::testing::TestParamInfo<Flavour>& flavour) { return FlavourName(flavour.param); });

}  // namespace
}  // namespace e2e
