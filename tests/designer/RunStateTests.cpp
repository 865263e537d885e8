// What a run leaves for the next one and keeps from the others: the record of a load that waits
// for its update, and the locks on the infobase's folder and the dump folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "designer/DesignerJobs.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"

#ifndef _WIN32
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

using JobFunction = void (CMyZarnellDlg::*)();

// A reporter for the contexts the tests make themselves: the locks and the record report nothing.
class CSilentReporter : public IJobReporter {
public:
    void WriteLog(const std::string&) override {}
    void ShowMembers() override {}
    void RedrawCommandLine() override {}
    void TakeControlsAndSave() override {}
};

class RunStateTest : public designertest::DesignerTest {
protected:
    std::string Record() const { return Start("base\\1Cv8.1CD.zarnell-pending"); }
    std::string Copy() const { return Start("base\\1Cv8.1CD0"); }
    // The context of the dialog, as its operations hand it on.
    JobContext Context() { return ContextOf(m_dlg); }
    JobContext ContextOf(CMyZarnellDlg& dlg) { return JobContext{dlg, dlg.m_iniProject, dlg, m_reporter, m_ui}; }
    CSilentReporter m_reporter;
};

// ---- the record of a load ----

TEST_F(RunStateTest, TheRecordStandsBesideTheInfobaseFile)
{
    EXPECT_EQ(designer::PendingUpdateRecord(m_dlg), Record());
    m_dlg.c_path_1cd.clear();
    EXPECT_EQ(designer::PendingUpdateRecord(m_dlg), "");
    EXPECT_FALSE(designer::IsUpdatePending(m_dlg));
    EXPECT_FALSE(designer::RecordPendingUpdate(Context()));
}

// A load leaves the record, written before its Designer starts; only a successful update takes it
// away again.
TEST_F(RunStateTest, ALoadLeavesTheRecordAndOnlyASuccessfulUpdateRemovesIt)
{
    const struct {
        const char* pszName;
        JobFunction job;
        const char* pszCommand;
        const char* pszAnswer;
        bool bRecordBefore;
        bool bRecordAfter;
        const char* pszEnd = "";  // how the stub ends: "" exits with 0
    } aCases[] = {
        {"job 0 loads", &CMyZarnellDlg::JobLoadCf, "LoadCfg", "Загрузка конфигурации успешно завершена\r\n", false, true},
        {"job 3 loads", &CMyZarnellDlg::JobLoadFiles, "LoadConfigFiles", "", false, true},
        {"job 3 that fails loaded perhaps", &CMyZarnellDlg::JobLoadFiles, "LoadConfigFiles", "Ошибка загрузки\r\n",
         false, true},
        {"job 1 dumps only", &CMyZarnellDlg::JobDump, "DumpConfigFiles", "", false, false},
        {"job 4 checks only", &CMyZarnellDlg::JobCheckModules, "CheckModules", "Ошибок не обнаружено\r\n", true, true},
        {"job 5 that fails", &CMyZarnellDlg::JobUpdateDbCfg, "UpdateDBCfg", "Ошибка обновления\r\n", true, true},
        {"job 5 updates", &CMyZarnellDlg::JobUpdateDbCfg, "UpdateDBCfg", "Обновление успешно завершено\r\n", true, false},
        // A Designer that crashed started all the same: what it loaded may be in the infobase.
        {"job 3 whose Designer crashed", &CMyZarnellDlg::JobLoadFiles, "LoadConfigFiles", "", false, true, "crash"},
        {"job 5 whose Designer crashed", &CMyZarnellDlg::JobUpdateDbCfg, "UpdateDBCfg", "Обновление успешно завершено\r\n",
         true, true, "crash"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        platform::DeleteFile(Record());
        if (c.bRecordBefore)
            WriteBytes(Record(), "an earlier load");
        Answer(c.pszCommand, c.pszAnswer);
        const std::string strEnd = Start(std::string("stub-end-") + c.pszCommand + ".txt");
        platform::DeleteFile(strEnd);
        if (*c.pszEnd != '\0')
            WriteBytes(strEnd, c.pszEnd);
        BeginPipeline();
        m_dlg.m_bRollbackNeeded = false;
        (m_dlg.*c.job)();
        EndPipeline();
        platform::DeleteFile(strEnd);
        EXPECT_EQ(Exists(Record()), c.bRecordAfter);
        EXPECT_EQ(m_dlg.m_bRollbackNeeded, c.job != &CMyZarnellDlg::JobDump) << "the Designer started";
    }
    // What it says to an administrator who finds it.
    ASSERT_TRUE(designer::RecordPendingUpdate(Context()));
    const std::string strRecord = ReadBytes(Record());
    EXPECT_EQ(strRecord.rfind("Конфигурация загружена, конфигурация базы данных еще не обновлена.\r\nЗапуск: ", 0), 0u)
        << Utf8(strRecord);
}

#ifndef _WIN32
// The record goes before the Designer of a load starts: a run killed while it loads has it. The
// stub answers with what it reads under its answer's name, here a link to the record.
TEST_F(RunStateTest, TheRecordIsThereWhenTheLoadStarts)
{
    ASSERT_EQ(symlink(platform::NativePath(Record()).c_str(), platform::NativePath(Start("stub-LoadConfigFiles.txt")).c_str()),
              0);
    m_dlg.JobLoadFiles();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText.rfind(
                  "Задание не выполнено:\nКонфигурация загружена, конфигурация базы данных еще не обновлена.\n", 0),
              0u)
        << Utf8(m_ui.m_aBoxes[0].strText);
}
#endif

