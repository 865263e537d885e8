#include "ui/MyZarnellDlg.h"
#include "project/InsertTaskData.h"

void CMyZarnellDlg::LoadTaskList()
{
    // From the last row, so no deletion moves the rows after it: the teardown stays linear in the
    // rows. The control releases a row's record with the row.
    for (int nRow = m_listTasks.GetItemCount() - 1; nRow >= 0; --nRow) {
        if (!m_listTasks.DeleteItem(nRow))
            break;
    }

    int nRow = 0;
    project::ForEachTaskListing(m_iniProject, [&](const project::TaskListing& task) {
        SetTaskCell(nRow, 0, task.strFile, task.nTask);
        SetTaskCell(nRow, 1, task.strSearch1, task.nTask);
        SetTaskCell(nRow, 2, task.strCode, task.nTask);
        SetTaskCell(nRow, 3, task.strSearch2, task.nTask);
        if (task.bTicked)
            m_listTasks.SetCheck(nRow, true);
        ++nRow;
    });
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
