// Job 2 and the rollbacks that follow it: the modules come back as they were before the job, with
// no load copy of what was undone; only regular files inside the dump folder are ever touched.
#include <gtest/gtest.h>

#include <string>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/patch/PatchFixture.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "platform/posix/NativePath.h"
#endif

using patchtest::DesignerModule;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

const std::string kModule = "Процедура А()\r\nКонецПроцедуры\r\n";
const char kOpenError[] = "Ошибка открытия файла:\n";

class JobRollback : public patchtest::MainDialogTest {
protected:
    std::string RunJobInPipeline()
    {
        OpenLog();
        (void)InsertInPipeline();
        return CloseAndReadLog();
    }
    std::string RollBackInPipeline()
    {
        OpenLog();
        (void)RollbackInPipeline();
        return CloseAndReadLog();
    }
};

TEST_F(JobRollback, TwoTasksOnOneModuleAndAFailingThirdRollBackToTheModuleBeforeTheJob)
{
    const std::string strOriginal = DesignerModule(kModule);
    WriteModule("А.txt", strOriginal);
    AddTask(1, "А.txt", "Процедура А()", "Первый();", "", true);
    AddTask(2, "А.txt", "Процедура А()", "Второй();", "", true);
    AddTask(3, "Нет.txt", "", "Третий();", "", true);
    m_dlg.LoadTaskList();

    RunJobInPipeline();
    EXPECT_FALSE(m_last.Worked());
    const std::string strPatched = ReadModule("А.txt");
    EXPECT_NE(strPatched.find(platform::Cp1251ToUtf8("Первый();")), std::string::npos);
    EXPECT_NE(strPatched.find(platform::Cp1251ToUtf8("Второй();")), std::string::npos);
    EXPECT_EQ(ReadModule("А.txt0"), strOriginal) << "the second application keeps the first one's backup";
    EXPECT_EQ(ReadModule("А.LOAD"), strPatched);

    const std::string strLog = RollBackInPipeline();
    EXPECT_NE(strLog.find("Откат изменений выполнен успешно."), std::string::npos) << Utf8(strLog);
    EXPECT_EQ(ReadModule("А.txt"), strOriginal);
    EXPECT_FALSE(InDump("А.txt0"));
    EXPECT_FALSE(InDump("А.LOAD")) << "job 3 would load the change that was rolled back";
}

// A dump folder that an earlier run left its copies in: a backup copy from that run is not this
// run's (the rollback gives back the module as this run found it), a load copy from it is replaced
// by this run's, and a task whose block that run already put in place leaves both alone.
TEST_F(JobRollback, CopiesLeftByAnEarlierRunAreNotThisRunsOwn)
{
    const std::string strDumped = DesignerModule(kModule);
    const std::string strStale = DesignerModule("Процедура Старая()\r\nКонецПроцедуры\r\n");
    WriteModule("А.txt", strDumped);
    WriteModule("А.txt0", strStale);
    WriteModule("А.LOAD", strStale);
    WriteModule("Б.txt", strDumped);
    WriteModule("Б.txt0", strStale);
    AddTask(1, "А.txt", "Процедура А()", "Первый();", "", true);
    AddTask(2, "А.txt", "Процедура А()", "Второй();", "", true);
    AddTask(3, "Б.txt", "Процедура А()", "Третий();", "", true);
    m_dlg.LoadTaskList();

    RunJobInPipeline();
    ASSERT_TRUE(m_last.Worked());
    const std::string strPatched = ReadModule("А.txt");
    EXPECT_EQ(ReadModule("А.txt0"), strDumped) << "the backup is of this run";
    EXPECT_EQ(ReadModule("А.LOAD"), strPatched) << "the load copy is of this run";
    EXPECT_EQ(ReadModule("Б.txt0"), strDumped);

    // Job 2 again on the patched folder, with a third task that fails: every block is in place,
    // the copies stay, and the rollback gives back the modules as the first run found them.
    AddTask(4, "Нет.txt", "", "Четвёртый();", "", true);
    m_dlg.LoadTaskList();
    RunJobInPipeline();
    EXPECT_FALSE(m_last.Worked());
    EXPECT_EQ(ReadModule("А.txt"), strPatched);
    EXPECT_EQ(ReadModule("А.LOAD"), strPatched);
    RollBackInPipeline();
    EXPECT_EQ(ReadModule("А.txt"), strDumped);
    EXPECT_EQ(ReadModule("Б.txt"), strDumped);
    EXPECT_FALSE(InDump("А.LOAD"));
}

TEST_F(JobRollback, TheEditorStillBacksUpTheLatestApplication)
{
    WriteModule("А.txt", DesignerModule(kModule));
    SetTask("А.txt", "Процедура А()", "", "Первый();");
    Apply();
    const std::string strOnce = ReadModule("А.txt");
    SetTask("А.txt", "Процедура А()", "", "Второй();");
    Apply();
    EXPECT_EQ(ReadModule("А.txt0"), strOnce);
}

TEST_F(JobRollback, RollbackFromTheEditorRemovesTheLoadCopy)
{
    const std::string strOriginal = DesignerModule(kModule);
    WriteModule("А.txt", strOriginal);
    SetTask("А.txt", "Процедура А()", "", "Код();");
    Apply();
    ASSERT_TRUE(InDump("А.LOAD"));
    m_task.RollbackModuleFile();
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(ReadModule("А.txt"), strOriginal);
    EXPECT_FALSE(InDump("А.LOAD"));
}

