#include "app/MyZarnellDlg.h"

CMyZarnellDlg::CMyZarnellDlg() : CDialogBase(IDD_ZARNELL_DIALOG) {}

bool CMyZarnellDlg::OnInitDialog()
{
    // The base initialisation shows the members, still at their initial values. The system menu
    // and the icons are the window back-end's part of the set-up.
    CDialogBase::OnInitDialog();
    LoadProject();
    SetupTaskList();
    LoadTaskList();
    if (m_bBatch) {
        if (m_bProjectUnread)
            m_nExitCode = 1;
        else
            RunAll();
        // Ended as cancelled: no question, nothing saved again; m_nExitCode tells the result.
        EndDialog(ResultCancel);
        return true;
    }
    UpdateData(false);
    return true;
}
