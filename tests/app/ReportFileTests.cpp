// The JUnit report of a run (c_report) against the other files of the run: it never replaces one,
// it says the run has not finished until it has, and it grows with the tasks, not their square.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/app/AppFixture.h"

#ifndef _WIN32
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

std::size_t Count(const std::string& strText, const std::string& strPart)
{
    std::size_t n = 0;
    for (std::size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1))
        ++n;
    return n;
}

class ReportFileTest : public apptest::AppTest {
protected:
    // A name as the report takes it: relative to the start folder unless it is a path of its own.
    std::string InStart(const std::string& strName) const
    {
        const bool bAbsolute = strName[0] == '\\' || strName[0] == '/' || (strName.size() > 1 && strName[1] == ':');
        return bAbsolute ? strName : m_dlg.m_strStartDir + "\\" + strName;
    }

    void SetUp() override
    {
        AppTest::SetUp();
        m_dlg.m_bBatch = true;
        m_dlg.b_dump = 1;
        m_dlg.c_path_cfg = Start("conf.cf");
        WriteBytes(Start("conf.cf"), "cf");
        WriteBytes(Start("Zarnell.ini"), "[values]\r\nc_report=?\r\n");
        WriteBytes(Start("Zarnell.txt"), "the log of the run before");
        WriteBytes(Start("dump\\ОбщийМодуль.Журнал.Модуль.txt"), "module");
        Answer("DumpConfigFiles", "");
    }

    // Refused: exit 1, the one message, and nothing run, saved or written.
    void ExpectRefused(const std::string& strReport, const std::string& strWhat, const std::string& strTarget)
    {
        const std::string strProject = ReadBytes(Start("Zarnell.ini"));
        const bool bHadTarget = Exists(strTarget);
        const std::string strTargetBytes = bHadTarget ? ReadBytes(strTarget) : std::string();
        m_ui.m_aBoxes.clear();
        m_dlg.c_report = strReport;
        m_dlg.RunAll();
        EXPECT_EQ(m_dlg.m_nExitCode, 1);
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        const std::string strPath = InStart(strReport);
        EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText),
                  Utf8("Отчет \"" + strPath + "\" (параметр c_report) указывает на " + strWhat +
                       ": задания не выполнены, " + (strWhat == "каталог" ? "каталог" : "файл") +
                       " оставлен без изменений."));
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
        EXPECT_EQ(Calls(), "");
        EXPECT_EQ(ReadBytes(Start("Zarnell.ini")), strProject) << "the project is not saved";
        EXPECT_EQ(ReadBytes(Start("Zarnell.txt")), "the log of the run before");
        EXPECT_EQ(Exists(strTarget), bHadTarget);
        if (bHadTarget && platform::GetFileKind(strTarget) == platform::FileKind::Regular) {
            EXPECT_EQ(ReadBytes(strTarget), strTargetBytes);
        }
    }

    std::string OtherFile(const std::string& strWhat, const std::string& strName) const
    {
        return "файл, который программа читает или пишет для другой цели: " + strWhat + " \"" + strName + "\"";
    }
};

