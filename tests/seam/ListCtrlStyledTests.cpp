/*
 * Drives the styled list control against a headless list-view and checks who owns each row's
 * record and what custom drawing does to it. Inserting a row creates a record that holds the
 * caller's item data and tag, while the list-view stores only the record's address.
 * LiveItemRecords() is a count shared by all controls, so each test that uses it compares it with
 * a baseline taken earlier. Services go in through SetUi before a control is built, because the
 * constructor reads the system colours.
 */
#include <gtest/gtest.h>

#include <memory>

#include "seam/ListCtrlStyled.h"
#include "seam/ListViewModel.h"
#include "ui/headless/HeadlessUi.h"

namespace {

// Services whose system colours differ from every default.
class CColouredUi : public CHeadlessUi {
public:
    // The two values also differ from each other, so a control that swapped background and text
    // would be noticed.
    std::uint32_t SystemColour(int nIndex) override { return nIndex == kColourHighlight ? 0x00112233u : 0x00445566u; }
};

// Only ListText is in the mask, so a row inserted from this comes without item data. Tests that
// want another cell set iSubItem afterwards.
ListItem RowRequest(int iItem, const std::string& strText)
{
    ListItem item;
    item.mask = ListText;
    item.iItem = iItem;
    item.strText = strText;
    return item;
}

// The tag travels in iImage, yet only ListParam joins the mask: the control takes the tag without
// an image flag. TaggedRow(1, "tagged", 1, 7) thus gives a record with lParam 1 and tag 7.
ListItem TaggedRow(int iItem, const std::string& strText, std::intptr_t lParam, int nTag)
{
    ListItem item = RowRequest(iItem, strText);
    item.mask |= ListParam;
    item.lParam = lParam;
    item.iImage = nTag;
    return item;
}

// The control is held by pointer so that TearDown can end it before the records are counted. The
// list-view is a plain member declared earlier, so it outlives the control in any case.
class ListCtrlStyledTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUi(&m_ui);
        m_nRecordsBefore = LiveItemRecords();
        m_pList = std::make_unique<CListCtrlStyled>();
        m_pList->Attach(&m_view);
        // Five columns make 4 the last valid sub-item, which the tests use as the status cell.
        for (int i = 0; i < 5; ++i)
            m_view.InsertColumn(i, "c", 40);
        m_view.SetColours(Rgb(1, 2, 3), Rgb(250, 251, 252));
    }
    void TearDown() override
    {
        // Rows go first, while control and list-view both exist, then the control, then the count.
        // Tests that already called OnDestroy run it a second time here on an empty list, so it
        // has to be repeatable.
        m_pList->OnDestroy();
        m_pList.reset();
        EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore) << "every record released";
        // m_ui dies with the fixture, so the global pointer to it is withdrawn first.
        SetUi(nullptr);
    }
    // Asks the list-view directly instead of the control, so the result is what the item really
    // stores, not the caller's lParam.
    std::intptr_t ViewData(int iItem) const
    {
        ListItem item;
        item.mask = ListParam;
        item.iItem = iItem;
        EXPECT_TRUE(m_view.GetItem(item));
        return item.lParam;
    }

    CHeadlessUi m_ui;
    ListViewModel m_view;
    std::unique_ptr<CListCtrlStyled> m_pList;
    long m_nRecordsBefore = 0;
};

TEST_F(ListCtrlStyledTest, RowCarriesItsRecordAndTag)
{
    ASSERT_EQ(m_pList->InsertItem(RowRequest(0, "plain")), 0);
    ASSERT_EQ(m_pList->InsertItem(TaggedRow(1, "tagged", 1, 7)), 1);
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore + 2);

    EXPECT_EQ(m_pList->GetItemTag(0), 0) << "inserted without item data";
    EXPECT_EQ(m_pList->GetItemTag(1), 7);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ViewData(i), reinterpret_cast<std::intptr_t>(m_pList->GetItemRecord(i)))
            << "the list-view item holds the record's address, never the caller's data";
    }
    const iLS_item* pRecord = m_pList->GetItemRecord(1);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->lParam, 1);
    EXPECT_TRUE(pRecord->bParamSet);
    EXPECT_FALSE(m_pList->GetItemRecord(0)->bParamSet);
    EXPECT_EQ(m_view.GetItemText(1, 0), "tagged");
    // Only rows 0 and 1 exist. A missing row gives a null record but tag 0, the same tag as a row
    // inserted without item data, so only the record tells the two apart.
    EXPECT_EQ(m_pList->GetItemRecord(5), nullptr);
    EXPECT_EQ(m_pList->GetItemTag(5), 0);
}

