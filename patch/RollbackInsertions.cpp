#include <cstdio>

#include "app/MyZarnellDlg.h"
#include "platform/Platform.h"

void CMyZarnellDlg::RollbackInsertions()
{
    if (!m_bJobOk)
        SaveProject(true);

    m_strCmdLine.clear();
    UpdateData(false);
    if (!m_bJobOk)
        RedrawControl(IDC_CMDLINE);
    platform::Sleep(10);

    std::string strErrors;
    // Backup copies are only looked for in the dump folder itself: if it cannot be made current,
    // the "*.txt0" files of whatever folder is current are none of this rollback's business.
    if (platform::SetCurrentDirectory(c_path_mod)) {
        for (const std::string& strBackup : platform::FindFiles("*.txt0")) {
            const std::string strModule = strBackup.substr(0, strBackup.size() - 1);
            platform::DeleteFile(strModule);
            platform::Sleep(100);
            int nCause = 0;
            if (!platform::MoveFile(strBackup, strModule, &nCause)) {
                char szCause[32];
                std::snprintf(szCause, sizeof szCause, "%d", nCause);
                strErrors += "Не могу переименовать файл:\n" + strModule + "\n ошибка = " + szCause + "\n";
            }
        }
    } else {
        strErrors = "Не могу открыть папку:\n" + c_path_mod + "\n";
    }
    platform::SetCurrentDirectory(m_strStartDir);

    const bool bFailed = !strErrors.empty();
    const std::string strResult = bFailed ? strErrors : std::string("Откат изменений выполнен успешно.\n");
    if (m_bJobOk) {
        if (bFailed)
            m_bJobOk = false;
        m_runLog.Write(strResult);
    } else {
        AfxMessageBox(strResult, bFailed ? MsgIconWarning : MsgIconInformation);
    }

    m_strElapsed.clear();
    UpdateData(false);
}
