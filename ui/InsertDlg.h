// CInsertDlg: the dialog in which one insertion task is edited (dialog 129).
//
// The task's data and its application are the patching subsystem's (InsertTask); the dialog shows
// them and hands its buttons to them.
#pragma once

#include "patch/InsertTask.h"
#include "seam/DialogBase.h"
#include "ui/resource.h"

class CInsertDlg : public CDialogBase, public InsertTask {
public:
    CInsertDlg() : CDialogBase(IDD_INSERT_DIALOG) {}

    // The task from the controls, applied, and its result shown.
    void ApplyInsertTask();
    void RollbackModuleFile();

    DataBindings GetBindings() override;
    bool OnInitDialog() override;
    bool OnCommand(int nCtrlId, int nNotifyCode) override;
    void OnOK() override;
    void OnCancel() override;
    void OnCodeKillFocus();
    void OnChooseFile();
    void OnViewFile();
};
