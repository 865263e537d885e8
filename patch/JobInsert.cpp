#include <cstdint>

#include "app/FormatElapsed.h"
#include "app/MyZarnellDlg.h"
#include "patch/InsertDlg.h"
#include "platform/Platform.h"
#include "project/TextValues.h"

void CMyZarnellDlg::JobInsert()
{
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor;
    if (!m_bJobOk)
        SaveProject(true);

    m_strCmdLine = "PostMessage IDC_BUT_INSERT";
    UpdateData(false);
    if (!m_bJobOk)
        RedrawControl(IDC_CMDLINE);
    platform::Sleep(10);

    bool bFailed = false;
    m_bNoChanges = true;

    // One hidden editor object for all tasks: its log collects the texts of the whole job.
    CInsertDlg task;
    task.m_strStartDir = m_strStartDir;
    task.m_strDumpDir = c_path_mod;
    task.m_bKeepFirstBackup = true;

    for (int nRow = 0; nRow < m_listTasks.GetItemCount(); ++nRow) {
        if (!m_listTasks.GetCheck(nRow))
            continue;
        const int nTask = m_listTasks.GetItemTag(nRow);
        const std::string strKey = IntToText(nTask);
        task.m_strFile = Trim(m_iniProject.GetString("file", strKey, std::string()));
        task.m_strSearch1 = DecodeLineMarks(m_iniProject.GetString("str1", strKey, std::string()));
        task.m_strSearch2 = DecodeLineMarks(m_iniProject.GetString("str2", strKey, std::string()));
        task.m_strCode = DecodeLineMarks(m_iniProject.GetString("insert", strKey, std::string()));
        task.m_strLog += "\n" + task.m_strFile + "\n";

        task.ApplyInsertTask();

        if (task.m_strStatus == "ошибка")
            bFailed = true;
        if (!task.m_bHashFound)
            m_bNoChanges = false;
        SetTaskCell(nRow, 4, task.m_strStatus, nTask);
    }

    const std::string strVerdict = bFailed ? "Задание не выполнено:" : "Задание выполнено успешно.";
    m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);

    if (m_bJobOk) {
        if (bFailed)
            m_bJobOk = false;
        m_runLog.Write(strVerdict + "\n" + task.m_strLog);
    } else {
        const unsigned nIcon = bFailed ? MsgIconWarning : MsgIconInformation;
        if (AfxMessageBox(strVerdict + " Посмотреть лог?", MsgYesNo | nIcon) == ResultYes)
            AfxMessageBox(task.m_strLog, MsgIconInformation);
    }
    UpdateData(false);
}
