// An infobase of a server through the answering stub: how it is addressed, its secrets masked, its
// copy made and restored by the Designer, and the settings that only a server infobase needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using designertest::kPassword;
using testsupport::Exists;
using testsupport::Utf8;

namespace {

const char kDump[] = "a dump of the whole infobase, users and passwords included";

class ServerInfobaseTest : public designertest::DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        // An infobase of its own for each test folder: the run lock of a server infobase is shared by
        // every process on the machine, and the tests of several processes run at once.
        const std::string strStart = m_stand.m_strStartDir;
        m_strBase = "trade-" + strStart.substr(strStart.find_last_of("\\/") + 1);
        m_strServer = "Srvr=\"app01:1541\";Ref=\"" + m_strBase + "\";";
        m_stand.c_path_1cd = m_strServer;
        // Every dump of the stub writes this into the file it is given, unless a test says otherwise.
        testsupport::WriteBytes(Start("stub-file-DumpIB.txt"), kDump);
    }
    // The names of the copy and the record: the infobase's key, readable, and its hash.
    std::string Stem() const
    {
        const std::string strName = platform::LowerCase1251(m_strBase);
        return "app01_1541_" + strName + "-" + designer::NameHash("srvr:app01:1541/" + strName);
    }
    std::string DtName() const { return Stem() + ".dt"; }
    std::string DtCopy() const { return m_stand.m_strStartDir + "\\" + DtName(); }
    std::string DtArg() const { return platform::SystemPathForm(DtCopy()); }
    // The fresh name the Designer dumps into, in a folder of the program's own beside the copy.
    std::string DropArg() const { return platform::SystemPathForm(DtCopy() + ".tmp\\" + DtName()); }
    // The start folder's names that a dump leaves beside the copy (its folder included).
    std::vector<std::string> NamesBesideTheCopy() const
    {
        return testsupport::SortedFileNames(DtCopy() + "*");
    }
    std::string ShownBase(const std::string& strCode = "") const
    {
        return "\"" + m_stand.c_path_exe + "\" DESIGNER /S\"app01:1541\\" + m_strBase + "\" /N\"Администратор\" /P\"****\"" +
               (strCode.empty() ? "" : " /UC\"****\"");
    }

    std::string m_strBase;
    std::string m_strServer;
};

TEST_F(ServerInfobaseTest, JobsAddressTheServerAndMaskThePermissionCode)
{
    m_stand.c_uc = "код-123";
    m_stand.JobCheckModules();
    // The copy comes first (the stub writes no answer, so it fails and the job never runs).
    EXPECT_EQ(Calls(), "DESIGNER|/Sapp01:1541\\" + m_strBase + "|/NАдминистратор|/P" + std::string(kPassword) +
                           "|/UCкод-123|/OutDumpIB.txt|/DumpIB|" + DropArg() + "\n")
        << Utf8(Calls());
    const std::string strBoxes = AllBoxTexts();
    EXPECT_EQ(strBoxes.find("код-123"), std::string::npos) << Utf8(strBoxes);
    EXPECT_EQ(m_stand.m_strCmdLine.find("код-123"), std::string::npos);
    EXPECT_EQ(m_stand.m_strCmdLine, ShownBase("x") + " /Out\"DumpIB.txt\" /DumpIB \"" + DropArg() + "\"")
        << Utf8(m_stand.m_strCmdLine);
}

TEST_F(ServerInfobaseTest, TheCopyIsADumpOfTheInfobaseMadeOnceAndRestoredFromTheSameFile)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    Answer("RestoreIB", "Загрузка информационной базы успешно завершена\r\n");
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError)) << Utf8(strError);
    EXPECT_EQ(m_stand.m_strInfobaseCopy, DtCopy());
    EXPECT_EQ(testsupport::ReadBytes(DtCopy()), kDump);
    EXPECT_EQ(NamesBesideTheCopy(), std::vector<std::string>{DtName()});
    ClearCalls();
    EXPECT_TRUE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(Calls(), "") << "made once in a run";

    EXPECT_TRUE(m_stand.InfobaseBackup(false, strError)) << Utf8(strError);
    EXPECT_NE(Calls().find("|/OutRestoreIB.txt|/RestoreIB|" + DtArg() + "\n"), std::string::npos) << Utf8(Calls());

    // Another infobase's copy is never restored over this one.
    m_stand.c_path_1cd = "Srvr=app02;Ref=trade;";
    ClearCalls();
    EXPECT_FALSE(m_stand.InfobaseBackup(false, strError));
    EXPECT_EQ(Calls(), "");
    EXPECT_NE(strError.find("еще НЕ создана"), std::string::npos) << Utf8(strError);
}