TEST_F(ReportFileTest, ANameOfAnotherFileOfTheRunOrAFolderRefusesTheRunBeforeAnythingRuns)
{
    const std::string strBase = Start("base\\1Cv8.1CD");
    const std::string strCopy = designer::CInfobase::Parse(m_dlg.c_path_1cd).CopyName(m_dlg.m_strStartDir);
    const std::string strRecord = designer::PendingUpdateRecord(m_dlg.Context());
    // Nothing runs in these cases: a program of its own stands for the Designer, so that a report
    // written over it would not break the stub of the other tests.
    ASSERT_TRUE(platform::CreateDirectory(Start("bin")));
    WriteBytes(Start("bin\\1cv8"), "the Designer's program");
    m_dlg.c_path_exe = Start("bin\\1cv8");
    const struct {
        const char* pszName;
        std::string strReport;  // relative to the start folder
        std::string strWhat;
        std::string strTarget;  // the file that must stay as it was
    } aCases[] = {
        {"the project file", "Zarnell.ini", OtherFile("файл проекта", Start("Zarnell.ini")), Start("Zarnell.ini")},
        {"the run log", "Zarnell.txt", OtherFile("лог файл", "Zarnell.txt"), Start("Zarnell.txt")},
        {"the log by another spelling", "base\\..\\.\\Zarnell.txt", OtherFile("лог файл", "Zarnell.txt"),
         Start("Zarnell.txt")},
        {"the infobase", "base\\1Cv8.1CD", OtherFile("файл информационной базы (параметр c_path_1cd)", strBase), strBase},
        {"the infobase by another spelling", "dump\\..\\base\\\\1Cv8.1CD",
         OtherFile("файл информационной базы (параметр c_path_1cd)", strBase), strBase},
        {"the infobase's copy, not made yet", "base\\1Cv8.1CD0", OtherFile("резервная копия базы", strCopy), strCopy},
        {"the copy not made yet, by another spelling", "dump\\..\\base\\1CV8.1cd0", OtherFile("резервная копия базы", strCopy),
         strCopy},
        {"the record of a waiting load", "base\\1Cv8.1CD.zarnell-pending", OtherFile("отметка о загрузке", strRecord),
         strRecord},
        {"a result file of the Designer", "DumpCfgFiles.txt", OtherFile("файл результата Конфигуратора", "DumpCfgFiles.txt"),
         Start("DumpCfgFiles.txt")},
        {"a result file in another letter case", "rollbackcfg.TXT",
         OtherFile("файл результата Конфигуратора", "RollbackCfg.txt"), Start("RollbackCfg.txt")},
        {"the batch file", "Zarnell.bat", OtherFile("командный файл", "Zarnell.bat"), Start("Zarnell.bat")},
        {"the Designer", m_dlg.c_path_exe, OtherFile("программа Конфигуратора (параметр c_path_exe)", m_dlg.c_path_exe),
         m_dlg.c_path_exe},
        {"the .cf file", "conf.cf", OtherFile("файл конфигурации (параметр c_path_cfg)", Start("conf.cf")), Start("conf.cf")},
        {"a module in the dump folder", "dump\\ОбщийМодуль.Журнал.Модуль.txt",
         OtherFile("файл в каталоге выгрузки (параметр c_path_mod)", Start("dump")), Start("dump\\ОбщийМодуль.Журнал.Модуль.txt")},
        {"a new file in the dump folder", "dump\\report.xml",
         OtherFile("файл в каталоге выгрузки (параметр c_path_mod)", Start("dump")), Start("dump\\report.xml")},
        {"a file below the dump folder", "dump\\sub\\report.xml",
         OtherFile("файл в каталоге выгрузки (параметр c_path_mod)", Start("dump")), Start("dump\\sub\\report.xml")},
        {"the dump folder itself", "dump", "каталог", Start("dump")},
        {"another folder", "base", "каталог", Start("base")},
        {"the start folder", ".", "каталог", Start(".")},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        // The Designer is named by its whole path, every other case relative to the start folder.
        ExpectRefused(c.strReport, c.strWhat, c.strTarget);
    }
    EXPECT_FALSE(Exists(strCopy));
    EXPECT_FALSE(Exists(strRecord));
}

// A window run is refused as well, with the settings its controls hold, and runs nothing.
TEST_F(ReportFileTest, AWindowRunIsRefusedWithTheSettingsOfItsControls)
{
    m_dlg.m_bBatch = false;
    m_dlg.c_report = "report.xml";
    CHeadlessWindow window;
    m_dlg.AttachWindow(&window);
    m_dlg.UpdateData(false);
    // Behind the controls' back: the members would name the report as the infobase.
    m_dlg.c_path_1cd = Start("report.xml");
    m_dlg.RunAll();
    m_dlg.AttachWindow(nullptr);
    EXPECT_EQ(m_dlg.m_nExitCode, 0) << Utf8(AllBoxTexts());
    EXPECT_EQ(m_dlg.c_path_1cd, Start("base\\1Cv8.1CD"));

    m_ui.m_aBoxes.clear();
    ClearCalls();
    m_dlg.c_report = "Zarnell.txt";
    WriteBytes(Start("Zarnell.txt"), "the log of the run before");
    m_dlg.RunAll();
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText.rfind("Отчет \"" + InStart("Zarnell.txt") + "\" (параметр c_report) указывает на ", 0),
              0u)
        << Utf8(m_ui.m_aBoxes[0].strText);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(ReadBytes(Start("Zarnell.txt")), "the log of the run before");
}

