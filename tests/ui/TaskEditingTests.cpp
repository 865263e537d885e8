// Editing the task list: task numbers, the Copy counter, Del without saving, the rebuild.
#include <gtest/gtest.h>

#include "tests/ui/UiFixture.h"
#include "ui/resource.h"

using testsupport::Utf8;
using uitest::MainDialogTest;
using uitest::Rows;

namespace {

// Keys 1, 2 and 5 leave a gap, so tests can tell a task number from a row index: task 5 is in row
// 2. The next free number is 6. Tasks 1 and 5 are ticked, and the byte \xAE marks a line break
// inside a stored value.
const std::string kThreeTasks =
    "[file]\r\n1=Один.txt\r\n2=Два.txt\r\n5=Пять.txt\r\n\r\n"
    "[str1]\r\n1=Процедура А\xAE" "КонецПроцедуры\r\n2=Б\r\n5=\r\n\r\n"
    "[str2]\r\n1=\r\n2=В\r\n5=\r\n\r\n"
    "[insert]\r\n1=Код1\r\n2=Код2\xAEКод2б\r\n5=Код5\r\n\r\n"
    "[check]\r\n1=1\r\n2=0\r\n5=1\r\n";

// Adds the rows to whatever is selected already, because nothing clears the other rows first. A
// test that needs exactly these rows must start with no selection.
void Select(CHeadlessWindow& window, std::initializer_list<int> rows)
{
    for (int nRow : rows)
        window.List(IDC_LIST_TASKS).SetItemState(nRow, ListSelected, ListSelected);
}

class TaskEditingTest : public MainDialogTest {};

TEST_F(TaskEditingTest, RowsCarryTheNumbersOfTheFileSectionInFileOrder)
{
    // Task 1 has no "check" entry and task 5 has one that isn't a number, so only task 0 gets the
    // "x". In the expected rows the number is followed by the cells for file, str1, insert, str2
    // and status, which is why empty cells leave trailing bars.
    WriteProject("[file]\r\n0=Ноль.txt\r\n1=Один.txt\r\n5=Пять.txt\r\n\r\n[str1]\r\n0=а\r\n1=б\r\n\r\n"
                 "[check]\r\n0=1\r\n5=abc\r\n");
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        EXPECT_EQ(Rows(dlg, window), (std::vector<std::string>{"x0|Ноль.txt|а|||", "1|Один.txt|б|||", "5|Пять.txt||||"}));
    });
}

TEST_F(TaskEditingTest, AddOnAnEmptyListCreatesTaskOne)
{
    WriteProject("");
    // Answers are queued before RunMain because the editor opens inside OnCommand and needs its
    // reply ready. The final 1 ticks the task, which shows up as "x1" in the row and "1=1" under
    // "check".
    OnNextEditor(TypeAndOk({{IDC_INS_FILE, "Модуль.txt"}}, 1));
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        dlg.OnCommand(IDC_BUT_ADD, kNotifyClicked);
        EXPECT_EQ(Rows(dlg, window), (std::vector<std::string>{"x1|Модуль.txt||||"}));
    });
    const std::string strFile = ProjectFile();
    EXPECT_NE(strFile.find("[file]\r\n1=Модуль.txt\r\n"), std::string::npos) << Utf8(strFile);
    EXPECT_NE(strFile.find("[check]\r\n1=1\r\n"), std::string::npos) << Utf8(strFile);
    // Stops the test when no editor was opened, since the next lines index the first entry.
    ASSERT_EQ(m_aEditorsSeen.size(), 1u);
    EXPECT_EQ(m_aEditorsSeen[0].strFile, "(обязательное поле)");
    EXPECT_EQ(m_aEditorsSeen[0].strDumpDir, Dir() + "\\dump");
    EXPECT_EQ(m_aEditorsSeen[0].strStartDir, StartDir());
}

TEST_F(TaskEditingTest, NewTaskNumberIsOneAboveTheLargest)
{
    struct Case {
        const char* pszTasks;
        const char* pszNewKey;
    };
    // The largest number decides, not the count or the last entry: 1, 2, 5 gives 6 and leaves the
    // gap at 3 alone, while 9 followed by 3 gives 10.
    const Case aCases[] = {
        {"[file]\r\n0=a.txt\r\n0=b.txt\r\n", "1="},  // numbers all 0
        {"[file]\r\n1=a.txt\r\n2=b.txt\r\n5=c.txt\r\n", "6="},
        {"[file]\r\n9=a.txt\r\n3=b.txt\r\n", "10="},
    };
    for (const Case& test : aCases) {
        WriteProject(test.pszTasks);
        OnNextEditor(TypeAndOk({{IDC_INS_FILE, "Новый.txt"}}));
        RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow&) { dlg.OnAddTask(); });
        EXPECT_NE(ProjectFile().find(std::string(test.pszNewKey) + "Новый.txt\r\n"), std::string::npos)
            << test.pszTasks << "\n" << Utf8(ProjectFile());
    }
}

