/*
 * Pins down how the list model numbers rows and columns, keeps texts, state bits and item data,
 * and searches for a next row. The fixture gives each test a fresh model with three columns and no
 * rows; the test fills it through InsertItem and SetItem and reads it back through the getters. A
 * ListItem serves as both order and question: its mask says which fields take part, and GetItem
 * writes its answer into the same record.
 */
#include <gtest/gtest.h>

#include "seam/ListViewModel.h"

namespace {

// The mask names ListText alone, so a record made here changes no parameter, image or state.
// Sub-item 0 is the row's own text, a higher number the cell in that column.
ListItem TextItem(int iItem, int iSubItem, const std::string& strText)
{
    ListItem item;
    item.mask = ListText;
    item.iItem = iItem;
    item.iSubItem = iSubItem;
    item.strText = strText;
    return item;
}

class ListViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can rely on columns
        // 0 to 2 being there.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(m_list.InsertColumn(i, "col" + std::to_string(i), 50), i);
    }
    std::vector<std::string> Column0() const
    {
        std::vector<std::string> aTexts;
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            aTexts.push_back(m_list.GetItemText(i, 0));
        return aTexts;
    }
    ListViewModel m_list;
};

TEST_F(ListViewModelTest, InsertReturnsIndexAndShiftsLaterRows)
{
    // The rows grow as b; a b; a b d; a b c d; a b c d e. Index 9 with two rows becomes 2, and -1
    // with four rows becomes 4.
    EXPECT_EQ(m_list.InsertItem(TextItem(0, 0, "b")), 0);
    EXPECT_EQ(m_list.InsertItem(TextItem(0, 0, "a")), 0);
    EXPECT_EQ(m_list.InsertItem(TextItem(9, 0, "d")), 2) << "past the end appends";
    EXPECT_EQ(m_list.InsertItem(TextItem(2, 0, "c")), 2);
    EXPECT_EQ(m_list.InsertItem(TextItem(-1, 0, "e")), 4);
    EXPECT_EQ(Column0(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(m_list.InsertItem(TextItem(0, 1, "sub")), -1) << "a sub-item cannot be inserted";
}

TEST_F(ListViewModelTest, GetItemFillsOnlyTheMask)
{
    ListItem item;
    item.mask = ListText | ListParam | ListImage | ListState;
    item.strText = "row";
    item.lParam = 1234;
    item.iImage = 7;
    item.state = ListSelected;
    item.stateMask = ListSelected;
    ASSERT_EQ(m_list.InsertItem(item), 0);
    // Sub-item 1 is left unset on purpose; it is read further down.
    ASSERT_TRUE(m_list.SetItem(TextItem(0, 2, "cell")));

    ListItem answer;
    // Asking for ListParam alone must leave the other fields as the caller had them: iImage keeps
    // its 0 although the row holds 7.
    answer.mask = ListParam;
    answer.strText = "untouched";
    ASSERT_TRUE(m_list.GetItem(answer));
    EXPECT_EQ(answer.lParam, 1234);
    EXPECT_EQ(answer.strText, "untouched");
    EXPECT_EQ(answer.iImage, 0);

    answer.mask = ListText | ListImage | ListState;
    // The state-image bits are asked for as well, but without the check box style they are zero,
    // so just ListSelected comes back.
    answer.stateMask = ListSelected | ListStateImageMask;
    ASSERT_TRUE(m_list.GetItem(answer));
    EXPECT_EQ(answer.strText, "row");
    EXPECT_EQ(answer.iImage, 7);
    EXPECT_EQ(answer.state, static_cast<unsigned>(ListSelected));

    answer.mask = ListText;
    answer.iSubItem = 2;
    ASSERT_TRUE(m_list.GetItem(answer));
    EXPECT_EQ(answer.strText, "cell");
    answer.iSubItem = 1;
    // An unset cell is a success with an empty text, and the "cell" left from the call before must
    // be overwritten.
    ASSERT_TRUE(m_list.GetItem(answer));
    EXPECT_EQ(answer.strText, "");

    answer.iItem = 1;
    EXPECT_FALSE(m_list.GetItem(answer)) << "no such row";
}

TEST_F(ListViewModelTest, SubItemsNeedAColumnAndCarryOnlyText)
{
    m_list.InsertItem(TextItem(0, 0, "row"));
    // The fixture's columns are 0 to 2, so 3 is the first sub-item with no column.
    EXPECT_FALSE(m_list.SetItem(TextItem(0, 3, "x"))) << "no column 3";
    EXPECT_FALSE(m_list.SetItem(TextItem(1, 1, "x"))) << "no row 1";
    ListItem item = TextItem(0, 1, "x");
    item.mask |= ListParam;
    item.lParam = 99;
    // The call succeeds for the sake of the text; the parameter sent along is dropped without an
    // error.
    EXPECT_TRUE(m_list.SetItem(item));
    ListItem answer;
    answer.mask = ListParam;
    ASSERT_TRUE(m_list.GetItem(answer));
    EXPECT_EQ(answer.lParam, 0) << "item data belongs to the item, not a sub-item";
    EXPECT_EQ(m_list.GetItemText(0, 1), "x");
}

TEST_F(ListViewModelTest, StateBitsAndCheckBoxes)
{
    // The style is set before the rows go in, so each new row gets its empty box on insertion.
    m_list.SetExtendedStyle(ListExCheckBoxes | ListExFullRowSelect);
    m_list.InsertItem(TextItem(0, 0, "a"));
    m_list.InsertItem(TextItem(1, 0, "b"));
    // The box is a number kept from bit 12 up: 1 is empty (0x1000), 2 is checked (0x2000).
    EXPECT_EQ(m_list.GetItemState(0, ListStateImageMask), 1u << 12) << "a new row shows an empty check box";
    EXPECT_FALSE(m_list.GetCheck(0));
    EXPECT_TRUE(m_list.SetCheck(1, true));
    EXPECT_TRUE(m_list.GetCheck(1));
    EXPECT_FALSE(m_list.GetCheck(0));
    // The last argument is the mask of bits that may change, so the box bits, which it lacks,
    // stay.
    EXPECT_TRUE(m_list.SetItemState(1, ListSelected, ListSelected));
    EXPECT_TRUE(m_list.GetCheck(1)) << "selection leaves the check box alone";
    EXPECT_EQ(m_list.GetItemState(1, ListSelected | ListStateImageMask), ListSelected | (2u << 12));
    EXPECT_TRUE(m_list.SetCheck(1, false));
    EXPECT_EQ(m_list.GetItemState(1, ListSelected | ListStateImageMask), ListSelected | (1u << 12));
    // Value 0 under the mask ListSelected clears the selection.
    EXPECT_TRUE(m_list.SetItemState(-1, 0, ListSelected)) << "row -1: every row";
    EXPECT_EQ(m_list.GetItemState(1, ListSelected), 0u);
    // With two rows, index 2 is the first bad one: setting it fails, while reading a bad row
    // merely gives 0.
    EXPECT_FALSE(m_list.SetItemState(2, ListSelected, ListSelected));
    EXPECT_EQ(m_list.GetItemState(5, ListSelected), 0u);
}

TEST_F(ListViewModelTest, NextSelectedStartsAfterStart)
{
    for (int i = 0; i < 5; ++i)
        m_list.InsertItem(TextItem(i, 0, std::to_string(i)));
    // A start of -1 puts the search before the first row, so row 0 can be found too.
    EXPECT_EQ(m_list.GetNextItem(-1, kListNextSelected), -1);
    m_list.SetItemState(1, ListSelected, ListSelected);
    m_list.SetItemState(3, ListSelected, ListSelected);
    EXPECT_EQ(m_list.GetNextItem(-1, kListNextSelected), 1);
    EXPECT_EQ(m_list.GetNextItem(1, kListNextSelected), 3) << "the start row itself is not a candidate";
    EXPECT_EQ(m_list.GetNextItem(3, kListNextSelected), -1);
    EXPECT_EQ(m_list.GetNextItem(1, 0), 2) << "without flags: the next row";
}

TEST_F(ListViewModelTest, DeleteShiftsRows)
{
    for (const char* sz : {"a", "b", "c"})
        m_list.InsertItem(TextItem(m_list.GetItemCount(), 0, sz));
    // Row "c" is selected at index 2 and must be found at 1 once "b" is gone.
    m_list.SetItemState(2, ListSelected, ListSelected);
    EXPECT_TRUE(m_list.DeleteItem(1));
    EXPECT_EQ(Column0(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(m_list.GetNextItem(-1, kListNextSelected), 1) << "row state moves with the row";
    // Index 2 was good before the deletion; with two rows left it is refused.
    EXPECT_FALSE(m_list.DeleteItem(2));
    EXPECT_TRUE(m_list.DeleteAllItems());
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ListViewModelTest, ColumnsAndWidths)
{
    EXPECT_EQ(m_list.InsertColumn(9, "last", -1), 3) << "past the end appends";
    EXPECT_EQ(m_list.GetColumnWidth(3), 0) << "no width given";
    // "col1" moves from 1 to 2, and the count is the fixture's three plus two.
    EXPECT_EQ(m_list.InsertColumn(1, "second", 70), 1);
    EXPECT_EQ(m_list.GetColumnCount(), 5);
    EXPECT_EQ(m_list.GetColumnHeading(1), "second");
    EXPECT_EQ(m_list.GetColumnHeading(2), "col1");
    EXPECT_EQ(m_list.GetColumnWidth(1), 70);
    // A column index of -1 is refused, unlike a row index of -1, which appends.
    EXPECT_EQ(m_list.InsertColumn(-1, "bad", 1), -1);
    m_list.SetCharWidth(7);
    // Six letters of width 7 give 42.
    EXPECT_EQ(m_list.GetStringWidth("Статус"), 42);
}

TEST_F(ListViewModelTest, InsertedColumnMovesSubItemTexts)
{
    m_list.InsertItem(TextItem(0, 0, "item"));
    m_list.SetItem(TextItem(0, 1, "one"));
    m_list.SetItem(TextItem(0, 2, "two"));
    // Cells 1 and 2 move to 2 and 3 along with their columns; the row's own text at 0 stays, and
    // the new column starts empty.
    m_list.InsertColumn(1, "new", 10);
    EXPECT_EQ(m_list.GetItemText(0, 0), "item");
    EXPECT_EQ(m_list.GetItemText(0, 1), "");
    EXPECT_EQ(m_list.GetItemText(0, 2), "one");
    EXPECT_EQ(m_list.GetItemText(0, 3), "two");
}

}  // namespace