TEST_F(ServerInfobaseTest, AFailedDumpIsAFailedCopyWithTheDesignersWords)
{
    Answer("DumpIB", "Ошибка исключительной блокировки информационной базы.\r\nСеанс 3: Иванов\r\n");
    std::string strError;
    EXPECT_FALSE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(m_stand.m_strInfobaseCopy, "");
    // The Designer's lines as every verdict shows them, in lower case.
    EXPECT_EQ(strError, "Ошибка создания резервной копии базы:\napp01:1541\\" + m_strBase + "\n"
                        "ошибка исключительной блокировки информационной базы.\nсеанс 3: иванов\n")
        << Utf8(strError);
}

// An old answer that cannot be removed would be read as this copy's: the copy, and its restore,
// fail before the Designer starts. A folder of the answer's name: no system removes it as a file.
TEST_F(ServerInfobaseTest, AnOldAnswerThatCannotBeRemovedFailsTheCopyBeforeTheDesigner)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    Answer("RestoreIB", "Загрузка информационной базы успешно завершена\r\n");
    auto RemoveFolder = [this](const char* pszName) {
        std::error_code error;
        std::filesystem::remove(std::filesystem::u8path(Utf8(platform::SystemPathForm(Start(pszName)))), error);
        ASSERT_FALSE(error);
    };
    std::string strError;
    ASSERT_TRUE(platform::CreateDirectory(Start("DumpIB.txt")));
    EXPECT_FALSE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(m_stand.m_strInfobaseCopy, "");
    EXPECT_EQ(strError.rfind("Ошибка создания резервной копии базы:\napp01:1541\\" + m_strBase + "\nОшибка выполнения команды:\n", 0), 0u)
        << Utf8(strError);
    RemoveFolder("DumpIB.txt");

    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError)) << Utf8(strError);
    testsupport::WriteBytes(DtCopy(), "dump");
    ASSERT_TRUE(platform::CreateDirectory(Start("RestoreIB.txt")));
    ClearCalls();
    strError.clear();
    EXPECT_FALSE(m_stand.InfobaseBackup(false, strError));
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(strError.rfind("Ошибка восстановления резервной копии базы:\napp01:1541\\" + m_strBase + "\nОшибка выполнения команды:\n", 0), 0u)
        << Utf8(strError);
    RemoveFolder("RestoreIB.txt");
}

// In a pipeline box 1009 shows the job's command again once the copy is made, since the job's
// verdicts quote it; the copy's answer does not stay behind.
TEST_F(ServerInfobaseTest, InAPipelineTheJobsCommandIsShownAgainAfterTheCopy)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    Answer("CheckModules", "Ошибок не обнаружено\r\n");
    BeginPipeline();
    m_stand.JobCheckModules();
    EndPipeline();
    EXPECT_NE(Calls().find("|/DumpIB|"), std::string::npos) << Utf8(Calls());
    EXPECT_NE(Calls().find("|/CheckModules"), std::string::npos) << Utf8(Calls());
    EXPECT_EQ(m_stand.m_strCmdLine.find("/DumpIB"), std::string::npos) << Utf8(m_stand.m_strCmdLine);
    EXPECT_NE(m_stand.m_strCmdLine.find("/CheckModules"), std::string::npos) << Utf8(m_stand.m_strCmdLine);
    EXPECT_FALSE(Exists(Start("DumpIB.txt")));
}

