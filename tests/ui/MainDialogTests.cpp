// The main dialog's own handlers: OK, Cancel, the browse buttons, the log viewer, the About box,
// the task list's columns.
#include <gtest/gtest.h>

#include <optional>

#include "platform/Platform.h"
#include "tests/ui/UiFixture.h"
#include "seam/ListViewModel.h"
#include "ui/resource.h"

using testsupport::Utf8;
using uitest::MainDialogTest;

namespace {

// Checks what the main dialog's handlers do to its boxes, its members and the project file. Most
// tests write a project with WriteProject, open the dialog with RunMain, type into the headless
// window and send OnCommand, then compare the boxes, the requests and messages recorded by the UI,
// and the text of the saved file. A name typed into IDC_NAME often serves as the probe: whether it
// reaches the file shows if a handler took the boxes before it saved. The exchange order and the
// list's columns are checked on a dialog that is not opened.
class MainWindowTest : public MainDialogTest {};

TEST_F(MainWindowTest, ExchangeFollowsTheControlOrderOfTheWindow)
{
    CMyZarnellDlg dlg;
    // The order of the exchange, which is not that of the numbers: 1022 comes before 1013. A new
    // binding needs an entry here and one at the same index in aMembers below.
    const std::vector<std::pair<int, DataBinding::Kind>> aExpected = {
        {1000, DataBinding::Kind::Text}, {1002, DataBinding::Kind::Text},  {1004, DataBinding::Kind::Text},
        {1006, DataBinding::Kind::Text}, {1007, DataBinding::Kind::Text},  {1009, DataBinding::Kind::Text},
        {1010, DataBinding::Kind::Check}, {1012, DataBinding::Kind::Text}, {1022, DataBinding::Kind::Check},
        {1013, DataBinding::Kind::Check}, {1015, DataBinding::Kind::Check}, {1017, DataBinding::Kind::Check},
        {1019, DataBinding::Kind::Text}, {1036, DataBinding::Kind::Check}, {1039, DataBinding::Kind::Text}};
    const DataBindings bindings = dlg.GetBindings();
    // The loop indexes both tables with the bindings' count, so a difference in size has to stop
    // the test here.
    ASSERT_EQ(bindings.size(), aExpected.size());
    // The member behind each entry of aExpected: index 7, for example, pairs the text control 1012
    // with m_strElapsed.
    const void* aMembers[] = {&dlg.c_path_exe, &dlg.c_path_1cd, &dlg.c_path_mod, &dlg.c_name, &dlg.c_pasw,
                              &dlg.m_strCmdLine, &dlg.b_dump, &dlg.m_strElapsed, &dlg.b_insert, &dlg.b_load,
                              &dlg.b_check, &dlg.b_update, &dlg.c_path_cfg, &dlg.b_loadcf,
                              &dlg.c_extension};
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        EXPECT_EQ(bindings[i].nCtrlId, aExpected[i].first) << i;
        EXPECT_EQ(bindings[i].kind, aExpected[i].second) << i;
        // A text binding and a check binding point to different types, so the addresses are
        // compared as void pointers. Equal addresses prove that the binding leads to this dialog's
        // own member and not just to one of the right kind.
        const void* pMember = bindings[i].kind == DataBinding::Kind::Text ? static_cast<const void*>(bindings[i].pText)
                                                                          : static_cast<const void*>(bindings[i].pValue);
        EXPECT_EQ(pMember, aMembers[i]) << i;
    }
}

