/*
 * Checks how the infobase file is copied aside before jobs and put back after them, and how the
 * configuration rollback falls back on that copy when the Designer's own rollback fails.
 * InfobaseBackup makes the copy when called with true and restores it when called with false;
 * m_strInfobaseCopy links the two, as it holds the path of the copy made in this run. The tests
 * write recognizable bytes into both files and compare them afterwards, so they see which file was
 * written. Injected faults and a killed process check that a copy that breaks off spares the file
 * it was to replace.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/support/Elapsed.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

class InfobaseBackupTest : public designertest::DesignerTest {
protected:
    std::string Infobase() const { return Start("base\\1Cv8.1CD"); }
    // The copy lies beside the infobase, under the same name with a 0 added.
    std::string Copy() const { return Start("base\\1Cv8.1CD0"); }
    // As messages show them: in the system's path form.
    std::string ShownInfobase() const { return platform::SystemPathForm(Infobase()); }
    std::string ShownCopy() const { return platform::SystemPathForm(Copy()); }
};

// The second request succeeds without copying. The infobase holds other bytes by then, so a copy
// that still reads "infobase as it was" proves that the state before the jobs was not overwritten
// with a job's result.
TEST_F(InfobaseBackupTest, CopyIsMadeOnceInARun)
{
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(m_stand.m_strInfobaseCopy, Copy());
    EXPECT_EQ(ReadBytes(Copy()), "infobase as it was");

    WriteBytes(Infobase(), "infobase changed by a job");
    EXPECT_TRUE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(ReadBytes(Copy()), "infobase as it was");
    EXPECT_EQ(strError, "");
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
}

// The recorded path alone does not count as a copy: m_strInfobaseCopy still names the file here,
// but the file is gone, so the next request copies the infobase as it is now.
TEST_F(InfobaseBackupTest, NewCopyAfterTheCopyFileWasDeleted)
{
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    ASSERT_TRUE(platform::DeleteFile(Copy()));
    WriteBytes(Infobase(), "infobase of later");
    EXPECT_TRUE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(ReadBytes(Copy()), "infobase of later");
}

// A copy file on the disk is not enough for a restore. Only a path recorded in this run allows it,
// otherwise the leftover of an earlier run would replace newer data.
TEST_F(InfobaseBackupTest, RestoreIsRefusedWhenNoCopyWasMadeInThisRun)
{
    WriteBytes(Copy(), "copy left by an earlier run");
    WriteBytes(Infobase(), "infobase now");
    std::string strError;
    EXPECT_FALSE(m_stand.InfobaseBackup(false, strError));
    EXPECT_EQ(strError, "Резервная копия файла:\n" + ShownInfobase() + "\n еще НЕ создана!\n");
    EXPECT_EQ(ReadBytes(Infobase()), "infobase now");
    EXPECT_EQ(m_stand.m_strInfobaseCopy, "");
}

// The restore copies and does not move: the copy is still there after the first restore, which is
// what lets the second one succeed.
TEST_F(InfobaseBackupTest, RestorePutsTheCopyOfThisRunBackAndKeepsIt)
{
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    WriteBytes(Infobase(), "broken by a job");
    EXPECT_TRUE(m_stand.InfobaseBackup(false, strError));
    EXPECT_EQ(strError, "");
    EXPECT_EQ(ReadBytes(Infobase()), "infobase as it was");
    EXPECT_EQ(ReadBytes(Copy()), "infobase as it was");
    // Every later restore returns to the same state.
    WriteBytes(Infobase(), "broken again");
    EXPECT_TRUE(m_stand.InfobaseBackup(false, strError));
    EXPECT_EQ(ReadBytes(Infobase()), "infobase as it was");
}

// The copy of this run belongs to the infobase it was made of: after the setting changed to
// another infobase, a stale copy of that one is neither taken as made nor restored.
TEST_F(InfobaseBackupTest, CopyOfAnotherInfobaseIsNotTheCopyOfThisOne)
{
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    ASSERT_TRUE(platform::CreateDirectory(Start("other")));
    WriteBytes(Start("other\\1Cv8.1CD"), "other infobase");
    WriteBytes(Start("other\\1Cv8.1CD0"), "stale copy of the other infobase");
    m_stand.c_path_1cd = Start("other\\1Cv8.1CD");

    // The record still names the copy in "base", so for this infobase the restore is refused
    // although a file with the right name lies beside it.
    EXPECT_FALSE(m_stand.InfobaseBackup(false, strError));
    EXPECT_EQ(ReadBytes(Start("other\\1Cv8.1CD")), "other infobase");

    // For the same reason the request does not accept the stale file as already made, but
    // overwrites it and moves the record to the new path.
    EXPECT_TRUE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(ReadBytes(Start("other\\1Cv8.1CD0")), "other infobase");
    EXPECT_EQ(m_stand.m_strInfobaseCopy, Start("other\\1Cv8.1CD0"));
}

TEST_F(InfobaseBackupTest, FailuresReportTheInfobasePath)
{
    std::string strError;
    m_stand.c_path_1cd = Start("base\\нет.1CD");
    EXPECT_FALSE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(strError, "Ошибка создания резервной копии файла:\n" + platform::SystemPathForm(m_stand.c_path_1cd) + "\n");
    // A failed copy leaves no record, so a later restore cannot take it for a usable one.
    EXPECT_EQ(m_stand.m_strInfobaseCopy, "");

    m_stand.c_path_1cd = Infobase();
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    // Armed only after the copy was made, so the first Copy call to meet the fault is the one of
    // the restore.
    platform::faults::FailNthCall(platform::Operation::Copy, 1);
    strError.clear();
    EXPECT_FALSE(m_stand.InfobaseBackup(false, strError));
    EXPECT_EQ(strError, "Ошибка восстановления резервной копии файла:\n" + ShownInfobase() + "\n");
    // The record outlives a failed restore, so the restore can be tried again from the same copy.
    EXPECT_EQ(m_stand.m_strInfobaseCopy, Copy());
}

// In the pipeline the messages go to the log with "\n" turned into "\r\n", and no box appears. Two
// requests follow each other here but the log has one "created" message: the second finds the copy
// made and writes nothing.
TEST_F(InfobaseBackupTest, PipelineWritesItsMessagesToTheLog)
{
    BeginPipeline();
    std::string strError;
    EXPECT_FALSE(m_stand.InfobaseBackup(false, strError));
    // The caller's outcome holds the message the log shows.
    EXPECT_EQ(strError, "Резервная копия файла:\n" + ShownInfobase() + "\n еще НЕ создана!\n");
    strError.clear();
    EXPECT_TRUE(m_stand.InfobaseBackup(true, strError));
    EXPECT_TRUE(m_stand.InfobaseBackup(true, strError));
    EXPECT_EQ(strError, "");
    EXPECT_EQ(EndPipeline(), "Резервная копия файла:\r\n" + ShownInfobase() + "\r\n еще НЕ создана!\r\n" +
                                 "Создана резервная копия базы:\r\n" + ShownCopy() + "\r\n");
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
}

// The steps of an operation ask the infobase its context holds, parsed when the operation took its
// settings: a setting changed afterwards reaches none of them.
TEST_F(InfobaseBackupTest, TheStepsOfAnOperationWorkOnTheInfobaseItTook)
{
    const JobContext ctx = m_stand.Context();
    // The folder does not exist, so a step that read the setting again instead of the context
    // would fail.
    m_stand.c_path_1cd = Start("нет\\1Cv8.1CD");
    std::string strError;
    ASSERT_TRUE(designer::MakeInfobaseCopy(ctx, strError)) << Utf8(strError);
    EXPECT_EQ(m_stand.m_strInfobaseCopy, Copy());
    EXPECT_EQ(ReadBytes(Copy()), "infobase as it was");
    WriteBytes(Infobase(), "infobase changed by a job");
    EXPECT_TRUE(designer::RestoreInfobaseFromCopy(ctx, strError)) << Utf8(strError);
    EXPECT_EQ(ReadBytes(Infobase()), "infobase as it was");
    EXPECT_EQ(strError, "");
}

// Unlike InfobaseBackup, which shows no box when it succeeds, the button answers each press. The
// second press makes no new copy but still shows the same text and icon as the first.
TEST_F(InfobaseBackupTest, CopyButtonReportsTheCopyAlsoWhenItWasMadeBefore)
{
    const testsupport::CElapsedWindow window;
    m_stand.CopyInfobase();
    m_stand.CopyInfobase();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
    for (const CHeadlessUi::ShownBox& box : m_ui.m_aBoxes) {
        EXPECT_EQ(box.strText, "Создана резервная копия базы данных:\n" + ShownCopy());
        EXPECT_EQ(box.nFlags, static_cast<unsigned>(MsgIconInformation));
    }
    // The command line shown to the user holds the bare file names, without their folder.
    EXPECT_EQ(m_stand.m_strCmdLine, "copy 1Cv8.1CD 1Cv8.1CD0");
    EXPECT_TRUE(window.Allows(m_stand.m_strElapsed));

    m_stand.c_path_1cd = Start("нет\\1Cv8.1CD");
    m_stand.CopyInfobase();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 3u);
    EXPECT_EQ(m_ui.m_aBoxes[2].strText,
              "Ошибка создания резервной копии файла:\n" + platform::SystemPathForm(m_stand.c_path_1cd) + "\n");
    EXPECT_EQ(m_ui.m_aBoxes[2].nFlags, static_cast<unsigned>(MsgIconError));
}

TEST_F(InfobaseBackupTest, RestoreButtonSaysWhatHappened)
{
    // A marker value: the restore must leave the elapsed time alone, and any write to it would
    // replace this text.
    m_stand.m_strElapsed = "прежнее";
    m_stand.RestoreInfobaseCopy();
    m_stand.CopyInfobase();
    // Set again because CopyInfobase has just written its own elapsed time over the marker.
    m_stand.m_strElapsed = "прежнее";
    WriteBytes(Infobase(), "broken");
    m_stand.RestoreInfobaseCopy();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 3u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Резервная копия файла:\n" + ShownInfobase() + "\n еще НЕ создана!\n");
    // Having nothing to restore is a warning, while a copy that fails is shown with the error
    // icon.
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconWarning));
    EXPECT_EQ(m_ui.m_aBoxes[2].strText, "Откат базы данных (1cd) выполнен успешно.");
    EXPECT_EQ(m_ui.m_aBoxes[2].nFlags, static_cast<unsigned>(MsgIconInformation));
    EXPECT_EQ(ReadBytes(Infobase()), "infobase as it was");
    EXPECT_EQ(m_stand.m_strCmdLine, "copy 1Cv8.1CD0 1Cv8.1CD");
    EXPECT_EQ(m_stand.m_strElapsed, "прежнее");
}

// ---- RollbackConfig ----

TEST_F(InfobaseBackupTest, DesignerRollbackThatSucceedsLeavesTheFileCopyAlone)
{
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    WriteBytes(Infobase(), "changed");
    Answer("RollbackCfg", "Возврат к конфигурации БД успешно завершен\r\n");
    BeginPipeline();
    m_stand.RollbackConfig();
    EXPECT_TRUE(m_stand.m_last.Worked());
    EXPECT_EQ(EndPipeline(), "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n"
                             "Восстановление (Rollback) выполнено успешно.\r\n");
    EXPECT_EQ(ReadBytes(Infobase()), "changed");
    EXPECT_FALSE(Exists(Start("RollbackCfg.txt")));
}

// The stub ends with exit code 0 here, so it is the text of the result file that makes the
// rollback a failure. The log shows that text in lower case: "НЕ изменена" becomes "не изменена".
TEST_F(InfobaseBackupTest, FailedDesignerRollbackFallsBackToTheFileCopy)
{
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    WriteBytes(Infobase(), "changed");
    Answer("RollbackCfg", "Конфигурация базы данных НЕ изменена\r\n");
    BeginPipeline();
    m_stand.RollbackConfig();
    EXPECT_TRUE(m_stand.m_last.Worked());
    EXPECT_EQ(EndPipeline(), "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n"
                             "Восстановление (Rollback) не выполнено:\r\n"
                             "конфигурация базы данных не изменена\r\n"
                             "\r\nВыполняю откат базы данных (1cd) ...\r\n"
                             "Откат базы данных (1cd) выполнен успешно.\r\n");
    EXPECT_EQ(ReadBytes(Infobase()), "infobase as it was");
    // The restore ran last, so its command line has replaced the Designer's.
    EXPECT_EQ(m_stand.m_strCmdLine, "copy 1Cv8.1CD0 1Cv8.1CD");
}

// Without an Answer the stub writes no result file, and the verdict is then the command line
// itself, with the password shown as ****. The leftover copy file is not used, because this run
// recorded none.
TEST_F(InfobaseBackupTest, RollbackFailsWhenNeitherWayWorks)
{
    WriteBytes(Copy(), "copy left by an earlier run");
    BeginPipeline();
    m_stand.RollbackConfig();
    EXPECT_FALSE(m_stand.m_last.Worked());
    // In the order it happened, each message on lines of its own: the Designer's verdict, the
    // restore that follows it and its refusal, the end.
    EXPECT_EQ(EndPipeline(), "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n"
                             "Восстановление (Rollback) не выполнено:\r\n"
                             "Ошибка выполнения команды:\r\n\"" + m_stand.c_path_exe + "\" DESIGNER /F\"" +
                                 platform::SystemPathForm(Start("base")) +
                                 "\" /N\"Администратор\" /P\"****\" /Out\"RollbackCfg.txt\" /RollbackCfg\r\n"
                                 "\r\nВыполняю откат базы данных (1cd) ...\r\n"
                                 "Резервная копия файла:\r\n" + ShownInfobase() + "\r\n еще НЕ создана!\r\n"
                                 "\r\nОшибка восстановления конфигурации!\r\n");
    EXPECT_EQ(ReadBytes(Infobase()), "infobase as it was");
}

// The file copy that cannot be put back: its failure follows the Designer's verdict in the log, as
// it happened, and the infobase stays as the job left it.
TEST_F(InfobaseBackupTest, AFailedRestoreOfTheFileCopyIsLoggedAfterTheRollbacksVerdict)
{
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    WriteBytes(Infobase(), "changed");
    Answer("RollbackCfg", "Ошибка отката\r\n");
    BeginPipeline();
    // Must follow InfobaseBackup: armed earlier, the fault would hit the making of the copy and
    // the restore would never be reached.
    platform::faults::FailNthCall(platform::Operation::Copy, 1);
    m_stand.RollbackConfig();
    // Shows that the injected fault was really met, so the failure below does not come from some
    // other cause.
    EXPECT_TRUE(platform::faults::Fired());
    platform::faults::Reset();
    EXPECT_FALSE(m_stand.m_last.Worked());
    EXPECT_EQ(EndPipeline(), "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n"
                             "Восстановление (Rollback) не выполнено:\r\n"
                             "ошибка отката\r\n"
                             "\r\nВыполняю откат базы данных (1cd) ...\r\n"
                             "Ошибка восстановления резервной копии файла:\r\n" + ShownInfobase() + "\r\n"
                             "\r\nОшибка восстановления конфигурации!\r\n");
    EXPECT_EQ(ReadBytes(Infobase()), "changed");
}

// From the button the verdict and the restore message share one box instead of separate log
// entries. Only its beginning and end are compared.
TEST_F(InfobaseBackupTest, RollbackButtonShowsTheVerdictWithTheRestoreMessage)
{
    m_stand.RollbackConfig();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    const std::string& strText = m_ui.m_aBoxes[0].strText;
    const std::string strTail = "/RollbackCfg\n\nВыполняю откат базы данных (1cd) ...\nРезервная копия файла:\n" +
                                ShownInfobase() +
                                "\n еще НЕ создана!\n\nОшибка восстановления конфигурации!\n";
    // Stops the test before the subtraction below: with a shorter text the unsigned difference
    // would wrap around and substr would throw.
    ASSERT_GE(strText.size(), strTail.size());
    EXPECT_EQ(strText.substr(strText.size() - strTail.size()), strTail) << Utf8(strText);
    EXPECT_EQ(strText.rfind("Восстановление (Rollback) не выполнено:\n", 0), 0u) << Utf8(strText);
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconWarning));
}

// The quote is refused before the Designer starts, hence no calls, yet the file restore still
// follows. As that succeeds, the box has the information icon, not the warning of a rollback that
// failed both ways.
TEST_F(InfobaseBackupTest, RollbackWithAQuoteInASettingSkipsTheDesignerAndRestoresTheCopy)
{
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    WriteBytes(Infobase(), "changed");
    m_stand.c_pasw = "a\"b";
    m_stand.RollbackConfig();
    EXPECT_EQ(Calls(), "");
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Восстановление (Rollback) не выполнено:\n"
                                        "Недопустимый символ \" в параметре c_pasw\n"
                                        "\nВыполняю откат базы данных (1cd) ...\n"
                                        "Откат базы данных (1cd) выполнен успешно.\n");
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconInformation));
    EXPECT_EQ(ReadBytes(Infobase()), "infobase as it was");
}

// The test rollback ends with the Designer's verdict. A copy of this run is ready, so the
// unchanged bytes show that there is no fallback to it.
TEST_F(InfobaseBackupTest, TestRollbackNeverTouchesTheFileCopy)
{
    std::string strError;
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    WriteBytes(Infobase(), "changed");
    Answer("RollbackCfg", "Ошибка отката\r\n");
    m_stand.TestRollbackCfg();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Восстановление (Rollback) не выполнено:\nошибка отката\n");
    EXPECT_EQ(ReadBytes(Infobase()), "changed");
    // From a button the result file stays for the user to read.
    EXPECT_EQ(ReadBytes(Start("RollbackCfg.txt")), "Ошибка отката\r\n");
}

}  // namespace

namespace {

// A copy or restore that fails half way leaves the file it was to replace whole, and nothing else.
TEST_F(InfobaseBackupTest, AnInterruptedCopyLeavesTheOldFileWhole)
{
    // Large enough that copying takes several reads and writes. If one write moved it all, the
    // third would never come, the fault would not fire and the restore would succeed.
    const std::string strOld(300000, 'o');
    const std::string strNew(300000, 'n');
    std::string strError;
    WriteBytes(Infobase(), strOld);
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    WriteBytes(Infobase(), strNew);
    platform::faults::FailNthCall(platform::Operation::Write, 3);
    EXPECT_FALSE(m_stand.InfobaseBackup(false, strError));
    platform::faults::Reset();
    EXPECT_EQ(ReadBytes(Infobase()), strNew) << "the infobase is not a stub of its copy";
    EXPECT_EQ(ReadBytes(Copy()), strOld);
    // The new bytes are gathered in a .tmp file beside the target, and a failed copy must not
    // leave it behind.
    EXPECT_FALSE(Exists(Start("base\\1Cv8.1CD.tmp")));

    // Forgets the copy of this run. Otherwise the request would find it made and return true
    // without reading anything.
    m_stand.m_strInfobaseCopy.clear();
    platform::faults::FailNthCall(platform::Operation::Read, 2);
    EXPECT_FALSE(m_stand.InfobaseBackup(true, strError));
    platform::faults::Reset();
    EXPECT_EQ(ReadBytes(Copy()), strOld) << "the only good copy is never cut short";
    EXPECT_FALSE(Exists(Start("base\\1Cv8.1CD0.tmp")));
}

#ifndef _WIN32
// The same with the process killed while it restores: the infobase is the old file or the copy,
// never part of it.
TEST_F(InfobaseBackupTest, AKillDuringTheRestoreLeavesTheInfobaseWhole)
{
    // 64 << 20 is 67,108,864 bytes, which makes the restore long enough for the parent to catch it
    // at work.
    std::string strCopy(64 << 20, 'c');
    std::string strError;
    WriteBytes(Infobase(), strCopy);
    ASSERT_TRUE(m_stand.InfobaseBackup(true, strError));
    strCopy.clear();
    const std::string strChanged = "the infobase after a failed job";
    WriteBytes(Infobase(), strChanged);
    // stat and unlink are system calls and need the native path, not the form with backslashes.
    const std::string strTemporary = platform::NativePath(Start("base\\1Cv8.1CD.tmp"));

    // The child inherits the stand with its recorded copy, so it can restore at once.
    const pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        m_stand.InfobaseBackup(false, strError);
        // Ends the child here, without exit handlers or the rest of the test run, which belong to
        // the parent.
        _exit(0);
    }
    struct stat status {};
    // Waits until the temporary file holds bytes, so that the kill falls into the copying. It
    // gives up after 20000 pauses of 100 microseconds, about two seconds, so a restore that is
    // already over cannot block the test.
    for (int i = 0; i < 20000; ++i) {
        if (stat(strTemporary.c_str(), &status) == 0 && status.st_size > 0)
            break;
        usleep(100);
    }
    // Does no harm if the child has already ended: its process id stays reserved until waitpid
    // collects it.
    kill(nChild, SIGKILL);
    int nStatus = 0;
    waitpid(nChild, &nStatus, 0);
    const std::string strAfter = ReadBytes(Infobase());
    // The moment of the kill is not exact, so both whole states pass: the changed text, or a file
    // of the copy's full size. Any other size means a partly written infobase.
    EXPECT_TRUE(strAfter == strChanged || strAfter.size() == (64u << 20)) << strAfter.size();
    // A killed process cannot remove its temporary file, so the parent does.
    unlink(strTemporary.c_str());
}
#endif

}  // namespace