// A folder named like a backup copy is no backup copy: the module stays and the rollback fails.
TEST_F(JobRollback, ABackupThatIsAFolderIsAnError)
{
    WriteModule("А.txt", "untouched");
    ASSERT_TRUE(platform::CreateDirectory(DumpFile("А.txt0")));
    const std::string strLog = RollBackInPipeline();
    EXPECT_FALSE(m_last.Worked());
    EXPECT_NE(strLog.find(patchtest::AsLogBytes("Не могу переименовать файл:\nА.txt\n ошибка = 5\n")), std::string::npos)
        << Utf8(strLog);
    EXPECT_EQ(ReadModule("А.txt"), "untouched");
    EXPECT_EQ(platform::GetFileKind(DumpFile("А.txt0")), platform::FileKind::Directory);

    m_task.m_strFile = "А.txt";
    m_task.RollbackModuleFile();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText), Utf8("Не могу переименовать файл:\nА.txt\n ошибка = 5\n"));
    EXPECT_EQ(ReadModule("А.txt"), "untouched");
}

// Task files that are no regular file inside the dump folder fail to open; the job goes on.
TEST_F(JobRollback, OnlyARegularFileInsideTheDumpFolderIsAModule)
{
    ASSERT_TRUE(platform::CreateDirectory(DumpFile("Папка.txt")));
    const std::string strOutside = Dump() + "\\..\\outside.txt";
    WriteBytes(strOutside, DesignerModule(kModule));
    std::vector<std::string> aNames = {".", "..", "Папка.txt", "..\\outside.txt", "../outside.txt", "C:outside.txt"};
#ifndef _WIN32
    ASSERT_EQ(mkfifo(platform::NativePath(DumpFile("Канал.txt")).c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", platform::NativePath(DumpFile("Ноль.txt")).c_str()), 0);
    aNames.push_back("Канал.txt");
    aNames.push_back("Ноль.txt");
#endif
    WriteModule("А.txt", DesignerModule(kModule));
    int nTask = 1;
    for (const std::string& strName : aNames)
        AddTask(nTask++, strName, "", "Код();", "", true);
    AddTask(nTask, "А.txt", "Процедура А()", "Код();", "", true);
    m_dlg.LoadTaskList();

    const std::string strLog = RunJobInPipeline();
    EXPECT_FALSE(m_last.Worked());
    for (const std::string& strName : aNames)
        EXPECT_NE(strLog.find(patchtest::AsLogBytes(kOpenError + strName + "\n")), std::string::npos) << Utf8(strName);
    EXPECT_NE(ReadModule("А.txt").find(platform::Cp1251ToUtf8("Код();")), std::string::npos) << "the job went on";
    EXPECT_EQ(ReadBytes(strOutside), DesignerModule(kModule));
    EXPECT_FALSE(testsupport::Exists(strOutside + "0"));
    EXPECT_FALSE(testsupport::Exists(Dump() + "\\..\\OUTSIDE.LOAD"));
    EXPECT_TRUE(platform::DeleteFile(strOutside));
}

// The module is only under the backup copy's name when putting it back fails: told with both names.
TEST_F(JobRollback, AFailedRenameBackNamesBothFiles)
{
    WriteModule("А.txt", DesignerModule(kModule));
    SetTask("А.txt", "Процедура А()", "", "Код();");
    platform::faults::FailNthCall(platform::Operation::Rename, 2, 2);
    Apply();
    platform::faults::Reset();
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
    EXPECT_NE(m_task.m_strLog.find("Ошибка: нельзя переименовать файл\nА.txt0\nв\nА.txt\n"), std::string::npos)
        << Utf8(m_task.m_strLog);
    EXPECT_EQ(ReadModule("А.txt0"), DesignerModule(kModule));
}

// A load copy that cannot be written whole is never left cut short, and the one before stays.
TEST_F(JobRollback, ALoadCopyIsNeverHalfWritten)
{
    std::string strBig;
    for (int i = 0; i < 20000; ++i)
        strBig += "Процедура П" + std::to_string(i) + "()\r\nКонецПроцедуры\r\n";
    WriteModule("Б.txt", DesignerModule(strBig));
    WriteModule("Б.LOAD", "the load copy before");
    SetTask("Б.txt", "Процедура П1()", "", "Код();");
    m_task.m_bHidden = true;
    // The module's new text is written first; the copy's writes come after it.
    platform::faults::Reset();
    Apply();
    const int nWrites = platform::faults::CallCount(platform::Operation::Write);
    ASSERT_GT(nWrites, 2);
    platform::faults::Reset();

    WriteModule("Б.txt", DesignerModule(strBig));
    ASSERT_TRUE(testsupport::RemoveIfThere(DumpFile("Б.txt0")));
    WriteModule("Б.LOAD", "the load copy before");
    platform::faults::FailNthCall(platform::Operation::Write, nWrites);
    Apply();
    platform::faults::Reset();
    EXPECT_EQ(Utf8(m_task.m_strStatus), Utf8("ошибка"));
    EXPECT_EQ(ReadModule("Б.LOAD"), "the load copy before");
    EXPECT_FALSE(InDump("Б.LOAD.tmp"));
}

}  // namespace