// A dump that failed leaves no copy of this run, whatever file of its name it left behind: that file
// is never restored over the infobase, even where an earlier dump of the run succeeded.
TEST_F(ServerInfobaseTest, AFileLeftByAFailedDumpIsNeverRestored)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError)) << Utf8(strError);
    ASSERT_EQ(m_stand.m_strInfobaseCopy, DtCopy());
    // Without the copy of this run the next call dumps again.
    ASSERT_TRUE(platform::DeleteFile(DtCopy()));
    Answer("DumpIB", "Ошибка записи файла\r\n");
    EXPECT_FALSE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(m_stand.m_strInfobaseCopy, "");
    testsupport::WriteBytes(DtCopy(), "half a dump");
    ClearCalls();
    strError.clear();
    EXPECT_FALSE(m_stand.InfobaseBackup(false, strError));
    EXPECT_EQ(Calls(), "");
    EXPECT_NE(strError.find("еще НЕ создана"), std::string::npos) << Utf8(strError);
}

// The buttons that copy and restore start the Designer with nothing checked before them: the copy
// refuses what would break its command line itself.
TEST_F(ServerInfobaseTest, TheCopyButtonsRefuseASettingThatWouldBreakTheCommand)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    m_stand.c_uc = "a\"b";
    m_stand.CopyInfobase();
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(m_stand.m_strInfobaseCopy, "");
    EXPECT_NE(AllBoxTexts().find("Недопустимый символ \" в параметре c_uc\n"), std::string::npos) << Utf8(AllBoxTexts());
}

// The copy button holds the run lock of the infobase until the copy has ended: another run that
// tries it while the Designer dumps is kept out. The stub's dump waits until that try is over;
// afterwards the lock is free again.
TEST_F(ServerInfobaseTest, TheCopyButtonHoldsTheRunLockWhileTheCopyRuns)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    testsupport::WriteBytes(Start("stub-end-DumpIB.txt"), "wait stub-go.txt");
    const std::string strLock = m_stand.Context().infobase.LockName();
    const std::string strWaiting = Start("stub-waiting-DumpIB.txt");
    const std::string strGo = Start("stub-go.txt");
    bool bDumping = false;
    platform::CNamedLock::Result during = platform::CNamedLock::Result::Held;
    std::thread other([&] {
        // Waits for the fact that the dump runs; the bound only keeps a broken test from hanging.
        for (int n = 0; n < 12000 && !platform::FileExists(strWaiting); ++n)
            platform::Sleep(10);
        bDumping = platform::FileExists(strWaiting);
        platform::CNamedLock lock;
        during = lock.Acquire(strLock);
        lock.Release();
        testsupport::WriteBytes(strGo, "go");
    });
    m_stand.CopyInfobase();
    other.join();
    // Tidying: the folder goes with the test.
    static_cast<void>(platform::DeleteFile(Start("stub-end-DumpIB.txt")));

    ASSERT_TRUE(bDumping) << "the copy's Designer never ran: " << Utf8(AllBoxTexts());
    EXPECT_EQ(during, platform::CNamedLock::Result::InUse) << "another run got in while the copy ran";
    EXPECT_EQ(testsupport::ReadBytes(DtCopy()), kDump);
    EXPECT_NE(AllBoxTexts().find("Создана резервная копия базы данных:\n" + DtArg()), std::string::npos)
        << Utf8(AllBoxTexts());
    platform::CNamedLock after;
    EXPECT_EQ(after.Acquire(strLock), platform::CNamedLock::Result::Held) << "the button let the lock go";
}

// A Designer that crashed or was ended made no copy, whatever answer it had written by then.
TEST_F(ServerInfobaseTest, ADumpWhoseDesignerCrashedIsNoCopy)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    testsupport::WriteBytes(Start("stub-end-DumpIB.txt"), "crash");
    std::string strError;
    EXPECT_FALSE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(m_stand.m_strInfobaseCopy, "");
    EXPECT_NE(strError.find("Ошибка создания резервной копии базы:\n"), std::string::npos) << Utf8(strError);
    // Tidying: the folder goes with the test.
    static_cast<void>(platform::DeleteFile(Start("stub-end-DumpIB.txt")));
}

