/*
 * Runs the Designer jobs of the dialog against the stub, whose answers are written before the job
 * starts. A job that changes or checks the infobase first makes sure of a copy, then starts the
 * stub and turns the text of the result file into a verdict. In a pipeline the verdict goes to the
 * log and the result file is removed; from a button it goes to a box and the file stays. The
 * dialog keeps the copy's path and its flags from one job to the next, so the tests that loop over
 * cases set them anew each time.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

using JobFunction = void (CMyZarnellDlg::*)();

class JobTest : public designertest::DesignerTest {
protected:
    std::string Copy() const { return Start("base\\1Cv8.1CD0"); }
    // Written only when a copy is really made; a reused one adds nothing to the log.
    std::string CopyLogLine() const { return "Создана резервная копия базы:\r\n" + Copy() + "\r\n"; }
};

TEST_F(JobTest, PipelineJobLogsItsVerdictAndRemovesTheResultFile)
{
    // pszCommand picks the answer of the stub, while pszResultFile is the file the job has it
    // written to; the two names differ. The dump is judged the other way round from the load:
    // blank lines alone mean success, and any other text is a failure, even one that says "успешно
    // завершена". Its text is logged as it came, whereas the module check logs its text in lower
    // case.
    const struct {
        const char* pszName;
        JobFunction job;
        const char* pszCommand;
        const char* pszResultFile;
        std::string strAnswer;
        bool bCopies;
        bool bFailed;
        std::string strLogged;
    } aCases[] = {
        {"job 0 ok", &CMyZarnellDlg::JobLoadCf, "LoadCfg", "LoadCfgFrmCF.txt", "Загрузка конфигурации УСПЕШНО завершена\r\n",
         true, false, "Задание выполнено успешно."},
        {"job 1 ok with blank lines", &CMyZarnellDlg::JobDump, "DumpConfigFiles", "DumpCfgFiles.txt", "\r\n \r\n", false,
         false, "Задание выполнено успешно."},
        {"job 1 fails on any line", &CMyZarnellDlg::JobDump, "DumpConfigFiles", "DumpCfgFiles.txt",
         "Выгрузка успешно завершена\r\n", false, true, "Задание не выполнено:\r\nВыгрузка успешно завершена\r\n"},
        {"job 3 ok", &CMyZarnellDlg::JobLoadFiles, "LoadConfigFiles", "LoadCfgFiles.txt", "", true, false,
         "Задание выполнено успешно."},
        {"job 4 fails lower-cased", &CMyZarnellDlg::JobCheckModules, "CheckModules", "CheckModules.txt",
         "{Документ.Заказ.МодульОбъекта(3,1)}: Ожидается Символ ';'\r\n", true, true,
         "Задание не выполнено:\r\n{документ.заказ.модульобъекта(3,1)}: ожидается символ ';'\r\n"},
        {"job 5 ok", &CMyZarnellDlg::JobUpdateDbCfg, "UpdateDBCfg", "UpdateDBCnfg.txt",
         "Обновление конфигурации базы данных успешно завершено\r\n", true, false, "Задание выполнено успешно."},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        Answer(c.pszCommand, c.strAnswer);
        platform::DeleteFile(Copy());
        // With the file and the remembered path both gone, each case starts like a new run, and a
        // job that needs a copy has to make it and log it.
        m_dlg.m_strInfobaseCopy.clear();
        BeginPipeline();
        (m_dlg.*c.job)();
        EXPECT_EQ(m_dlg.m_bJobOk, !c.bFailed);
        // The success verdict has no line end of its own.
        EXPECT_EQ(EndPipeline(), (c.bCopies ? CopyLogLine() : std::string()) + c.strLogged);
        EXPECT_FALSE(Exists(Start(c.pszResultFile)));
        EXPECT_EQ(Exists(Copy()), c.bCopies);
    }
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
}

TEST_F(JobTest, ButtonJobShowsItsVerdictAndKeepsTheResultFile)
{
    Answer("UpdateDBCfg", "Обновление конфигурации базы данных успешно завершено\r\n");
    m_dlg.JobUpdateDbCfg();
    // Replaces the first answer, so the second press gets another verdict from the same job.
    Answer("UpdateDBCfg", "Ошибка обновления\r\n");
    m_dlg.JobUpdateDbCfg();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Задание выполнено успешно.");
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconInformation));
    EXPECT_EQ(m_ui.m_aBoxes[1].strText, "Задание не выполнено:\nошибка обновления\n");
    EXPECT_EQ(m_ui.m_aBoxes[1].nFlags, static_cast<unsigned>(MsgIconWarning));
    // The file keeps the letter case of the Designer's text, though the box shows it in lower
    // case, and the second run has replaced the first one's text.
    EXPECT_EQ(ReadBytes(Start("UpdateDBCnfg.txt")), "Ошибка обновления\r\n");
    // The button saved the project before it ran.
    EXPECT_NE(ReadBytes(Start("Zarnell.ini")).find("c_name=Администратор\r\n"), std::string::npos);
}

TEST_F(JobTest, StaleResultFileNeverCountsForTheNewRun)
{
    // This text would count as success. No answer is prepared, so the stub writes nothing, and the
    // job can report the failure only if it removed the old file before the start.
    WriteBytes(Start("CheckModules.txt"), "Ошибок не обнаружено\r\n");
    m_dlg.JobCheckModules();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText.rfind("Задание не выполнено:\nОшибка выполнения команды:\n", 0), 0u)
        << Utf8(m_ui.m_aBoxes[0].strText);
}

TEST_F(JobTest, DumpJobEmptiesTheDumpFolderFirst)
{
    // Modules and their backups must both go, or files of an earlier job would mix with the new
    // dump.
    WriteBytes(Start("dump\\Старый.txt0"), "backup of an earlier job 2");
    WriteBytes(Start("dump\\Старый.txt"), "old dump");
    // An empty answer still creates the result file, unlike a missing one, which counts as a
    // failed command.
    Answer("DumpConfigFiles", "");
    m_dlg.JobDump();
    EXPECT_FALSE(Exists(Start("dump\\Старый.txt0")));
    EXPECT_FALSE(Exists(Start("dump\\Старый.txt")));
    EXPECT_TRUE(Exists(Start("DumpCfgFiles.txt")));
}

TEST_F(JobTest, LoadJobLeavesOnlyTheLoadCopiesOfTheModules)
{
    WriteBytes(Start("dump\\Модуль.txt"), "dumped text");
    WriteBytes(Start("dump\\Модуль.txt0"), "backup");
    // The load copy differs from the module in letter case as well as in extension, and has to
    // survive the clearing.
    WriteBytes(Start("dump\\МОДУЛЬ.LOAD"), "patched text");
    Answer("LoadConfigFiles", "");
    m_dlg.JobLoadFiles();
    EXPECT_FALSE(Exists(Start("dump\\Модуль.txt")));
    EXPECT_FALSE(Exists(Start("dump\\Модуль.txt0")));
    EXPECT_TRUE(Exists(Start("dump\\МОДУЛЬ.LOAD")));
    EXPECT_TRUE(Exists(Copy()));
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Задание выполнено успешно.");
}

TEST_F(JobTest, LoadJobStopsEarlyOnlyInAPipelineWithNothingChangedAndNoCfgLoad)
{
    // The job may stop early only when all three conditions meet: a pipeline, no changed module
    // and no job 0. After job 0 the files have to be loaded even though no module changed, and a
    // press of the button is always carried out.
    const struct {
        const char* pszName;
        bool bPipeline;
        bool bNoChanges;
        int nLoadCf;
        bool bStops;
    } aCases[] = {
        {"pipeline, nothing changed", true, true, 0, true},
        {"pipeline, a module changed", true, false, 0, false},
        {"pipeline with job 0", true, true, 1, false},
        {"button", false, true, 0, false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        // An empty record is how the test knows that the Designer was not started, so the calls of
        // the previous case must go.
        ClearCalls();
        // Set anew for each case, because an early stop puts all three to 0.
        m_dlg.b_load = m_dlg.b_check = m_dlg.b_update = 1;
        m_dlg.b_loadcf = c.nLoadCf;
        m_dlg.m_bNoChanges = c.bNoChanges;
        Answer("LoadConfigFiles", "");
        if (c.bPipeline)
            BeginPipeline();
        m_dlg.JobLoadFiles();
        const bool bOk = m_dlg.m_bJobOk;
        const std::string strLog = c.bPipeline ? EndPipeline() : std::string();
        EXPECT_EQ(Calls().empty(), c.bStops);
        if (c.bStops) {
            EXPECT_TRUE(bOk);
            EXPECT_EQ(strLog, "Изменение конфигурации не требуется, программа остановлена.\r\n");
            // Stopping early counts as success and switches off the load and the two steps after
            // it; in the other cases the sum stays 1 + 1 + 1 = 3.
            EXPECT_EQ(m_dlg.b_load + m_dlg.b_check + m_dlg.b_update, 0);
        } else {
            EXPECT_EQ(m_dlg.b_load + m_dlg.b_check + m_dlg.b_update, 3);
        }
    }
}

// A job that cannot copy the infobase never starts the Designer and leaves the elapsed time as it
// was; job 0 has removed its stale result file by then, the others not yet.
TEST_F(JobTest, JobThatCannotCopyTheInfobaseNeverStartsTheDesigner)
{
    // No such file exists, so the copy fails before anything else can.
    m_dlg.c_path_1cd = Start("base\\Нет.1CD");
    const std::string strMessage = "Ошибка создания резервной копии файла:\n" + m_dlg.c_path_1cd + "\n";
    // The dump job is not in the table, as it makes no copy.
    const struct {
        const char* pszName;
        JobFunction job;
        const char* pszResultFile;
        bool bStaleRemoved;
    } aCases[] = {
        {"job 0", &CMyZarnellDlg::JobLoadCf, "LoadCfgFrmCF.txt", true},
        {"job 3", &CMyZarnellDlg::JobLoadFiles, "LoadCfgFiles.txt", false},
        {"job 4", &CMyZarnellDlg::JobCheckModules, "CheckModules.txt", false},
        {"job 5", &CMyZarnellDlg::JobUpdateDbCfg, "UpdateDBCnfg.txt", false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        for (bool bPipeline : {true, false}) {
            // Written again in each round, because job 0 removes it.
            WriteBytes(Start(c.pszResultFile), "stale");
            m_dlg.m_strElapsed = "прежнее";
            m_ui.m_aBoxes.clear();
            if (bPipeline)
                BeginPipeline();
            (m_dlg.*c.job)();
            EXPECT_FALSE(m_dlg.m_bJobOk);
            if (bPipeline) {
                std::string strLogged;
                // The log has the same message as the box, with each line end written as CRLF.
                for (char ch : strMessage)
                    strLogged += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                EXPECT_EQ(EndPipeline(), strLogged);
                EXPECT_TRUE(m_ui.m_aBoxes.empty());
            } else {
                ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
                EXPECT_EQ(m_ui.m_aBoxes[0].strText, strMessage);
                EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
            }
            EXPECT_EQ(Calls(), "");
            EXPECT_EQ(m_dlg.m_strElapsed, "прежнее");
            EXPECT_EQ(Exists(Start(c.pszResultFile)), !c.bStaleRemoved);
        }
    }
}

TEST_F(JobTest, TheFirstJobThatNeedsTheCopyMakesItAndTheOthersReuseIt)
{
    Answer("CheckModules", "Ошибок не обнаружено\r\n");
    Answer("UpdateDBCfg", "успешно завершено\r\n");
    BeginPipeline();
    m_dlg.JobCheckModules();
    // If the second job copied again, these bytes would end up in the copy and the state from
    // before the run would be lost.
    WriteBytes(Start("base\\1Cv8.1CD"), "changed by the check");
    m_dlg.JobUpdateDbCfg();
    // One copy line for two jobs, then both verdicts directly after each other.
    EXPECT_EQ(EndPipeline(), CopyLogLine() + "Задание выполнено успешно.Задание выполнено успешно.");
    EXPECT_EQ(ReadBytes(Copy()), "infobase as it was");
}

}  // namespace
