// The faults the campaigns found, each shown on its own.
#include <gtest/gtest.h>

#include <string>

#include "ui/MyZarnellDlg.h"
#include "ui/InsertDlg.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "project/IniFile.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Operation;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

class FaultRegression : public testsupport::HeadlessTest {
protected:
    testsupport::CTempDir m_start{"regression"};
    testsupport::CCurrentDir m_current{m_start.Path()};
};

// A full disk while the project file is written: the file used to be truncated and Save() still
// said it was saved.
TEST_F(FaultRegression, ProjectFileSurvivesAFailedWriteAndSaveSaysSo)
{
    const std::string strPath = m_start.File("Zarnell.ini");
    WriteBytes(strPath, "[values]\r\nc_path_exe=C:\\1cv8.exe\r\n\r\n");
    CIniFile ini(strPath);
    ASSERT_TRUE(ini.Load());
    ini.SetString("values", "c_name", "Администратор", true);

    platform::faults::FailNthCall(Operation::Write, 1);
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(platform::faults::Fired());
    platform::faults::Reset();
    EXPECT_EQ(ReadBytes(strPath), "[values]\r\nc_path_exe=C:\\1cv8.exe\r\n\r\n");
    EXPECT_FALSE(testsupport::Exists(strPath + ".tmp"));

    platform::faults::FailNthCall(Operation::Rename, 1);
    EXPECT_FALSE(ini.Save());
    platform::faults::Reset();
    EXPECT_EQ(ReadBytes(strPath), "[values]\r\nc_path_exe=C:\\1cv8.exe\r\n\r\n");
    EXPECT_FALSE(testsupport::Exists(strPath + ".tmp"));

    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(Utf8(ReadBytes(strPath)), Utf8("[values]\r\nc_path_exe=C:\\1cv8.exe\r\nc_name=Администратор\r\n\r\n"));
}

// A copy that fails half way (a full disk) used to leave its target cut short: a load copy the
// Designer would load as the whole module.
TEST_F(FaultRegression, CopyThatFailsHalfWayLeavesNoTargetCutShort)
{
    const std::string strSource = m_start.File("Модуль.txt");
    const std::string strTarget = m_start.File("МОДУЛЬ.LOAD");
    WriteBytes(strSource, std::string(300000, 'x'));
    WriteBytes(strTarget, "an older load copy");

    platform::faults::FailNthCall(Operation::Write, 2);
    const bool bCopied = platform::CopyFile(strSource, strTarget);
    const bool bFired = platform::faults::Fired();
    platform::faults::Reset();
    if (!bFired)
        GTEST_SKIP() << "this platform copies in one system call, which the test seam cannot cut short";
    EXPECT_FALSE(bCopied);
    EXPECT_FALSE(testsupport::Exists(strTarget));
    EXPECT_EQ(ReadBytes(strSource), std::string(300000, 'x'));
}

// The editor's rollback used to show nothing when the dump folder could not be entered, which
// reads as a rollback done.
TEST_F(FaultRegression, ModuleRollbackThatCannotEnterTheDumpFolderSaysSo)
{
    ASSERT_TRUE(platform::CreateDirectory(m_start.File("dump")));
    WriteBytes(m_start.File("dump\\А.txt"), "patched");
    WriteBytes(m_start.File("dump\\А.txt0"), "original");
    CInsertDlg task;
    task.m_strStartDir = m_start.Path();
    task.m_strDumpDir = m_start.File("dump");
    task.m_strFile = "А.txt";

    platform::faults::FailNthCall(Operation::SetCurrentDir, 1);
    task.RollbackModuleFile();
    platform::faults::Reset();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText), Utf8("Не могу открыть папку:\n" + m_start.File("dump") + "\n"));
    EXPECT_EQ(ReadBytes(m_start.File("dump\\А.txt")), "patched");
    EXPECT_EQ(ReadBytes(m_start.File("dump\\А.txt0")), "original");
}

// A result file left by an earlier run that cannot be removed used to be read as the answer of a
// Designer that wrote none: the rollback read as done and the infobase was not put back.
class OldResultFile : public FaultRegression {
protected:
    void SetUp() override
    {
        FaultRegression::SetUp();
        ASSERT_TRUE(platform::CreateDirectory(m_start.File("base")));
        WriteBytes(m_start.File("base\\1Cv8.1CD"), "changed by the Designer");
        WriteBytes(m_start.File("base\\1Cv8.1CD0"), "infobase as it was");
        m_dlg.m_strStartDir = m_start.Path();
        m_dlg.m_iniProject.SetPath(m_start.File("Zarnell.ini"));
        m_dlg.c_path_exe = m_start.File("no-designer\\1cv8");
        m_dlg.c_path_1cd = m_start.File("base\\1Cv8.1CD");
        m_dlg.c_path_mod = m_start.File("dump");
        m_dlg.m_strInfobaseCopy = m_start.File("base\\1Cv8.1CD0");
        ASSERT_TRUE(m_dlg.m_runLog.Open(m_start.File("Zarnell.txt")));
    }

    // The dialog's context as the pipeline hands it on: the run log is the channel.
    JobContext PipelineContext()
    {
        JobContext ctx = m_dlg.Context();
        ctx.channel = ReportChannel::RunLog;
        return ctx;
    }

    std::string Log()
    {
        m_dlg.m_runLog.Close();
        return ReadBytes(m_start.File("Zarnell.txt"));
    }

    CMyZarnellDlg m_dlg;
};

TEST_F(OldResultFile, RollbackThatCannotRemoveItFallsBackToTheInfobaseCopy)
{
    WriteBytes("RollbackCfg.txt", "Возврат к конфигурации БД успешно завершен\r\n");
    platform::faults::FailNthCall(Operation::Delete, 1);
    const JobOutcome outcome = designer::RollbackConfig(PipelineContext());
    platform::faults::Reset();
    const std::string strLog = Log();
    EXPECT_EQ(strLog.find("Восстановление (Rollback) выполнено успешно."), std::string::npos) << Utf8(strLog);
    EXPECT_NE(strLog.find("Восстановление (Rollback) не выполнено:\r\nОшибка выполнения команды:\r\n"), std::string::npos)
        << Utf8(strLog);
    EXPECT_NE(strLog.find("Откат базы данных (1cd) выполнен успешно."), std::string::npos) << Utf8(strLog);
    EXPECT_EQ(ReadBytes(m_start.File("base\\1Cv8.1CD")), "infobase as it was");
    EXPECT_TRUE(outcome.Worked());
}

TEST_F(OldResultFile, JobThatCannotRemoveItFails)
{
    WriteBytes("CheckModules.txt", "Синтаксических ошибок не обнаружено!\r\n");
    platform::faults::FailNthCall(Operation::Delete, 1);
    const JobOutcome outcome = designer::JobCheckModules(PipelineContext());
    platform::faults::Reset();
    EXPECT_TRUE(outcome.IsFailed());
    EXPECT_EQ(Utf8(Log()), Utf8("Задание не выполнено:\r\nОшибка выполнения команды:\r\n" + m_dlg.m_strCmdLine));
}

}  // namespace
