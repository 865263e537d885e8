// CInsertDlg: one insertion task, and the dialog in which it is edited.
//
// The object carries the task's state whether or not its window exists: job 2 drives it without a
// window (m_bHidden stays set, messages collect in m_strLog); the task list shows it modally.
#pragma once

#include <string>
#include <vector>

#include "ui/DialogBase.h"
#include "ui/resource.h"

class CInsertDlg : public CDialogBase {
public:
    CInsertDlg() : CDialogBase(IDD_INSERT_DIALOG) {}

    // Applies the task to its module file in the dump folder (defined in patch/ApplyInsertTask.cpp).
    void ApplyInsertTask();
    // Puts the module file back from its backup copy (patch/ModuleRollback.cpp).
    void RollbackModuleFile();

    // ---- window (ui/InsertDlgUi.cpp) ----
    DataBindings GetBindings() override;
    bool OnInitDialog() override;
    bool OnCommand(int nCtrlId, int nNotifyCode) override;
    void OnOK() override;
    void OnCancel() override;
    void OnCodeKillFocus();
    void OnChooseFile();
    void OnViewFile();

    std::string m_strStartDir;
    std::string m_strDumpDir;
    std::string m_strFile;
    std::string m_strSearch1;
    std::string m_strSearch2;
    std::string m_strCode;
    int m_bActive = 0;  // int: exchanged with check box 1015
    std::string m_strLog;
    bool m_bHidden = true;
    bool m_bHashFound = false;
    std::string m_strHash;
    std::string m_strStatus;
    std::string m_strElapsed;

    // Set by job 2 for the whole of its run: the first application to a module makes its backup
    // copy, later ones in the same run keep it, so a rollback gives back the module as it was before
    // the job. m_aBackedUp names the modules whose backup copy this run made.
    bool m_bKeepFirstBackup = false;
    std::vector<std::string> m_aBackedUp;
};

// The load copy of a module: its name upper-cased by the code page 1251 rules, with every ".TXT"
// made ".LOAD" (patch/ApplyInsertTask.cpp).
std::string LoadCopyName(const std::string& strModule);