TEST_F(TaskEditingTest, DoubleClickBelowTheRowsAddsATaskAndOnARowEditsIt)
{
    WriteProject(kThreeTasks);
    // The editors take these answers in the order queued: the first serves the task added by the
    // click below the rows, the second the edit of row 1. Swapping them would cancel the new task.
    OnNextEditor(TypeAndOk({{IDC_INS_FILE, "Шесть.txt"}}));
    OnNextEditor(CancelIt());
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // Row -1 means that the click hit no row, which leads to adding; a real row index leads to
        // editing that row.
        EXPECT_EQ(dlg.OnListNotify(IDC_LIST_TASKS, kListDblClick, -1), 0);
        EXPECT_EQ(Rows(dlg, window).back(), "6|Шесть.txt||||");
        EXPECT_EQ(dlg.OnListNotify(IDC_LIST_TASKS, kListDblClick, 1), 0);
    });
    ASSERT_EQ(m_aEditorsSeen.size(), 2u);
    EXPECT_EQ(m_aEditorsSeen[1].strFile, "Два.txt");
}

TEST_F(TaskEditingTest, MultiLineValuesAreStoredWithTheLineMarkAndOfferedAsLines)
{
    WriteProject("");
    OnNextEditor(TypeAndOk({{IDC_INS_FILE, "М.txt"},
                            {IDC_INS_SEARCH1, "Процедура А\r\nКонецПроцедуры"},
                            {IDC_INS_CODE, "Сообщить(\"Длинная вставка кода\");\r\nВозврат;"},
                            {IDC_INS_SEARCH2, "  Конец  "}}));
    // The second editor is opened just to record what it's offered, so cancelling it is enough.
    OnNextEditor(CancelIt());
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // Of the first anchor, "Процедура А" takes 11 characters and the line mark one, which
        // leaves 8 for "КонецПро". The spaces around "Конец" don't appear in its cell.
        dlg.OnAddTask();
        // Cells show the stored form, cut to 20 characters.
        EXPECT_EQ(Rows(dlg, window), (std::vector<std::string>{"1|М.txt|Процедура А\xAEКонецПро|Сообщить(\"Длинная вс|Конец|"}));
        Select(window, {0});
        dlg.OnEditTask();
    });
    // The file holds the values uncut, so the 20-character limit belongs to the cells and not to
    // what is saved.
    const std::string strFile = ProjectFile();
    EXPECT_NE(strFile.find("[str1]\r\n1=Процедура А\xAEКонецПроцедуры\r\n"), std::string::npos) << Utf8(strFile);
    EXPECT_NE(strFile.find("[insert]\r\n1=Сообщить(\"Длинная вставка кода\");\xAEВозврат;\r\n"), std::string::npos);
    ASSERT_EQ(m_aEditorsSeen.size(), 2u);
    EXPECT_EQ(m_aEditorsSeen[1].strSearch1, "Процедура А\r\nКонецПроцедуры");
    EXPECT_EQ(m_aEditorsSeen[1].strCode, "Сообщить(\"Длинная вставка кода\");\r\nВозврат;");
}

TEST_F(TaskEditingTest, EditUpdatesTheTaskInPlace)
{
    WriteProject(kThreeTasks);
    // Only the code is typed; file and anchors keep what the editor offered. The tick goes from 0,
    // as the editor saw it, to 1, so the row reads "x2".
    OnNextEditor(TypeAndOk({{IDC_INS_CODE, "Новый код"}}, 1));
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        Select(window, {1, 2});  // the upper of two selected rows counts
        dlg.OnCommand(IDC_BUT_EDIT, kNotifyClicked);
        EXPECT_EQ(Rows(dlg, window)[1], "x2|Два.txt|Б|Новый код|В|");
        EXPECT_EQ(Rows(dlg, window).size(), 3u);
        EXPECT_EQ(window.List(IDC_LIST_TASKS).GetNextItem(-1, kListNextSelected), -1) << "a rebuild selects nothing";
    });
    ASSERT_EQ(m_aEditorsSeen.size(), 1u);
    EXPECT_EQ(m_aEditorsSeen[0].strCode, "Код2\r\nКод2б");
    EXPECT_EQ(m_aEditorsSeen[0].nActive, 0);
}

