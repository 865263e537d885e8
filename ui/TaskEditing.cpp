// Editing the task list: the editor is filled from the project store, and what it hands back is
// stored under the task's number (or a new one) before the list is rebuilt from the store.
#include "ui/MyZarnellDlg.h"
#include "ui/InsertDlg.h"
#include "base/TextValues.h"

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
    std::string strKey = IntToText(nTask);
    dlgInsert.m_strFile = Trim(m_iniProject.GetString("file", strKey, std::string()));
    if (dlgInsert.m_strFile.empty())
        dlgInsert.m_strFile = kRequiredField;
    dlgInsert.m_strSearch1 = DecodeLineMarks(m_iniProject.GetString("str1", strKey, std::string()));
    dlgInsert.m_strSearch2 = DecodeLineMarks(m_iniProject.GetString("str2", strKey, std::string()));
    dlgInsert.m_strCode = DecodeLineMarks(m_iniProject.GetString("insert", strKey, std::string()));
    dlgInsert.m_bActive = m_iniProject.GetInt("check", strKey, 0);

    if (dlgInsert.DoModal() != ResultOk)
        return;

    if (nCopyNumber > 0)
        strKey = IntToText(nCopyNumber);
    m_iniProject.SetString("file", strKey, dlgInsert.m_strFile, true);
    m_iniProject.SetString("str1", strKey, EncodeLineMarks(dlgInsert.m_strSearch1), true);
    m_iniProject.SetString("str2", strKey, EncodeLineMarks(dlgInsert.m_strSearch2), true);
    m_iniProject.SetString("insert", strKey, EncodeLineMarks(dlgInsert.m_strCode), true);
    m_iniProject.SetInt("check", strKey, dlgInsert.m_bActive);
    m_iniProject.Save();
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
    const std::string strKey = IntToText(m_listTasks.GetItemTag(nSelected));
    for (const char* pszSection : {"file", "str1", "str2", "insert", "check"})
        m_iniProject.DeleteEntry(pszSection, strKey);
    LoadTaskList();
}