TEST_F(ServerInfobaseTest, TheUpdateEndsTheSessionsOnlyWhereAsked)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    for (int nTerminate : {0, 1}) {
        m_stand.b_terminate = nTerminate;
        ClearCalls();
        m_stand.JobUpdateDbCfg();
        const std::string strCalls = Calls();
        EXPECT_EQ(strCalls.find("|/UpdateDBCfg|-SessionTerminate|force\n") != std::string::npos, nTerminate == 1)
            << Utf8(strCalls);
        EXPECT_NE(strCalls.find("|/UpdateDBCfg"), std::string::npos) << Utf8(strCalls);
    }
}

// Refused before the Designer starts, naming the setting.
TEST_F(ServerInfobaseTest, SettingsThatCannotReachTheDesignerWholeAreRefused)
{
    const struct {
        std::string strInfobase;
        const char* pszCode;
        int nTerminate;
        const char* pszMessage;
    } aCases[] = {
        {"Srvr=app01;", "", 0, "Неверная строка соединения в параметре c_path_1cd: нет ключа Ref\n"},
        {"Srvr=\"a\"\"b\";Ref=c;", "", 0, "Неверная строка соединения в параметре c_path_1cd: недопустимый символ в значении srvr\n"},
        {m_strServer, "a\"b", 0, "Недопустимый символ \" в параметре c_uc\n"},
        {m_strServer, "", -1, "Недопустимое значение параметра b_terminate (допустимы 0 и 1)\n"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszMessage);
        m_stand.c_path_1cd = c.strInfobase;
        m_stand.c_uc = c.pszCode;
        m_stand.b_terminate = c.nTerminate;
        ClearCalls();
        m_ui.m_aBoxes.clear();
        m_stand.JobDump();
        EXPECT_EQ(Calls(), "");
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, std::string("Задание не выполнено:\n") + c.pszMessage)
            << Utf8(m_ui.m_aBoxes[0].strText);
    }
}

// The copy is the program's own file: the Designer dumps into a fresh name beside it, and only a
// dump judged whole takes the copy's name. Whatever failed, an earlier copy stays as it was and
// nothing of the dump stays beside it.
TEST_F(ServerInfobaseTest, ADumpThatFailedLeavesAnEarlierCopyAsItWas)
{
    const std::string strSuccess = "Выгрузка информационной базы успешно завершена\r\n";
    const std::string strNotWritten = "Файл выгрузки не записан:\n" + DtArg() + "\n";
    const struct {
        const char* pszName;
        std::string strAnswer;
        const char* pszFile;  // what the stub writes into the name it is given; null: nothing
        const char* pszEnd;   // how the stub ends; null: exit code 0
        std::string strDetail;  // the end of the message; empty: not checked
    } aCases[] = {
        {"the Designer's error", "Ошибка записи файла выгрузки\r\n", "half a dump", nullptr,
         "ошибка записи файла выгрузки\n"},
        {"success said, nothing written", strSuccess, nullptr, nullptr, strNotWritten},
        {"success said, an empty file", strSuccess, "", nullptr, strNotWritten},
        {"success said, then a crash", strSuccess, "half a dump", "crash", ""},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        testsupport::WriteBytes(DtCopy(), "an earlier copy");
        Answer("DumpIB", c.strAnswer);
        ASSERT_TRUE(testsupport::RemoveIfThere(Start("stub-file-DumpIB.txt")));
        if (c.pszFile != nullptr)
            testsupport::WriteBytes(Start("stub-file-DumpIB.txt"), c.pszFile);
        ASSERT_TRUE(testsupport::RemoveIfThere(Start("stub-end-DumpIB.txt")));
        if (c.pszEnd != nullptr)
            testsupport::WriteBytes(Start("stub-end-DumpIB.txt"), c.pszEnd);
        ClearCalls();
        std::string strError;
        EXPECT_FALSE(m_stand.InfobaseBackup(true, strError));
        EXPECT_NE(Calls().find("|/DumpIB|" + DropArg() + "\n"), std::string::npos) << Utf8(Calls());
        EXPECT_EQ(m_stand.m_strInfobaseCopy, "");
        EXPECT_EQ(strError.rfind("Ошибка создания резервной копии базы:\napp01:1541\\" + m_strBase + "\n", 0), 0u)
            << Utf8(strError);
        if (!c.strDetail.empty()) {
            ASSERT_GE(strError.size(), c.strDetail.size());
            EXPECT_EQ(strError.substr(strError.size() - c.strDetail.size()), c.strDetail) << Utf8(strError);
        }
        EXPECT_EQ(testsupport::ReadBytes(DtCopy()), "an earlier copy");
        EXPECT_EQ(NamesBesideTheCopy(), std::vector<std::string>{DtName()});
    }
    // Tidying: the folder goes with the test.
    static_cast<void>(platform::DeleteFile(Start("stub-end-DumpIB.txt")));
}

