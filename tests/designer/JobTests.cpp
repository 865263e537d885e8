/*
 * Runs the Designer jobs against prepared answers and checks what each leaves behind: the verdict,
 * the result file, the infobase copy and the texts in the dump folder. A test sets the answer of a
 * command with Answer, runs a job on m_stand and then looks at the outcome. Between BeginPipeline
 * or BeginPipelineAfterDump and EndPipeline the verdict arrives as log text with CRLF line ends; a
 * job run bare, as from its button, puts it into m_ui.m_aBoxes with LF. m_stand and the files
 * outlive a job, so the loops over cases reset what the next case depends on.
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

using designertest::JobFunction;
using designertest::CJobStand;

class JobTest : public designertest::DesignerTest {
protected:
    // The copy stands beside the infobase file under its name with a 0 appended: 1Cv8.1CD gives
    // 1Cv8.1CD0.
    std::string Copy() const { return Start("base\\1Cv8.1CD0"); }
    // The log text of a job that made the copy. It precedes the verdict and ends its own line, so
    // an expected log is this string with the verdict appended.
    std::string CopyLogLine() const
    {
        return "Создана резервная копия базы:\r\n" + platform::SystemPathForm(Copy()) + "\r\n";
    }
};

TEST_F(JobTest, PipelineJobLogsItsVerdictAndRemovesTheResultFile)
{
    const struct {
        const char* pszName;
        JobFunction job;
        const char* pszCommand;
        const char* pszResultFile;
        std::string strAnswer;
        // Job 1 only reads the infobase out, so its rows expect neither a copy nor the log line
        // about one; the jobs in the other rows make a copy first.
        bool bCopies;
        bool bFailed;
        // What follows the optional copy line. A failure repeats the lines of the answer: job 1 as
        // they were written, job 4 in lower case.
        std::string strLogged;
    } aCases[] = {
        {"job 0 ok", &CJobStand::JobLoadCf, "LoadCfg", "LoadCfgFrmCF.txt", "Загрузка конфигурации УСПЕШНО завершена\r\n",
         true, false, "Задание выполнено успешно."},
        {"job 1 ok with blank lines", &CJobStand::JobDump, "DumpConfigFiles", "DumpCfgFiles.txt", "\r\n \r\n", false,
         false, "Задание выполнено успешно."},
        {"job 1 fails on any line", &CJobStand::JobDump, "DumpConfigFiles", "DumpCfgFiles.txt",
         "Выгрузка успешно завершена\r\n", false, true, "Задание не выполнено:\r\nВыгрузка успешно завершена\r\n"},
        {"job 3 ok", &CJobStand::JobLoadFiles, "LoadConfigFiles", "LoadCfgFiles.txt", "", true, false,
         "Задание выполнено успешно."},
        {"job 4 fails lower-cased", &CJobStand::JobCheckModules, "CheckModules", "CheckModules.txt",
         "{Документ.Заказ.МодульОбъекта(3,1)}: Ожидается Символ ';'\r\n", true, true,
         "Задание не выполнено:\r\n{документ.заказ.модульобъекта(3,1)}: ожидается символ ';'\r\n"},
        {"job 5 ok", &CJobStand::JobUpdateDbCfg, "UpdateDBCfg", "UpdateDBCnfg.txt",
         "Обновление конфигурации базы данных успешно завершено\r\n", true, false, "Задание выполнено успешно."},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        Answer(c.pszCommand, c.strAnswer);
        // Both the file and the remembered path must go before each row. Otherwise the first job 1
        // row, which follows job 0, would find job 0's copy still there and fail the last check.
        ASSERT_TRUE(testsupport::RemoveIfThere(Copy()));
        m_stand.m_strInfobaseCopy.clear();
        // Job 3 needs the pipeline to count as dumped: its row prepares no load copy, and without
        // a dump of this run it would end with nothing to load instead of a success.
        BeginPipelineAfterDump();
        EXPECT_EQ((m_stand.*c.job)().IsFailed(), c.bFailed);
        EXPECT_EQ(EndPipeline(), (c.bCopies ? CopyLogLine() : std::string()) + c.strLogged);
        // In a pipeline the result file goes whatever the verdict, so the failing rows expect it
        // gone too.
        EXPECT_FALSE(Exists(Start(c.pszResultFile)));
        EXPECT_EQ(Exists(Copy()), c.bCopies);
    }
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
}

TEST_F(JobTest, ButtonJobShowsItsVerdictAndKeepsTheResultFile)
{
    Answer("UpdateDBCfg", "Обновление конфигурации базы данных успешно завершено\r\n");
    // No pipeline is open here, which is what makes this a run from the button.
    m_stand.JobUpdateDbCfg();
    Answer("UpdateDBCfg", "Ошибка обновления\r\n");
    m_stand.JobUpdateDbCfg();
    // An assertion, since the lines below index both boxes and must not run with fewer.
    ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Задание выполнено успешно.");
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconInformation));
    // The box shows the answer in lower case with LF, while the file checked below keeps the bytes
    // of the second run as they were written.
    EXPECT_EQ(m_ui.m_aBoxes[1].strText, "Задание не выполнено:\nошибка обновления\n");
    EXPECT_EQ(m_ui.m_aBoxes[1].nFlags, static_cast<unsigned>(MsgIconWarning));
    EXPECT_EQ(ReadBytes(Start("UpdateDBCnfg.txt")), "Ошибка обновления\r\n");
    // The button saved the project before it ran.
    EXPECT_NE(ReadBytes(Start("Zarnell.ini")).find("c_name=Администратор\r\n"), std::string::npos);
}

TEST_F(JobTest, StaleResultFileNeverCountsForTheNewRun)
{
    // The leftover holds exactly the text that would count as success. No answer is prepared for
    // CheckModules, so the run writes none of its own, and the job can only fail if it removed the
    // old file before starting.
    WriteBytes(Start("CheckModules.txt"), "Ошибок не обнаружено\r\n");
    m_stand.JobCheckModules();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    // rfind with position 0 tests for a beginning only; the command line that follows in the text
    // is left open here.
    EXPECT_EQ(m_ui.m_aBoxes[0].strText.rfind("Задание не выполнено:\nОшибка выполнения команды:\n", 0), 0u)
        << Utf8(m_ui.m_aBoxes[0].strText);
}

TEST_F(JobTest, DumpJobEmptiesTheDumpFolderFirst)
{
    WriteBytes(Start("dump\\Документ.Старый.txt0"), "backup of an earlier job 2");
    WriteBytes(Start("dump\\Документ.Старый.txt"), "old dump");
    // Job 1 is judged by emptiness, so an empty answer is its success.
    Answer("DumpConfigFiles", "");
    m_stand.JobDump();
    EXPECT_FALSE(Exists(Start("dump\\Документ.Старый.txt0")));
    EXPECT_FALSE(Exists(Start("dump\\Документ.Старый.txt")));
    EXPECT_TRUE(Exists(Start("DumpCfgFiles.txt")));
}

TEST_F(JobTest, LoadJobLeavesOnlyTheLoadCopiesOfTheModules)
{
    WriteBytes(Start("dump\\Документ.Заказ.МодульОбъекта.txt"), "dumped text");
    WriteBytes(Start("dump\\Документ.Заказ.МодульОбъекта.txt0"), "backup");
    // The load copy differs from the dumped text in letter case and extension. The job has to tell
    // them apart by the extension: .txt and .txt0 go, .LOAD stays to be loaded.
    WriteBytes(Start("dump\\ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD"), "patched text");
    Answer("LoadConfigFiles", "");
    m_stand.JobLoadFiles();
    EXPECT_FALSE(Exists(Start("dump\\Документ.Заказ.МодульОбъекта.txt")));
    EXPECT_FALSE(Exists(Start("dump\\Документ.Заказ.МодульОбъекта.txt0")));
    EXPECT_TRUE(Exists(Start("dump\\ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD")));
    EXPECT_TRUE(Exists(Copy()));
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Задание выполнено успешно.");
}

// What job 3 does decides by what this run saw: the early stop (and its sibling for a waiting
// record) only where this run's dump and job 2 showed every block in place; without a dump of
// this run it loads the load copies that wait, and fails where none does. After job 0, and from
// its button, it loads as switched.
TEST_F(JobTest, LoadJobDecidesByWhatThisRunSaw)
{
    // Stop and GoOnWithoutLoad both count as success without starting the Designer; Stop also
    // switches off the remaining jobs. NothingToLoad is a failure, and Load is the one outcome
    // that starts the Designer.
    enum class Outcome { Stop, GoOnWithoutLoad, Load, NothingToLoad };
    const struct {
        const char* pszName;
        bool bPipeline;
        bool bDumped;
        // Matters only together with bDumped. In the rows without a dump the outcome is the same
        // for either value: Load where a load copy waits, NothingToLoad where none does.
        bool bNoChanges;
        int nLoadCf;
        bool bLoadCopy;
        // Turns Stop into GoOnWithoutLoad, because the check and the update still have work to do.
        // It is no substitute for a load copy: a record alone, without a dump, still gives
        // NothingToLoad.
        bool bRecord;
        Outcome outcome;
    } aCases[] = {
        {"dumped, nothing changed", true, true, true, 0, false, false, Outcome::Stop},
        {"dumped, nothing changed, a load waits for its update", true, true, true, 0, false, true,
         Outcome::GoOnWithoutLoad},
        {"dumped, a module changed", true, true, false, 0, true, false, Outcome::Load},
        {"dumped, a module changed, a load waits for its update", true, true, false, 0, true, true, Outcome::Load},
        {"not dumped, nothing changed, load copies of a run without job 3", true, false, true, 0, true, false,
         Outcome::Load},
        {"not dumped, nothing changed, load copies and a record", true, false, true, 0, true, true, Outcome::Load},
        {"not dumped, nothing changed, nothing waits", true, false, true, 0, false, false, Outcome::NothingToLoad},
        {"not dumped, nothing changed, only a record waits", true, false, true, 0, false, true, Outcome::NothingToLoad},
        {"not dumped, a module changed", true, false, false, 0, true, false, Outcome::Load},
        {"not dumped, job 2 off, nothing waits", true, false, false, 0, false, false, Outcome::NothingToLoad},
        {"with job 0, dumped, nothing changed", true, true, true, 1, false, false, Outcome::Load},
        {"with job 0, not dumped, nothing waits", true, false, true, 1, false, false, Outcome::Load},
        {"button, flags of an earlier run", false, true, true, 0, false, false, Outcome::Load},
        {"button, nothing waits", false, false, false, 0, false, false, Outcome::Load},
        {"button, load copies", false, false, true, 0, true, true, Outcome::Load},
    };
    const std::string strRecord = Start("base\\1Cv8.1CD.zarnell-pending");
    const std::string strNothingToLoad =
        "Задание не выполнено:\r\nФайлы конфигурации в этом запуске не выгружались (параметр b_dump), состояние "
        "конфигурации неизвестно: загружать нечего.\r\nВ каталоге выгрузки (параметр c_path_mod) нет копий модулей "
        "для загрузки (*.LOAD):\r\n" +
        platform::SystemPathForm(Start("dump")) + "\r\n";
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        ClearCalls();
        m_ui.m_aBoxes.clear();
        ASSERT_TRUE(testsupport::RemoveIfThere(Copy()));
        m_stand.m_strInfobaseCopy.clear();
        // A row that loads leaves this set, which would spoil the check in a later NothingToLoad
        // row.
        m_stand.m_bRollbackNeeded = false;
        ASSERT_TRUE(testsupport::RemoveIfThere(Start("dump\\ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD")));
        ASSERT_TRUE(testsupport::RemoveIfThere(strRecord));
        // Written anew for each row, since a load deletes it and the check after the job relies on
        // it having been there.
        WriteBytes(Start("dump\\Документ.Заказ.МодульОбъекта.txt"), "dumped text");
        if (c.bLoadCopy)
            WriteBytes(Start("dump\\ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD"), "patched text");
        if (c.bRecord)
            WriteBytes(strRecord, "an earlier load");
        // With all three at 1 their sum is 3, so one comparison below tells whether the early stop
        // cleared them (0) or they were left alone (3).
        m_stand.b_load = m_stand.b_check = m_stand.b_update = 1;
        m_stand.b_loadcf = c.nLoadCf;
        // These two flags stand in for jobs 1 and 2, which do not run here. The pipeline is then
        // opened with plain BeginPipeline, as BeginPipelineAfterDump would make the rows without a
        // dump pointless.
        m_stand.m_bDumped = c.bDumped;
        m_stand.m_bNoChanges = c.bNoChanges;
        Answer("LoadConfigFiles", "");
        if (c.bPipeline)
            BeginPipeline();
        m_stand.JobLoadFiles();
        const bool bOk = m_stand.m_last.Worked();
        const std::string strLog = c.bPipeline ? EndPipeline() : std::string();

        const bool bLoads = c.outcome == Outcome::Load;
        EXPECT_EQ(Calls().empty(), !bLoads) << Utf8(Calls());
        // Only a load clears the texts; the dump folder's texts stay for a look otherwise.
        EXPECT_EQ(Exists(Start("dump\\Документ.Заказ.МодульОбъекта.txt")), !bLoads);
        EXPECT_EQ(Exists(Start("dump\\ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD")), c.bLoadCopy);
        // A load writes the record itself, so it is there afterwards even in rows that began
        // without one; the other outcomes leave it as they found it.
        EXPECT_EQ(Exists(strRecord), c.bRecord || bLoads);
        EXPECT_EQ(m_stand.b_load + m_stand.b_check + m_stand.b_update, c.outcome == Outcome::Stop ? 0 : 3);
        switch (c.outcome) {
        case Outcome::Stop:
            EXPECT_TRUE(bOk);
            EXPECT_EQ(strLog, "Изменение конфигурации не требуется, программа остановлена.\r\n");
            break;
        case Outcome::GoOnWithoutLoad:
            EXPECT_TRUE(bOk);
            EXPECT_EQ(strLog, "Изменение конфигурации не требуется, но загруженная ранее конфигурация еще не "
                              "перенесена в базу данных:\r\n" +
                                  platform::SystemPathForm(strRecord) + "\r\nЗагрузка не нужна, программа продолжает работу.\r\n");
            break;
        case Outcome::NothingToLoad:
            EXPECT_FALSE(bOk);
            EXPECT_EQ(strLog, strNothingToLoad) << Utf8(strLog);
            EXPECT_FALSE(Exists(Copy()));
            EXPECT_FALSE(m_stand.m_bRollbackNeeded) << "no Designer ran: nothing to roll back";
            break;
        case Outcome::Load:
            EXPECT_TRUE(Exists(Copy()));
            if (c.bPipeline) {
                EXPECT_TRUE(bOk);
                EXPECT_EQ(strLog, CopyLogLine() + "Задание выполнено успешно.");
            } else {
                // The button rows all end in Load, so this is the place where their single box is
                // checked.
                ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
                EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Задание выполнено успешно.");
            }
            break;
        }
        if (c.bPipeline) {
            EXPECT_TRUE(m_ui.m_aBoxes.empty());
        }
    }
}

// The dump of a pipeline that succeeded is what job 3 may judge by; a failed one, or one started by
// its button, is not, and a dump that starts forgets what the one before it showed.
TEST_F(JobTest, OnlyASuccessfulDumpOfThePipelineCountsForJobThree)
{
    const struct {
        const char* pszName;
        bool bPipeline;
        const char* pszAnswer;
        bool bDumped;
    } aCases[] = {
        {"pipeline, dumped", true, "", true},
        {"pipeline, the dump failed", true, "Ошибка выгрузки\r\n", false},
        {"button, dumped", false, "", false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        Answer("DumpConfigFiles", c.pszAnswer);
        // Starts as true, so the two rows that expect false prove that the job clears the flag
        // rather than merely not setting it.
        m_stand.m_bDumped = true;
        if (c.bPipeline)
            BeginPipeline();
        m_stand.JobDump();
        if (c.bPipeline)
            EndPipeline();
        EXPECT_EQ(m_stand.m_bDumped, c.bDumped);
    }
}

// A job that cannot copy the infobase never starts the Designer and leaves the elapsed time as it
// was; job 0 has removed its stale result file by then, the others not yet.
TEST_F(JobTest, JobThatCannotCopyTheInfobaseNeverStartsTheDesigner)
{
    // No file of this name exists, so the copy fails before any command can be started.
    m_stand.c_path_1cd = Start("base\\Нет.1CD");
    const std::string strMessage = "Ошибка создания резервной копии файла:\n" + platform::SystemPathForm(m_stand.c_path_1cd) + "\n";
    const struct {
        const char* pszName;
        JobFunction job;
        const char* pszResultFile;
        // Tells where in the job the copy is attempted: job 0 deletes its old result file before
        // that point, the other three only after it.
        bool bStaleRemoved;
    } aCases[] = {
        {"job 0", &CJobStand::JobLoadCf, "LoadCfgFrmCF.txt", true},
        {"job 3", &CJobStand::JobLoadFiles, "LoadCfgFiles.txt", false},
        {"job 4", &CJobStand::JobCheckModules, "CheckModules.txt", false},
        {"job 5", &CJobStand::JobUpdateDbCfg, "UpdateDBCnfg.txt", false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        for (bool bPipeline : {true, false}) {
            // Renewed for both modes, because job 0 removes it in each.
            WriteBytes(Start(c.pszResultFile), "stale");
            // A marker text no job would produce; finding it unchanged shows that the elapsed time
            // was not written.
            m_stand.m_strElapsed = "прежнее";
            m_ui.m_aBoxes.clear();
            // Without a dump job 3 would fail earlier with nothing to load and never reach the
            // copy.
            if (bPipeline)
                BeginPipelineAfterDump();
            (m_stand.*c.job)();
            EXPECT_FALSE(m_stand.m_last.Worked());
            if (bPipeline) {
                // The log gets the same message as the box, with each LF turned into CRLF.
                std::string strLogged;
                for (char ch : strMessage)
                    strLogged += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                EXPECT_EQ(EndPipeline(), strLogged);
                EXPECT_TRUE(m_ui.m_aBoxes.empty());
            } else {
                ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
                EXPECT_EQ(m_ui.m_aBoxes[0].strText, strMessage);
                // A job that could not begin shows the error icon; a command that ran and failed
                // shows the warning icon.
                EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
            }
            EXPECT_EQ(Calls(), "");
            EXPECT_EQ(m_stand.m_strElapsed, "прежнее");
            EXPECT_EQ(Exists(Start(c.pszResultFile)), !c.bStaleRemoved);
        }
    }
}

TEST_F(JobTest, TheFirstJobThatNeedsTheCopyMakesItAndTheOthersReuseIt)
{
    Answer("CheckModules", "Ошибок не обнаружено\r\n");
    Answer("UpdateDBCfg", "успешно завершено\r\n");
    BeginPipeline();
    m_stand.JobCheckModules();
    // Changes the infobase between the two jobs. If job 5 made a copy of its own, the copy would
    // hold these bytes instead of the original ones checked below.
    WriteBytes(Start("base\\1Cv8.1CD"), "changed by the check");
    m_stand.JobUpdateDbCfg();
    // One copy line for two jobs. The verdicts touch because a success text carries no line end.
    EXPECT_EQ(EndPipeline(), CopyLogLine() + "Задание выполнено успешно.Задание выполнено успешно.");
    EXPECT_EQ(ReadBytes(Copy()), "infobase as it was");
}

}  // namespace
