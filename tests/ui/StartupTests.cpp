#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/RunLog.h"
#include "platform/Codepage.h"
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
    struct Start {
        std::vector<std::string> aSwitches;
        int nExitCode;
    };
    std::vector<Start> aStarts{{{"/p"}, 1}, {{"-p"}, 1}, {{}, 0}, {{"-P"}, 0}, {{"/p", "/pt"}, 0}, {{"/pt", "/p"}, 1}};
    // On Linux "/P" is no switch Zarnell knows but a name, which is refused for itself.
    if (SlashArgumentsOfThisSystem() == SlashArguments::Switches)
        aStarts.push_back({{"/P"}, 0});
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

// Every start that shows a message before or instead of its run: what the message says, its icon,
// the exit code, and what the folder holds afterwards ("" for nothing).
struct MessageStart {
    const char* pszWhat;
    std::function<void(const CTempDir&)> prepare;
    std::vector<std::string> aArgs;
    std::string strMessage;
    unsigned nFlags;
    int nExitCode;
};

std::vector<MessageStart> MessageStarts()
{
    const std::string strStops = "[values]\r\nb_dump=1\r\n\tstray\r\n";
    return {
        {"missing project", [](const CTempDir&) {}, {"/p", "new.ini"},
         "Не найден \"new.ini\" файл, создан новый.", MsgOk, 1},
        {"stops at a rejected line",
         [strStops](const CTempDir& dir) { testsupport::WriteBytes(dir.File("x.ini"), strStops); },
         {"/p", "x.ini"},
         "Файл \"x.ini\" прочитан не полностью: задания не выполнены, файл оставлен без изменений.",
         MsgIconError, 1},
        {"cannot be read", [](const CTempDir& dir) { ASSERT_TRUE(platform::CreateDirectory(dir.File("x.ini"))); },
         {"/p", "x.ini"}, "Ошибка чтения файла \"x.ini\", файл оставлен без изменений.", MsgIconError, 1},
        {"name check", [](const CTempDir&) {}, {"/p", "x.txt"},
         "Файл \"x.txt\" должен иметь расширение \".ini\"", MsgOk | MsgIconError, 1},
        {"refused n_timeout",
         [](const CTempDir& dir) {
             testsupport::WriteBytes(dir.File("x.ini"), "[values]\r\nb_dump=1\r\nn_timeout=0x3C\r\n");
         },
         {"/p", "x.ini"},
         "Значение параметра n_timeout \"0x3C\" в файле \"x.ini\" не является целым числом секунд: задания не "
         "выполнены, файл оставлен без изменений.",
         MsgIconError, 1},
    };
}

// Nobody can see a box: the message goes to standard error as one line, no box waits, and the run
// ends as it did when someone answered.
TEST_F(StartupTest, UnattendedStartWithoutADesktopSaysItsMessageOnStandardErrorAndShowsNoBox)
{
    m_ui.m_bDesktopVisible = false;
    for (const MessageStart& start : MessageStarts()) {
        SCOPED_TRACE(start.pszWhat);
        CTempDir dir("nodesktop");
        CCurrentDir current(dir.Path());
        start.prepare(dir);
        m_ui.m_aBoxes.clear();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int nExitCode = Run(start.aArgs);
        testing::internal::GetCapturedStdout();
        const std::string strStderr = testing::internal::GetCapturedStderr();
        EXPECT_EQ(nExitCode, start.nExitCode);
        EXPECT_TRUE(m_ui.m_aBoxes.empty());
        EXPECT_EQ(strStderr, platform::Cp1251ToUtf8(MessageReport(start.strMessage, start.nFlags)));
    }
}

// Where someone can see it, the box is shown, and it closes itself after the unattended wait; the
// wait is the constant unless a test shortened it.
TEST_F(StartupTest, UnattendedStartWithADesktopShowsABoxThatClosesItself)
{
    for (unsigned nShortened : {0u, 1500u}) {
        SetUnattendedBoxTimeout(nShortened);
        for (const MessageStart& start : MessageStarts()) {
            SCOPED_TRACE(start.pszWhat);
            CTempDir dir("desktop");
            CCurrentDir current(dir.Path());
            start.prepare(dir);
            m_ui.m_aBoxes.clear();
            testing::internal::CaptureStderr();
            testing::internal::CaptureStdout();
            const int nExitCode = Run(start.aArgs);
            testing::internal::GetCapturedStdout();
            const std::string strStderr = testing::internal::GetCapturedStderr();
            EXPECT_EQ(nExitCode, start.nExitCode);
            ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
            EXPECT_EQ(m_ui.m_aBoxes[0].strText, start.strMessage);
            EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, start.nFlags);
            EXPECT_EQ(m_ui.m_aBoxes[0].nTimeoutMs, nShortened != 0 ? nShortened : kUnattendedBoxTimeoutMs);
            EXPECT_EQ(strStderr, platform::Cp1251ToUtf8(MessageReport(start.strMessage, start.nFlags)));
        }
    }
    SetUnattendedBoxTimeout(0);
    EXPECT_EQ(UnattendedBoxTimeout(), 60000u);
}