TEST_F(MainWindowTest, CancelAsksAndItsThreeAnswers)
{
    struct Case {
        int nAnswer;
        bool bEnded;
        int nResult;
        bool bSaved;
    };
    // Yes saves and ends with OK, No ends without saving, and Cancel keeps the dialog open. The
    // last result is a filler, compared in no case.
    const Case aCases[] = {{ResultYes, true, ResultOk, true}, {ResultNo, true, ResultCancel, false}, {ResultCancel, false, 0, false}};
    for (const Case& test : aCases) {
        // Written anew for each answer, so that the name saved by the Yes round cannot be found in
        // the rounds after it.
        WriteProject("");
        const std::string strBefore = ProjectFile();
        m_ui.m_aBoxes.clear();
        m_ui.m_answers = {test.nAnswer};
        RunMain([&](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
            window.m_texts[IDC_NAME] = "Сидоров";
            dlg.OnCommand(2, kNotifyClicked);
            EXPECT_EQ(window.m_bEnded, test.bEnded) << test.nAnswer;
            if (test.bEnded) {
                EXPECT_EQ(window.m_nResult, test.nResult) << test.nAnswer;
            }
            EXPECT_EQ(window.m_texts[IDC_NAME], "Сидоров") << "typed values stay in the boxes";
        });
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Сохранить данные?");
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, MsgYesNoCancel | MsgIconQuestion);
        const std::string strAfter = ProjectFile();
        // Both sides are truth values: the typed name must be in the file exactly when the case
        // expects a save.
        EXPECT_EQ(strAfter.find("c_name=Сидоров\r\n") != std::string::npos, test.bSaved) << Utf8(strAfter);
        // Finding no typed name is not enough here: the file must not have changed at all.
        if (!test.bSaved) {
            EXPECT_EQ(strAfter, strBefore);
        }
    }
}

TEST_F(MainWindowTest, OkSavesTheTypedValuesAndEndsWithOk)
{
    WriteProject("");
    const int nResult = RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        window.m_texts[IDC_PASW] = "секрет";
        window.m_checks[IDC_CHECK_LOAD] = 1;
        // The extension's name is saved without its outer spaces, unlike the texts that the task
        // editor takes over on OK.
        window.m_texts[IDC_EXTENSION] = " Мои исправления ";
        dlg.OnCommand(1, kNotifyClicked);
    });
    EXPECT_EQ(nResult, ResultOk);
    // OK saves without asking; the question belongs to Cancel.
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    const std::string strFile = ProjectFile();
    EXPECT_NE(strFile.find("c_pasw=секрет\r\n"), std::string::npos) << Utf8(strFile);
    EXPECT_NE(strFile.find("c_extension=Мои исправления\r\n"), std::string::npos) << Utf8(strFile);
    EXPECT_NE(strFile.find("b_load=1\r\n"), std::string::npos) << Utf8(strFile);
}