// Links of every kind count as the file they lead to; the system that ignores letter case is
// compared as it names files.
TEST_F(ReportFileTest, ALinkOrAnotherLetterCaseOfAFileOfTheRunIsThatFile)
{
    const std::string strBase = Start("base\\1Cv8.1CD");
    const std::string strWhat = OtherFile("файл информационной базы (параметр c_path_1cd)", strBase);
#ifndef _WIN32
    ASSERT_EQ(symlink(platform::NativePath(strBase).c_str(), platform::NativePath(Start("link.xml")).c_str()), 0);
    ExpectRefused("link.xml", strWhat, strBase);
    ASSERT_EQ(link(platform::NativePath(strBase).c_str(), platform::NativePath(Start("hard.xml")).c_str()), 0);
    ExpectRefused("hard.xml", strWhat, strBase);
    ASSERT_EQ(symlink(platform::NativePath(Start("dump")).c_str(), platform::NativePath(Start("dumplink")).c_str()), 0);
    ExpectRefused("dumplink\\report.xml", OtherFile("файл в каталоге выгрузки (параметр c_path_mod)", Start("dump")),
                  Start("dump\\report.xml"));
    ExpectRefused("dumplink", "каталог", Start("dump"));
#else
    ExpectRefused("BASE\\1cv8.1cd", strWhat, strBase);
    ExpectRefused("DUMP\\Report.xml", OtherFile("файл в каталоге выгрузки (параметр c_path_mod)", Start("dump")),
                  Start("dump\\Report.xml"));
#endif
}

// The copy of an infobase of a server is the Designer's .dt in the start folder, and its record
// of a waiting load lies there too.
TEST_F(ReportFileTest, TheCopyAndRecordOfAServerInfobaseAreFilesOfTheRun)
{
    m_dlg.c_path_1cd = "Srvr=\"app01\";Ref=\"trade\";";
    const designer::CInfobase infobase = designer::CInfobase::Parse(m_dlg.c_path_1cd);
    ASSERT_EQ(infobase.Error(), "");
    const std::string strCopy = infobase.CopyName(m_dlg.m_strStartDir);
    const std::string strRecord = designer::PendingUpdateRecord(m_dlg.Context());
    const std::string strCopyName = strCopy.substr(strCopy.find_last_of("\\/") + 1);
    ExpectRefused(strCopyName, OtherFile("резервная копия базы", strCopy), strCopy);
    WriteBytes(strCopy, "the dump of the server's infobase");
    ExpectRefused(strCopyName, OtherFile("резервная копия базы", strCopy), strCopy);
    ExpectRefused(strRecord, OtherFile("отметка о загрузке", strRecord), InStart(strRecord));
    // What earlier versions named the copy and the record holds an administrator's dump or a wait
    // that a run still honours: no report writes over either.
    const std::string strFormerCopy = m_dlg.m_strStartDir + "\\app01__trade.dt";
    WriteBytes(strFormerCopy, "the dump an earlier version made");
    ExpectRefused("app01__trade.dt", OtherFile("резервная копия базы", strFormerCopy), strFormerCopy);
    ExpectRefused("app01__trade.zarnell-pending", OtherFile("отметка о загрузке", "app01__trade.zarnell-pending"),
                  Start("app01__trade.zarnell-pending"));
}