// A window start is as it was: the boxes wait for their answer, nothing goes to standard error.
TEST_F(StartupTest, WindowStartShowsBoxesThatWaitAndWritesNothingToStandardError)
{
    m_ui.m_bDesktopVisible = false;
    for (const std::vector<std::string>& aArgs : {std::vector<std::string>{"x.txt"}, {"new.ini"}, {"/p"}}) {
        CTempDir dir("window");
        CCurrentDir current(dir.Path());
        m_ui.m_aBoxes.clear();
        testing::internal::CaptureStderr();
        Run(aArgs);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u) << aArgs[0];
        EXPECT_EQ(m_ui.m_aBoxes[0].nTimeoutMs, 0u) << aArgs[0];
    }
}

// A refused n_timeout: the unattended run saves nothing and runs nothing; a window start says so,
// runs without a limit and saves the value as written.
TEST_F(StartupTest, RefusedTimeLimitStopsTheUnattendedRunAndIsKeptByTheWindowStart)
{
    for (const char* pszValue : {"0x3C", "1e3", "abc"}) {
        SCOPED_TRACE(pszValue);
        const std::string strProject =
            std::string("[values]\r\nc_path_exe=C:\\1cv8.exe\r\nb_dump=1\r\nn_timeout=") + pszValue + "\r\n";
        CTempDir dir("timeout");
        CCurrentDir current(dir.Path());
        testsupport::WriteBytes(dir.File("x.ini"), strProject);
        m_ui.m_aBoxes.clear();
        EXPECT_EQ(Run({"/p", "x.ini"}), 1);
        EXPECT_EQ(ReadBytes(dir.File("x.ini")), strProject);
        EXPECT_FALSE(testsupport::Exists(dir.File("Zarnell.txt")));
        EXPECT_FALSE(testsupport::Exists(dir.File("_Modules")));
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);

        int nLimit = -1;
        m_ui.m_aBoxes.clear();
        m_ui.m_onModal = [&nLimit](CDialogBase& dialog, CHeadlessWindow&) {
            auto& main = static_cast<CMyZarnellDlg&>(dialog);
            nLimit = main.n_timeout;
            main.OnOK();
            return static_cast<int>(ResultOk);
        };
        EXPECT_EQ(Run({"x.ini"}), 0);
        m_ui.m_onModal = nullptr;
        EXPECT_EQ(nLimit, 0);
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_NE(m_ui.m_aBoxes[0].strText.find(std::string("n_timeout \"") + pszValue + "\""), std::string::npos);
        const std::string strSaved = ReadBytes(dir.File("x.ini"));
        EXPECT_NE(strSaved.find(std::string("\r\nn_timeout=") + pszValue + "\r\n"), std::string::npos)
            << testsupport::Utf8(strSaved);
    }
}

// A start folder whose name holds a letter code page 1251 lacks ("Қазына") is refused before
// anything is read or made: in it, beside it, or anywhere.
TEST_F(StartupTest, StartFolderThatCodePage1251CannotNameIsRefusedAndNothingIsMade)
{
    const std::string strMessage =
        "Путь текущего каталога \"{{DIR}}\" содержит символы, которых нет в кодовой странице 1251 (показаны "
        "знаком \"?\"): задания не выполнены, ничего не создано.";
    for (const std::vector<std::string>& aArgs : {std::vector<std::string>{"/p", "x.ini"}, {"x.ini"}, {}}) {
        SCOPED_TRACE(aArgs.size());
        CTempDir parent("kazakh");
        testsupport::CCurrentUtf8Dir current(parent.Path(), "\xD2\x9A\xD0\xB0\xD0\xB7\xD1\x8B\xD0\xBD\xD0\xB0");
        const std::string strProject = "[values]\r\nb_dump=1\r\n";
        std::filesystem::path project = std::filesystem::current_path() / "x.ini";
        { std::ofstream(project, std::ios::binary) << strProject; }
        m_ui.m_aBoxes.clear();
        bool bShown = false;
        m_ui.m_onModal = [&bShown](CDialogBase&, CHeadlessWindow&) {
            bShown = true;
            return static_cast<int>(ResultCancel);
        };
        EXPECT_EQ(Run(aArgs), 1);
        m_ui.m_onModal = nullptr;
        EXPECT_FALSE(bShown) << "the window never opens";
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        std::string strExpected = strMessage;
        strExpected.replace(strExpected.find("{{DIR}}"), 7, platform::GetCurrentDirectory());
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, strExpected);
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
        EXPECT_EQ(current.Entries(), std::vector<std::string>{"x.ini"});
        std::ifstream in(project, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), strProject);
        // The folder the name reads as, "?азына", is not made beside it either.
        const std::vector<std::string> aBeside = platform::FindFiles(parent.Path() + "\\*");
        EXPECT_EQ(aBeside.size(), 1u);
    }
}