TEST_F(ListCtrlStyledTest, TagSurvivesSetItem)
{
    m_pList->InsertItem(TaggedRow(0, "row", 0, 7));
    ListItem text = RowRequest(0, "renamed");
    EXPECT_TRUE(m_pList->SetItem(text));
    ListItem cell = RowRequest(0, "status");
    cell.iSubItem = 4;
    EXPECT_TRUE(m_pList->SetItem(cell));
    EXPECT_EQ(m_pList->GetItemTag(0), 7);
    EXPECT_EQ(m_view.GetItemText(0, 0), "renamed");
    EXPECT_EQ(m_view.GetItemText(0, 4), "status");

    // New item data goes into the record; the list-view item keeps the record, nTag stays.
    const std::intptr_t nRecord = ViewData(0);
    // Carries lParam 555 and tag 99 for a row that has 0 and 7. The record must end with 555 and
    // 7, at the address it had before.
    ListItem data = TaggedRow(0, "again", 555, 99);
    EXPECT_TRUE(m_pList->SetItem(data));
    EXPECT_EQ(ViewData(0), nRecord);
    EXPECT_EQ(m_pList->GetItemRecord(0)->lParam, 555);
    EXPECT_EQ(m_pList->GetItemTag(0), 7);
    EXPECT_EQ(m_view.GetItemText(0, 0), "again");
}

// A row inserted without ListParam has a record all the same, with bParamSet false. A later
// SetItem carrying ListParam turns the flag on in that record.
TEST_F(ListCtrlStyledTest, ItemDataSetLaterMakesTagReadable)
{
    m_pList->InsertItem(RowRequest(0, "row"));
    ListItem data;
    data.mask = ListParam;
    data.iItem = 0;
    data.lParam = 3;
    m_pList->SetItem(data);
    EXPECT_TRUE(m_pList->GetItemRecord(0)->bParamSet);
    EXPECT_EQ(m_pList->GetItemTag(0), 0) << "nTag is only taken at insertion";
}

TEST_F(ListCtrlStyledTest, RefusedRowReleasesItsRecord)
{
    ListItem item = TaggedRow(0, "sub", 0, 1);
    // A new row has to start at sub-item 0, so the insertion is refused with -1 and no record may
    // stay behind.
    item.iSubItem = 1;
    EXPECT_EQ(m_pList->InsertItem(item), -1);
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore);
}

TEST_F(ListCtrlStyledTest, OnDestroyFreesAndEmpties)
{
    for (int i = 0; i < 4; ++i)
        m_pList->InsertItem(TaggedRow(i, "r", i, i));
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore + 4);
    m_pList->OnDestroy();
    EXPECT_EQ(m_view.GetItemCount(), 0);
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore);
}

// Neither OnDestroy nor another Attach is called, so the drop from three records to none has to
// come from the control's destructor. The list-view sits in the outer scope to be still alive at
// that moment.
TEST_F(ListCtrlStyledTest, TheControlsEndReleasesTheRecordsItsRowsStillCarry)
{
    // Attached to a list-view whose window never got its destroy message: the rows are the
    // list-view's, their records the control's.
    ListViewModel view;
    {
        CListCtrlStyled list;
        list.Attach(&view);
        for (int i = 0; i < 3; ++i)
            list.InsertItem(TaggedRow(i, "r", i, i));
        EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore + 3);
    }
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore);
}

// A record may go only together with its row: the refused deletion leaves both the count and row
// 0's tag as they were.
TEST_F(ListCtrlStyledTest, ARowThatCannotBeDeletedKeepsItsRecord)
{
    m_pList->InsertItem(TaggedRow(0, "r", 7, 5));
    EXPECT_FALSE(m_pList->DeleteItem(3)) << "no such row";
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore + 1);
    EXPECT_EQ(m_pList->GetItemTag(0), 5);
    EXPECT_TRUE(m_pList->DeleteItem(0));
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore);
}

TEST_F(ListCtrlStyledTest, RefillingManyTimesReleasesEveryRecord)
{
    for (int nRound = 0; nRound < 200; ++nRound) {
        for (int i = 0; i < 10; ++i)
            m_pList->InsertItem(TaggedRow(i, "r", i, i));
        // The assertion also ends the loop: a refused deletion would otherwise leave the count
        // above zero for good.
        while (m_pList->GetItemCount() > 0)
            ASSERT_TRUE(m_pList->DeleteItem(0));
    }
    EXPECT_EQ(LiveItemRecords(), m_nRecordsBefore);
}

// ---- painting ------------------------------------------------------------------------------------

struct DrawStep {
    unsigned nStage;
    int nRow;
    unsigned nResult;
    bool bSelColours;       // colours of the draw record after the step: selection or the list's
    bool bSelectedInView;   // the row's selection state in the list-view after the step
};