TEST_F(ReportFileTest, OtherNamesAreAccepted)
{
    ASSERT_TRUE(platform::CreateDirectory(Start("reports")));
    WriteBytes(Start("report-old.xml"), "the report of the run before");
    for (const char* pszReport : {"report.xml", "report-old.xml", "reports\\out.xml", "base\\report.xml",
                                  "Zarnell.txt.xml", "dump-report.xml", "base\\1Cv8.1CD1", "x.ini"}) {
        SCOPED_TRACE(pszReport);
        m_ui.m_aBoxes.clear();
        ClearCalls();
        m_dlg.c_report = pszReport;
        m_dlg.RunAll();
        EXPECT_EQ(m_dlg.m_nExitCode, 0) << Utf8(ReadBytes(Start("Zarnell.txt")));
        EXPECT_TRUE(m_ui.m_aBoxes.empty());
        EXPECT_NE(Calls().find("/DumpConfigFiles"), std::string::npos);
        EXPECT_NE(ReadBytes(Start(pszReport)).find("failures=\"0\""), std::string::npos);
    }
}

// While the run works, the report is a failing suite that says the run has not finished: a run
// killed then leaves a failure, not the run before's success. The end replaces it.
TEST_F(ReportFileTest, WhileTheRunWorksTheReportSaysItHasNotFinished)
{
    m_dlg.c_report = "report.xml";
    m_dlg.RunAll();
    ASSERT_EQ(m_dlg.m_nExitCode, 0);
    ASSERT_NE(ReadBytes(Start("report.xml")).find("failures=\"0\""), std::string::npos);

    // The Designer of job 1 keeps what the report held while it ran.
    WriteBytes(Start("stub-keep-DumpConfigFiles.txt"), "report.xml");
    m_dlg.RunAll();
    ASSERT_EQ(m_dlg.m_nExitCode, 0);
    const std::string strDuring = ReadBytes(Start("stub-kept-DumpConfigFiles.txt"));
    EXPECT_EQ(Count(strDuring, " tests=\"1\" failures=\"1\""), 2u) << strDuring;
    EXPECT_NE(strDuring.find(platform::Cp1251ToUtf8("<property name=\"outcome\" value=\"Запуск не завершен\"/>")),
              std::string::npos)
        << strDuring;
    EXPECT_NE(strDuring.find(platform::Cp1251ToUtf8("<testcase classname=\"jobs\" name=\"Запуск\" time=\"0\">\n"
                                                    "      <failure message=\"Запуск не завершен\"")),
              std::string::npos)
        << strDuring;
    EXPECT_EQ(strDuring.find("Выгрузить"), std::string::npos);
    const std::string strAfter = ReadBytes(Start("report.xml"));
    EXPECT_NE(strAfter.find(" tests=\"1\" failures=\"0\""), std::string::npos) << strAfter;
    EXPECT_EQ(strAfter.find(platform::Cp1251ToUtf8("не завершен")), std::string::npos) << strAfter;
}

// A report that cannot be written at the start fails the run before its first job, and the log
// says why.
TEST_F(ReportFileTest, AReportThatCannotBeWrittenAtTheStartRunsNoJob)
{
    m_dlg.c_report = "нет такого каталога\\report.xml";
    m_dlg.RunAll();
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
    EXPECT_EQ(Calls(), "");
    const std::string strLog = ReadBytes(Start("Zarnell.txt"));
    EXPECT_EQ(Count(strLog, "\r\nОшибка записи отчета \"" + InStart("нет такого каталога\\report.xml") +
                                "\" (параметр c_report)!\r\n"),
              1u)
        << Utf8(strLog);
    EXPECT_EQ(strLog.find("1) "), std::string::npos) << Utf8(strLog);
    EXPECT_NE(strLog.find("Программа завершилась с кодом 1 (ошибка)"), std::string::npos) << Utf8(strLog);

    // The same when the writing itself fails.
    m_dlg.c_report = "report.xml";
    // The report's own rename, whatever the project's save renames before it.
    platform::faults::FailCallOn(platform::Operation::Rename, "\\report.xml");
    m_dlg.RunAll();
    platform::faults::Reset();
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(Exists(Start("report.xml")));
}

