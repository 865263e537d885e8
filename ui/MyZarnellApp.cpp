#include "ui/MyZarnellApp.h"

#include <optional>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "ui/MyZarnellDlg.h"

namespace {

// A terminal already shows the run's messages on standard error; a pipe or a file is what a CI
// server shows as the job's output, and the log is all it would otherwise see after the end.
bool ShowsProgress(ProgressOutput progress)
{
    switch (progress) {
    case ProgressOutput::On:
        return true;
    case ProgressOutput::Off:
        return false;
    case ProgressOutput::Auto:
        break;
    }
    return platform::StandardOutputKind() == platform::StandardOutput::Other;
}

}  // namespace

bool CMyZarnellApp::InitInstance(const std::vector<std::string>& arguments, const std::vector<bool>& aInCodePage)
{
    m_nExitCode = 0;
    const ZarnellCommandLine commandLine = ParseZarnellCommandLine(arguments, SlashArgumentsOfThisSystem(), aInCodePage);
    const std::string& strName = commandLine.strProjectName;
    // "/p" counts together with a project name only; "/p" alone is a window start.
    const bool bUnattended = !strName.empty() && commandLine.bUnattended;

    // An unattended run never waits for an answer: from here on every message goes to standard
    // error (and to the run log once it is open), and a box that someone could see closes itself.
    CUnattendedUi unattendedUi(Ui());
    std::optional<CUiScope> unattendedScope;
    if (bUnattended)
        unattendedScope.emplace(unattendedUi);

    // Every argument means something, or nothing runs: a mistyped switch or a second name would
    // otherwise run the project with something other than what the caller asked for.
    if (!commandLine.strRefusal.empty()) {
        AfxMessageBox(commandLine.strRefusal + ": задания не выполнены, ничего не создано.", MsgOk | MsgIconError);
        m_nExitCode = 1;
        return false;
    }

    // A name with "?" for a letter the code page lacks names another file or none: the project
    // would read as missing, and a new one would be made under the wrong name.
    const std::size_t nArgument = static_cast<std::size_t>(commandLine.nProjectArgument);
    if (commandLine.nProjectArgument >= 0 && nArgument < aInCodePage.size() && !aInCodePage[nArgument]) {
        AfxMessageBox("Имя файла проекта \"" + strName +
                          "\" содержит символы, которых нет в кодовой странице 1251 (показаны знаком \"?\"): "
                          "задания не выполнены, ничего не создано.",
                      MsgOk | MsgIconError);
        m_nExitCode = 1;
        return false;
    }

    const std::string strEnding =
        platform::UpperCase1251(strName.size() > 4 ? strName.substr(strName.size() - 4) : strName);
    if (!strName.empty() && strEnding != ".INI") {
        AfxMessageBox("Файл \"" + strName + "\" должен иметь расширение \".ini\"", MsgOk | MsgIconError);
        // A scheduler that started an unattended run must not read this as a run that succeeded.
        m_nExitCode = bUnattended ? 1 : 0;
        return false;
    }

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
        dialog.m_overrides = commandLine.overrides;
        dialog.m_bDryRun = commandLine.bDryRun;
    }
    dialog.m_runLog.SetEcho(bUnattended && ShowsProgress(commandLine.progress));
    unattendedUi.SetLogWriter([&dialog](const std::string& strLine) {
        if (dialog.m_runLog.IsOpen())
            dialog.m_runLog.Write(strLine + "\n");
    });
    dialog.DoModal();
    m_nExitCode = dialog.m_nExitCode != 0 ? 1 : 0;
    return false;
}
