// The copy of the infobase file made before the first change, and the ways back to it.
#include <cstdint>
#include <string>

#include "app/FormatElapsed.h"
#include "app/MyZarnellDlg.h"
#include "designer/DesignerText.h"
#include "designer/OldResultFile.h"
#include "platform/Platform.h"

namespace {

const char kRollbackResult[] = "RollbackCfg.txt";
const char kShownRestore[] = "copy 1Cv8.1CD0 1Cv8.1CD";

// Shows what happens to the infobase file; the text reads the same whatever the file is called.
void ShowCopyCommand(CMyZarnellDlg& dlg, const char* pszText)
{
    dlg.m_strCmdLine = pszText;
    dlg.UpdateData(false);
    if (!dlg.m_bJobOk)
        dlg.RedrawControl(IDC_CMDLINE);
    platform::Sleep(10);
}

// The Designer's own rollback (steps shared by RollbackConfig and TestRollbackCfg); returns the
// failed flag and the verdict.
bool DesignerRollback(CMyZarnellDlg& dlg, std::string& strVerdict)
{
    const char* const pszFailurePrefix = "Восстановление (Rollback) не выполнено:\n";
    const std::string strUnsafe = dlg.UnsafeCommandSetting(false, false);
    if (!strUnsafe.empty()) {
        strVerdict = pszFailurePrefix + UnsafeSettingMessage(strUnsafe);
        return true;
    }
    const std::string strCommand = dlg.DesignerBaseCommand() + " /Out\"RollbackCfg.txt\" /RollbackCfg";
    dlg.ShowCommand(strCommand);
    if (!RemoveOldResultFile(kRollbackResult)) {
        strVerdict = pszFailurePrefix + std::string("Ошибка выполнения команды:\n") + dlg.m_strCmdLine;
        return true;
    }
    const platform::ProcessEnd end = dlg.RunDesigner(strCommand);
    const bool bFailed = dlg.JudgeResultFile(kRollbackResult, CMyZarnellDlg::ResultTest::Marker, "успешно завершен",
                                             "Восстановление (Rollback) выполнено успешно.\n", pszFailurePrefix,
                                             strVerdict);
    const std::string strEndFailure = dlg.DesignerEndFailure(end, CMyZarnellDlg::ResultTest::Marker, bFailed);
    if (strEndFailure.empty())
        return bFailed;
    strVerdict = pszFailurePrefix + strEndFailure;
    return true;
}

}  // namespace

bool CMyZarnellDlg::InfobaseBackup(bool bMake, std::string& strError)
{
    CWaitCursor waitCursor;
    const std::string strCopy = c_path_1cd + "0";
    // Only the copy this run made counts: a file of that name left by an earlier run, or the copy
    // of another infobase whose setting was in force when this run made its copy, is never taken
    // for it, neither to skip a new copy nor to be restored.
    const bool bCopyOfThisRun = m_strInfobaseCopy == strCopy && platform::FileExists(strCopy);
    std::string strMessage;
    if (bMake) {
        if (bCopyOfThisRun)
            return true;
        if (platform::CopyFile(c_path_1cd, strCopy)) {
            m_strInfobaseCopy = strCopy;
            if (m_bJobOk)
                m_runLog.Write("Создана резервная копия базы:\n" + m_strInfobaseCopy + "\n");
            return true;
        }
        m_strInfobaseCopy.clear();
        strMessage = "Ошибка создания резервной копии файла:\n" + c_path_1cd + "\n";
    } else if (bCopyOfThisRun) {
        if (platform::CopyFile(strCopy, c_path_1cd))
            return true;
        strMessage = "Ошибка восстановления резервной копии файла:\n" + c_path_1cd + "\n";
    } else {
        m_strInfobaseCopy.clear();
        strMessage = "Резервная копия файла:\n" + c_path_1cd + "\n еще НЕ создана!\n";
    }
    if (m_bJobOk)
        m_runLog.Write(strMessage);
    else
        strError = strMessage;
    return false;
}

void CMyZarnellDlg::CopyInfobase()
{
    SaveProject(true);
    ShowCopyCommand(*this, "copy 1Cv8.1CD 1Cv8.1CD0");
    const std::int64_t tStart = platform::CalendarSeconds();
    std::string strError;
    if (!InfobaseBackup(true, strError)) {
        AfxMessageBox(strError, MsgIconError);
        return;
    }
    m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    UpdateData(false);
    AfxMessageBox("Создана резервная копия базы данных:\n" + m_strInfobaseCopy, MsgIconInformation);
}

void CMyZarnellDlg::RestoreInfobaseCopy()
{
    SaveProject(true);
    ShowCopyCommand(*this, kShownRestore);
    std::string strError;
    if (InfobaseBackup(false, strError))
        AfxMessageBox("Откат базы данных (1cd) выполнен успешно.", MsgIconInformation);
    else
        AfxMessageBox(strError, MsgIconWarning);
}

void CMyZarnellDlg::RollbackConfig()
{
    if (m_bJobOk)
        m_runLog.Write("\nВосстановление конфигурации базы данных (Rollback) ...\n");
    else
        SaveProject(true);
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor;

    std::string strVerdict;
    bool bFailed = DesignerRollback(*this, strVerdict);
    if (bFailed) {
        strVerdict += "\nВыполняю откат базы данных (1cd) ...\n";
        ShowCopyCommand(*this, kShownRestore);
        std::string strError;
        if (InfobaseBackup(false, strError)) {
            bFailed = false;
            strVerdict += strError + "Откат базы данных (1cd) выполнен успешно.\n";
        } else {
            strVerdict += strError + "\nОшибка восстановления конфигурации!\n";
        }
    }
    ReportJobResult(kRollbackResult, bFailed, strVerdict, tStart);
}

void CMyZarnellDlg::TestRollbackCfg()
{
    SaveProject(true);
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor;
    std::string strVerdict;
    const bool bFailed = DesignerRollback(*this, strVerdict);
    ReportJobResult(kRollbackResult, bFailed, strVerdict, tStart);
}