// Each failed task's case holds its own lines: 1,000 failed tasks give a report about ten times
// that of 100, where the whole job's text in every case would give a hundred times.
TEST_F(ReportFileTest, EachTaskCaseHoldsItsOwnLinesAndTheReportGrowsWithTheTasks)
{
    m_dlg.b_dump = 0;
    m_dlg.b_insert = 1;
    m_dlg.c_report = "report.xml";
    const auto moduleOf = [](int nTask) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "Нет%04d.txt", nTask);
        return std::string(szName);
    };
    std::size_t anSizes[2] = {};
    for (int nRun = 0; nRun < 2; ++nRun) {
        const int nTasks = nRun == 0 ? 100 : 1000;
        for (int nTask = 1; nTask <= nTasks; ++nTask) {
            const std::string strKey = std::to_string(nTask);
            m_dlg.m_iniProject.SetString("file", strKey, moduleOf(nTask), true);
            m_dlg.m_iniProject.SetString("str1", strKey, "Процедура А()", true);
            m_dlg.m_iniProject.SetString("str2", strKey, "", true);
            m_dlg.m_iniProject.SetString("insert", strKey, "Код();", true);
            m_dlg.m_iniProject.SetInt("check", strKey, 1);
        }
        m_dlg.LoadTaskList();
        m_dlg.RunAll();
        EXPECT_EQ(m_dlg.m_nExitCode, 1);
        const std::string strReport = ReadBytes(Start("report.xml"));
        anSizes[nRun] = strReport.size();
        EXPECT_EQ(Count(strReport, " failures=\"" + std::to_string(nTasks + 1) + "\""), 2u);
        // A task's lines are in its case's failure, the job's failure and the log, and its name
        // besides in its case's name; no other task's lines are in its case.
        for (int nTask : {1, nTasks / 2, nTasks}) {
            const std::string strModule = platform::Cp1251ToUtf8(moduleOf(nTask));
            const std::size_t nCase = strReport.find("name=\"" + strModule + ", ");
            ASSERT_NE(nCase, std::string::npos) << nTask;
            const std::size_t nText = strReport.find("\">", strReport.find("<failure", nCase)) + 2;
            const std::string strText = strReport.substr(nText, strReport.find("</failure>", nText) - nText);
            EXPECT_EQ(strText.find(strModule), 0u) << strText;
            EXPECT_EQ(Count(strText, platform::Cp1251ToUtf8("Нет")), Count(strText, strModule)) << strText;
            EXPECT_EQ(Count(strReport, strModule), 1 + 3 * Count(strText, strModule)) << nTask;
        }
    }
    EXPECT_LT(anSizes[1], anSizes[0] * 12) << anSizes[0] << " " << anSizes[1];
}

// The password and the permission code are masked wherever they stand whole in the report, also
// in what no command line holds: the names of the tasks' modules, their messages and the log.
TEST_F(ReportFileTest, TheSecretsInTheNamesOfTasksAreMasked)
{
    m_dlg.b_dump = 0;
    m_dlg.b_insert = 1;
    m_dlg.c_report = "report.xml";
    m_dlg.c_pasw = "пароль-7";
    m_dlg.c_uc = "код-42";
    const char* const apszModules[] = {"Модуль пароль-7.txt", "Модуль код-42.txt"};
    for (int nTask = 1; nTask <= 2; ++nTask) {
        const std::string strKey = std::to_string(nTask);
        m_dlg.m_iniProject.SetString("file", strKey, apszModules[nTask - 1], true);
        m_dlg.m_iniProject.SetString("str1", strKey, "Процедура А()", true);
        m_dlg.m_iniProject.SetString("str2", strKey, "", true);
        m_dlg.m_iniProject.SetString("insert", strKey, "Код();", true);
        m_dlg.m_iniProject.SetInt("check", strKey, 1);
    }
    m_dlg.LoadTaskList();
    m_dlg.RunAll();
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
    const std::string strReport = platform::Utf8ToCp1251(ReadBytes(Start("report.xml")));
    for (const char* pszSecret : {"пароль-7", "код-42"})
        EXPECT_EQ(strReport.find(pszSecret), std::string::npos) << pszSecret << "\n" << Utf8(strReport);
    // Each task's case, under its masked name.
    EXPECT_EQ(Count(strReport, "<testcase classname=\"tasks\" name=\"Модуль ****.txt, задача "), 2u) << Utf8(strReport);
}

}  // namespace
