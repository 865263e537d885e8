// The task editor's window: its start-up, the live fingerprint, "Файл...", "View", the search and
// replace button, OK and Cancel.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "patch/Fingerprint.h"
#include "ui/InsertDlg.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"
#include "ui/resource.h"

using testsupport::CCurrentDir;
using testsupport::CTempDir;

namespace {

// Drives the task editor through a headless window, so the tests reach its handlers without a
// desktop. SetUp makes a temporary folder current, creates "dump" inside it and gives the dialog
// both paths; Run then opens the dialog and lets the test act while it is shown. A test types by
// writing to the window's texts, presses a button or leaves a box by sending OnCommand, and
// compares boxes, dialog members, module files and the message boxes that m_ui has recorded. The
// dialog belongs to the fixture, so its members carry over from one Run to the next within a test.
class InsertDlgTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Made while the test program's own folder is still current, because CTempDir creates its
        // folder below the current directory.
        m_pDir = std::make_unique<CTempDir>("ins");
        m_pCurrent = std::make_unique<CCurrentDir>(m_pDir->Path());
        ASSERT_TRUE(platform::CreateDirectory(m_pDir->File("dump")));
        // Both folders are read back after they were entered, so that the comparisons with
        // GetCurrentDirectory use the system's spelling of the path and not the one put together
        // here.
        m_strStartDir = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(m_pDir->File("dump")));
        m_strDumpDir = platform::GetCurrentDirectory();
        // The test body has to begin in the start folder: several tests check that a handler
        // returned there.
        ASSERT_TRUE(platform::SetCurrentDirectory(m_strStartDir));
        m_dlg.m_strStartDir = m_strStartDir;
        m_dlg.m_strDumpDir = m_strDumpDir;
    }
    void TearDown() override
    {
        // The folder is left before it is removed, since Windows does not delete the current
        // directory of a process. CTempDir ignores a failed removal, so the wrong order would
        // leave the folder behind without a message.
        m_pCurrent.reset();
        m_pDir.reset();
        HeadlessTest::TearDown();
    }

    // Runs the editor; the body acts while its window is shown.
    int Run(const std::function<void(CHeadlessWindow&)>& body)
    {
        // The handler refers to body, so it is good only until Run returns; a later opening of the
        // dialog needs its own handler, which the next Run installs.
        m_ui.m_onModal = [&](CDialogBase&, CHeadlessWindow& window) {
            body(window);
            // The result for a body that leaves the dialog open. When the body ends the dialog
            // itself, that result counts instead: the OK test gets ResultOk from Run in spite of
            // this line.
            return ResultCancel;
        };
        return m_dlg.DoModal();
    }

    CInsertDlg m_dlg;
    std::string m_strStartDir;  // the folders as the program reads them back as current directory
    std::string m_strDumpDir;
    std::unique_ptr<CTempDir> m_pDir;
    // Declared after m_pDir and so destroyed before it, the same order that TearDown keeps by
    // hand.
    std::unique_ptr<CCurrentDir> m_pCurrent;
};

TEST_F(InsertDlgTest, OpensWithTheFingerprintOfTheCodeAndReportsInBoxes)
{
    EXPECT_TRUE(m_dlg.m_bHidden);
    Run([&](CHeadlessWindow& window) {
        // No code was given to the dialog, and the box is expected to show 28 zeros then, not to
        // stay empty.
        EXPECT_EQ(window.m_texts[IDC_INS_HASH], std::string(28, '0'));
        EXPECT_FALSE(m_dlg.m_bHidden);
    });
}

TEST_F(InsertDlgTest, LeavingTheCodeBoxUpdatesTheFingerprintAndLeavingAnAnchorDoesNot)
{
    m_dlg.m_strCode = "а";
    Run([&](CHeadlessWindow& window) {
        const std::string strAtStart = window.m_texts[IDC_INS_HASH];
        EXPECT_EQ(strAtStart, ModuleFingerprint("а"));
        // The fingerprint is that of the code alone, so leaving an anchor box has nothing to
        // recompute even though its text changed.
        window.m_texts[IDC_INS_SEARCH1] = "Процедура()";
        m_dlg.OnCommand(IDC_INS_SEARCH1, kNotifyKillFocus);
        EXPECT_EQ(window.m_texts[IDC_INS_HASH], strAtStart);
        window.m_texts[IDC_INS_CODE] = "Сообщить(\"Привет\");";
        m_dlg.OnCommand(IDC_INS_CODE, 0x0300);  // EN_CHANGE: nothing yet
        EXPECT_EQ(window.m_texts[IDC_INS_HASH], strAtStart);
        m_dlg.OnCommand(IDC_INS_CODE, kNotifyKillFocus);
        EXPECT_EQ(window.m_texts[IDC_INS_HASH], ModuleFingerprint("Сообщить(\"Привет\");"));
        EXPECT_EQ(window.m_texts[IDC_INS_SEARCH1], "Процедура()") << "the other boxes keep what was typed";
    });
}

