// Editing the task list: the editor is filled from the project store, and what it hands back is
// stored under the task's number (or a new one) before the list is rebuilt from the store.
#include "ui/MyZarnellDlg.h"
#include "ui/InsertDlg.h"
#include "base/TextValues.h"
#include "project/InsertTaskData.h"

int CMyZarnellDlg::s_nCopyMax = 0;

void CMyZarnellDlg::EditTask(int nRow, int nCopyNumber)
{
    SaveProject(true);

    int nTask = 0;
    if (nRow < 0) {
        int nLargest = 0;
        for (int iRow = 0; iRow < m_listTasks.GetItemCount(); ++iRow) {
            const int nTag = m_listTasks.GetItemTag(iRow);
            if (nTag > nLargest)
                nLargest = nTag;
        }
        nTask = nLargest + 1;
    } else {
        nTask = m_listTasks.GetItemTag(nRow);
    }

    CInsertDlg dlgInsert;
    dlgInsert.m_strStartDir = m_strStartDir;
    dlgInsert.m_strDumpDir = c_path_mod;
    const project::InsertTaskData stored = project::LoadTask(m_iniProject, nTask);
    dlgInsert.m_strFile = stored.strFile.empty() ? std::string(kRequiredField) : stored.strFile;
    dlgInsert.m_strSearch1 = stored.strSearch1;
    dlgInsert.m_strSearch2 = stored.strSearch2;
    dlgInsert.m_strCode = stored.strCode;
    dlgInsert.m_bActive = stored.bTicked ? 1 : 0;

    if (dlgInsert.DoModal() != ResultOk)
        return;

    project::InsertTaskData edited;
    // As the editor hands it back: the next load trims it.
    edited.strFile = dlgInsert.m_strFile;
    edited.strSearch1 = dlgInsert.m_strSearch1;
    edited.strCode = dlgInsert.m_strCode;
    edited.strSearch2 = dlgInsert.m_strSearch2;
    edited.bTicked = dlgInsert.m_bActive != 0;
    project::StoreTask(m_iniProject, nCopyNumber > 0 ? nCopyNumber : nTask, edited);
    // A save that fails leaves the old file whole; the task stays in the store, and the next save
    // (OK, any button, a run) writes it.
    (void)m_iniProject.Save();
    LoadTaskList();
}

int CMyZarnellDlg::OnDblclkTaskList(int nItem)
{
    // A double-click below the last row hits no row (-1) and so adds a task.
    EditTask(nItem, 0);
    return 0;
}

int CMyZarnellDlg::OnColumnClickTaskList()
{
    return 0;
}

void CMyZarnellDlg::OnAddTask()
{
    EditTask(-1, 0);
}

void CMyZarnellDlg::OnEditTask()
{
    const int nSelected = m_listTasks.GetNextItem(-1, kListNextSelected);
    if (nSelected < 0)
        return;
    EditTask(nSelected, 0);
}

void CMyZarnellDlg::OnCopyTask()
{
    const int nSelected = m_listTasks.GetNextItem(-1, kListNextSelected);
    if (nSelected < 0)
        return;
    for (int iRow = 0; iRow < m_listTasks.GetItemCount(); ++iRow) {
        const int nTag = m_listTasks.GetItemTag(iRow);
        if (nTag > s_nCopyMax)
            s_nCopyMax = nTag;
    }
    ++s_nCopyMax;
    EditTask(nSelected, s_nCopyMax);
}

void CMyZarnellDlg::OnDeleteTask()
{
    const int nSelected = m_listTasks.GetNextItem(-1, kListNextSelected);
    if (nSelected < 0)
        return;
    // No question and no save: the deletion reaches the file with the next save of the project.
    project::DeleteTask(m_iniProject, m_listTasks.GetItemTag(nSelected));
    LoadTaskList();
}
