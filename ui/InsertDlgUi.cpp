// The task editor's window: its data exchange and handlers. The task's application and rollback
// are the patching subsystem's (ApplyInsertTask, RollbackModuleFile).
#include <cstddef>

#include "patch/Fingerprint.h"
#include "ui/InsertDlg.h"
#include "platform/Codepage.h"
#include "platform/ModuleFileNames.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "base/TextValues.h"

DataBindings CInsertDlg::GetBindings()
{
    // UpdateData(true) fills these members from the controls and UpdateData(false) does the
    // reverse, so a handler calls the first before it reads a member and the second after it
    // changes one.
    return {
        DataBinding::Text(IDC_INS_FILE, m_strFile),
        DataBinding::Text(IDC_INS_SEARCH1, m_strSearch1),
        DataBinding::Text(IDC_INS_SEARCH2, m_strSearch2),
        DataBinding::Text(IDC_INS_CODE, m_strCode),
        DataBinding::Check(IDC_INS_ACTIVE, m_bActive),
        DataBinding::Text(IDC_INS_HASH, m_strHash),
        DataBinding::Text(IDC_INS_STATUS, m_strStatus),
        DataBinding::Text(IDC_INS_ELAPSED, m_strElapsed),
    };
}

bool CInsertDlg::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // Computed from the code before UpdateData(false), which shows it; a hash the task held
    // earlier is replaced.
    m_strHash = ModuleFingerprint(m_strCode);
    UpdateData(false);
    // From now on the task reports in message boxes, not in m_strLog.
    m_bHidden = false;
    return true;
}

bool CInsertDlg::OnCommand(int nCtrlId, int nNotifyCode)
{
    // Handled ahead of the click filter below, which would turn away the loss of focus. Other
    // notifications of the code box count as handled and do nothing.
    if (nCtrlId == IDC_INS_CODE) {
        if (nNotifyCode == kNotifyKillFocus)
            OnCodeKillFocus();
        return true;
    }
    if (nNotifyCode != kNotifyClicked)
        return false;
    switch (nCtrlId) {
    case kIdOk:
        OnOK();
        return true;
    case kIdCancel:
        OnCancel();
        return true;
    case IDC_INS_BUT_FILE:
        OnChooseFile();
        return true;
    case IDC_INS_BUT_VIEW:
        OnViewFile();
        return true;
    case IDC_INS_BUT_APPLY:
        ApplyInsertTask();
        return true;
    case IDC_INS_BUT_ROLLBACK:
        RollbackModuleFile();
        return true;
    default:
        return false;
    }
}

void CInsertDlg::ApplyInsertTask()
{
    UpdateData(true);
    // The method of this class hides the one it inherits under the same name, so the call has to
    // name InsertTask.
    InsertTask::ApplyInsertTask(Ui());
    UpdateData(false);
}

void CInsertDlg::RollbackModuleFile()
{
    // Cleared on the screen before the rollback starts, so the status of an earlier application
    // doesn't stay beside the rollback's messages.
    m_strStatus.clear();
    UpdateData(false);
    InsertTask::RollbackModuleFile(Ui());
}

void CInsertDlg::OnCodeKillFocus()
{
    // The edited code has to be read from its control first; otherwise the hash would belong to
    // the text before the edit.
    UpdateData(true);
    m_strHash = ModuleFingerprint(m_strCode);
    UpdateData(false);
}

void CInsertDlg::OnChooseFile()
{
    UpdateData(true);
    const std::string strPrevious = Trim(m_strFile);

    FileDialogRequest request;
    request.strFilter = "*.txt|*.txt||";
    request.strInitialDir = m_strDumpDir;
    request.bOverwritePrompt = true;
    request.nFileBuffer = 260;
    request.nTitleBuffer = 256;
    std::string strChosen;
    Ui().ChooseFile(request, strChosen);

    // Only the bare name is kept: the task's module is always looked for in the dump folder.
    const std::string strName = Trim(platform::LastNameOfPath(strChosen));
    m_strFile = platform::EndsWithNoCase(strName, platform::kModuleTextEnding) ? strName : strPrevious;
    if (m_strFile.empty())
        m_strFile = kRequiredField;

    // Back to the start folder as far as it goes; the dialog's names are its own.
    static_cast<void>(platform::SetCurrentDirectory(m_strStartDir));
    UpdateData(false);
}

void CInsertDlg::OnViewFile()
{
    static_cast<void>(platform::SetCurrentDirectory(m_strDumpDir));
    Ui().ShellOpen(m_strFile);
    static_cast<void>(platform::SetCurrentDirectory(m_strStartDir));
}

void CInsertDlg::OnOK()
{
    CDialogBase::OnOK();
}

void CInsertDlg::OnCancel()
{
    // Yes takes the same way as the OK button; any answer other than Yes or No leaves the dialog
    // open.
    switch (AfxMessageBox("Сохранить данные?", MsgYesNoCancel | MsgIconQuestion)) {
    case ResultYes:
        OnOK();
        break;
    case ResultNo:
        EndDialog(ResultCancel);
        break;
    default:
        break;
    }
}