// The new steps of the copy fail in turn through the fault seam: the fresh name that cannot be made
// refuses the copy before the Designer starts; a dump that cannot be put on disk or moved over the
// copy's name is no copy. An earlier copy stays, and nothing of the dump.
TEST_F(ServerInfobaseTest, TheCopysOwnStepsThatFailLeaveAnEarlierCopy)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    for (const platform::Operation op :
         {platform::Operation::Create, platform::Operation::Sync, platform::Operation::Rename}) {
        SCOPED_TRACE(platform::OperationName(op));
        testsupport::WriteBytes(DtCopy(), "an earlier copy");
        ClearCalls();
        platform::faults::Reset();
        // The copy's own call, by its name: other files' calls of op come and go.
        platform::faults::FailCallOn(op, DtName());
        std::string strError;
        EXPECT_FALSE(m_stand.InfobaseBackup(true, strError));
        EXPECT_TRUE(platform::faults::Fired());
        platform::faults::Reset();
        EXPECT_EQ(Calls().empty(), op == platform::Operation::Create) << Utf8(Calls());
        EXPECT_EQ(strError, "Ошибка создания резервной копии базы:\napp01:1541\\" + m_strBase +
                                "\nФайл выгрузки не записан:\n" + DtArg() + "\n")
            << Utf8(strError);
        EXPECT_EQ(m_stand.m_strInfobaseCopy, "");
        EXPECT_EQ(testsupport::ReadBytes(DtCopy()), "an earlier copy");
        EXPECT_EQ(NamesBesideTheCopy(), std::vector<std::string>{DtName()});
    }
    // Once nothing fails, the dump is the copy; the restore reads the copy's name.
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError)) << Utf8(strError);
    EXPECT_EQ(testsupport::ReadBytes(DtCopy()), kDump);
    Answer("RestoreIB", "Загрузка информационной базы успешно завершена\r\n");
    ClearCalls();
    EXPECT_TRUE(m_stand.InfobaseBackup(false, strError)) << Utf8(strError);
    EXPECT_NE(Calls().find("|/RestoreIB|" + DtArg() + "\n"), std::string::npos) << Utf8(Calls());
}

#ifndef _WIN32
mode_t ModeOf(const std::string& strPath)
{
    struct stat status {};
    return lstat(platform::NativePath(strPath).c_str(), &status) == 0 ? status.st_mode : 0;
}

// A link planted under the copy's name never gets the dump, users and passwords included: the name
// gets a file of its own, the owner's alone, whatever mode the Designer wrote it with.
TEST_F(ServerInfobaseTest, ALinkPlantedUnderTheCopysNameIsReplacedNotWrittenThrough)
{
    testsupport::WriteBytes(Start("victim"), "victim's bytes");
    ASSERT_EQ(symlink(platform::NativePath(Start("victim")).c_str(), platform::NativePath(DtCopy()).c_str()), 0);
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    const mode_t nMask = umask(022);
    std::string strError;
    const bool bMade = m_stand.InfobaseBackup(true, strError);
    umask(nMask);
    ASSERT_TRUE(bMade) << Utf8(strError);
    EXPECT_EQ(testsupport::ReadBytes(Start("victim")), "victim's bytes");
    EXPECT_TRUE(S_ISREG(ModeOf(DtCopy())));
    EXPECT_EQ(ModeOf(DtCopy()) & 07777, 0600u);
    EXPECT_EQ(testsupport::ReadBytes(DtCopy()), kDump);
    EXPECT_EQ(NamesBesideTheCopy(), std::vector<std::string>{DtName()});
}
#endif

// ---- the log of a rollback whose restore from the dump fails ----