// Follows one repaint. Row 0's pre-paint takes its selection out of the list-view and notes it in
// m_bSelected, so the row is drawn in the control's own colours; its post-paint puts the selection
// back. Row 1 is checked but not selected, so a check mark must not be treated as a selection.
TEST_F(ListCtrlStyledTest, PaintsSelectedRowInOwnColoursAndKeepsSelection)
{
    m_pList->m_crSelBack = Rgb(10, 20, 30);
    m_pList->m_crSelText = Rgb(200, 210, 220);
    m_view.SetExtendedStyle(ListExCheckBoxes);
    m_pList->InsertItem(TaggedRow(0, "selected", 0, 1));
    m_pList->InsertItem(TaggedRow(1, "checked, not selected", 1, 2));
    m_view.SetItemState(0, ListSelected, ListSelected);
    m_view.SetCheck(1, true);
    ListItem status = RowRequest(1, "ошибка");
    status.iSubItem = 4;
    m_pList->SetItem(status);

    // Row 0 asks for a post-paint because its selection must be restored, row 1 does not. Row 1's
    // post-paint is sent anyway and must change nothing.
    const DrawStep aSteps[] = {
        {DrawPrePaint, 0, DrawNotifyItemDraw, false, true},
        {DrawItemPrePaint, 0, DrawNotifySubItemDraw | DrawNotifyPostPaint, true, false},
        {DrawSubItem | DrawItemPrePaint, 0, DrawDoDefault, true, false},
        {DrawSubItem | DrawItemPrePaint, 0, DrawDoDefault, true, false},
        {DrawItemPostPaint, 0, DrawDoDefault, true, true},
        {DrawItemPrePaint, 1, DrawNotifySubItemDraw, false, false},
        {DrawSubItem | DrawItemPrePaint, 1, DrawDoDefault, false, false},
        {DrawItemPostPaint, 1, DrawDoDefault, false, false},
        {DrawPostPaint, 0, DrawDoDefault, false, true},
    };
    int nStep = 0;
    for (const DrawStep& step : aSteps) {
        ListCustomDraw draw;
        draw.dwDrawStage = step.nStage;
        draw.dwItemSpec = static_cast<std::uintptr_t>(step.nRow);
        draw.clrText = 0x00ABCDEF;  // untouched by stages without colours
        draw.clrTextBk = 0x00ABCDEF;
        // The notification's own item state, as the list-view fills it for a selected row.
        constexpr unsigned kDrawItemFocus = 0x0010;  // CDIS_FOCUS
        const bool bSelectedBefore = (m_view.GetItemState(step.nRow, ListSelected) & ListSelected) != 0;
        // While row 0 is being drawn the list-view already reports it unselected, so m_bSelected
        // stands in and the notification still carries the selected bit.
        const unsigned nItemState = kDrawItemFocus | (bSelectedBefore || m_pList->m_bSelected ? kDrawItemSelected : 0u);
        draw.uItemState = nItemState;
        EXPECT_EQ(m_pList->OnCustomDraw(draw), step.nResult) << "step " << nStep;
        // Colours are expected only at these two stages. Row 0's post-paint has bSelColours true
        // as well but belongs to the untouched case.
        const bool bColoured = step.nStage == DrawItemPrePaint || step.nStage == (DrawSubItem | DrawItemPrePaint);
        if (bColoured && step.bSelColours) {
            EXPECT_EQ(draw.clrText, Rgb(200, 210, 220)) << "step " << nStep;
            EXPECT_EQ(draw.clrTextBk, Rgb(10, 20, 30)) << "step " << nStep;
            // A list-view that paints from the item state must see the row unselected too.
            EXPECT_EQ(draw.uItemState, kDrawItemFocus) << "step " << nStep;
        } else if (bColoured) {
            EXPECT_EQ(draw.clrText, Rgb(1, 2, 3)) << "step " << nStep;
            EXPECT_EQ(draw.clrTextBk, Rgb(250, 251, 252)) << "step " << nStep;
        } else {
            EXPECT_EQ(draw.clrText, 0x00ABCDEFu) << "step " << nStep;
        }
        // The selected bit is removed only where the selection colours are applied; at every other
        // step the state must come back as it was sent.
        if (!(bColoured && step.bSelColours)) {
            EXPECT_EQ(draw.uItemState, nItemState) << "step " << nStep;
        }
        EXPECT_EQ((m_view.GetItemState(step.nRow, ListSelected) & ListSelected) != 0, step.bSelectedInView)
            << "step " << nStep;
        ++nStep;
    }
    EXPECT_FALSE(m_pList->m_bSelected);
    EXPECT_EQ(m_view.GetNextItem(-1, kListNextSelected), 0) << "the same rows are selected after the repaint";
    EXPECT_EQ(m_view.GetNextItem(0, kListNextSelected), -1);
    EXPECT_TRUE(m_view.GetCheck(1));
}