// A record that cannot be written ends the load before the Designer starts, and the infobase is
// as it was: no rollback is owed.
TEST_F(RunStateTest, ARecordThatCannotBeWrittenEndsTheLoadBeforeTheDesigner)
{
    const std::string strText =
        "Задание не выполнено:\nОшибка записи файла отметки о загрузке конфигурации:\n" + Record() + "\n";
    for (bool bPipeline : {true, false}) {
        SCOPED_TRACE(bPipeline ? "pipeline, the file cannot be created" : "button, a folder in the record's place");
        ClearCalls();
        m_ui.m_aBoxes.clear();
        m_dlg.m_bRollbackNeeded = false;
        Answer("LoadConfigFiles", "");
        std::string strError;
        ASSERT_TRUE(m_dlg.InfobaseBackup(true, strError));
        if (bPipeline) {
            BeginPipeline();
            // With the copy made, the record's temporary file is the first file the job creates.
            platform::faults::Reset();
            platform::faults::FailNthCall(platform::Operation::Create, 1);
        } else {
            ASSERT_TRUE(platform::CreateDirectory(Record()));
        }
        m_dlg.JobLoadFiles();
        if (bPipeline) {
            EXPECT_TRUE(platform::faults::Fired());
            platform::faults::Reset();
            EXPECT_FALSE(m_dlg.m_bJobOk);
            std::string strLogged;
            for (char ch : strText)
                strLogged += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            EXPECT_EQ(EndPipeline(), strLogged);
            EXPECT_FALSE(Exists(Record()));
        } else {
            ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
            EXPECT_EQ(m_ui.m_aBoxes[0].strText, strText);
        }
        EXPECT_EQ(Calls(), "");
        EXPECT_FALSE(m_dlg.m_bRollbackNeeded);
    }
}

// A record that cannot be removed after a successful update costs the next run a check and an
// update it could have spared: the update stays a success, and the log names the file that stayed.
TEST_F(RunStateTest, ARecordThatCannotBeRemovedAfterTheUpdateIsNamedInTheLog)
{
    // A folder in the record's place: no system removes it as a file, not even for root.
    ASSERT_TRUE(platform::CreateDirectory(Record()));
    ASSERT_TRUE(designer::IsUpdatePending(m_dlg));
    Answer("UpdateDBCfg", "Обновление успешно завершено\r\n");
    BeginPipeline();
    m_dlg.JobUpdateDbCfg();
    const bool bOk = m_dlg.m_bJobOk;
    const std::string strLog = EndPipeline();
    EXPECT_TRUE(bOk);
    EXPECT_NE(strLog.find("Не удалось удалить файл отметки о загрузке конфигурации:\r\n" + Record() + "\r\n"),
              std::string::npos)
        << Utf8(strLog);
    EXPECT_TRUE(Exists(Record()));

    // Without the folder the same update removes the record and says nothing of it.
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(Utf8(platform::SystemPathForm(Record()))), error);
    ASSERT_FALSE(error);
    WriteBytes(Record(), "an earlier load");
    BeginPipeline();
    m_dlg.JobUpdateDbCfg();
    EXPECT_EQ(EndPipeline().find("Не удалось удалить файл отметки"), std::string::npos);
    EXPECT_FALSE(Exists(Record()));
}

