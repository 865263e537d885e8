/*
 * Fills the dialog's project store directly, rebuilds the task list from it and reads rows,
 * numbers, ticks and column widths back. A change to the store shows only after LoadTaskList, and
 * SetupTaskList has to come before that, again whenever another view is attached. The fixture
 * compares the number of live row records before the dialog is created and after it is destroyed,
 * so every test also checks that rows are released. The last tests attach a view of their own that
 * counts moved rows or refuses deletions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/MyZarnellDlg.h"
#include "tests/support/TestSupport.h"
#include "seam/ListViewModel.h"

using testsupport::Utf8;

namespace {

class TaskList : public testsupport::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Taken before the dialog exists, so later counts are measured against records that were
        // alive already.
        m_nRecordsBefore = LiveItemRecords();
        m_pDlg = std::make_unique<CMyZarnellDlg>();
        m_pDlg->SetupTaskList();
    }
    void TearDown() override
    {
        // The dialog has to go before the count, since its list still owns the records of its
        // rows.
        m_pDlg.reset();
        EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore) << "every row record released";
        HeadlessTest::TearDown();
    }
    CIniFile& Ini() { return m_pDlg->m_iniProject; }
    CListCtrlStyled& List() { return m_pDlg->m_listTasks; }
    // Asks the view itself for the text, column 0 being the file and column 4 the status. A failed
    // read is reported with EXPECT because ASSERT can't be used in a function that returns a
    // value.
    std::string Cell(int nRow, int nColumn)
    {
        ListItem item;
        item.mask = ListText;
        item.iItem = nRow;
        item.iSubItem = nColumn;
        EXPECT_TRUE(List().View().GetItem(item)) << nRow << ", " << nColumn;
        return item.strText;
    }
    // The tag is the task number and stays apart from the row index: for tasks 0, 1 and 5, row 2
    // has tag 5.
    std::vector<int> Tags()
    {
        std::vector<int> aTags;
        for (int i = 0; i < List().GetItemCount(); ++i)
            aTags.push_back(List().GetItemTag(i));
        return aTags;
    }

    std::unique_ptr<CMyZarnellDlg> m_pDlg;
    long m_nRecordsBefore = 0;
};

TEST_F(TaskList, RowsFollowFileSectionWithTheirNumbers)
{
    Ini().SetString("file", "0", "Ноль.txt", true);
    Ini().SetString("file", "1", "Один.txt", true);
    Ini().SetString("file", "5", "Пять.txt", true);
    Ini().SetString("str1", "0", "якорь 0", true);
    Ini().SetString("str1", "1", "якорь 1", true);
    Ini().SetString("insert", "5", "Код();", true);
    Ini().SetString("str2", "5", "Конец", true);
    m_pDlg->LoadTaskList();

    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(Tags(), (std::vector<int>{0, 1, 5}));
    EXPECT_EQ(Utf8(Cell(2, 0)), Utf8("Пять.txt"));
    EXPECT_EQ(Utf8(Cell(1, 1)), Utf8("якорь 1"));
    EXPECT_EQ(Cell(2, 1), "") << "no \"str1\" entry for 5";
    EXPECT_EQ(Utf8(Cell(2, 2)), Utf8("Код();"));
    EXPECT_EQ(Utf8(Cell(2, 3)), Utf8("Конец"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Cell(i, 4), "") << "no status after a rebuild";
        EXPECT_EQ(Cell(i, 5), "");
        EXPECT_FALSE(List().GetCheck(i));
        const iLS_item* pRecord = List().GetItemRecord(i);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->lParam, i) << "the item data is the row index";
    }
}

TEST_F(TaskList, CheckMarksFromCheckSection)
{
    for (const char* pszKey : {"1", "2", "5"})
        Ini().SetString("file", pszKey, "М.txt", true);
    Ini().SetInt("check", "1", 1);
    Ini().SetString("check", "2", "0", true);
    Ini().SetString("check", "5", "abc", true);
    m_pDlg->LoadTaskList();
    EXPECT_TRUE(List().GetCheck(0));
    EXPECT_FALSE(List().GetCheck(1));
    EXPECT_FALSE(List().GetCheck(2)) << "\"abc\" reads as 0";
}

TEST_F(TaskList, TaskNumbersFromLeadingDigits)
{
    // Digits are read up to the first other character: "007" gives 7, "12abc" gives 12 and "abc",
    // having none, gives 0. The last key is too large for an int and stops at the maximum,
    // 2147483647.
    for (const char* pszKey : {"007", "12abc", "abc", "99999999999"})
        Ini().SetString("file", pszKey, "М.txt", true);
    Ini().SetString("str1", "007", "по ключу как записан", true);
    m_pDlg->LoadTaskList();
    EXPECT_EQ(Tags(), (std::vector<int>{7, 12, 0, 2147483647}));
    EXPECT_EQ(Utf8(Cell(0, 1)), Utf8("по ключу как записан")) << "lookups use the key as written";
}

TEST_F(TaskList, CellsShowTrimmedFirstTwentyCharacters)
{
    // Trimming comes before cutting. The three blanks in front don't count towards the 20
    // characters, so the cell reaches the end of "Тогда"; cutting first would leave only "То" of
    // that word.
    const std::string strLong = "  \tЕсли Сумма > 0 Тогда Сообщить(Сумма); КонецЕсли;\r\n";
    Ini().SetString("file", "1", "\t Документ.Заказ.МодульОбъекта.txt ", true);
    Ini().SetString("insert", "1", strLong, true);
    Ini().SetString("str1", "1", "Процедура А\xAE" "КонецПроцедуры", true);
    m_pDlg->LoadTaskList();
    EXPECT_EQ(Utf8(Cell(0, 0)), Utf8("Документ.Заказ.Модул"));
    EXPECT_EQ(Utf8(Cell(0, 2)), Utf8("Если Сумма > 0 Тогда"));
    EXPECT_EQ(Utf8(Cell(0, 1)), Utf8("Процедура А\xAE" "КонецПро")) << "the line mark is shown as it is";
    EXPECT_EQ(Ini().GetString("insert", "1", ""), strLong) << "the store keeps the whole value";
}

TEST_F(TaskList, RebuildReleasesRecordsAndKeepsNoStatus)
{
    Ini().SetString("file", "1", "А.txt", true);
    Ini().SetString("file", "2", "Б.txt", true);
    // Repeating the rebuild makes a small error visible: one record leaked or released twice in a
    // round would move the count away from two above the start.
    for (int nRound = 0; nRound < 50; ++nRound) {
        m_pDlg->LoadTaskList();
        // Passes 2, the row's own task number, along with the text; the tag is checked against it
        // after the loop.
        m_pDlg->SetTaskCell(1, 4, "ошибка", 2);
        ASSERT_EQ(List().GetItemCount(), 2);
        EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore + 2);
    }
    EXPECT_EQ(Utf8(Cell(1, 4)), Utf8("ошибка"));
    EXPECT_EQ(List().GetItemTag(1), 2) << "a cell set later keeps the row's number";
    m_pDlg->LoadTaskList();
    EXPECT_EQ(Cell(1, 4), "");
}

// Rows beyond what fits bring the vertical scroll bar; the last column gives up its width then,
// and gets it back when the rows fit again.
TEST_F(TaskList, LastColumnMakesRoomForTheVerticalScrollBar)
{
    auto& model = dynamic_cast<ListViewModel&>(List().View());
    // The last column is as wide as the text "000", and this is the width it must return to
    // whenever the rows fit.
    const int nLast = model.GetStringWidth("000");
    ASSERT_EQ(model.GetColumnWidth(5), nLast);
    int nOthers = 0;
    for (int i = 0; i < 5; ++i)
        nOthers += model.GetColumnWidth(i);

    struct Case {
        int nRows;
        int nScrollBar;
        int nWidth;
    };
    // A scroll bar wider than the column leaves it at no width, never a negative one.
    const Case aCases[] = {{5, 17, nLast}, {6, 17, nLast - 17}, {10, 17, nLast - 17}, {3, 17, nLast}, {10, 40, 0}};
    for (const Case& test : aCases) {
        // Has to be set before the rebuild, which is when the column width is adapted.
        model.SetVisibleRows(5, test.nScrollBar);
        // The store carries over from case to case, so surplus keys must be removed: going from 10
        // rows to 3 deletes the entries 4 to 10.
        for (int i = 1; i <= 10; ++i) {
            if (i <= test.nRows)
                Ini().SetString("file", std::to_string(i), "М" + std::to_string(i) + ".txt", true);
            else
                Ini().DeleteEntry("file", std::to_string(i));
        }
        m_pDlg->LoadTaskList();
        ASSERT_EQ(List().GetItemCount(), test.nRows);
        EXPECT_EQ(model.GetColumnWidth(5), test.nWidth) << test.nRows << " rows";
        int nOthersNow = 0;
        for (int i = 0; i < 5; ++i)
            nOthersNow += model.GetColumnWidth(i);
        EXPECT_EQ(nOthersNow, nOthers) << "the other columns keep their widths";
    }
}

TEST_F(TaskList, NoFileSectionNoRows)
{
    // Rows come from "file" alone; an entry in another section doesn't create a task.
    Ini().SetString("str1", "1", "а", true);
    m_pDlg->LoadTaskList();
    EXPECT_EQ(List().GetItemCount(), 0);
}

// A list-view that counts the rows its insertions and deletions move (every row after the place),
// and that can refuse to delete single rows.
class CMoveCountingView : public ListViewModel {
public:
    int InsertItem(const ListItem& item) override
    {
        // The count is taken before the insertion. Appending to 5 rows gives index 5 and adds 0,
        // while inserting at the top adds 5. A negative index means that the insertion failed, and
        // nothing is counted.
        const int nCount = GetItemCount();
        const int nIndex = ListViewModel::InsertItem(item);
        if (nIndex >= 0)
            m_nRowsMoved += nCount - nIndex;
        return nIndex;
    }
    bool DeleteItem(int iItem) override
    {
        // Returns before the base class is called, so a refused row stays in place and the counter
        // is unchanged.
        if (m_bRefuseDeletions)
            return false;
        // Worked out before the row is gone: of 3 rows, deleting row 0 moves 2 and deleting row 2
        // moves none.
        const int nAfter = GetItemCount() - 1 - iItem;
        if (!ListViewModel::DeleteItem(iItem))
            return false;
        m_nRowsMoved += nAfter;
        return true;
    }
    long long m_nRowsMoved = 0;
    bool m_bRefuseDeletions = false;
};

TEST_F(TaskList, RebuildingAListOfManyTasksMovesNoRowAndReleasesEachRecordOnce)
{
    constexpr int kTasks = 20000;
    CMoveCountingView view;
    List().Attach(&view);
    // The attached view is a new one, so the list has to be set up again before rows are loaded.
    m_pDlg->SetupTaskList();
    for (int n = 1; n <= kTasks; ++n) {
        const std::string strKey = std::to_string(n);
        Ini().SetString("file", strKey, "Модуль" + strKey + ".txt", true);
        Ini().SetString("str1", strKey, "якорь " + strKey, true);
        Ini().SetInt("check", strKey, n % 2);
    }
    // The first round fills an empty list; only the later ones have old rows to remove, and so
    // test the order of deletion. Clearing 20000 rows from the top would count 199,990,000 moves a
    // round.
    for (int nRound = 0; nRound < 3; ++nRound) {
        m_pDlg->LoadTaskList();
        ASSERT_EQ(List().GetItemCount(), kTasks);
        EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore + kTasks);
    }
    EXPECT_EQ(view.m_nRowsMoved, 0) << "the new rows were appended and the old ones went from the last, moving none";
    EXPECT_EQ(List().GetItemTag(kTasks - 1), kTasks);
    EXPECT_EQ(Utf8(Cell(kTasks - 1, 1)), Utf8("якорь " + std::to_string(kTasks)));
    // Odd task numbers were ticked, so row 0 with task 1 has a tick and row 1 with task 2 has
    // none.
    EXPECT_TRUE(List().GetCheck(0));
    EXPECT_FALSE(List().GetCheck(1));
    // The view is a local object and is destroyed before the fixture's dialog, so the list must
    // let go of it here. Detaching also releases the records.
    List().Attach(nullptr);
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore);
}

TEST_F(TaskList, ARowTheListViewKeepsKeepsItsRecordUntilTheListGoes)
{
    CMoveCountingView view;
    List().Attach(&view);
    m_pDlg->SetupTaskList();
    Ini().SetString("file", "1", "А.txt", true);
    Ini().SetString("file", "2", "Б.txt", true);
    m_pDlg->LoadTaskList();
    // Set after the first load, so two rows exist that the next rebuild can't remove; its two new
    // rows are added to them.
    view.m_bRefuseDeletions = true;
    m_pDlg->LoadTaskList();
    ASSERT_EQ(List().GetItemCount(), 4) << "the kept rows and the new ones";
    for (int nRow = 0; nRow < 4; ++nRow)
        EXPECT_NE(List().GetItemRecord(nRow), nullptr);
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore + 4) << "no record of a kept row released";
    // Detaching releases the records of kept and new rows alike, even though the view still
    // refuses to delete single rows.
    List().Attach(nullptr);
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore) << "each released once when the list goes";
}

}  // namespace
