/*
 * Trims and cuts a cell's text, then inserts a row for column 0 or sets a sub-item otherwise, so a
 * row's column 0 has to be written before its other columns.
 */
#include "seam/TaskCell.h"

#include "base/TextValues.h"

namespace {

constexpr std::size_t kCellChars = 20;

}  // namespace

void SetTaskCell(CListCtrlStyled& list, int nRow, int nColumn, const std::string& strText, int nTask)
{
    ListItem item;
    item.iItem = nRow;
    item.strText = Trim(strText).substr(0, kCellChars);
    if (nColumn == 0) {
        item.mask = ListText | ListParam;
        item.lParam = nRow;
        item.iImage = nTask;
        list.InsertItem(item);
    } else {
        item.mask = ListText;
        item.iSubItem = nColumn;
        list.SetItem(item);
    }
}
