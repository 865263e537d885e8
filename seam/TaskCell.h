// Text gets into the task list only through SetTaskCell.
#pragma once

#include <string>

#include "seam/ListCtrlStyled.h"

// Column 0 inserts the row nRow with the task number nTask as its tag; other columns set the text of
// that column of the row. The text is trimmed and cut to the cell's 20 characters.
void SetTaskCell(CListCtrlStyled& list, int nRow, int nColumn, const std::string& strText, int nTask);
