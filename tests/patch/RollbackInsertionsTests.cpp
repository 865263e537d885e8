/*
 * Checks putting module backups back in the dump folder: a "*.txt0" file takes the name without
 * its last "0", over the patched module. The tests lay out files, run the dialog's rollback and
 * judge it by m_last, the files left and the text reported. In the pipeline that text goes to the
 * log, which is opened first; called as RollbackInsertions() the dialog shows it in a message box.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/patch/PatchFixture.h"

using patchtest::AsLogBytes;
using testsupport::Utf8;

namespace {

class RollbackInsertions : public patchtest::MainDialogTest {
protected:
    // The checks here hold for success and failure alike: both dialog fields, filled beforehand,
    // come back empty, the start directory is current again and no box appears. The verdict and
    // the log are left to the caller.
    void RunInPipeline()
    {
        OpenLog();
        m_dlg.m_strCmdLine = "old command";
        m_dlg.m_strElapsed = "old elapsed";
        (void)RollbackInPipeline();
        EXPECT_TRUE(m_dlg.m_strCmdLine.empty());
        EXPECT_TRUE(m_dlg.m_strElapsed.empty());
        EXPECT_EQ(platform::GetCurrentDirectory(), m_strStartDir);
        EXPECT_TRUE(m_ui.m_aBoxes.empty()) << "the pipeline shows no message box";
    }
};

TEST_F(RollbackInsertions, EmptyFolderSucceeds)
{
    RunInPipeline();
    EXPECT_TRUE(m_last.Worked()) << "the rollback worked";
    EXPECT_EQ(Utf8(CloseAndReadLog()), Utf8(AsLogBytes("Откат изменений выполнен успешно.\n")));
}

TEST_F(RollbackInsertions, PutsBackEveryBackupCopyOfATextModule)
{
    WriteModule("А.txt", "patched A");
    WriteModule("А.txt0", "original A");
    // There is no Б.TXT beside it: the backup alone brings the module back, and its upper-case
    // extension is matched and kept.
    WriteModule("Б.TXT0", "original B, module missing");
    WriteModule("В.bsl", "patched C");
    WriteModule("В.bsl0", "original C");
    WriteModule("Г.LOAD", "load copy");
    WriteModule("Г.txt1", "left-behind new text");
    RunInPipeline();
    EXPECT_TRUE(m_last.Worked());
    EXPECT_EQ(Utf8(CloseAndReadLog()), Utf8(AsLogBytes("Откат изменений выполнен успешно.\n")));
    EXPECT_EQ(ReadModule("А.txt"), "original A");
    EXPECT_EQ(ReadModule("Б.TXT"), "original B, module missing");
    EXPECT_FALSE(InDump("А.txt0"));
    EXPECT_FALSE(InDump("Б.TXT0"));
    EXPECT_EQ(ReadModule("В.bsl"), "patched C") << "only \"*.txt0\" backups are found";
    EXPECT_EQ(ReadModule("В.bsl0"), "original C");
    EXPECT_EQ(ReadModule("Г.LOAD"), "load copy");
    EXPECT_EQ(ReadModule("Г.txt1"), "left-behind new text");
}

TEST_F(RollbackInsertions, OneFailedRenameIsReportedOthersRestored)
{
    WriteModule("А.txt", "patched A");
    WriteModule("А.txt0", "original A");
    WriteModule("Б.txt", "patched B");
    WriteModule("Б.txt0", "original B");
    platform::faults::FailNthCall(platform::Operation::Rename, 1);
    RunInPipeline();
    EXPECT_FALSE(m_last.Worked()) << "the rollback failed";
    // The first rename fails whichever file it is for, and the test assumes no folder order: the
    // backup still in place tells which one failed.
    const std::string strFailed = InDump("А.txt0") ? "А" : "Б";
    const std::string strRestored = strFailed == "А" ? "Б" : "А";
    // The whole log is compared: one failure keeps the success line out, though the other module
    // was restored.
    EXPECT_EQ(Utf8(CloseAndReadLog()),
              Utf8(AsLogBytes("Не могу переименовать файл:\n" + strFailed + ".txt\n ошибка = 5\n")));
    EXPECT_EQ(ReadModule(strRestored + ".txt"), "original " + std::string(strRestored == "А" ? "A" : "B"));
    EXPECT_TRUE(InDump(strFailed + ".txt0")) << "the backup copy that could not be put back stays";
}

TEST_F(RollbackInsertions, ModuleInTheWayFailsForReal)
{
    // A folder under the module's name makes the rename fail without the fault seam. The error
    // number is not fixed here, so the log is compared up to it, and the number only must not be
    // 0.
    ASSERT_TRUE(platform::CreateDirectory(DumpFile("А.txt")));
    WriteModule("А.txt0", "original A");
    RunInPipeline();
    EXPECT_FALSE(m_last.Worked());
    const std::string strLog = CloseAndReadLog();
    const std::string strPrefix = AsLogBytes("Не могу переименовать файл:\nА.txt\n ошибка = ");
    EXPECT_EQ(strLog.compare(0, strPrefix.size(), strPrefix), 0) << Utf8(strLog);
    EXPECT_NE(strLog, strPrefix + "0\r\n");
}

TEST_F(RollbackInsertions, ButtonSavesFirstAndEndsWithMessageBox)
{
    WriteModule("А.txt0", "original A");
    m_last = m_dlg.RollbackInsertions();
    EXPECT_NE(ProjectFileBytes().find("[values]"), std::string::npos) << "the project was saved";
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText), Utf8("Откат изменений выполнен успешно.\n"));
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconInformation));
    EXPECT_EQ(ReadModule("А.txt"), "original A");

    // The box list grows over both runs, so the second result is at index 1. А.txt has no backup
    // left by now, so only Б.txt can fail.
    ASSERT_TRUE(platform::CreateDirectory(DumpFile("Б.txt")));
    WriteModule("Б.txt0", "original B");
    m_last = m_dlg.RollbackInsertions();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[1].strText).find(Utf8("Не могу переименовать файл:\nБ.txt\n ошибка = ")), 0u);
    EXPECT_EQ(m_ui.m_aBoxes[1].nFlags, static_cast<unsigned>(MsgIconWarning));
    EXPECT_FALSE(m_last.Worked());
}

// The dump folder cannot be made current: backup copies of the current folder are not touched.
TEST_F(RollbackInsertions, MissingDumpFolderIsAFailureAndTouchesNothing)
{
    testsupport::CTempDir elsewhere("elsewhere");
    testsupport::CCurrentDir current(elsewhere.Path());
    // A rollback that went on after failing to enter the dump folder would find this backup in the
    // current directory and rename it to А.txt.
    testsupport::WriteBytes(elsewhere.File("А.txt0"), "backup");
    m_dlg.m_strStartDir = elsewhere.Path();
    m_dlg.c_path_mod = Dump() + "\\нет";
    OpenLog();
    (void)RollbackInPipeline();
    EXPECT_FALSE(m_last.Worked());
    EXPECT_EQ(Utf8(CloseAndReadLog()), Utf8(AsLogBytes("Не могу открыть папку:\n" + Dump() + "\\нет\n")));
    EXPECT_EQ(testsupport::ReadBytes(elsewhere.File("А.txt0")), "backup");
    EXPECT_FALSE(testsupport::Exists(elsewhere.File("А.txt")));
}

}  // namespace