// The log tells what happened in the order it happened, each message on lines of its own: the
// Designer's rollback verdict, the restore that follows it and how it failed, the end.
TEST_F(ServerInfobaseTest, ARollbackWhoseRestoreFailsIsLoggedInTheOrderItHappened)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError)) << Utf8(strError);
    Answer("RollbackCfg", "Ошибка отката\r\n");
    Answer("RestoreIB", "Ошибка исключительной блокировки информационной базы.\r\n");
    BeginPipeline();
    m_stand.RollbackConfig();
    EXPECT_FALSE(m_stand.m_last.Worked());
    const std::string strLog = EndPipeline();
    EXPECT_EQ(strLog, "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n"
                      "Восстановление (Rollback) не выполнено:\r\n"
                      "ошибка отката\r\n"
                      "\r\nВыполняю откат базы данных (1cd) ...\r\n"
                      "Ошибка восстановления резервной копии базы:\r\n"
                      "app01:1541\\" + m_strBase + "\r\n"
                      "ошибка исключительной блокировки информационной базы.\r\n"
                      "\r\nОшибка восстановления конфигурации!\r\n")
        << Utf8(strLog);
}

// A restore whose Designer crashed left no answer: its command, quoted by the verdict, ends its line.
TEST_F(ServerInfobaseTest, ARollbackWhoseRestoreCrashedEndsTheCommandsLine)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError)) << Utf8(strError);
    Answer("RollbackCfg", "Ошибка отката\r\n");
    testsupport::WriteBytes(Start("stub-end-RestoreIB.txt"), "crash");
    BeginPipeline();
    m_stand.RollbackConfig();
    EXPECT_FALSE(m_stand.m_last.Worked());
    const std::string strLog = EndPipeline();
    // Tidying: the folder goes with the test.
    static_cast<void>(platform::DeleteFile(Start("stub-end-RestoreIB.txt")));
#ifdef _WIN32
    const std::string strCrash = "Конфигуратор завершился аварийно (код 0xC0000005):\r\n";
#else
    const std::string strCrash = "Конфигуратор завершился аварийно (сигнал 9):\r\n";
#endif
    EXPECT_EQ(strLog, "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n"
                      "Восстановление (Rollback) не выполнено:\r\n"
                      "ошибка отката\r\n"
                      "\r\nВыполняю откат базы данных (1cd) ...\r\n"
                      "Ошибка восстановления резервной копии базы:\r\n"
                      "app01:1541\\" + m_strBase + "\r\n" +
                      strCrash + ShownBase() + " /Out\"RestoreIB.txt\" /RestoreIB \"" + DtArg() + "\"\r\n"
                      "\r\nОшибка восстановления конфигурации!\r\n")
        << Utf8(strLog);
}

// ---- the record of a load that waits for its update ----

// The record of a server infobase is in Zarnell's state folder: a run of another project, from
// another start folder and with another spelling of the infobase, finds it, and its update ends the
// wait; another infobase, even one whose name reads almost the same, never sees it.
TEST_F(ServerInfobaseTest, TheRecordIsFoundFromEveryStartFolderAndSpellingAndByNoOtherInfobase)
{
    const testsupport::CScopedVariable state("ZARNELL_STATE_DIR", platform::SystemPathForm(Start("state")));
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    Answer("LoadConfigFiles", "");
    m_stand.JobLoadFiles();
    const std::string strRecord = Start("state\\" + Stem() + ".zarnell-pending");
    ASSERT_TRUE(Exists(strRecord)) << Utf8(AllBoxTexts());
    EXPECT_EQ(platform::SystemPathForm(designer::PendingUpdateRecord(m_stand.Context())), platform::SystemPathForm(strRecord));
    EXPECT_FALSE(Exists(Start("app01_1541_" + m_strBase + ".zarnell-pending"))) << "nothing in the start folder";

    const std::string strUpper = platform::UpperCase1251(m_strBase);
    {
        testsupport::CTempDir other("other-start");
        testsupport::CCurrentDir current(other.Path());
        for (const std::string& strSpelling :
             {"Srvr=APP01;Ref=" + strUpper + ";", "srvr = app01:01541 ; ref = \"" + m_strBase + "\"", m_strServer}) {
            m_stand.c_path_1cd = strSpelling;
            EXPECT_TRUE(designer::IsUpdatePending(m_stand.Context())) << Utf8(strSpelling);
        }
        for (const std::string& strOther : {"Srvr=app01;Ref=" + m_strBase + "_1;", "Srvr=app01:2541;Ref=" + m_strBase + ";",
                                            "Srvr=app01.corp;Ref=" + m_strBase + ";", "Srvr=app02;Ref=" + m_strBase + ";"}) {
            m_stand.c_path_1cd = strOther;
            EXPECT_FALSE(designer::IsUpdatePending(m_stand.Context())) << Utf8(strOther);
        }
    }

    // The update of the other spelling removes it.
    m_stand.c_path_1cd = "Srvr=APP01;Ref=" + strUpper + ";";
    Answer("UpdateDBCfg", "Обновление успешно завершено\r\n");
    m_stand.JobUpdateDbCfg();
    EXPECT_NE(Calls().find("|/UpdateDBCfg"), std::string::npos) << Utf8(Calls());
    EXPECT_FALSE(Exists(strRecord));
}