TEST_F(MainWindowTest, BrowseFileTakesOnlyTheAcceptedEnding)
{
    struct Case {
        int nButton;
        const char* pszOld;                // the member before, as the box shows it
        std::optional<std::string> chosen;  // nullopt: the dialog is cancelled
        const char* pszShown;               // the box afterwards
        // Entries that must be empty include the line end, as in "c_path_exe=\r\n"; without it the
        // text would also be found in front of a path.
        const char* pszStored;              // the "values" entry afterwards
        const char* pszFilter;
        const char* pszExtension = "";      // the extension's box: a .cfe for job 0 where it is set
    };
    // The ending is compared without regard to case and must be the last part of the name:
    // "1cv8.EXE" is taken, "1Cv8.1CD0" is not. Outer spaces are trimmed from old and chosen paths
    // alike. An empty path to the program or the infobase shows the text of a required field but
    // is stored as empty, while the configuration's box simply stays empty. With an extension
    // named, that button takes .cfe in place of .cf; a name of two spaces counts as none, so the
    // last row refuses a .cfe.
    const Case aCases[] = {
        {IDC_BUT_PATH_EXE, "C:\\old\\1cv8.exe", std::string("C:\\1c\\bin\\1cv8.EXE"), "C:\\1c\\bin\\1cv8.EXE",
         "c_path_exe=C:\\1c\\bin\\1cv8.EXE", "1cv8.exe|*.exe||"},
        {IDC_BUT_PATH_EXE, "C:\\old\\1cv8.exe", std::string("C:\\1c\\bin\\1cv8.lnk"), "C:\\old\\1cv8.exe",
         "c_path_exe=C:\\old\\1cv8.exe", "1cv8.exe|*.exe||"},
        {IDC_BUT_PATH_EXE, "  C:\\old\\1cv8.exe ", std::nullopt, "C:\\old\\1cv8.exe", "c_path_exe=C:\\old\\1cv8.exe",
         "1cv8.exe|*.exe||"},
        {IDC_BUT_PATH_EXE, "", std::nullopt, "(обязательное поле)", "c_path_exe=\r\n", "1cv8.exe|*.exe||"},
        {IDC_BUT_PATH_1CD, "(обязательное поле)", std::string(" D:\\base\\1Cv8.1cd "), "D:\\base\\1Cv8.1cd",
         "c_path_1cd=D:\\base\\1Cv8.1cd", "1cv8.1cd|*.1cd||"},
        {IDC_BUT_PATH_1CD, "(обязательное поле)", std::string("D:\\base\\1Cv8.1CD0"), "(обязательное поле)",
         "c_path_1cd=\r\n", "1cv8.1cd|*.1cd||"},
        {IDC_BUT_PATH_CFG, "", std::string("D:\\cf\\base.CF"), "D:\\cf\\base.CF", "c_path_cfg=D:\\cf\\base.CF",
         "1cv8.cf|*.cf||"},
        {IDC_BUT_PATH_CFG, "", std::nullopt, "", "c_path_cfg=\r\n", "1cv8.cf|*.cf||"},
        {IDC_BUT_PATH_CFG, "D:\\cf\\base.cf", std::string("D:\\cf\\Исправления.CFE"), "D:\\cf\\Исправления.CFE",
         "c_path_cfg=D:\\cf\\Исправления.CFE", "1cv8.cfe|*.cfe||", " Исправления"},
        {IDC_BUT_PATH_CFG, "D:\\cf\\old.cfe", std::string("D:\\cf\\base.cf"), "D:\\cf\\old.cfe",
         "c_path_cfg=D:\\cf\\old.cfe", "1cv8.cfe|*.cfe||", "Исправления"},
        {IDC_BUT_PATH_CFG, "", std::string("D:\\cf\\Исправления.cfe"), "", "c_path_cfg=\r\n", "1cv8.cf|*.cf||", "  "},
    };
    for (const Case& test : aCases) {
        // The button and the box it fills are different controls; this finds the box of the case's
        // button.
        const int nBox = test.nButton == IDC_BUT_PATH_EXE ? IDC_PATH_EXE : test.nButton == IDC_BUT_PATH_1CD ? IDC_PATH_1CD : IDC_PATH_CFG;
        WriteProject("");
        m_ui.m_fileChoices = {test.chosen};
        // The requests of earlier rounds would otherwise be counted with this one.
        m_ui.m_aFileRequests.clear();
        RunMain([&](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
            window.m_texts[nBox] = test.pszOld;
            window.m_texts[IDC_NAME] = "Набрано";  // taken with the other boxes before the dialog
            window.m_texts[IDC_EXTENSION] = test.pszExtension;
            dlg.OnCommand(test.nButton, kNotifyClicked);
            EXPECT_EQ(window.m_texts[nBox], test.pszShown) << Utf8(test.pszOld);
            // Choosing a file in another folder must not move the program out of its start folder,
            // against which it resolves relative names.
            EXPECT_EQ(platform::GetCurrentDirectory(), StartDir());
        });
        ASSERT_EQ(m_ui.m_aFileRequests.size(), 1u);
        EXPECT_EQ(m_ui.m_aFileRequests[0].strFilter, test.pszFilter);
        EXPECT_EQ(m_ui.m_aFileRequests[0].nFileBuffer, 260u);
        // Unlike the task editor's file button, these buttons name no folder to begin in and ask
        // for no overwrite prompt.
        EXPECT_TRUE(m_ui.m_aFileRequests[0].strInitialDir.empty());
        EXPECT_FALSE(m_ui.m_aFileRequests[0].bOverwritePrompt);
        const std::string strFile = ProjectFile();
        EXPECT_NE(strFile.find(test.pszStored), std::string::npos) << Utf8(test.pszStored) << "\n" << Utf8(strFile);
        EXPECT_NE(strFile.find("c_name=Набрано\r\n"), std::string::npos) << "the project is saved in every case";
    }
}