// Colours are read at construction, so the same class is built twice: once with services, once
// after they are withdrawn, when fixed defaults apply. The first control ends before its services
// do.
TEST(ListCtrlStyledColours, FromSystemWhenServicesExist)
{
    CColouredUi ui;
    SetUi(&ui);
    {
        CListCtrlStyled list;
        EXPECT_EQ(list.m_crSelBack, 0x00112233u);
        EXPECT_EQ(list.m_crSelText, 0x00445566u);
    }
    SetUi(nullptr);
    CListCtrlStyled list;
    EXPECT_EQ(list.m_crSelBack, Rgb(0, 120, 215));
    EXPECT_EQ(list.m_crSelText, Rgb(255, 255, 255));
    EXPECT_FALSE(list.m_bSelected);
}

// Never attached at first, the control keeps its rows in a model of its own. Attaching to a
// list-view, and later to null, empties whichever one is being left; after null, rows go into the
// own model again.
TEST(ListCtrlStyledModel, OwnModelWorksAndIsReleased)
{
    const long nBefore = LiveItemRecords();
    {
        CListCtrlStyled list;
        list.InsertItem(TaggedRow(0, "a", 0, 3));
        list.InsertItem(TaggedRow(1, "b", 1, 4));
        EXPECT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.GetItemTag(1), 4);

        // Switching to another list-view does not carry the rows over and releases them.
        ListViewModel view;
        list.Attach(&view);
        EXPECT_EQ(LiveItemRecords(), nBefore);
        EXPECT_EQ(list.GetItemCount(), 0);
        list.InsertItem(TaggedRow(0, "c", 0, 5));
        EXPECT_EQ(view.GetItemCount(), 1);
        // The view is declared after the control and so is destroyed before it; detaching here
        // means the control no longer uses it by then.
        list.Attach(nullptr);
        EXPECT_EQ(LiveItemRecords(), nBefore);
        EXPECT_EQ(view.GetItemCount(), 0);
        list.InsertItem(TaggedRow(0, "d", 0, 6));
        EXPECT_EQ(list.GetItemTag(0), 6);
    }
    EXPECT_EQ(LiveItemRecords(), nBefore) << "the own model's rows go with the control";
}

// ---- teardown of many rows ----

// A list-view that counts the rows its deletions move: deleting a row moves every row after it, so
// a list emptied from the front moves a number of rows quadratic in its length.
class CMoveCountingView : public ListViewModel {
public:
    bool DeleteItem(int iItem) override
    {
        // Taken before the deletion, while the count still includes the row: with 5 rows, deleting
        // row 0 moves 4 and deleting row 4 moves none.
        const int nAfter = GetItemCount() - 1 - iItem;
        if (!ListViewModel::DeleteItem(iItem))
            return false;
        m_nRowsMoved += nAfter;
        return true;
    }
    long long m_nRowsMoved = 0;
};

TEST(ListCtrlStyledTeardown, ManyRowsGoWithoutMovingAnyAndEachRecordIsReleasedOnce)
{
    // Emptied from the front, this many rows would add 19999 + 19998 + ... + 0 = 199,990,000
    // moves, so the expected zero leaves no doubt about the order.
    constexpr int kRows = 20000;
    const long nBefore = LiveItemRecords();
    CMoveCountingView view;
    CListCtrlStyled list;
    list.Attach(&view);
    for (int i = 0; i < kRows; ++i)
        ASSERT_EQ(list.InsertItem(TaggedRow(i, "r", i, i + 1)), i);
    EXPECT_EQ(LiveItemRecords(), nBefore + kRows);
    EXPECT_EQ(list.GetItemTag(kRows - 1), kRows);

    list.OnDestroy();
    EXPECT_EQ(view.GetItemCount(), 0);
    EXPECT_EQ(view.m_nRowsMoved, 0) << "no deletion moved the rows after it";
    EXPECT_EQ(LiveItemRecords(), nBefore) << "every record released, none twice";

    // Attached elsewhere, the rows of the list-view being left go the same way.
    for (int i = 0; i < kRows; ++i)
        list.InsertItem(TaggedRow(i, "r", i, i + 1));
    // The move counter is not reset in between, so the zero below covers both teardowns.
    list.Attach(nullptr);
    EXPECT_EQ(view.GetItemCount(), 0);
    EXPECT_EQ(view.m_nRowsMoved, 0);
    EXPECT_EQ(LiveItemRecords(), nBefore);
}

}  // namespace
