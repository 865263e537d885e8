#include <cstdio>

#include "app/MyZarnellDlg.h"
#include "patch/InsertDlg.h"
#include "platform/Platform.h"

namespace {

std::string RenameFailure(const std::string& strModule, int nCause)
{
    char szCause[32];
    std::snprintf(szCause, sizeof szCause, "%d", nCause);
    return "Не могу переименовать файл:\n" + strModule + "\n ошибка = " + szCause + "\n";
}

}  // namespace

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
            // Only a regular file is a backup copy: a folder of that name would otherwise take the
            // place of the module, which is removed first.
            if (platform::GetFileKind(strBackup) != platform::FileKind::Regular) {
                strErrors += RenameFailure(strModule, platform::causeAccessDenied);
                continue;
            }
            platform::DeleteFile(strModule);
            platform::Sleep(100);
            int nCause = 0;
            if (!platform::MoveFile(strBackup, strModule, &nCause)) {
                strErrors += RenameFailure(strModule, nCause);
                continue;
            }
            // The load copy holds the change just undone; left in place, job 3 would load it.
            const std::string strLoadCopy = LoadCopyName(strModule);
            if (!platform::DeleteFile(strLoadCopy) && platform::GetFileKind(strLoadCopy) != platform::FileKind::Missing)
                strErrors += "Не могу удалить файл:\n" + strLoadCopy + "\n";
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