// A load whose Designer never started loaded nothing: it leaves no record, and keeps one it found.
TEST_F(RunStateTest, ALoadWhoseDesignerNeverStartedLeavesNoRecord)
{
    m_dlg.c_path_exe = Start("нет\\1cv8.exe");
    for (bool bBefore : {false, true}) {
        SCOPED_TRACE(bBefore ? "a record of an earlier load" : "no record before");
        if (bBefore)
            WriteBytes(Record(), "an earlier load");
        m_dlg.m_bRollbackNeeded = false;
        BeginPipeline();
        m_dlg.JobLoadFiles();
        EXPECT_FALSE(m_dlg.m_bJobOk);
        EndPipeline();
        EXPECT_EQ(Exists(Record()), bBefore);
        EXPECT_FALSE(m_dlg.m_bRollbackNeeded);
    }
}

TEST_F(RunStateTest, AnEarlyStopIsNeverTakenWhileALoadWaitsForItsUpdate)
{
    WriteBytes(Record(), "a run killed after its load");
    m_dlg.b_load = m_dlg.b_check = m_dlg.b_update = 1;
    m_dlg.m_bNoChanges = true;
    BeginPipeline();
    m_dlg.JobLoadFiles();
    EXPECT_TRUE(m_dlg.m_bJobOk);
    EXPECT_EQ(EndPipeline(), "Изменение конфигурации не требуется, но загруженная ранее конфигурация еще не "
                             "перенесена в базу данных:\r\n" +
                                 Record() + "\r\nЗагрузка не нужна, программа продолжает работу.\r\n");
    // Nothing to load: the configuration is what the dump showed. The check and the update follow.
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(m_dlg.b_load + m_dlg.b_check + m_dlg.b_update, 3);
    EXPECT_TRUE(Exists(Record()));

    // Without the record the early stop is taken as before.
    platform::DeleteFile(Record());
    BeginPipeline();
    m_dlg.JobLoadFiles();
    EXPECT_EQ(EndPipeline(), "Изменение конфигурации не требуется, программа остановлена.\r\n");
    EXPECT_EQ(m_dlg.b_load + m_dlg.b_check + m_dlg.b_update, 0);
}

// The configuration rollback gives the configuration back: nothing waits any more. The file copy
// put back brings back what waited when it was made.
TEST_F(RunStateTest, ARollbackTakesTheRecordAlongWithTheLoad)
{
    const struct {
        const char* pszName;
        bool bDesignerRollbackWorks;
        bool bRecordWhenCopied;
        bool bRecordAfter;
    } aCases[] = {
        {"Designer rollback", true, true, false},
        {"file copy made before any load", false, false, false},
        {"file copy made while a load waited", false, true, true},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        platform::DeleteFile(Record());
        platform::DeleteFile(Copy());
        m_dlg.m_strInfobaseCopy.clear();
        if (c.bRecordWhenCopied)
            WriteBytes(Record(), "an earlier load");
        std::string strError;
        ASSERT_TRUE(m_dlg.InfobaseBackup(true, strError));
        WriteBytes(Record(), "this run's load");
        Answer("RollbackCfg", c.bDesignerRollbackWorks ? "Возврат к конфигурации БД успешно завершен\r\n" : "Ошибка\r\n");
        BeginPipeline();
        m_dlg.RollbackConfig();
        EXPECT_TRUE(m_dlg.m_bJobOk);
        EndPipeline();
        EXPECT_EQ(Exists(Record()), c.bRecordAfter);
    }

    // A copy of the time a load waited, put back after the update had removed the record: the
    // record comes back with it.
    platform::DeleteFile(Record());
    std::string strError;
    EXPECT_TRUE(m_dlg.InfobaseBackup(false, strError));
    EXPECT_TRUE(Exists(Record()));

    // A rollback that fails leaves the record: the next run must not take the load for done.
    m_dlg.m_strInfobaseCopy.clear();
    BeginPipeline();
    m_dlg.RollbackConfig();
    EXPECT_FALSE(m_dlg.m_bJobOk);
    EndPipeline();
    EXPECT_TRUE(Exists(Record()));

    // The test of the Designer's rollback, when it works, gives the configuration back too.
    Answer("RollbackCfg", "Возврат к конфигурации БД успешно завершен\r\n");
    m_dlg.TestRollbackCfg();
    EXPECT_FALSE(Exists(Record()));
}

// ---- the locks ----

