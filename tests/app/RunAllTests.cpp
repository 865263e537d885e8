#include <gtest/gtest.h>

#include <string>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/app/PipelineText.h"
#include "ui/resource.h"

using pipelinetest::WithoutTimes;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;

namespace {

class RunAllTest : public designertest::DesignerTest {
protected:
    std::string Log() const { return ReadBytes(Start("Zarnell.txt")); }
    std::string CopyLine() const { return "Создана резервная копия базы:\r\n" + Start("base\\1Cv8.1CD0") + "\r\n"; }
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
        EXPECT_FALSE(m_dlg.m_bJobOk);
    }
}

// A second run in the same start folder while the first one writes its log: the log is the first
// run's and stays whole, and the second run does nothing else.
TEST_F(RunAllTest, LogHeldByAnotherRunStopsEverythingAndIsLeftAsItIs)
{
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
    EXPECT_EQ(Log(), "\r\n1) 10:00:00 Выгрузить файлы конфигурации...\r\n");
}

// The pauses last what they say on Windows only while the timer runs at 1 ms: every pause of a run,
// and of an operation started by its button, comes while it does.
TEST_F(RunAllTest, EveryPauseOfARunOrAButtonComesWithTheFineTimer)
{
    auto fillDump = [this] {
        for (const char* pszName : {"a.txt", "b.txt0", "c.LOAD"})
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
    EXPECT_FALSE(Exists(Start("dump\\a.txt")));
    EXPECT_EQ(platform::faults::CoarsePauseCount(), 0);

    fillDump();
    m_dlg.m_bBatch = false;
    EXPECT_TRUE(m_dlg.OnCommand(IDC_BUT_DUMP, kNotifyClicked));
    EXPECT_FALSE(Exists(Start("dump\\a.txt")));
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
    EXPECT_FALSE(m_dlg.m_bJobOk);
}

TEST_F(RunAllTest, NoSwitchOnInteractiveShowsTheErrorAndLeavesAnEmptyLog)
{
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
                                       Start("base\\1Cv8.1CD.zarnell-pending") +
                                       "\r\n\r\nПрограмма завершилась с кодом 0 (успех) --- hh:mm:ss ---\r\n");
    EXPECT_EQ(m_dlg.m_nExitCode, 0);
    EXPECT_EQ(Calls().find("/DumpConfigFiles"), std::string::npos);
}

TEST_F(RunAllTest, FailedJobZeroIsRolledBackAndNothingFollows)
{
    m_dlg.m_bBatch = true;
    m_dlg.b_loadcf = m_dlg.b_dump = 1;
    Answer("LoadCfg", "Файл конфигурации не обнаружен\r\n");
    Answer("RollbackCfg", "Возврат к конфигурации БД успешно завершен\r\n");
    m_dlg.RunAll();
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
    m_dlg.b_dump = m_dlg.b_insert = m_dlg.b_load = 1;
    Answer("DumpConfigFiles", "Идентификация пользователя не выполнена\r\n");
    m_dlg.RunAll();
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
    EXPECT_FALSE(m_dlg.m_bJobOk);
    // The pipeline removed the result file after reading it.
    EXPECT_FALSE(Exists(Start("CheckModules.txt")));
}

TEST_F(RunAllTest, RollbackFailureDoesNotChangeTheVerdictText)
{
    m_dlg.m_bBatch = true;
    m_dlg.b_update = 1;
    Answer("UpdateDBCfg", "Ошибка обновления\r\n");
    Answer("RollbackCfg", "Ошибка отката\r\n");
    platform::faults::FailNthCall(platform::Operation::Copy, 2);
    m_dlg.RunAll();
    const std::string strLog = WithoutTimes(Log());
    EXPECT_NE(strLog.find("\r\nВыполняю откат базы данных (1cd) ...\r\n\r\nОшибка восстановления конфигурации!\r\n"
                          "\r\nПрограмма завершилась с кодом 1 (ошибка) --- hh:mm:ss ---\r\n"),
              std::string::npos)
        << Utf8(strLog);
    EXPECT_NE(strLog.find("Ошибка восстановления резервной копии файла:\r\n"), std::string::npos) << Utf8(strLog);
    EXPECT_EQ(m_dlg.m_nExitCode, 1);
}

}  // namespace
