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
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

using designertest::JobFunction;
using designertest::CJobStand;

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
    JobContext Context() { return ContextOf(m_stand); }
    // The dialog's infobase, parsed as its own operations parse it.
    JobContext ContextOf(CJobStand& dlg)
    {
        return JobContext{dlg, dlg.m_iniProject, dlg, m_reporter, m_ui, dlg.Context().infobase};
    }
    CSilentReporter m_reporter;
};

// ---- the record of a load ----

TEST_F(RunStateTest, TheRecordStandsBesideTheInfobaseFile)
{
    EXPECT_EQ(designer::PendingUpdateRecord(m_stand.Context()), Record());
    m_stand.c_path_1cd.clear();
    EXPECT_EQ(designer::PendingUpdateRecord(m_stand.Context()), "");
    EXPECT_FALSE(designer::IsUpdatePending(m_stand.Context()));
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
        {"job 0 loads", &CJobStand::JobLoadCf, "LoadCfg", "Загрузка конфигурации успешно завершена\r\n", false, true},
        {"job 3 loads", &CJobStand::JobLoadFiles, "LoadConfigFiles", "", false, true},
        {"job 3 that fails loaded perhaps", &CJobStand::JobLoadFiles, "LoadConfigFiles", "Ошибка загрузки\r\n",
         false, true},
        {"job 1 dumps only", &CJobStand::JobDump, "DumpConfigFiles", "", false, false},
        {"job 4 checks only", &CJobStand::JobCheckModules, "CheckModules", "Ошибок не обнаружено\r\n", true, true},
        {"job 5 that fails", &CJobStand::JobUpdateDbCfg, "UpdateDBCfg", "Ошибка обновления\r\n", true, true},
        {"job 5 updates", &CJobStand::JobUpdateDbCfg, "UpdateDBCfg", "Обновление успешно завершено\r\n", true, false},
        // A Designer that crashed started all the same: what it loaded may be in the infobase.
        {"job 3 whose Designer crashed", &CJobStand::JobLoadFiles, "LoadConfigFiles", "", false, true, "crash"},
        {"job 5 whose Designer crashed", &CJobStand::JobUpdateDbCfg, "UpdateDBCfg", "Обновление успешно завершено\r\n",
         true, true, "crash"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(testsupport::RemoveIfThere(Record()));
        if (c.bRecordBefore)
            WriteBytes(Record(), "an earlier load");
        Answer(c.pszCommand, c.pszAnswer);
        const std::string strEnd = Start(std::string("stub-end-") + c.pszCommand + ".txt");
        ASSERT_TRUE(testsupport::RemoveIfThere(strEnd));
        if (*c.pszEnd != '\0')
            WriteBytes(strEnd, c.pszEnd);
        BeginPipelineAfterDump();
        m_stand.m_bRollbackNeeded = false;
        (m_stand.*c.job)();
        EndPipeline();
        EXPECT_TRUE(testsupport::RemoveIfThere(strEnd));
        EXPECT_EQ(Exists(Record()), c.bRecordAfter);
        EXPECT_EQ(m_stand.m_bRollbackNeeded, c.job != &CJobStand::JobDump) << "the Designer started";
    }
    // What it says to an administrator who finds it.
    ASSERT_TRUE(designer::RecordPendingUpdate(Context()));
    const std::string strRecord = ReadBytes(Record());
    EXPECT_EQ(strRecord.rfind("Конфигурация загружена, конфигурация базы данных еще не обновлена.\r\nЗапуск: ", 0), 0u)
        << Utf8(strRecord);
}

