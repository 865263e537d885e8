#include "app/MyZarnellApp.h"

#include <cstring>

#include "app/MyZarnellDlg.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "project/TextValues.h"

namespace {

// The shell switches of the class library's command-line parser other than "p". Which of them and
// "p" comes last decides whether the run is unattended; none has an effect of its own here.
bool IsOtherShellSwitch(const std::string& strName)
{
    if (strName == "pt" || strName == "dde" || strName == "ddenoshow")
        return true;
    static const char* const aRegister[] = {
        "Register",   "Regserver",   "RegisterPerUser",   "RegserverPerUser",
        "Unregister", "Unregserver", "UnregisterPerUser", "UnregserverPerUser",
    };
    const std::string strFolded = platform::LowerCase1251(strName);
    for (const char* pszName : aRegister) {
        if (strFolded == platform::LowerCase1251(pszName))
            return true;
    }
    return false;
}

}  // namespace

ZarnellCommandLine ParseZarnellCommandLine(const std::vector<std::string>& arguments)
{
    ZarnellCommandLine result;
    bool bNameSeen = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& strArg = arguments[i];
        if (!strArg.empty() && (strArg[0] == '/' || strArg[0] == '-')) {
            const std::string strName = strArg.substr(1);
            if (strName == "p")
                result.bUnattended = true;
            else if (IsOtherShellSwitch(strName))
                result.bUnattended = false;
            continue;
        }
        if (!bNameSeen) {
            result.strProjectName = strArg;
            bNameSeen = true;
        }
    }
    result.strProjectName = Trim(result.strProjectName);
    return result;
}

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