TEST_F(RunStateTest, AFolderHasOneLockNameWhateverItsSpelling)
{
    const std::string strName = designer::FolderLockName(Start("dump"));
    ASSERT_FALSE(strName.empty());
    EXPECT_EQ(strName.rfind("zarnell-", 0), 0u);
    EXPECT_EQ(designer::FolderLockName(Start("dump\\")), strName);
    EXPECT_EQ(designer::FolderLockName(Start("base\\..\\dump")), strName);
    EXPECT_EQ(designer::FolderLockName(Start(".\\dump\\.")), strName);
    EXPECT_EQ(designer::FolderLockName("dump"), strName) << "relative to the current directory";
    EXPECT_NE(designer::FolderLockName(Start("base")), strName);
#ifndef _WIN32
    ASSERT_EQ(symlink(platform::NativePath(Start("dump")).c_str(), platform::NativePath(Start("link")).c_str()), 0);
    EXPECT_EQ(designer::FolderLockName(Start("link")), strName);
#else
    EXPECT_EQ(designer::FolderLockName(platform::UpperCase1251(Start("DUMP"))), strName);
#endif

    // A folder that does not exist yet goes by its parent and the names below, in any letter case.
    const std::string strMissing = designer::FolderLockName(Start("dump\\Новый\\выгрузка"));
    ASSERT_FALSE(strMissing.empty());
    EXPECT_EQ(strMissing.rfind(strName.substr(0, strName.size() - 5) + "-", 0), 0u) << strMissing;
    EXPECT_EQ(designer::FolderLockName(Start("base\\..\\dump\\НОВЫЙ\\Выгрузка\\")), strMissing);
    EXPECT_NE(designer::FolderLockName(Start("dump\\Новый\\другая")), strMissing);
    // "." and doubled separators below the folder that exists name nothing of their own.
    for (const char* pszSpelling : {"dump\\Новый\\.\\выгрузка", "dump\\.\\Новый\\выгрузка\\.", "dump\\Новый\\\\выгрузка"})
        EXPECT_EQ(designer::FolderLockName(Start(pszSpelling)), strMissing) << Utf8(pszSpelling);
#ifndef _WIN32
    // Below a ".." of a missing folder the path names a folder that is known by no parent yet: no name.
    for (const char* pszSpelling : {"dump\\Новый\\..\\выгрузка", "dump\\Новый\\..", "нет\\..\\dump\\выгрузка"})
        EXPECT_EQ(designer::FolderLockName(Start(pszSpelling)), "") << Utf8(pszSpelling);
#else
    // Windows takes ".." off the path by its letters before it looks for any folder.
    EXPECT_EQ(designer::FolderLockName(Start("dump\\Новый\\..\\выгрузка")), designer::FolderLockName(Start("dump\\выгрузка")));
    EXPECT_EQ(designer::FolderLockName(Start("нет\\..\\dump")), strName);
#endif
}

TEST_F(RunStateTest, ARunLockKeepsOutEveryOtherRunOnTheSameInfobaseOrDumpFolder)
{
    designer::CRunLock first;
    std::string strMessage;
    ASSERT_TRUE(first.Acquire(Context(), strMessage)) << Utf8(strMessage);

    // The other run: another start folder, the same folders under other spellings.
    CMyZarnellDlg other;
    other.m_strStartDir = m_dlg.m_strStartDir;
    const struct {
        const char* pszName;
        std::string strInfobase;
        std::string strDump;
        std::string strMessage;
    } aCases[] = {
        {"the same infobase", Start("base\\..\\base\\1Cv8.1CD"), Start("other-dump"),
         "Информационная база (параметр c_path_1cd) используется другим запуском программы:\n" +
             Start("base\\..\\base\\1Cv8.1CD") + "\n"},
        {"the same dump folder", Start("other-base\\1Cv8.1CD"), Start("dump\\"),
         "Каталог выгрузки (параметр c_path_mod) используется другим запуском программы:\n" + Start("dump\\") + "\n"},
        {"the first run's dump folder as its infobase folder", Start("dump\\1Cv8.1CD"), Start("other-dump"),
         "Информационная база (параметр c_path_1cd) используется другим запуском программы:\n" +
             Start("dump\\1Cv8.1CD") + "\n"},
    };
    ASSERT_TRUE(platform::CreateDirectory(Start("other-dump")));
    ASSERT_TRUE(platform::CreateDirectory(Start("other-base")));
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        other.c_path_1cd = c.strInfobase;
        other.c_path_mod = c.strDump;
        designer::CRunLock second;
        std::string strRefusal;
        EXPECT_FALSE(second.Acquire(ContextOf(other), strRefusal));
        EXPECT_EQ(strRefusal, c.strMessage) << Utf8(strRefusal);
    }
    // Folders of its own: no conflict, and its locks held nothing back when it was refused.
    other.c_path_1cd = Start("other-base\\1Cv8.1CD");
    other.c_path_mod = Start("other-dump");
    designer::CRunLock separate;
    EXPECT_TRUE(separate.Acquire(ContextOf(other), strMessage));

    // The first run's locks go with it.
    first = designer::CRunLock();
    designer::CRunLock again;
    EXPECT_TRUE(again.Acquire(Context(), strMessage)) << Utf8(strMessage);
}