TEST_F(TaskEditingTest, CopyOffersANewNumberWithTheSelectedTasksValues)
{
    WriteProject(kThreeTasks);
    // Accepts the editor as offered, so every value in the new row must come from the copied task.
    OnNextEditor(TypeAndOk({}));
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        Select(window, {1});
        dlg.OnCommand(IDC_BUT_COPY, kNotifyClicked);
        const std::vector<std::string> aRows = Rows(dlg, window);
        // Guards the access to row 3 below. Inside a lambda a failed ASSERT leaves only the
        // lambda, and the checks after RunMain still run.
        ASSERT_EQ(aRows.size(), 4u);
        EXPECT_EQ(aRows[1], "2|Два.txt|Б|Код2\xAEКод2б|В|");
        // The largest number is 5, so the copy becomes 6 and goes to the end, while row 1 keeps
        // its own number.
        EXPECT_EQ(aRows[3], "6|Два.txt|Б|Код2\xAEКод2б|В|");
    });
    EXPECT_EQ(m_aEditorsSeen.at(0).strFile, "Два.txt");
    EXPECT_NE(ProjectFile().find("[file]\r\n1=Один.txt\r\n2=Два.txt\r\n5=Пять.txt\r\n6=Два.txt\r\n"), std::string::npos)
        << Utf8(ProjectFile());
}

TEST_F(TaskEditingTest, CopyCounterNeverGoesDownAndAddDoesNotUseIt)
{
    WriteProject("[file]\r\n1=a.txt\r\n2=b.txt\r\n3=c.txt\r\n");
    OnNextEditor(CancelIt());
    OnNextEditor(CancelIt());
    OnNextEditor(TypeAndOk({}));
    OnNextEditor(TypeAndOk({{IDC_INS_FILE, "Новый.txt"}}));
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // The three copies are offered 4, 5 and 6. The first two are cancelled but their numbers
        // stay used up, so the accepted one is stored as 6 and not as 4. The row is selected
        // afresh in each pass, so the loop doesn't rely on the selection surviving a copy.
        for (int i = 0; i < 3; ++i) {
            Select(window, {0});
            dlg.OnCopyTask();
        }
        EXPECT_EQ(CMyZarnellDlg::s_nCopyMax, 6);
        // Add looks at the stored numbers 1, 2, 3 and 6, and so arrives at 7.
        dlg.OnAddTask();
        EXPECT_EQ(Rows(dlg, window), (std::vector<std::string>{"1|a.txt||||", "2|b.txt||||", "3|c.txt||||",
                                                               "6|a.txt||||", "7|Новый.txt||||"}));
    });
}

TEST_F(TaskEditingTest, AddCanGiveOutANumberACancelledCopyOffered)
{
    WriteProject("[file]\r\n1=a.txt\r\n");
    OnNextEditor(CancelIt());
    OnNextEditor(TypeAndOk({{IDC_INS_FILE, "b.txt"}}));
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        Select(window, {0});
        dlg.OnCopyTask();  // offers 2, cancelled
        // The cancelled copy stored nothing, so the largest number is still 1 and Add gives out 2
        // again.
        dlg.OnAddTask();
        EXPECT_EQ(Rows(dlg, window).back(), "2|b.txt||||");
    });
}

TEST_F(TaskEditingTest, DelRemovesTheTaskFromTheStoreOnlyAndKeepsTheOtherNumbers)
{
    WriteProject(kThreeTasks);
    const std::string strBefore = ProjectFile();
    RunMain([&](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // Read while the dialog is running, so that the comparison after Del covers the deletion
        // alone.
        const std::string strAtStart = ProjectFile();
        Select(window, {1});
        dlg.OnCommand(IDC_BUT_DEL, kNotifyClicked);
        EXPECT_EQ(Rows(dlg, window), (std::vector<std::string>{"x1|Один.txt|Процедура А\xAEКонецПро|Код1||",
                                                               "x5|Пять.txt||Код5||"}));
        EXPECT_EQ(ProjectFile(), strAtStart) << "Del saves nothing";
        // Writes the store out by hand; this is the step that carries the deletion into the file.
        dlg.SaveProject(true);
    });
    const std::string strAfter = ProjectFile();
    EXPECT_EQ(strAfter.find("Два.txt"), std::string::npos) << Utf8(strAfter);
    // Key 2 occurs in all five sections of the sample, so finding no "2=" anywhere shows that each
    // of them lost its entry.
    EXPECT_EQ(strAfter.find("2="), std::string::npos) << Utf8(strAfter);
    EXPECT_NE(strAfter.find("5=Пять.txt"), std::string::npos);
}

