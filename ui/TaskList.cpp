#include <climits>

#include "ui/MyZarnellDlg.h"
#include "base/TextValues.h"

namespace {

// The task number of an entry name: the value of its leading decimal digits, 0 without any. A
// number too large for an int is held at the largest int rather than wrapped into another task's.
int TaskNumberOf(const std::string& strName)
{
    long long nValue = 0;
    for (char ch : strName) {
        if (ch < '0' || ch > '9')
            break;
        nValue = nValue * 10 + (ch - '0');
        if (nValue > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(nValue);
}

}  // namespace

void CMyZarnellDlg::LoadTaskList()
{
    // From the last row, so no deletion moves the rows after it: the teardown stays linear in the
    // rows. A record is released only with its row, so a row the list-view keeps keeps its record.
    for (int nRow = m_listTasks.GetItemCount() - 1; nRow >= 0; --nRow) {
        iLS_item* pRecord = m_listTasks.GetItemRecord(nRow);
        if (!m_listTasks.DeleteItem(nRow))
            break;
        CListCtrlStyled::FreeItemRecord(pRecord);
    }

    const long nSection = m_iniProject.FindSection("file");
    if (nSection >= 0) {
        const unsigned iSection = static_cast<unsigned>(nSection);
        for (unsigned k = 0; k < m_iniProject.GetEntryCount(iSection); ++k) {
            const std::string strName = m_iniProject.GetEntryName(iSection, k);
            const int nRow = static_cast<int>(k);
            const int nTask = TaskNumberOf(strName);
            SetTaskCell(nRow, 0, m_iniProject.GetEntryValue(iSection, k, std::string()), nTask);
            SetTaskCell(nRow, 1, m_iniProject.GetString("str1", strName, std::string()), nTask);
            SetTaskCell(nRow, 2, m_iniProject.GetString("insert", strName, std::string()), nTask);
            SetTaskCell(nRow, 3, m_iniProject.GetString("str2", strName, std::string()), nTask);
            if (m_iniProject.GetInt("check", strName, 0) != 0)
                m_listTasks.SetCheck(nRow, true);
        }
    }
    FitTaskColumns();
    UpdateData(false);
}

void CMyZarnellDlg::FitTaskColumns()
{
    IListView& view = m_listTasks.View();
    const int nLast = view.GetStringWidth("000");
    const int nNarrowed = nLast - view.GetVerticalScrollBarWidth();
    view.SetColumnWidth(5, nNarrowed > 0 ? nNarrowed : 0);
}