TEST_F(InsertDlgTest, FileButtonTakesOnlyTheBareNameOfATextFile)
{
    struct Case {
        const char* pszPrevious;
        // nullopt stands for a file dialog that was cancelled.
        std::optional<std::string> chosen;
        const char* pszExpected;
    };
    // The ending is compared without regard to case, and the folder is cut off:
    // "C:\где-то\Модуль.TXT" gives "Модуль.TXT". A cancelled dialog or another ending keeps the
    // old name. In the last row ".txt.bak" is refused because ".txt" is not at its end, and the
    // old name of two spaces counts as empty, so the box shows the text of a required field.
    const Case aCases[] = {
        {"Старый.txt", std::nullopt, "Старый.txt"},
        {" Старый.txt ", std::string("C:\\где-то\\Модуль.TXT"), "Модуль.TXT"},
        {"Старый.txt", std::string("C:\\где-то\\модуль.txt"), "модуль.txt"},
        {"Старый.txt", std::string("C:\\где-то\\Модуль.bsl"), "Старый.txt"},
        {"", std::nullopt, "(обязательное поле)"},
        {"  ", std::string("C:\\x\\.txt.bak"), "(обязательное поле)"},
    };
    for (const Case& test : aCases) {
        m_ui.m_fileChoices = {test.chosen};
        // m_ui lives for the whole test and its records pile up; without this the check for
        // exactly one request would fail in the second round.
        m_ui.m_aFileRequests.clear();
        Run([&](CHeadlessWindow& window) {
            window.m_texts[IDC_INS_FILE] = test.pszPrevious;
            // Code typed but not saved must survive the button, which may change the file's box
            // alone.
            window.m_texts[IDC_INS_CODE] = "typed";
            m_dlg.OnCommand(IDC_INS_BUT_FILE, kNotifyClicked);
            EXPECT_EQ(window.m_texts[IDC_INS_FILE], test.pszExpected) << testsupport::Utf8(test.pszPrevious);
            EXPECT_EQ(window.m_texts[IDC_INS_CODE], "typed");
            // The file dialog is asked to begin in the dump folder, yet the current directory has
            // to be the start folder again afterwards.
            EXPECT_EQ(platform::GetCurrentDirectory(), m_strStartDir);
        });
        ASSERT_EQ(m_ui.m_aFileRequests.size(), 1u);
        const FileDialogRequest& request = m_ui.m_aFileRequests[0];
        EXPECT_EQ(request.strFilter, "*.txt|*.txt||");
        EXPECT_TRUE(request.bOverwritePrompt);
        EXPECT_EQ(request.strInitialDir, m_strDumpDir);
        EXPECT_EQ(request.nFileBuffer, 260u);
        EXPECT_EQ(request.nTitleBuffer, 256u);
    }
}

// Notes the current directory during the call itself. The editor opens a bare file name, which
// means something only in the right folder, and it goes back to the start folder before the test
// could look.
class DirRecordingUi : public CHeadlessUi {
public:
    void ShellOpen(const std::string& strFile) override
    {
        CHeadlessUi::ShellOpen(strFile);
        m_strDirAtOpen = platform::GetCurrentDirectory();
    }
    std::string m_strDirAtOpen;
};

TEST_F(InsertDlgTest, ViewOpensTheLastExchangedNameInTheDumpFolder)
{
    DirRecordingUi ui;
    // Replaces the fixture's UI, so Run cannot be used here: it would set its handler on m_ui,
    // which the dialog no longer asks.
    SetUi(&ui);
    m_dlg.m_strFile = "Модуль.txt";
    ui.m_onModal = [&](CDialogBase&, CHeadlessWindow& window) {
        window.m_texts[IDC_INS_FILE] = "Другой.txt";  // typed, not exchanged yet
        m_dlg.OnCommand(IDC_INS_BUT_VIEW, kNotifyClicked);
        return ResultCancel;
    };
    m_dlg.DoModal();
    // The local UI ends with the test body, before TearDown runs, so the fixture's one is put back
    // first.
    SetUi(&m_ui);
    EXPECT_EQ(ui.m_aShellOpened, std::vector<std::string>{"Модуль.txt"});
    EXPECT_EQ(ui.m_strDirAtOpen, m_strDumpDir);
    EXPECT_EQ(platform::GetCurrentDirectory(), m_strStartDir);
}