// The dump folder that is the infobase's own folder (refused later by the clearing) takes one
// lock, not a second that the first would keep out.
TEST_F(RunStateTest, ADumpFolderThatIsTheInfobaseFolderNeedsOneLock)
{
    m_dlg.c_path_mod = Start("base");
    designer::CRunLock lock;
    std::string strMessage;
    platform::faults::Reset();
    EXPECT_TRUE(lock.Acquire(Context(), strMessage)) << Utf8(strMessage);
    EXPECT_EQ(platform::faults::CallCount(platform::Operation::Lock), 1);
    m_dlg.c_path_mod = Start("dump");
    EXPECT_TRUE(lock.Acquire(Context(), strMessage)) << "a second Acquire of one object lets go of the first";
    EXPECT_EQ(platform::faults::CallCount(platform::Operation::Lock), 3);
}

TEST_F(RunStateTest, ALockFileThatCannotBeMadeIsNamedAndNothingIsHeld)
{
    for (int nCall : {1, 2}) {
        SCOPED_TRACE(nCall);
        platform::faults::Reset();
        platform::faults::FailNthCall(platform::Operation::Lock, nCall);
        designer::CRunLock lock;
        std::string strMessage;
        EXPECT_FALSE(lock.Acquire(Context(), strMessage));
        EXPECT_EQ(strMessage.rfind("Ошибка создания файла блокировки запуска:\n", 0), 0u) << Utf8(strMessage);
        EXPECT_NE(strMessage.find("zarnell-"), std::string::npos) << Utf8(strMessage);
        platform::faults::Reset();
        // Nothing stayed held: the lock can be had at once.
        designer::CRunLock next;
        EXPECT_TRUE(next.Acquire(Context(), strMessage)) << Utf8(strMessage);
    }
}

// An operation started by its button while a run works on the same folders starts nothing and
// says why; in a pipeline, which holds the lock itself, the operations take none.
TEST_F(RunStateTest, AButtonWhileAnotherRunHoldsTheFoldersStartsNothing)
{
    designer::CRunLock run;
    std::string strMessage;
    ASSERT_TRUE(run.Acquire(Context(), strMessage));
    const std::string strInUse =
        "Информационная база (параметр c_path_1cd) используется другим запуском программы:\n" + m_dlg.c_path_1cd + "\n";
    const struct {
        const char* pszName;
        JobFunction operation;
    } aButtons[] = {
        {"job 0", &CMyZarnellDlg::JobLoadCf},          {"job 1", &CMyZarnellDlg::JobDump},
        {"job 3", &CMyZarnellDlg::JobLoadFiles},       {"job 4", &CMyZarnellDlg::JobCheckModules},
        {"job 5", &CMyZarnellDlg::JobUpdateDbCfg},     {"rollback", &CMyZarnellDlg::RollbackConfig},
        {"rollback test", &CMyZarnellDlg::TestRollbackCfg}, {"copy", &CMyZarnellDlg::CopyInfobase},
        {"restore", &CMyZarnellDlg::RestoreInfobaseCopy},
    };
    WriteBytes(Start("dump\\Модуль.txt"), "dumped");
    for (const auto& button : aButtons) {
        SCOPED_TRACE(button.pszName);
        m_ui.m_aBoxes.clear();
        (m_dlg.*button.operation)();
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, strInUse) << Utf8(m_ui.m_aBoxes[0].strText);
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
    }
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(Exists(Copy()));
    EXPECT_TRUE(Exists(Start("dump\\Модуль.txt")));

    // Inside a pipeline the jobs go on: the pipeline is the holder.
    Answer("CheckModules", "Ошибок не обнаружено\r\n");
    BeginPipeline();
    m_dlg.JobCheckModules();
    EXPECT_TRUE(m_dlg.m_bJobOk);
    EndPipeline();
    EXPECT_NE(Calls().find("/CheckModules"), std::string::npos);
}

}  // namespace
