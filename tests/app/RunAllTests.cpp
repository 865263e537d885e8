#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "designer/DesignerJobs.h"

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/app/AppFixture.h"
#include "tests/app/PipelineText.h"
#include "ui/resource.h"

using pipelinetest::WithoutTimes;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;

namespace {

// A reporter for a context of the test's own (another run's locks): it reports nothing.
class CSilentReporter : public IJobReporter {
public:
    void WriteLog(const std::string&) override {}
    void ShowMembers() override {}
    void RedrawCommandLine() override {}
    void TakeControlsAndSave() override {}
};

class RunAllTest : public apptest::AppTest {
protected:
    std::string Log() const { return ReadBytes(Start("Zarnell.txt")); }
    std::string CopyLine() const
    {
        return "Создана резервная копия базы:\r\n" + platform::SystemPathForm(Start("base\\1Cv8.1CD0")) + "\r\n";
    }
};

TEST_F(RunAllTest, LogThatCannotBeCreatedStopsEverything)
{
    ASSERT_TRUE(platform::CreateDirectory(Start("Zarnell.txt")));
    m_dlg.b_dump = 1;
    for (bool bBatch : {true, false}) {
        m_ui.m_aBoxes.clear();
        m_dlg.m_bBatch = bBatch;
        m_dlg.RunAll();
        EXPECT_EQ(m_dlg.m_nExitCode, 1);
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Ошибка создания лог файла Zarnell.txt!");
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
        EXPECT_EQ(Calls(), "");
    }
}

// A second run in the same start folder while the first one writes its log: the log is the first
// run's and stays whole, and the second run does nothing else.
TEST_F(RunAllTest, LogHeldByAnotherRunStopsEverythingAndIsLeftAsItIs)
{
    // Stays open during the whole second run, which is what makes that run's own attempt to open
    // the log fail.
    RunLog first;
    ASSERT_TRUE(first.Open(Start("Zarnell.txt")));
    first.Write("\n1) 10:00:00 Выгрузить файлы конфигурации...\n");
    m_dlg.m_bBatch = true;
    m_dlg.b_dump = 1;
    m_dlg.RunAll();
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Ошибка создания лог файла Zarnell.txt!");
    EXPECT_EQ(Calls(), "");
    // Read once closed: on Windows the first run keeps readers out as well.
    first.Close();
    // Write turned each LF into CR LF. The full comparison shows that the second run neither
    // emptied the log nor added to it.
    EXPECT_EQ(Log(), "\r\n1) 10:00:00 Выгрузить файлы конфигурации...\r\n");
}

// A second run on the same infobase or dump folder from another start folder while the first one
// works: it fails at once, says what is in use, and touches nothing of the first run's.
TEST_F(RunAllTest, FoldersHeldByAnotherRunStopEverythingAndSayWhatIsInUse)
{
    testsupport::CTempDir otherStart("other-start");
    CMyZarnellDlg first;
    first.m_strStartDir = otherStart.Path();
    first.c_path_1cd = Start("base\\..\\base\\1Cv8.1CD");
    first.c_path_mod = Start("dump\\");
    CSilentReporter reporter;
    designer::CRunLock firstRun;
    std::string strMessage;
    ASSERT_TRUE(firstRun.Acquire(JobContext{first, first.m_iniProject, first, reporter, m_ui, first.Context().infobase}, strMessage));

    testsupport::WriteBytes(Start("dump\\Документ.Заказ.МодульОбъекта.txt"), "the first run's dump");
    m_dlg.b_dump = m_dlg.b_insert = m_dlg.b_load = 1;
    const std::string strInUse =
        "Информационная база (параметр c_path_1cd) используется другим запуском программы:\n" + platform::SystemPathForm(m_dlg.c_path_1cd) + "\n";
    for (bool bBatch : {true, false}) {
        SCOPED_TRACE(bBatch ? "unattended" : "interactive");
        m_ui.m_aBoxes.clear();
        m_dlg.m_bBatch = bBatch;
        m_dlg.RunAll();
        EXPECT_EQ(m_dlg.m_nExitCode, 1);
        EXPECT_EQ(m_dlg.m_strCmdLine, "Ошибка выполнения задания, смотреть лог файл!");
        const std::string strLogged = pipelinetest::WithoutTimes(Log());
        const std::string strText = "Информационная база (параметр c_path_1cd) используется другим запуском программы:\r\n" +
                                    platform::SystemPathForm(m_dlg.c_path_1cd) + "\r\nЗадания не выполнены.\r\n";
        if (bBatch) {
            EXPECT_EQ(strLogged, strText + "\r\nПрограмма завершилась с кодом 1 (ошибка) --- hh:mm:ss ---\r\n");
            EXPECT_TRUE(m_ui.m_aBoxes.empty());
        } else {
            EXPECT_EQ(strLogged, strText + " --- hh:mm:ss ---\r\n");
            ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
            EXPECT_EQ(m_ui.m_aBoxes[0].strText, strInUse + "Задания не выполнены.");
            EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
        }
    }
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(ReadBytes(Start("dump\\Документ.Заказ.МодульОбъекта.txt")), "the first run's dump");
    EXPECT_FALSE(Exists(Start("base\\1Cv8.1CD0")));

    // The first run has ended: the next one runs.
    firstRun = designer::CRunLock();
    m_dlg.b_insert = m_dlg.b_load = 0;
    m_dlg.m_bBatch = true;
    Answer("DumpConfigFiles", "");
    m_dlg.RunAll();
    EXPECT_EQ(m_dlg.m_nExitCode, 0) << Utf8(Log());
}

TEST_F(RunAllTest, ALockFileThatCannotBeMadeStopsEverything)
{
    m_dlg.m_bBatch = true;
    m_dlg.b_dump = 1;
    // The first Lock call goes through and the second fails. The log has to be usable by then,
    // because the error is expected as its very first text.
    platform::faults::FailNthCall(platform::Operation::Lock, 2);
    m_dlg.RunAll();
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
    EXPECT_EQ(Calls(), "");
    const std::string strLog = Log();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(strLog.rfind("Ошибка создания файла блокировки запуска:\r\n", 0), 0u) << Utf8(strLog);
    EXPECT_NE(strLog.find("\r\nЗадания не выполнены.\r\n\r\nПрограмма завершилась с кодом 1 (ошибка)"), std::string::npos)
        << Utf8(strLog);
}

// A job that failed before any Designer of the run reached the infobase changed nothing: no
// rollback runs, and the log says why. Once a Designer of jobs 0, 3, 4 or 5 ran, a failure is
// rolled back as always.
TEST_F(RunAllTest, AFailureBeforeTheInfobaseChangedRollsNothingBack)
{
    const std::string strNotChanged = "\r\nИнформационная база не изменена, восстановление конфигурации не требуется.\r\n";
    const struct {
        const char* pszName;
        int nLoad, nCheck, nUpdate;
        std::function<void(CMyZarnellDlg& dlg, const testsupport::CTempDir& start)> prepare;
        bool bRolledBack;
    } aCases[] = {
        {"job 3 cannot copy the infobase", 1, 1, 1,
         [](CMyZarnellDlg&, const testsupport::CTempDir&) { platform::faults::FailNthCall(platform::Operation::Copy, 1); },
         false},
        {"job 5's Designer does not start", 0, 0, 1,
         [](CMyZarnellDlg& dlg, const testsupport::CTempDir& start) { dlg.c_path_exe = start.File("нет\\1cv8.exe"); },
         false},
        {"job 3 refuses the dump folder", 1, 0, 0,
         [](CMyZarnellDlg& dlg, const testsupport::CTempDir& start) {
             dlg.c_path_mod = start.File("base");
             testsupport::WriteBytes(start.File("base\\МОДУЛЬ.LOAD"), "a load copy");
         },
         false},
        {"job 4 cannot remove its old result file", 0, 1, 0,
         [](CMyZarnellDlg&, const testsupport::CTempDir& start) { ASSERT_TRUE(platform::CreateDirectory(start.File("CheckModules.txt"))); },
         false},
        {"job 3 loaded, job 4 cannot remove its old result file", 1, 1, 0,
         [](CMyZarnellDlg&, const testsupport::CTempDir& start) { ASSERT_TRUE(platform::CreateDirectory(start.File("CheckModules.txt"))); },
         true},
        {"job 4's Designer ran and left no answer", 0, 1, 0, [](CMyZarnellDlg&, const testsupport::CTempDir&) {}, true},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        testsupport::CTempDir start("case");
        testsupport::CCurrentDir current(start.Path());
        CMyZarnellDlg dlg;
        dlg.m_strStartDir = start.Path();
        dlg.m_strProjectFile = "Zarnell.ini";
        dlg.m_iniProject.SetPath(start.File("Zarnell.ini"));
        ASSERT_TRUE(platform::CreateDirectory(start.File("base")));
        ASSERT_TRUE(platform::CreateDirectory(start.File("dump")));
        testsupport::WriteBytes(start.File("base\\1Cv8.1CD"), "infobase as it was");
        // The run has no dump: what job 3 loads is a load copy an earlier run left.
        testsupport::WriteBytes(start.File("dump\\МОДУЛЬ.LOAD"), "a load copy");
        testsupport::WriteBytes(start.File("stub-LoadConfigFiles.txt"), "");
        testsupport::WriteBytes(start.File("stub-RollbackCfg.txt"), "Возврат к конфигурации БД успешно завершен\r\n");
        dlg.c_path_exe = m_dlg.c_path_exe;
        dlg.c_path_1cd = start.File("base\\1Cv8.1CD");
        dlg.c_path_mod = start.File("dump");
        dlg.m_bBatch = true;
        dlg.b_load = c.nLoad;
        dlg.b_check = c.nCheck;
        dlg.b_update = c.nUpdate;
        c.prepare(dlg, start);
        // As an earlier run of the same dialog left it, whose Designer did change the infobase.
        dlg.m_bRollbackNeeded = true;
        dlg.RunAll();
        platform::faults::Reset();
        EXPECT_EQ(dlg.m_nExitCode, 1);
        const std::string strLog = testsupport::ReadBytes(start.File("Zarnell.txt"));
        std::string strCalls;
        // No start of the stub leaves no calls file: no rollback either.
        static_cast<void>(platform::ReadWholeFile(start.File("stub-calls.txt"), strCalls));
        EXPECT_EQ(strCalls.find("/RollbackCfg") != std::string::npos, c.bRolledBack) << strCalls;
        EXPECT_EQ(strLog.find(strNotChanged) == std::string::npos, c.bRolledBack) << Utf8(strLog);
        EXPECT_EQ(strLog.find("Ошибка восстановления конфигурации!"), std::string::npos) << Utf8(strLog);
        EXPECT_EQ(testsupport::ReadBytes(start.File("base\\1Cv8.1CD")), "infobase as it was");
    }
}

// The pauses last what they say on Windows only while the timer runs at 1 ms: every pause of a run,
// and of an operation started by its button, comes while it does.
TEST_F(RunAllTest, EveryPauseOfARunOrAButtonComesWithTheFineTimer)
{
    auto fillDump = [this] {
        for (const char* pszName : {"Document.A.txt", "Document.B.txt0", "DOCUMENT.C.LOAD"})
            testsupport::WriteBytes(Start("dump\\") + pszName, "x");
    };
    // Outside both the clearing's pauses are coarse, one per file: the count sees them.
    fillDump();
    std::string strRefusal;
    ASSERT_TRUE(m_dlg.ClearDumpFiles("*.*", strRefusal)) << strRefusal;
    EXPECT_EQ(platform::faults::CoarsePauseCount(), 3);

    platform::faults::Reset();
    fillDump();
    m_dlg.m_bBatch = true;
    m_dlg.b_dump = 1;
    Answer("DumpConfigFiles", "");
    m_dlg.RunAll();
    EXPECT_EQ(m_dlg.m_nExitCode, 0) << Utf8(Log());
    EXPECT_FALSE(Exists(Start("dump\\Document.A.txt")));
    EXPECT_EQ(platform::faults::CoarsePauseCount(), 0);

    fillDump();
    m_dlg.m_bBatch = false;
    EXPECT_TRUE(m_dlg.OnCommand(IDC_BUT_DUMP, kNotifyClicked));
    EXPECT_FALSE(Exists(Start("dump\\Document.A.txt")));
    EXPECT_EQ(platform::faults::CoarsePauseCount(), 0);
}

TEST_F(RunAllTest, NoSwitchOnUnattendedLogsTheTextAlone)
{
    m_dlg.m_bBatch = true;
    m_dlg.m_strCmdLine = "прежняя";
    // A stored 5 or -1 is no switch a check box can show, so it counts as off.
    m_dlg.b_dump = 5;
    m_dlg.b_check = -1;
    m_dlg.RunAll();
    EXPECT_EQ(Log(), "Нет выбранных заданий!");
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(m_dlg.m_strCmdLine, "прежняя");
}

TEST_F(RunAllTest, NoSwitchOnInteractiveShowsTheErrorAndLeavesAnEmptyLog)
{
    // The old log is emptied although no job runs, so a user cannot take its text for the result
    // of this run.
    testsupport::WriteBytes(Start("Zarnell.txt"), "log of the run before");
    m_dlg.RunAll();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Нет выбранных заданий!");
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
}

TEST_F(RunAllTest, OnlyJobZero)
{
    m_dlg.m_bBatch = true;
    m_dlg.b_loadcf = 1;
    Answer("LoadCfg", "Загрузка конфигурации успешно завершена\r\n");
    m_dlg.RunAll();
    EXPECT_EQ(WithoutTimes(Log()), "\r\n0) hh:mm:ss Загрузить конфигурацию из файла (cf)\r\n" + CopyLine() +
                                       "Задание выполнено успешно.\r\n"
                                       "Конфигурация базы данных не обновлена: отметка о загрузке остается до "
                                       "успешного обновления конфигурации базы данных или отката:\r\n" +
                                       platform::SystemPathForm(Start("base\\1Cv8.1CD.zarnell-pending")) +
                                       "\r\n\r\nПрограмма завершилась с кодом 0 (успех) --- hh:mm:ss ---\r\n");
    EXPECT_EQ(m_dlg.m_nExitCode, 0);
    EXPECT_EQ(Calls().find("/DumpConfigFiles"), std::string::npos);
}

TEST_F(RunAllTest, FailedJobZeroIsRolledBackAndNothingFollows)
{
    m_dlg.m_bBatch = true;
    // Job 1 is switched on only to show that it is not reached after the failure of job 0.
    m_dlg.b_loadcf = m_dlg.b_dump = 1;
    Answer("LoadCfg", "Файл конфигурации не обнаружен\r\n");
    Answer("RollbackCfg", "Возврат к конфигурации БД успешно завершен\r\n");
    m_dlg.RunAll();
    // The Designer's answer appears in lower case here, unlike the failure text of job 1 in the
    // next test. The rollback comes after the verdict and before the exit code line.
    EXPECT_EQ(WithoutTimes(Log()), "\r\n0) hh:mm:ss Загрузить конфигурацию из файла (cf)\r\n" + CopyLine() +
                                       "Задание не выполнено:\r\nфайл конфигурации не обнаружен\r\n"
                                       "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n"
                                       "Восстановление (Rollback) выполнено успешно.\r\n"
                                       "\r\nПрограмма завершилась с кодом 1 (ошибка) --- hh:mm:ss ---\r\n");
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
    EXPECT_EQ(m_dlg.m_strCmdLine, "Ошибка выполнения задания, смотреть лог файл!");
    EXPECT_EQ(Calls().find("/DumpConfigFiles"), std::string::npos);
}

TEST_F(RunAllTest, FailedJobOneEndsTheRunWithoutRollback)
{
    m_dlg.m_bBatch = true;
    // Jobs 2 and 3 are on as well, yet the log must hold the head line of job 1 alone.
    m_dlg.b_dump = m_dlg.b_insert = m_dlg.b_load = 1;
    Answer("DumpConfigFiles", "Идентификация пользователя не выполнена\r\n");
    m_dlg.RunAll();
    // Job 1 logs no copy of the infobase, and its failure brings neither a rollback nor the notice
    // that the infobase is unchanged.
    EXPECT_EQ(WithoutTimes(Log()), "\r\n1) hh:mm:ss Выгрузить файлы конфигурации...\r\n"
                                   "Задание не выполнено:\r\nИдентификация пользователя не выполнена\r\n"
                                   "\r\nПрограмма завершилась с кодом 1 (ошибка) --- hh:mm:ss ---\r\n");
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
    EXPECT_EQ(Calls().find("/RollbackCfg"), std::string::npos);
}

TEST_F(RunAllTest, InteractiveSuccessShowsTheVerdictAndEndsTheLogWithTheTimeAlone)
{
    m_dlg.b_check = 1;
    m_dlg.m_nExitCode = 1;
    Answer("CheckModules", "Синтаксических ошибок не обнаружено!\r\n");
    CHeadlessWindow window;
    m_dlg.AttachWindow(&window);
    m_dlg.UpdateData(false);
    m_dlg.RunAll();
    m_dlg.AttachWindow(nullptr);
    EXPECT_EQ(WithoutTimes(Log()), "\r\n4) hh:mm:ss Синтаксическая проверка модулей\r\n" + CopyLine() +
                                       "Задание выполнено успешно. --- hh:mm:ss ---\r\n");
    EXPECT_EQ(m_dlg.m_nExitCode, 0);
    EXPECT_EQ(window.m_texts[IDC_CMDLINE], "Задание выполнено успешно. Лог файл \"Zarnell.txt\"");
    EXPECT_EQ(WithoutTimes(window.m_texts[IDC_ELAPSED]), "hours: hh, mins: mm, secs: ss");
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    // The pipeline removed the result file after reading it.
    EXPECT_FALSE(Exists(Start("CheckModules.txt")));
}

TEST_F(RunAllTest, RollbackFailureDoesNotChangeTheVerdictText)
{
    m_dlg.m_bBatch = true;
    m_dlg.b_update = 1;
    Answer("UpdateDBCfg", "Ошибка обновления\r\n");
    Answer("RollbackCfg", "Ошибка отката\r\n");
    // The restore's copy over the infobase (the backup copy went to another name before it).
    platform::faults::FailCallOn(platform::Operation::Copy, "\\1Cv8.1CD");
    m_dlg.RunAll();
    const std::string strLog = WithoutTimes(Log());
    // In the order it happened: the restore's failure after the Designer's verdict, before the end.
    EXPECT_NE(strLog.find("\r\nВыполняю откат базы данных (1cd) ...\r\n"
                          "Ошибка восстановления резервной копии файла:\r\n" +
                          platform::SystemPathForm(Start("base\\1Cv8.1CD")) +
                          "\r\n\r\nОшибка восстановления конфигурации!\r\n"
                          "\r\nПрограмма завершилась с кодом 1 (ошибка) --- hh:mm:ss ---\r\n"),
              std::string::npos)
        << Utf8(strLog);
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
}

}  // namespace