TEST_F(InsertDlgTest, CancelAsksAndItsThreeAnswers)
{
    struct Case {
        int nAnswer;
        bool bEnded;
        int nResult;
    };
    // Yes keeps the edits and ends with OK, No drops them and ends with Cancel, and Cancel returns
    // to the editor. The 0 of the last case is a filler that is not compared.
    for (const Case& test : {Case{ResultYes, true, ResultOk}, Case{ResultNo, true, ResultCancel}, Case{ResultCancel, false, 0}}) {
        // Set again in each round, because the round answered with Yes leaves "новое" in the
        // member.
        m_dlg.m_strCode = "старое";
        m_ui.m_aBoxes.clear();
        m_ui.m_answers = {test.nAnswer};
        bool bEnded = false;
        const int nResult = Run([&](CHeadlessWindow& window) {
            window.m_texts[IDC_INS_CODE] = "новое";
            m_dlg.OnCommand(2, kNotifyClicked);
            bEnded = window.m_bEnded;
            EXPECT_EQ(window.m_texts[IDC_INS_CODE], "новое") << "the edits stay in place";
        });
        EXPECT_EQ(bEnded, test.bEnded);
        // A dialog that stayed open has no result of its own; Run would return its default.
        if (test.bEnded) {
            EXPECT_EQ(nResult, test.nResult);
        }
        EXPECT_EQ(m_dlg.m_strCode, test.nAnswer == ResultYes ? "новое" : "старое") << test.nAnswer;
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Сохранить данные?");
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, MsgYesNoCancel | MsgIconQuestion);
    }
}

// The spaces and line ends must reach the members untouched. Trimming belongs to other steps, such
// as applying the task, which shows the trimmed file name.
TEST_F(InsertDlgTest, OkTakesTheValuesExactlyAsTyped)
{
    const int nResult = Run([&](CHeadlessWindow& window) {
        window.m_texts[IDC_INS_FILE] = "  М.txt ";
        window.m_texts[IDC_INS_SEARCH2] = "\r\nКонец\r\n";
        window.m_checks[IDC_INS_ACTIVE] = 1;
        m_dlg.OnCommand(1, kNotifyClicked);
    });
    EXPECT_EQ(nResult, ResultOk);
    EXPECT_EQ(m_dlg.m_strFile, "  М.txt ");
    EXPECT_EQ(m_dlg.m_strSearch2, "\r\nКонец\r\n");
    EXPECT_EQ(m_dlg.m_bActive, 1);
}

TEST_F(InsertDlgTest, SearchAndReplaceTwiceFindsItsOwnFingerprint)
{
    // The module is UTF-8 with a byte order mark, while the literals of this source are code page
    // 1251, hence the conversion around the text.
    testsupport::WriteBytes(m_pDir->File("dump\\М.txt"),
                            "\xEF\xBB\xBF" + platform::Cp1251ToUtf8("Процедура А()\r\nКонецПроцедуры\r\n"));
    m_dlg.m_strFile = "М.txt";
    m_dlg.m_strSearch1 = "Процедура А()";
    m_dlg.m_strSearch2 = "КонецПроцедуры";
    m_dlg.m_strCode = "Сообщить(1);";
    Run([&](CHeadlessWindow& window) {
        m_dlg.OnCommand(IDC_INS_BUT_APPLY, kNotifyClicked);
        EXPECT_TRUE(m_ui.m_aBoxes.empty());
        EXPECT_EQ(window.m_texts[IDC_INS_STATUS], "успех");
        EXPECT_EQ(window.m_texts[IDC_INS_HASH], ModuleFingerprint("Сообщить(1);"));
        // The elapsed time differs from run to run, so only the beginning is compared: rfind with
        // position 0 returns 0 just when the text starts with "hours: ".
        EXPECT_EQ(window.m_texts[IDC_INS_ELAPSED].rfind("hours: ", 0), 0u);
        // The first press wrote the fingerprint into the module together with the code. The second
        // finds it above the same code and reports that no replacement is needed.
        m_dlg.OnCommand(IDC_INS_BUT_APPLY, kNotifyClicked);
        // Guards the index below. Inside the lambda a failed ASSERT leaves the lambda only, and
        // the rest of the test still runs.
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Замена не требуется, найден хэш " + ModuleFingerprint("Сообщить(1);"));
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, MsgOk | MsgIconInformation);
        // Rolled back, the module is as before; the status box is emptied.
        m_dlg.OnCommand(IDC_INS_BUT_ROLLBACK, kNotifyClicked);
        EXPECT_EQ(window.m_texts[IDC_INS_STATUS], "");
    });
    // Compared byte for byte, so the rollback must also bring back the byte order mark and the
    // line ends.
    EXPECT_EQ(testsupport::ReadBytes(m_pDir->File("dump\\М.txt")),
              "\xEF\xBB\xBF" + platform::Cp1251ToUtf8("Процедура А()\r\nКонецПроцедуры\r\n"));
}

