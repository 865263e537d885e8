#include <gtest/gtest.h>

#include "ui/MyZarnellApp.h"
#include "ui/MyZarnellDlg.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

using testsupport::CCurrentDir;
using testsupport::CTempDir;
using testsupport::ReadBytes;

namespace {

class StartupTest : public testsupport::HeadlessTest {
protected:
    int Run(std::vector<std::string> aArgs, bool bHasWindow = true)
    {
        aArgs.insert(aArgs.begin(), "Zarnell.exe");
        CMyZarnellApp app(bHasWindow);
        EXPECT_FALSE(app.InitInstance(aArgs));
        return app.ExitInstance();
    }
    bool FolderIsEmpty(const std::string& strDir) { return platform::FindFiles(strDir + "\\*").empty(); }
};

TEST_F(StartupTest, NameWithoutIniEndingIsRefusedWithExitCodeZero)
{
    for (const char* pszName : {"x.txt", "x.ini.bak", "ini"}) {
        CTempDir dir("ext");
        CCurrentDir current(dir.Path());
        m_ui.m_aBoxes.clear();
        EXPECT_EQ(Run({"/p", pszName}), 0) << pszName;
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u) << pszName;
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, std::string("Файл \"") + pszName + "\" должен иметь расширение \".ini\"");
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, MsgOk | MsgIconError);
        EXPECT_TRUE(FolderIsEmpty(dir.Path())) << "no log and no project file for " << pszName;
    }
}

TEST_F(StartupTest, QuotedNameWithTrailingBlanksIsTrimmedAndAccepted)
{
    CTempDir dir("trim");
    CCurrentDir current(dir.Path());
    Run({"/p", "x.INI  "});
    ASSERT_FALSE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Не найден \"x.INI\" файл, создан новый.");
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgOk));
    EXPECT_TRUE(testsupport::Exists(dir.File("x.INI")));
}

TEST_F(StartupTest, UnattendedRunWithoutSwitchesFailsAndSaysSoInTheLog)
{
    CTempDir dir("noswitch");
    CCurrentDir current(dir.Path());
    EXPECT_EQ(Run({"/p", "new.ini"}), 1);
    EXPECT_EQ(ReadBytes(dir.File("Zarnell.txt")), "Нет выбранных заданий!");
    // The project was created at start-up and saved once by the pipeline.
    const std::string strFile = ReadBytes(dir.File("new.ini"));
    EXPECT_EQ(strFile.rfind("[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\n", 0), 0u) << testsupport::Utf8(strFile);
}

TEST_F(StartupTest, InteractiveRunUsesZarnellIniOfTheCurrentDirectory)
{
    CTempDir dir("interactive");
    CCurrentDir current(dir.Path());
    EXPECT_EQ(Run({}), 0);
    ASSERT_FALSE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Не найден \"Zarnell.ini\" файл, создан новый.");
    EXPECT_EQ(ReadBytes(dir.File("Zarnell.ini")), "[header]\r\nver=1.0.0.1\r\n\r\n");
    EXPECT_FALSE(testsupport::Exists(dir.File("Zarnell.txt")));
}

TEST_F(StartupTest, BuildWithoutWindowRefusesAnInteractiveStartAndTouchesNothing)
{
    for (const std::vector<std::string>& aArgs : {std::vector<std::string>{}, {"x.ini"}, {"/p"}}) {
        CTempDir dir("nowindow");
        CCurrentDir current(dir.Path());
        EXPECT_EQ(Run(aArgs, false), 1);
        EXPECT_TRUE(m_ui.m_aBoxes.empty());
        EXPECT_TRUE(FolderIsEmpty(dir.Path()));
    }
}

TEST_F(StartupTest, ExitCodeFollowsTheLastPipelineWhenTheDialogCloses)
{
    CTempDir dir("exitcode");
    CCurrentDir current(dir.Path());
    // The user presses "Выполнить все ..." with no job switched on, then closes with OK.
    m_ui.m_onModal = [](CDialogBase& dialog, CHeadlessWindow&) {
        auto& main = static_cast<CMyZarnellDlg&>(dialog);
        main.RunAll();
        main.OnOK();
        return static_cast<int>(ResultOk);
    };
    EXPECT_EQ(Run({}), 1);
}

}  // namespace