// A project name that code page 1251 cannot hold (it reads with "?") is refused before anything is
// read or made, in every start.
TEST_F(StartupTest, ProjectNameThatCodePage1251CannotHoldIsRefused)
{
    for (bool bUnattended : {true, false}) {
        CTempDir dir("kazakhname");
        CCurrentDir current(dir.Path());
        m_ui.m_aBoxes.clear();
        std::vector<std::string> aArgs{"Zarnell.exe", "?азына.ini"};
        std::vector<bool> aInCodePage{true, false};
        if (bUnattended) {
            aArgs.insert(aArgs.begin() + 1, "/p");
            aInCodePage.insert(aInCodePage.begin() + 1, true);
        }
        CMyZarnellApp app;
        testing::internal::CaptureStderr();
        app.InitInstance(aArgs, aInCodePage);
        const std::string strStderr = testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.ExitInstance(), 1);
        const std::string strMessage = "Имя файла проекта \"?азына.ini\" содержит символы, которых нет в кодовой "
                                       "странице 1251 (показаны знаком \"?\"): задания не выполнены, ничего не создано.";
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, strMessage);
        EXPECT_EQ(strStderr, bUnattended ? platform::Cp1251ToUtf8(MessageReport(strMessage, MsgIconError)) : "");
        EXPECT_TRUE(FolderIsEmpty(dir.Path()));
    }
    // The same name held whole is a name like any other.
    CTempDir dir("heldname");
    CCurrentDir current(dir.Path());
    CMyZarnellApp app;
    testing::internal::CaptureStderr();
    app.InitInstance({"Zarnell.exe", "/p", "Казна.ini"}, {true, true, true});
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(testsupport::Exists(dir.File("Казна.ini")));
}

// A message becomes one line; in an unattended run the line also goes to the run log while that is
// open, and only then.
TEST(UnattendedMessages, OneLinePerMessage)
{
    const struct {
        const char* pszText;
        const char* pszLine;
    } aCases[] = {
        {"Готово.", "Готово."},
        {"Создана резервная копия базы данных:\nC:\\base\\1Cv8.1CD0", "Создана резервная копия базы данных: C:\\base\\1Cv8.1CD0"},
        {"Не могу переименовать файл\na.txt0\n ошибка = 5\n", "Не могу переименовать файл; a.txt0; ошибка = 5"},
        {"\r\nодин\r\n\r\nдва  три\t\r\n", "один; два  три"},
        {"  \n ", ""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(MessageLine(c.pszText), c.pszLine) << c.pszText;
    EXPECT_EQ(MessageReport("a\nb", MsgIconWarning), "Zarnell: warning: a; b\n");
    EXPECT_EQ(MessageReport("a", MsgOk), "Zarnell: message: a\n");
    EXPECT_EQ(MessageReport("a", MsgYesNo | MsgIconQuestion), "Zarnell: question: a\n");
    EXPECT_EQ(MessageReport("a", MsgIconInformation), "Zarnell: information: a\n");
    EXPECT_EQ(DefaultAnswer(MsgOk | MsgIconError), ResultOk);
    EXPECT_EQ(DefaultAnswer(MsgYesNo | MsgIconQuestion), ResultNo);
    EXPECT_EQ(DefaultAnswer(MsgYesNoCancel), ResultCancel);
}

TEST(UnattendedMessages, GoToTheRunLogWhileItIsOpen)
{
    CTempDir dir("unattendedlog");
    CHeadlessUi shown;
    shown.m_bDesktopVisible = false;
    shown.m_answers = {ResultYes};
    RunLog log;
    CUnattendedUi ui(shown);
    ui.SetLogWriter([&log](const std::string& strLine) {
        if (log.IsOpen())
            log.Write(strLine + "\n");
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui.MessageBox("до лога", MsgOk), ResultOk);
    ASSERT_TRUE(log.Open(dir.File("Zarnell.txt")));
    log.Write("1) ");
    EXPECT_EQ(ui.MessageBox("Посмотреть\nлог?", MsgYesNo | MsgIconQuestion), ResultNo) << "nobody said yes";
    log.Close();
    EXPECT_EQ(ui.MessageBox("после", MsgIconError), ResultOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              platform::Cp1251ToUtf8("Zarnell: message: до лога\nZarnell: question: Посмотреть; лог?\nZarnell: error: после\n"));
    EXPECT_EQ(ReadBytes(dir.File("Zarnell.txt")), "1) Посмотреть; лог?\r\n");
    EXPECT_TRUE(shown.m_aBoxes.empty());
    // With a desktop, the box underneath is shown with the unattended wait and gives its answer.
    shown.m_bDesktopVisible = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui.MessageBox("Посмотреть лог?", MsgYesNo), ResultYes);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(shown.m_aBoxes.size(), 1u);
    EXPECT_EQ(shown.m_aBoxes[0].nTimeoutMs, kUnattendedBoxTimeoutMs);
}

}  // namespace