// A block changed only in its digits shares the fingerprint of the block in place: the editor
// tells so in an information box and then replaces the old block between the anchors.
TEST_F(InsertDlgTest, ChangedDigitsAreInsertedAfterAnInformationBox)
{
    // A module that already holds a block: the opening anchor, a comment with the fingerprint and
    // a date, the code, and the closing anchor.
    const std::string strOld = "Процедура А()\r\n//" + ModuleFingerprint("Сообщить(1);") + "  May 01, 2024\r\n"
                               "Сообщить(1);\r\nКонецПроцедуры\r\n";
    testsupport::WriteBytes(m_pDir->File("dump\\М.txt"), "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(strOld));
    m_dlg.m_strFile = "М.txt";
    m_dlg.m_strSearch1 = "Процедура А()";
    m_dlg.m_strSearch2 = "КонецПроцедуры";
    m_dlg.m_strCode = "Сообщить(2);";
    // The precondition of the case: 1 and 2 differ only as digits, which the fingerprint passes
    // over. Were the two values different, the steps below would test an ordinary replacement.
    ASSERT_EQ(ModuleFingerprint("Сообщить(2);"), ModuleFingerprint("Сообщить(1);"));
    Run([&](CHeadlessWindow& window) {
        m_dlg.OnCommand(IDC_INS_BUT_APPLY, kNotifyClicked);
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Найден хэш " + ModuleFingerprint("Сообщить(2);") +
                                                ", но не перед блоком задания: вставка выполняется");
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, MsgOk | MsgIconInformation);
        EXPECT_EQ(window.m_texts[IDC_INS_STATUS], "успех");
    });
    // Drops the three bytes of the byte order mark before converting back to code page 1251.
    const std::string strNew = platform::Utf8ToCp1251(testsupport::ReadBytes(m_pDir->File("dump\\М.txt")).substr(3));
    // The new code must stand right before the closing anchor and the old code must be gone. The
    // comment line above the block is not compared.
    EXPECT_NE(strNew.find("\r\nСообщить(2);\r\nКонецПроцедуры\r\n"), std::string::npos) << testsupport::Utf8(strNew);
    EXPECT_EQ(strNew.find("Сообщить(1);"), std::string::npos) << testsupport::Utf8(strNew);
}

// The shown dialog takes the boxes' values first and shows the outcome in them at the end.
TEST_F(InsertDlgTest, ShownTaskExchangesWithTheBoxes)
{
    const std::string strModuleName = "Документ.Заказ.МодульОбъекта.txt";
    const std::string strCode = "\tВставка();\r\n\tЕщё();";
    testsupport::WriteBytes(m_pDir->File("dump") + "\\" + strModuleName,
                            "\xEF\xBB\xBF" + platform::Cp1251ToUtf8("Процедура ПриЗаписи(Отказ)\r\nКонецПроцедуры\r\n"));
    CHeadlessWindow window;
    // The window is attached by hand and DoModal is not used, so the test has to set up the shown
    // state itself.
    m_dlg.AttachWindow(&window);
    // The flag starts as true and is cleared when DoModal shows the dialog; here it must be
    // cleared by hand for the boxes to be exchanged.
    m_dlg.m_bHidden = false;
    // The members differ from the boxes on purpose: if the boxes were not taken first, the task
    // would look for "other.txt" and insert the old code.
    m_dlg.m_strFile = "other.txt";
    m_dlg.m_strCode = "Старый();";
    window.m_texts[IDC_INS_FILE] = " " + strModuleName + " ";
    window.m_texts[IDC_INS_SEARCH1] = "ПриЗаписи";
    window.m_texts[IDC_INS_CODE] = strCode;
    m_dlg.ApplyInsertTask();
    // The window is a local of this test while the dialog lives on in the fixture, so the dialog
    // must let go of it.
    m_dlg.AttachWindow(nullptr);

    EXPECT_EQ(testsupport::Utf8(m_dlg.m_strStatus), testsupport::Utf8("успех"));
    EXPECT_EQ(testsupport::Utf8(window.m_texts[IDC_INS_FILE]), testsupport::Utf8(strModuleName))
        << "the trimmed name is shown";
    EXPECT_EQ(testsupport::Utf8(window.m_texts[IDC_INS_HASH]), testsupport::Utf8(ModuleFingerprint(strCode)));
    EXPECT_EQ(testsupport::Utf8(window.m_texts[IDC_INS_STATUS]), testsupport::Utf8("успех"));
    EXPECT_EQ(window.m_texts[IDC_INS_ELAPSED], m_dlg.m_strElapsed);
    EXPECT_TRUE(testsupport::Exists(m_pDir->File("dump") + "\\" + strModuleName + "0"))
        << "the module named in the box was patched";
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
}

}  // namespace