TEST_F(TaskEditingTest, DelRebuildsTheTicksFromTheStore)
{
    WriteProject("[file]\r\n1=a.txt\r\n2=b.txt\r\n\r\n[check]\r\n1=0\r\n2=0\r\n");
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // The tick exists in the list alone while the store still says 1=0. Deleting the other row
        // rebuilds the list from the store, and the tick is lost.
        window.List(IDC_LIST_TASKS).SetCheck(0, true);  // ticked, not saved
        Select(window, {1});
        dlg.OnDeleteTask();
        EXPECT_EQ(Rows(dlg, window), (std::vector<std::string>{"1|a.txt||||"}));
    });
}

TEST_F(TaskEditingTest, ButtonsWithoutASelectedRowDoNothing)
{
    WriteProject(kThreeTasks);
    const std::string strBefore = ProjectFile();
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // OnCommand returns true even with nothing selected: the click counts as handled although
        // it has no effect. No editor answer is queued, as none may open.
        for (int nButton : {IDC_BUT_EDIT, IDC_BUT_COPY, IDC_BUT_DEL})
            EXPECT_TRUE(dlg.OnCommand(nButton, kNotifyClicked));
        EXPECT_EQ(Rows(dlg, window).size(), 3u);
        // The counter is a static member and outlives a dialog, so expecting 0 also requires that
        // no value from an earlier test is carried over.
        EXPECT_EQ(CMyZarnellDlg::s_nCopyMax, 0);
    });
    EXPECT_TRUE(m_aEditorsSeen.empty());
    EXPECT_EQ(ProjectFile(), strBefore);
}

TEST_F(TaskEditingTest, AHandWrittenLeadingZeroKeyCannotBeDeleted)
{
    WriteProject("[file]\r\n007=a.txt\r\n");
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // The row's number is 7, read from the key "007" without its zeros. After Del the entry is
        // still in the store, so the row is there again.
        Select(window, {0});
        dlg.OnDeleteTask();
        EXPECT_EQ(Rows(dlg, window), (std::vector<std::string>{"7|a.txt||||"}));
    });
}

TEST_F(TaskEditingTest, CancelledEditorChangesNothingButTheProjectWasSaved)
{
    WriteProject(kThreeTasks, "  Иванов  ");
    OnNextEditor(CancelIt());
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        // Changed in the window only. Finding the new name in the file afterwards shows that Edit
        // saves the project whether or not the editor ends with OK.
        window.m_texts[IDC_NAME] = "Петров";
        Select(window, {0});
        dlg.OnEditTask();
        EXPECT_EQ(Rows(dlg, window).size(), 3u);
    });
    const std::string strFile = ProjectFile();
    EXPECT_NE(strFile.find("c_name=Петров\r\n"), std::string::npos) << Utf8(strFile);
    EXPECT_NE(strFile.find("1=Код1\r\n"), std::string::npos);
}

TEST_F(TaskEditingTest, OkWithoutAFileStoresThePlaceholder)
{
    WriteProject("");
    // Nothing is typed, so the text offered for the file is accepted and stored like any file
    // name.
    OnNextEditor(TypeAndOk({}));
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow&) { dlg.OnAddTask(); });
    EXPECT_NE(ProjectFile().find("[file]\r\n1=(обязательное поле)\r\n"), std::string::npos) << Utf8(ProjectFile());
}

TEST_F(TaskEditingTest, ColumnClickDoesNothing)
{
    WriteProject(kThreeTasks);
    RunMain([](CMyZarnellDlg& dlg, CHeadlessWindow& window) {
        const std::vector<std::string> aBefore = Rows(dlg, window);
        // The rows are compared as whole lines, so a click that sorted them or changed a tick or a
        // cell would be noticed.
        EXPECT_EQ(dlg.OnListNotify(IDC_LIST_TASKS, kListColumnClick, 2), 0);
        EXPECT_EQ(Rows(dlg, window), aBefore);
    });
}

}  // namespace
