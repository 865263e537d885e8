/*
 * Keeps rows and columns in two vectors and answers list-view requests from them with bounds
 * checks in place of a window. A request's mask picks which fields are read or written, and state
 * changes go through a second mask, so untouched bits survive. Rows start with one cell and grow
 * only when a sub-item gets text, so a missing cell reads as empty. Sub-items need their column to
 * exist first, while the item's own text needs no column. Row indexes are plain positions and
 * shift on every insert and delete.
 */
#include "seam/ListViewModel.h"

namespace {

constexpr unsigned kInitialUnticked = 1u << 12;  // the state image of a fresh row with check boxes

}  // namespace

int ListViewModel::InsertItem(const ListItem& item)
{
    // As the control: only items can be inserted, not sub-items; an index past the end (or a
    // negative one) appends.
    if (item.iSubItem != 0)
        return -1;
    const int nCount = GetItemCount();
    // With 3 rows, indexes 3, 7 and -2 all give 3, while 1 puts the new row before the present row
    // 1. Callers have to use the returned index, since it can differ from the one they asked for.
    const int nIndex = (item.iItem < 0 || item.iItem > nCount) ? nCount : item.iItem;

    Row row;
    row.aCells.resize(1);
    if (item.mask & ListText)
        row.aCells[0] = item.strText;
    if (item.mask & ListParam)
        row.lParam = item.lParam;
    if (item.mask & ListImage)
        row.iImage = item.iImage;
    // Only the bits named in stateMask count; a state given with an empty mask sets nothing.
    if (item.mask & ListState)
        row.nState = item.state & item.stateMask;
    // A request that brings its own state image keeps it; any other row starts unticked. Without
    // this the image would be 0, which stands for no check box. GetCheck shifts the image down and
    // subtracts 1, so 1 << 12 gives 0 (unticked) and 2 << 12 gives 1 (ticked).
    if ((m_nExtendedStyle & ListExCheckBoxes) &&
        !((item.mask & ListState) && (item.stateMask & ListStateImageMask)))
        row.nState = (row.nState & ~ListStateImageMask) | kInitialUnticked;
    m_aRows.insert(m_aRows.begin() + nIndex, std::move(row));
    return nIndex;
}

bool ListViewModel::SetItem(const ListItem& item)
{
    if (item.iItem < 0 || item.iItem >= GetItemCount())
        return false;
    Row& row = m_aRows[static_cast<std::size_t>(item.iItem)];
    if (item.iSubItem < 0)
        return false;
    if (item.iSubItem > 0) {
        // A sub-item exists only for a column of the list, and carries nothing but its text.
        if (item.iSubItem >= GetColumnCount())
            return false;
        if (item.mask & ListText) {
            // Setting sub-item 3 on a row with one cell grows it to four, leaving cells 1 and 2
            // empty.
            if (row.aCells.size() <= static_cast<std::size_t>(item.iSubItem))
                row.aCells.resize(static_cast<std::size_t>(item.iSubItem) + 1);
            row.aCells[static_cast<std::size_t>(item.iSubItem)] = item.strText;
        }
        return true;
    }
    if (item.mask & ListText)
        row.aCells[0] = item.strText;
    if (item.mask & ListParam)
        row.lParam = item.lParam;
    if (item.mask & ListImage)
        row.iImage = item.iImage;
    // Replaces the masked bits and keeps the rest: state 0x1002 with new state 0x2000 under mask
    // 0xF000 becomes 0x2002, so ticking a row leaves its selection alone.
    if (item.mask & ListState)
        row.nState = (row.nState & ~item.stateMask) | (item.state & item.stateMask);
    return true;
}

bool ListViewModel::GetItem(ListItem& item) const
{
    if (item.iItem < 0 || item.iItem >= GetItemCount() || item.iSubItem < 0)
        return false;
    if (item.iSubItem > 0 && item.iSubItem >= GetColumnCount())
        return false;
    const Row& row = m_aRows[static_cast<std::size_t>(item.iItem)];
    if (item.mask & ListText)
        item.strText = GetItemText(item.iItem, item.iSubItem);
    if (item.mask & ListParam)
        item.lParam = row.lParam;
    if (item.mask & ListImage)
        item.iImage = row.iImage;
    // The caller has to fill stateMask as well as mask, or the answer is 0.
    if (item.mask & ListState)
        item.state = row.nState & item.stateMask;
    return true;
}

int ListViewModel::GetItemCount() const
{
    return static_cast<int>(m_aRows.size());
}