// A load into a configuration extension waits for that extension's update only: the records of
// the configuration and of each extension stand apart, so that the update of one never takes away
// what tells that another still waits.
TEST_F(RunStateTest, EachTargetOfTheInfobaseHasARecordOfItsOwn)
{
    const std::string strConfigRecord = Record();
    m_stand.c_extension = "Исправления";
    const std::string strRecord = designer::PendingUpdateRecord(m_stand.Context());
    EXPECT_EQ(strRecord.rfind(strConfigRecord + "-", 0), 0u) << Utf8(strRecord);
    m_stand.c_extension = "ИСПРАВЛЕНИЯ";
    EXPECT_EQ(designer::PendingUpdateRecord(m_stand.Context()), strRecord) << "names compare case-blind";
    m_stand.c_extension = "Другое";
    EXPECT_NE(designer::PendingUpdateRecord(m_stand.Context()), strRecord);

    // The configuration's load waits; the extension's run neither sees its record nor removes it.
    m_stand.c_extension = "Исправления";
    WriteBytes(strConfigRecord, "the configuration's load");
    EXPECT_FALSE(designer::IsUpdatePending(m_stand.Context()));
    ASSERT_TRUE(designer::RecordPendingUpdate(Context()));
    EXPECT_NE(ReadBytes(strRecord).find("Расширение конфигурации: Исправления\r\n"), std::string::npos)
        << Utf8(ReadBytes(strRecord));
    EXPECT_TRUE(designer::IsUpdatePending(m_stand.Context()));
    Answer("CheckCanApplyConfigurationExtensions", "");
    Answer("UpdateDBCfg", "Обновление конфигурации базы данных успешно завершено\r\n");
    BeginPipelineAfterDump();
    m_stand.JobUpdateDbCfg();
    EndPipeline();
    EXPECT_TRUE(m_stand.m_last.Worked()) << Utf8(m_stand.m_last.strText);
    EXPECT_FALSE(Exists(strRecord)) << "the extension's update ends the extension's wait";
    EXPECT_EQ(ReadBytes(strConfigRecord), "the configuration's load") << "and leaves the configuration's";

    // The configuration's own run sees its record, and its update takes only that.
    ASSERT_TRUE(designer::RecordPendingUpdate(Context()));
    m_stand.c_extension.clear();
    EXPECT_TRUE(designer::IsUpdatePending(m_stand.Context()));
    BeginPipelineAfterDump();
    m_stand.JobUpdateDbCfg();
    EndPipeline();
    EXPECT_FALSE(Exists(strConfigRecord));
    EXPECT_TRUE(Exists(strRecord)) << "the extension's load still waits";
}