TEST_F(MainWindowTest, BrowseFolderShowsTheMembersAndDropsAnUntakenEdit)
{
    WriteProject("");
    m_ui.m_folderChoices = {std::string("C:\\Выгрузка")};
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // Typed but not taken: the folder button does not read the boxes first, as the file
        // buttons do. When it shows the members after the choice, the stored name "Иванов"
        // replaces "Петров" in the box and is what the file keeps.
        window.m_texts[IDC_NAME] = "Петров";
        dlg.OnCommand(IDC_BUT_PATH_MOD, kNotifyClicked);
        EXPECT_EQ(window.m_texts[IDC_PATH_MOD], "C:\\Выгрузка");
        EXPECT_EQ(window.m_texts[IDC_NAME], "Иванов");
    });
    ASSERT_EQ(m_ui.m_aFolderTitles.size(), 1u);
    EXPECT_EQ(m_ui.m_aFolderTitles[0], "Choose a folder");
    const std::string strFile = ProjectFile();
    EXPECT_NE(strFile.find("c_path_mod=C:\\Выгрузка\r\n"), std::string::npos) << Utf8(strFile);
    EXPECT_NE(strFile.find("c_name=Иванов\r\n"), std::string::npos) << Utf8(strFile);
}

TEST_F(MainWindowTest, BrowseFolderCancelledOrWithoutAPathKeepsTheDumpFolder)
{
    struct Case {
        std::optional<std::string> chosen;
        bool bSaved;
    };
    // nullopt is a cancelled dialog, after which nothing is saved or redrawn. The empty string is
    // a choice that has no path: the dump folder stays as it was, but the project is saved and the
    // boxes are refilled.
    for (const Case& test : {Case{std::nullopt, false}, Case{std::string(), true}}) {
        WriteProject("");
        const std::string strBefore = ProjectFile();
        m_ui.m_folderChoices = {test.chosen};
        RunMain([&](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
            window.m_texts[IDC_NAME] = "Петров";
            // Called directly and not through the button's command, so this covers the method
            // alone.
            dlg.BrowseFolder();
            EXPECT_EQ(window.m_texts[IDC_PATH_MOD], Dir() + "\\dump");
            // The typed name shows which way was taken: it survives a cancelled dialog and is
            // overwritten when the members are shown again.
            EXPECT_EQ(window.m_texts[IDC_NAME], test.bSaved ? "Иванов" : "Петров");
        });
        if (!test.bSaved) {
            EXPECT_EQ(ProjectFile(), strBefore);
        }
        EXPECT_NE(ProjectFile().find("c_path_mod=" + Dir() + "\\dump\r\n"), std::string::npos);
    }
}

// Notes the current directory at each opening, while the call runs. Being a list, it also shows
// how many times something was opened.
class RecordingUi : public CHeadlessUi {
public:
    void ShellOpen(const std::string& strFile) override
    {
        CHeadlessUi::ShellOpen(strFile);
        m_aDirsAtOpen.push_back(platform::GetCurrentDirectory());
    }
    std::vector<std::string> m_aDirsAtOpen;
};

