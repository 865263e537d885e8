#include <gtest/gtest.h>

#include "platform/Faults.h"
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

// Refused in every start; a start that a scheduler made ("/p" last among the shell switches) then
// fails, a window start keeps exit code 0.
TEST_F(StartupTest, NameWithoutIniEndingIsRefusedAndFailsAnUnattendedStart)
{
    const struct {
        std::vector<std::string> aSwitches;
        int nExitCode;
    } aStarts[] = {{{"/p"}, 1}, {{"-p"}, 1}, {{}, 0}, {{"/P"}, 0}, {{"/p", "/pt"}, 0}, {{"/pt", "/p"}, 1}};
    for (const auto& start : aStarts) {
        for (const char* pszName : {"x.txt", "x.ini.bak", "ini"}) {
            CTempDir dir("ext");
            CCurrentDir current(dir.Path());
            m_ui.m_aBoxes.clear();
            std::vector<std::string> aArgs = start.aSwitches;
            aArgs.push_back(pszName);
            const std::string strStart = aArgs.front() + " " + pszName;
            EXPECT_EQ(Run(aArgs), start.nExitCode) << strStart;
            ASSERT_EQ(m_ui.m_aBoxes.size(), 1u) << strStart;
            EXPECT_EQ(m_ui.m_aBoxes[0].strText, std::string("Файл \"") + pszName + "\" должен иметь расширение \".ini\"");
            EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, MsgOk | MsgIconError);
            EXPECT_TRUE(FolderIsEmpty(dir.Path())) << "no log and no project file for " << strStart;
        }
    }
}

// A project that stops reading at a line it rejects would run with the tasks before that line only.
// Unattended, nothing runs, the run fails, and the file and everything beside it stay as they were.
TEST_F(StartupTest, UnattendedRunOfAProjectThatStopsReadingRunsNothingAndLeavesTheFile)
{
    const std::string strProject = "[values]\r\nb_dump=1\r\nc_path_exe=C:\\1cv8.exe\r\n[file]\r\n1=a.txt\r\n"
                                   "Задача=2\r\n2=b.txt\r\n[check]\r\n1=1\r\n2=1\r\n";
    CTempDir dir("rejected");
    CCurrentDir current(dir.Path());
    testsupport::WriteBytes(dir.File("x.ini"), strProject);
    testsupport::WriteBytes(dir.File("Zarnell.txt"), "log of the run before");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run({"/p", "x.ini"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failing on char -57\n");
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Файл \"x.ini\" прочитан не полностью: задания не выполнены, файл оставлен без изменений.");
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
    EXPECT_EQ(ReadBytes(dir.File("x.ini")), strProject);
    EXPECT_EQ(ReadBytes(dir.File("Zarnell.txt")), "log of the run before");
    EXPECT_FALSE(testsupport::Exists(dir.File("x.ini0")));
    EXPECT_FALSE(testsupport::Exists(dir.File("_Modules")));
}

// When the copy that keeps such a file cannot be made, the file is not replaced by what was read:
// the window start says so and goes on with what was read; an unattended run fails without
// running, since its first save would replace the file. The same holds for a file with no section.
TEST_F(StartupTest, ProjectWhoseCopyCannotBeMadeIsNotReplaced)
{
    const struct {
        const char* pszProject;
        bool bBatch;
    } aCases[] = {
        {"[values]\r\nc_name=Admin\r\n\tstray\r\nc_pasw=1\r\n", false},
        {";notes only\r\n", false},
        {";notes only\r\n", true},
    };
    for (const auto& project : aCases) {
        CTempDir dir("nocopy");
        CCurrentDir current(dir.Path());
        testsupport::WriteBytes(dir.File("x.ini"), project.pszProject);
        m_ui.m_aBoxes.clear();
        std::string strShownName = "<no window>";
        m_ui.m_onModal = [&strShownName](CDialogBase& dialog, CHeadlessWindow&) {
            strShownName = static_cast<CMyZarnellDlg&>(dialog).c_name;
            return static_cast<int>(ResultCancel);
        };
        platform::faults::FailNthCall(platform::Operation::Copy, 1);
        testing::internal::CaptureStdout();
        std::vector<std::string> aArgs{"x.ini"};
        if (project.bBatch)
            aArgs.insert(aArgs.begin(), "/p");
        const int nExitCode = Run(aArgs);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(nExitCode, project.bBatch ? 1 : 0) << project.pszProject;
        ASSERT_FALSE(m_ui.m_aBoxes.empty()) << project.pszProject;
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Не удалось создать копию \"x.ini0\" файла \"x.ini\": файл оставлен без изменений.");
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
        EXPECT_EQ(ReadBytes(dir.File("x.ini")), project.pszProject);
        EXPECT_FALSE(testsupport::Exists(dir.File("x.ini0")));
        EXPECT_FALSE(testsupport::Exists(dir.File("Zarnell.txt")));
        EXPECT_EQ(strShownName, project.bBatch ? "<no window>" : std::string(project.pszProject).find("Admin") != std::string::npos ? "Admin" : "");
    }
    m_ui.m_onModal = nullptr;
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