#ifndef _WIN32
// The record goes before the Designer of a load starts: a run killed while it loads has it. The
// stub answers with what it reads under its answer's name, here a link to the record.
TEST_F(RunStateTest, TheRecordIsThereWhenTheLoadStarts)
{
    ASSERT_EQ(symlink(platform::NativePath(Record()).c_str(), platform::NativePath(Start("stub-LoadConfigFiles.txt")).c_str()),
              0);
    m_stand.JobLoadFiles();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText.rfind(
                  "Задание не выполнено:\nКонфигурация загружена, конфигурация базы данных еще не обновлена.\n", 0),
              0u)
        << Utf8(m_ui.m_aBoxes[0].strText);
}
// A link planted under the record's name is replaced by the record, never written through: the
// file it points to keeps its bytes, and a dangling one makes nothing where it points.
TEST_F(RunStateTest, ALinkUnderTheRecordsNameIsReplacedNotFollowed)
{
    WriteBytes(Start("elsewhere.txt"), "someone's file");
    for (const char* pszTarget : {"elsewhere.txt", "nowhere.txt"}) {
        SCOPED_TRACE(pszTarget);
        ASSERT_TRUE(testsupport::RemoveIfThere(Record()));
        ASSERT_EQ(symlink(platform::NativePath(Start(pszTarget)).c_str(), platform::NativePath(Record()).c_str()), 0);
        Answer("LoadConfigFiles", "");
        BeginPipelineAfterDump();
        m_stand.JobLoadFiles();
        EXPECT_TRUE(m_stand.m_last.Worked());
        EndPipeline();
        EXPECT_NE(Calls().find("/LoadConfigFiles"), std::string::npos) << Utf8(Calls());

        struct stat status {};
        ASSERT_EQ(lstat(platform::NativePath(Record()).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << "the record is a file of its own";
        EXPECT_EQ(ReadBytes(Record()).rfind("Конфигурация загружена, конфигурация базы данных еще не обновлена.\r\n", 0), 0u);
        EXPECT_EQ(ReadBytes(Start("elsewhere.txt")), "someone's file");
        EXPECT_FALSE(Exists(Start("nowhere.txt")));
    }
}

#endif

// A record that cannot be written ends the load before the Designer starts, and the infobase is
// as it was: no rollback is owed.
TEST_F(RunStateTest, ARecordThatCannotBeWrittenEndsTheLoadBeforeTheDesigner)
{
    const std::string strText =
        "Задание не выполнено:\nОшибка записи файла отметки о загрузке конфигурации:\n" + platform::SystemPathForm(Record()) + "\n";
    for (bool bPipeline : {true, false}) {
        SCOPED_TRACE(bPipeline ? "pipeline, the file cannot be created" : "button, a folder in the record's place");
        ClearCalls();
        m_ui.m_aBoxes.clear();
        m_stand.m_bRollbackNeeded = false;
        Answer("LoadConfigFiles", "");
        std::string strError;
        ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
        if (bPipeline) {
            BeginPipelineAfterDump();
            // With the copy made, the record's temporary file is the first file the job creates.
            platform::faults::Reset();
            platform::faults::FailNthCall(platform::Operation::Create, 1);
        } else {
            ASSERT_TRUE(platform::CreateDirectory(Record()));
        }
        m_stand.JobLoadFiles();
        if (bPipeline) {
            EXPECT_TRUE(platform::faults::Fired());
            platform::faults::Reset();
            EXPECT_FALSE(m_stand.m_last.Worked());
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
        EXPECT_FALSE(m_stand.m_bRollbackNeeded);
    }
}

// A record that cannot be removed after a successful update costs the next run a check and an
// update it could have spared: the update stays a success, and the log names the file that stayed.
TEST_F(RunStateTest, ARecordThatCannotBeRemovedAfterTheUpdateIsNamedInTheLog)
{
    // A folder in the record's place: no system removes it as a file, not even for root.
    ASSERT_TRUE(platform::CreateDirectory(Record()));
    ASSERT_TRUE(designer::IsUpdatePending(m_stand.Context()));
    Answer("UpdateDBCfg", "Обновление успешно завершено\r\n");
    BeginPipeline();
    m_stand.JobUpdateDbCfg();
    const bool bOk = m_stand.m_last.Worked();
    const std::string strLog = EndPipeline();
    EXPECT_TRUE(bOk);
    EXPECT_NE(strLog.find("Не удалось удалить файл отметки о загрузке конфигурации:\r\n" + platform::SystemPathForm(Record()) + "\r\n"),
              std::string::npos)
        << Utf8(strLog);
    EXPECT_TRUE(Exists(Record()));

    // Without the folder the same update removes the record and says nothing of it.
    std::error_code error;
    std::filesystem::remove(std::filesystem::u8path(Utf8(platform::SystemPathForm(Record()))), error);
    ASSERT_FALSE(error);
    WriteBytes(Record(), "an earlier load");
    BeginPipeline();
    m_stand.JobUpdateDbCfg();
    EXPECT_EQ(EndPipeline().find("Не удалось удалить файл отметки"), std::string::npos);
    EXPECT_FALSE(Exists(Record()));
}

// A load whose Designer never started loaded nothing: it leaves no record, and keeps one it found.
TEST_F(RunStateTest, ALoadWhoseDesignerNeverStartedLeavesNoRecord)
{
    m_stand.c_path_exe = Start("нет\\1cv8.exe");
    for (bool bBefore : {false, true}) {
        SCOPED_TRACE(bBefore ? "a record of an earlier load" : "no record before");
        if (bBefore)
            WriteBytes(Record(), "an earlier load");
        m_stand.m_bRollbackNeeded = false;
        BeginPipelineAfterDump();
        m_stand.JobLoadFiles();
        EXPECT_FALSE(m_stand.m_last.Worked());
        EndPipeline();
        EXPECT_EQ(Exists(Record()), bBefore);
        EXPECT_FALSE(m_stand.m_bRollbackNeeded);
    }
}

TEST_F(RunStateTest, AnEarlyStopIsNeverTakenWhileALoadWaitsForItsUpdate)
{
    WriteBytes(Record(), "a run killed after its load");
    m_stand.b_load = m_stand.b_check = m_stand.b_update = 1;
    m_stand.m_bNoChanges = true;
    BeginPipelineAfterDump();
    m_stand.JobLoadFiles();
    EXPECT_TRUE(m_stand.m_last.Worked());
    EXPECT_EQ(EndPipeline(), "Изменение конфигурации не требуется, но загруженная ранее конфигурация еще не "
                             "перенесена в базу данных:\r\n" +
                                 platform::SystemPathForm(Record()) + "\r\nЗагрузка не нужна, программа продолжает работу.\r\n");
    // Nothing to load: the configuration is what the dump showed. The check and the update follow.
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(m_stand.b_load + m_stand.b_check + m_stand.b_update, 3);
    EXPECT_TRUE(Exists(Record()));

    // Without the record the early stop is taken as before.
    ASSERT_TRUE(platform::DeleteFile(Record()));
    BeginPipelineAfterDump();
    m_stand.JobLoadFiles();
    EXPECT_EQ(EndPipeline(), "Изменение конфигурации не требуется, программа остановлена.\r\n");
    EXPECT_EQ(m_stand.b_load + m_stand.b_check + m_stand.b_update, 0);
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
        ASSERT_TRUE(testsupport::RemoveIfThere(Record()));
        ASSERT_TRUE(testsupport::RemoveIfThere(Copy()));
        m_stand.m_strInfobaseCopy.clear();
        if (c.bRecordWhenCopied)
            WriteBytes(Record(), "an earlier load");
        std::string strError;
        ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
        WriteBytes(Record(), "this run's load");
        Answer("RollbackCfg", c.bDesignerRollbackWorks ? "Возврат к конфигурации БД успешно завершен\r\n" : "Ошибка\r\n");
        BeginPipeline();
        m_stand.RollbackConfig();
        EXPECT_TRUE(m_stand.m_last.Worked());
        EndPipeline();
        EXPECT_EQ(Exists(Record()), c.bRecordAfter);
    }

    // A copy of the time a load waited, put back after the update had removed the record: the
    // record comes back with it.
    ASSERT_TRUE(testsupport::RemoveIfThere(Record()));
    std::string strError;
    EXPECT_TRUE(m_stand.InfobaseBackup(false, strError));
    EXPECT_TRUE(Exists(Record()));

    // A rollback that fails leaves the record: the next run must not take the load for done.
    m_stand.m_strInfobaseCopy.clear();
    BeginPipeline();
    m_stand.RollbackConfig();
    EXPECT_FALSE(m_stand.m_last.Worked());
    EndPipeline();
    EXPECT_TRUE(Exists(Record()));

    // The test of the Designer's rollback, when it works, gives the configuration back too.
    Answer("RollbackCfg", "Возврат к конфигурации БД успешно завершен\r\n");
    m_stand.TestRollbackCfg();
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
    CJobStand other{m_ui};
    other.m_strStartDir = m_stand.m_strStartDir;
    const struct {
        const char* pszName;
        std::string strInfobase;
        std::string strDump;
        std::string strMessage;
    } aCases[] = {
        {"the same infobase", Start("base\\..\\base\\1Cv8.1CD"), Start("other-dump"),
         "Информационная база (параметр c_path_1cd) используется другим запуском программы:\n" +
             platform::SystemPathForm(Start("base\\..\\base\\1Cv8.1CD")) + "\n"},
        {"the same dump folder", Start("other-base\\1Cv8.1CD"), Start("dump\\"),
         "Каталог выгрузки (параметр c_path_mod) используется другим запуском программы:\n" + platform::SystemPathForm(Start("dump\\")) + "\n"},
        {"the first run's dump folder as its infobase folder", Start("dump\\1Cv8.1CD"), Start("other-dump"),
         "Информационная база (параметр c_path_1cd) используется другим запуском программы:\n" +
             platform::SystemPathForm(Start("dump\\1Cv8.1CD")) + "\n"},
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
    m_stand.c_path_mod = Start("base");
    designer::CRunLock lock;
    std::string strMessage;
    platform::faults::Reset();
    EXPECT_TRUE(lock.Acquire(Context(), strMessage)) << Utf8(strMessage);
    EXPECT_EQ(platform::faults::CallCount(platform::Operation::Lock), 1);
    m_stand.c_path_mod = Start("dump");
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

// The locks live in Zarnell's own folder: where that is refused (a file under its name, a link, a
// folder others may enter, or a failure of the system), no lock is had and the message names the
// lock file that could not be made there.
TEST_F(RunStateTest, ALockInAStateFolderThatIsRefusedIsNamedAndNothingIsHeld)
{
    WriteBytes(Start("state-file"), "someone's file");
#ifndef _WIN32
    ASSERT_TRUE(platform::CreateDirectory(Start("elsewhere")));
    ASSERT_EQ(chmod(platform::NativePath(Start("elsewhere")).c_str(), 0700), 0);
    ASSERT_EQ(symlink(platform::NativePath(Start("elsewhere")).c_str(), platform::NativePath(Start("state-link")).c_str()), 0);
    ASSERT_TRUE(platform::CreateDirectory(Start("state-open")));
    ASSERT_EQ(chmod(platform::NativePath(Start("state-open")).c_str(), 0755), 0);
#endif
    const struct {
        const char* pszFolder;
        bool bSeam;
    } aCases[] = {
        {"state-file", false},
#ifndef _WIN32
        {"state-link", false},
        {"state-open", false},
#endif
        {"state-new", true},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszFolder);
        const testsupport::CScopedVariable state("ZARNELL_STATE_DIR", platform::SystemPathForm(Start(c.pszFolder)));
        if (c.bSeam)
            platform::faults::FailNthCall(platform::Operation::StateFolder, 1);
        designer::CRunLock lock;
        std::string strMessage;
        EXPECT_FALSE(lock.Acquire(Context(), strMessage));
        platform::faults::Reset();
        const std::string strShown = platform::SystemPathForm(strMessage);
        EXPECT_EQ(strShown.rfind(platform::SystemPathForm("Ошибка создания файла блокировки запуска:\n" +
                                                          Start(c.pszFolder) + "\\zarnell-"),
                                 0),
                  0u)
            << Utf8(strMessage);
    }
#ifndef _WIN32
    EXPECT_TRUE(platform::FindFiles(Start("elsewhere\\*")).empty()) << "nothing made through the link";
#endif
    EXPECT_EQ(ReadBytes(Start("state-file")), "someone's file");
}

// An operation started by its button while a run works on the same folders starts nothing and
// says why; in a pipeline, which holds the lock itself, the operations take none.
TEST_F(RunStateTest, AButtonWhileAnotherRunHoldsTheFoldersStartsNothing)
{
    designer::CRunLock run;
    std::string strMessage;
    ASSERT_TRUE(run.Acquire(Context(), strMessage));
    const std::string strInUse =
        "Информационная база (параметр c_path_1cd) используется другим запуском программы:\n" + platform::SystemPathForm(m_stand.c_path_1cd) + "\n";
    const struct {
        const char* pszName;
        JobFunction operation;
    } aButtons[] = {
        {"job 0", &CJobStand::JobLoadCf},          {"job 1", &CJobStand::JobDump},
        {"job 3", &CJobStand::JobLoadFiles},       {"job 4", &CJobStand::JobCheckModules},
        {"job 5", &CJobStand::JobUpdateDbCfg},     {"rollback", &CJobStand::RollbackConfig},
        {"rollback test", &CJobStand::TestRollbackCfg}, {"copy", &CJobStand::CopyInfobase},
        {"restore", &CJobStand::RestoreInfobaseCopy},
    };
    WriteBytes(Start("dump\\Модуль.txt"), "dumped");
    for (const auto& button : aButtons) {
        SCOPED_TRACE(button.pszName);
        m_ui.m_aBoxes.clear();
        (m_stand.*button.operation)();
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
    m_stand.JobCheckModules();
    EXPECT_TRUE(m_stand.m_last.Worked());
    EndPipeline();
    EXPECT_NE(Calls().find("/CheckModules"), std::string::npos);
}

}  // namespace