TEST_F(MainWindowTest, ViewLogSavesAndOpensTheLogFromTheStartFolder)
{
    WriteProject("");
    RecordingUi ui;
    // The dialog now asks this UI, so it needs the modal handler that the fixture's UI had;
    // without it the body given to RunMain would not be reached.
    ui.m_onModal = m_ui.m_onModal;
    SetUi(&ui);
    RunMain([&](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        window.m_texts[IDC_NAME] = "Журнал";
        ASSERT_TRUE(platform::CreateDirectory(Dir() + "\\elsewhere"));
        // Leaves the start folder on purpose. The log is opened by its bare name, so the handler
        // has to go back there itself before it opens the file.
        ASSERT_TRUE(platform::SetCurrentDirectory(Dir() + "\\elsewhere"));
        dlg.OnCommand(IDC_BUT_VIEW_LOG, kNotifyClicked);
    });
    // Puts the fixture's UI back while the local one still exists.
    SetUi(&m_ui);
    EXPECT_EQ(ui.m_aShellOpened, std::vector<std::string>{"Zarnell.txt"});
    EXPECT_EQ(ui.m_aDirsAtOpen, std::vector<std::string>{StartDir()});
    EXPECT_NE(ProjectFile().find("c_name=Журнал\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, SystemMenuAboutEntryOpensTheAboutBox)
{
    WriteProject("");
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow&) {
        // True means that the dialog dealt with the command itself; false passes it on, which a
        // command such as closing the window depends on.
        EXPECT_TRUE(dlg.OnSysCommand(kIdmAboutBox));
        EXPECT_FALSE(dlg.OnSysCommand(0xF060));  // SC_CLOSE: the default handling
    });
    EXPECT_EQ(m_nAboutRuns, 1);
}

// Every operation started by its own button saves the project first: a name typed just before
// the press reaching the file shows that the button reached its operation.
TEST_F(MainWindowTest, EveryOperationButtonReachesItsOperation)
{
    // A button added to the dialog is covered only once its id is in this list.
    for (int nButton : {IDC_BUT_OPEN_CONFIG, IDC_BUT_DUMP, IDC_BUT_LOAD, IDC_BUT_CHECK, IDC_BUT_UPDATE,
                        IDC_BUT_VIEW_LOG, IDC_BUT_INSERT, IDC_BUT_ROLLBACK_INSERT, IDC_BUT_RESTORE_1CD,
                        IDC_BUT_ROLLBACK_CFG, IDC_BUT_BATCH, IDC_BUT_COPY_1CD, IDC_BUT_RUN_ALL, IDC_BUT_LOADCF,
                        IDC_BUT_TEST_ROLLBACK}) {
        WriteProject("");
        // The button's number makes the name unique, so a save can be traced to the press of this
        // round.
        const std::string strTyped = "Кнопка" + std::to_string(nButton);
        RunMain([&](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
            window.m_texts[IDC_NAME] = strTyped;
            // True shows that the command was recognised, and the window must stay open: the
            // operations do not end the dialog, whatever their outcome.
            EXPECT_TRUE(dlg.OnCommand(nButton, kNotifyClicked)) << nButton;
            EXPECT_FALSE(window.m_bEnded) << nButton;
        });
        EXPECT_NE(ProjectFile().find("c_name=" + strTyped + "\r\n"), std::string::npos) << nButton;
    }
}

// A button works on the infobase of the box as the user left it, not of the settings before the
// press: the copy is made of the infobase typed there, and a failure names that one.
TEST_F(MainWindowTest, ACopyButtonWorksOnTheInfobaseTypedInItsBox)
{
    WriteProject("");
    const std::string strTyped = Dir() + "\\1Cv8.1CD";
    // Its folder "нет" is not created, so the second copy must fail.
    const std::string strMissing = Dir() + "\\нет\\1Cv8.1CD";
    testsupport::WriteBytes(strTyped, "the typed infobase");
    RunMain([&](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        window.m_texts[IDC_PATH_1CD] = strTyped;
        dlg.OnCommand(IDC_BUT_COPY_1CD, kNotifyClicked);
        // Changed between two presses in the same window: the second press must read the box again
        // and not reuse the infobase of the first.
        window.m_texts[IDC_PATH_1CD] = strMissing;
        dlg.OnCommand(IDC_BUT_COPY_1CD, kNotifyClicked);
    });
    // The copy lies beside the infobase, under the same name with "0" added.
    EXPECT_EQ(testsupport::ReadBytes(strTyped + "0"), "the typed infobase");
    ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
    // The message shows the path as the platform writes it, so the expected text goes through the
    // same conversion and holds on Windows and elsewhere.
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Создана резервная копия базы данных:\n" + platform::SystemPathForm(strTyped + "0"));
    EXPECT_EQ(m_ui.m_aBoxes[1].strText,
              "Ошибка создания резервной копии файла:\n" + platform::SystemPathForm(strMissing) + "\n");
}

TEST_F(MainWindowTest, ChangeNotificationsOfTheCommandLineBoxAreIgnored)
{
    WriteProject("");
    const std::string strBefore = ProjectFile();
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // The notification is reported as handled although nothing is done; the unchanged file at
        // the end shows that it causes no save.
        EXPECT_TRUE(dlg.OnCommand(IDC_CMDLINE, 0x0300));  // EN_CHANGE
        EXPECT_FALSE(window.m_bEnded);
        EXPECT_FALSE(dlg.OnCommand(IDC_CHECK_DUMP, kNotifyClicked)) << "check boxes toggle themselves";
    });
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(ProjectFile(), strBefore);
}

