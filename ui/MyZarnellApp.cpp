#include "ui/MyZarnellApp.h"

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "ui/MyZarnellDlg.h"

bool CMyZarnellApp::InitInstance(const std::vector<std::string>& arguments)
{
    m_nExitCode = 0;
    const ZarnellCommandLine commandLine = ParseZarnellCommandLine(arguments);
    const std::string& strName = commandLine.strProjectName;

    const std::string strEnding =
        platform::UpperCase1251(strName.size() > 4 ? strName.substr(strName.size() - 4) : strName);
    if (!strName.empty() && strEnding != ".INI") {
        AfxMessageBox("Файл \"" + strName + "\" должен иметь расширение \".ini\"", MsgOk | MsgIconError);
        // A scheduler that started an unattended run must not read this as a run that succeeded.
        m_nExitCode = commandLine.bUnattended ? 1 : 0;
        return false;
    }

    const bool bUnattended = !strName.empty() && commandLine.bUnattended;
    if (!m_bHasWindow && !bUnattended) {
        // The Linux build has no window to show: say so, and fail without touching any file.
        platform::WriteStderr("zarnell: this build has no window; run a project unattended: zarnell /p project.ini\n");
        m_nExitCode = 1;
        return false;
    }

    CMyZarnellDlg dialog;
    if (!strName.empty()) {
        dialog.m_strProjectFile = strName;
        dialog.m_bBatch = commandLine.bUnattended;
    }
    dialog.DoModal();
    m_nExitCode = dialog.m_nExitCode != 0 ? 1 : 0;
    return false;
}