bool ListViewModel::DeleteItem(int iItem)
{
    if (iItem < 0 || iItem >= GetItemCount())
        return false;
    // Rows below move up by one, so a loop that deletes by index should run from the end. The item
    // data goes as a plain number; whatever it may point to is the caller's to free beforehand.
    m_aRows.erase(m_aRows.begin() + iItem);
    return true;
}

bool ListViewModel::DeleteAllItems()
{
    // The columns stay.
    m_aRows.clear();
    return true;
}

unsigned ListViewModel::GetItemState(int iItem, unsigned nMask) const
{
    if (iItem < 0 || iItem >= GetItemCount())
        return 0;
    return m_aRows[static_cast<std::size_t>(iItem)].nState & nMask;
}

bool ListViewModel::SetItemState(int iItem, unsigned nState, unsigned nMask)
{
    // Row -1 stands for every row, as with the control.
    if (iItem == -1) {
        for (Row& row : m_aRows)
            row.nState = (row.nState & ~nMask) | (nState & nMask);
        return true;
    }
    if (iItem < 0 || iItem >= GetItemCount())
        return false;
    Row& row = m_aRows[static_cast<std::size_t>(iItem)];
    row.nState = (row.nState & ~nMask) | (nState & nMask);
    return true;
}

int ListViewModel::GetNextItem(int iStart, unsigned nFlags) const
{
    // The search begins after iStart, so passing the last result back in walks the list without
    // meeting the same row twice: -1 starts at row 0, 4 starts at row 5.
    const int nFirst = iStart < -1 ? 0 : iStart + 1;
    for (int i = nFirst; i < GetItemCount(); ++i) {
        if (!(nFlags & kListNextSelected) || (m_aRows[static_cast<std::size_t>(i)].nState & ListSelected))
            return i;
    }
    return -1;
}

int ListViewModel::InsertColumn(int iColumn, const std::string& strHeading, int nWidth)
{
    if (iColumn < 0)
        return -1;
    const int nIndex = iColumn > GetColumnCount() ? GetColumnCount() : iColumn;
    m_aColumns.insert(m_aColumns.begin() + nIndex, Column{strHeading, nWidth < 0 ? 0 : nWidth});
    // The texts of the sub-items at and after the new column move one column to the right; the
    // item's own text stays in column 0.
    const std::size_t nShiftFrom = nIndex < 1 ? 1 : static_cast<std::size_t>(nIndex);
    // Inserting column 1 turns the cells a, b, c into a, empty, b, c. Inserting column 0 does the
    // same, because the shift never starts before cell 1. Shorter rows need no change, as their
    // missing cells already read as empty.
    for (Row& row : m_aRows) {
        if (row.aCells.size() > nShiftFrom)
            row.aCells.insert(row.aCells.begin() + static_cast<std::ptrdiff_t>(nShiftFrom), std::string());
    }
    return nIndex;
}

int ListViewModel::GetColumnWidth(int iColumn) const
{
    if (iColumn < 0 || iColumn >= GetColumnCount())
        return 0;
    return m_aColumns[static_cast<std::size_t>(iColumn)].nWidth;
}

bool ListViewModel::SetColumnWidth(int iColumn, int nWidth)
{
    if (iColumn < 0 || iColumn >= GetColumnCount())
        return false;
    m_aColumns[static_cast<std::size_t>(iColumn)].nWidth = nWidth < 0 ? 0 : nWidth;
    return true;
}

int ListViewModel::GetVerticalScrollBarWidth() const
{
    // With 10 visible rows and a width of 17, 10 items give 0 and 11 give 17.
    return m_nVisibleRows >= 0 && GetItemCount() > m_nVisibleRows ? m_nScrollBarWidth : 0;
}

int ListViewModel::GetStringWidth(const std::string& strText) const
{
    // Counts bytes, at one fixed width each: 5 bytes at the default 6 pixels make 30.
    return static_cast<int>(strText.size()) * m_nCharWidth;
}

std::string ListViewModel::GetItemText(int iItem, int iSubItem) const
{
    if (iItem < 0 || iItem >= GetItemCount() || iSubItem < 0)
        return std::string();
    const Row& row = m_aRows[static_cast<std::size_t>(iItem)];
    // A valid column whose cell was never set ends here, and GetItem relies on that for its text.
    if (static_cast<std::size_t>(iSubItem) >= row.aCells.size())
        return std::string();
    return row.aCells[static_cast<std::size_t>(iSubItem)];
}

std::string ListViewModel::GetColumnHeading(int iColumn) const
{
    if (iColumn < 0 || iColumn >= GetColumnCount())
        return std::string();
    return m_aColumns[static_cast<std::size_t>(iColumn)].strHeading;
}