TEST_F(MainWindowTest, TaskListColumnsShareTheWidthInNinths)
{
    struct Case {
        int nWindowWidth;
        int nCharWidth;
    };
    for (const Case& test : {Case{666, 6}, Case{583, 7}, Case{100, 5}, Case{1000, 8}}) {
        CMyZarnellDlg dlg;
        // The headless list stands behind the control. The cast to a reference throws if another
        // kind of view is there, which fails the test at once.
        auto& model = dynamic_cast<ListViewModel&>(dlg.m_listTasks.View());
        // Both widths must be set before SetupTaskList, which works out the columns from them.
        model.SetWindowWidth(test.nWindowWidth);
        model.SetCharWidth(test.nCharWidth);
        dlg.SetupTaskList();
        const int nLast = model.GetStringWidth("000");
        // Four columns take two units and the status column one, which makes nine; the unnamed
        // last column is as wide as "000". If that were 21 in a window of 583, the unit would be
        // 562 / 9 = 62, and 4 * 124 + 62 + 21 = 579 would leave 4 unused.
        const int nUnit = (test.nWindowWidth - nLast) / 9;
        ASSERT_EQ(model.GetColumnCount(), 6);
        const std::vector<std::pair<std::string, int>> aColumns = {
            {"  Файл ", 2 * nUnit}, {"  Строка 1 ", 2 * nUnit}, {"  Вставка  ", 2 * nUnit},
            {"  Строка 2 ", 2 * nUnit}, {"Статус", nUnit}, {"", nLast}};
        int nTotal = 0;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(model.GetColumnHeading(i), aColumns[i].first);
            EXPECT_EQ(model.GetColumnWidth(i), aColumns[i].second) << test.nWindowWidth << " column " << i;
            nTotal += model.GetColumnWidth(i);
        }
        // What the division by nine leaves over, so it lies between 0 and 8. A negative value
        // would mean columns wider than the window.
        const int nRemainder = test.nWindowWidth - nTotal;
        EXPECT_GE(nRemainder, 0);
        EXPECT_LE(nRemainder, 8);
        EXPECT_EQ(model.GetExtendedStyle(), ListExGridLines | ListExCheckBoxes | ListExFullRowSelect | ListExFlatScrollBars);
        EXPECT_EQ(dlg.m_listTasks.m_crSelBack, Rgb(160, 210, 210));
        EXPECT_EQ(dlg.m_listTasks.m_crSelText, Rgb(0, 0, 0));
    }
}

TEST_F(MainWindowTest, SelectedRowsArePaintedInTheSelectionColours)
{
    // Two tasks give the list two rows; the second, at index 1, is the one selected and painted
    // below.
    WriteProject("[file]\r\n1=a.txt\r\n2=b.txt\r\n");
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        ListViewModel& list = window.List(IDC_LIST_TASKS);
        list.SetItemState(1, ListSelected, ListSelected);
        ListCustomDraw draw;
        // Painting comes in two steps that must be sent in this order. Before the row is drawn,
        // the handler fills in the selection colours set up with the list's columns.
        draw.dwDrawStage = DrawItemPrePaint;
        draw.dwItemSpec = 1;
        dlg.OnListCustomDraw(IDC_LIST_TASKS, draw);
        EXPECT_EQ(draw.clrTextBk, Rgb(160, 210, 210));
        EXPECT_EQ(draw.clrText, Rgb(0, 0, 0));
        // The step after drawing gives the row its selection back, so a handler that answered only
        // the first step would lose the user's selection.
        draw.dwDrawStage = DrawItemPostPaint;
        dlg.OnListCustomDraw(IDC_LIST_TASKS, draw);
        // Starting from -1 searches from the first row, so the result 1 also says that row 0 is
        // not selected.
        EXPECT_EQ(list.GetNextItem(-1, kListNextSelected), 1) << "the row is selected again after painting";
    });
}

}  // namespace