// A record that an earlier version left in the start folder under the name of that time still says
// that a load waits: the run with every block in place goes on to the update, which removes it.
TEST_F(ServerInfobaseTest, ARecordUnderItsFormerNameIsHonouredAndTheUpdateRemovesIt)
{
    const testsupport::CScopedVariable state("ZARNELL_STATE_DIR", platform::SystemPathForm(Start("state")));
    const std::string strFormerName = "app01_1541_" + m_strBase + ".zarnell-pending";
    testsupport::WriteBytes(Start(strFormerName), "a load of an earlier version");
    EXPECT_TRUE(designer::IsUpdatePending(m_stand.Context()));
    EXPECT_EQ(designer::WaitingUpdateRecord(m_stand.Context()), strFormerName);

    m_stand.b_update = 1;
    BeginPipelineAfterDump();
    m_stand.m_bNoChanges = true;
    m_stand.JobLoadFiles();
    const std::string strLog = EndPipeline();
    EXPECT_NE(strLog.find("Изменение конфигурации не требуется, но загруженная ранее конфигурация еще не перенесена в "
                          "базу данных:\r\n" + strFormerName + "\r\n"),
              std::string::npos)
        << Utf8(strLog);
    EXPECT_EQ(m_stand.b_update, 1) << "the run goes on to the update";

    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    Answer("UpdateDBCfg", "Обновление успешно завершено\r\n");
    m_stand.JobUpdateDbCfg();
    EXPECT_FALSE(Exists(Start(strFormerName)));
    EXPECT_FALSE(designer::IsUpdatePending(m_stand.Context()));
    EXPECT_FALSE(Exists(Start("state\\" + Stem() + ".zarnell-pending")));
}

// A record of a server infobase is written only into a state folder that is Zarnell's own: where it
// is refused (a file under its name, or a failure of the system), the load does not start.
TEST_F(ServerInfobaseTest, ALoadWhoseRecordCannotGoIntoTheStateFolderDoesNotStart)
{
    testsupport::WriteBytes(Start("state-file"), "someone's file");
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    Answer("LoadConfigFiles", "");
    for (bool bSeam : {false, true}) {
        SCOPED_TRACE(bSeam ? "fault seam" : "a file as the folder");
        const testsupport::CScopedVariable state(
            "ZARNELL_STATE_DIR", platform::SystemPathForm(Start(bSeam ? "state" : "state-file")));
        ClearCalls();
        BeginPipelineAfterDump();
        if (bSeam)
            platform::faults::FailNthCall(platform::Operation::StateFolder, 1, 1000);
        m_stand.JobLoadFiles();
        platform::faults::Reset();
        const std::string strLog = EndPipeline();
        EXPECT_NE(strLog.find("Ошибка записи файла отметки о загрузке конфигурации:\r\n"), std::string::npos)
            << Utf8(strLog);
        EXPECT_EQ(Calls().find("/LoadConfigFiles"), std::string::npos) << Utf8(Calls());
        EXPECT_FALSE(designer::IsUpdatePending(m_stand.Context()));
    }
    EXPECT_EQ(testsupport::ReadBytes(Start("state-file")), "someone's file");
}

}  // namespace
