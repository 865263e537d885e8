// CMyZarnellDlg: the main dialog (dialog 102) and everything a run of the program holds.
//
// The one dialog class of the program, as a facade: its members are the settings
// (ProjectSettings), the state of the run (RunState), the project store, the task list and the run
// log; every job, rollback and tool is one of its member operations, without arguments or result,
// and each is a short forwarder into the subsystem that does the work, handing it the dialog's
// context (JobContext). The dialog in turn is the reporter of those operations: it writes their
// texts to the run log, shows its members, and saves the project when a button started them.
//
// Reporting rule: while a pipeline runs and no job has failed, m_bJobOk is true and operations write
// to m_runLog without any message box; started by its own button (m_bJobOk false) an operation saves
// the project first and ends with a message box.
#pragma once

#include <cstdint>
#include <string>

#include "app/RunLog.h"
#include "designer/DesignerJobs.h"
#include "platform/Platform.h"
#include "project/IniFile.h"
#include "project/JobContext.h"
#include "project/ProjectSettings.h"
#include "seam/DialogBase.h"
#include "seam/ListCtrlStyled.h"
#include "ui/resource.h"

class CMyZarnellDlg : public CDialogBase, public ProjectSettings, public RunState, private IJobReporter {
public:
    CMyZarnellDlg();

    // ---- start-up ----
    bool OnInitDialog() override;

    // ---- window and small handlers (MainDialog.cpp) ----
    DataBindings GetBindings() override;
    std::vector<int> ListControls() const override;
    void AttachListView(int nCtrlId, IListView* pView) override;
    bool OnCommand(int nCtrlId, int nNotifyCode) override;
    void OnOK() override;
    void OnCancel() override;
    bool OnSysCommand(unsigned nId) override;
    int OnListNotify(int nCtrlId, int nCode, int nItem) override;
    unsigned OnListCustomDraw(int nCtrlId, ListCustomDraw& draw) override;
    void SetupTaskList();
    void ViewLog();
    // nButton: IDC_BUT_PATH_EXE, IDC_BUT_PATH_1CD or IDC_BUT_PATH_CFG.
    void BrowseFile(int nButton);
    void BrowseFolder();
    void ShowAboutBox();

    // ---- project file ----
    // False when the run must not go on (a start folder the program cannot name, a project file
    // that exists but cannot be read, ...; see project::LocateProject and project::LoadProject):
    // the message is shown and nothing is written; the start-up then ends the run as failed.
    bool LoadProject();
    void SaveProject(bool bTakeControls);
    static bool EnsureDirectory(const std::string& strPath);

    // ---- task list (TaskList.cpp, TaskEditing.cpp) ----
    void LoadTaskList();
    void SetTaskCell(int nRow, int nColumn, const std::string& strText, int nTask);
    // The last column gives up the width of the vertical scroll bar while that shows, so that the
    // columns still fit and no horizontal scroll bar covers a row.
    void FitTaskColumns();
    void EditTask(int nRow, int nCopyNumber);
    int OnDblclkTaskList(int nItem);
    int OnColumnClickTaskList();
    void OnAddTask();
    void OnEditTask();
    void OnCopyTask();
    void OnDeleteTask();

    // ---- module patching ----
    void JobInsert();
    void RollbackInsertions();

    // ---- Designer command lines and runner (see designer/DesignerJobs.h) ----
    using ResultTest = designer::ResultTest;
    std::string DesignerBaseCommand() const;
    std::string InfobaseDir() const;
    std::string UnsafeCommandSetting(bool bWithCfg, bool bWithDumpDir) const;
    void ShowCommand(const std::string& strCommand);
    platform::ProcessEnd RunDesigner(const std::string& strCommand, bool bLimited = true);
    std::string DesignerEndFailure(const platform::ProcessEnd& end, ResultTest test, bool bResultFailed);
    bool ReadResultFile(const std::string& strName, std::string& strText);
    bool JudgeResultFile(const std::string& strName, ResultTest test, const std::string& strMarker,
                         const std::string& strSuccess, const std::string& strFailurePrefix,
                         std::string& strVerdict);
    void ReportJobResult(const std::string& strResultFile, bool bFailed, const std::string& strVerdict,
                         std::int64_t tStart);
    bool ClearDumpFiles(const std::string& strMask, std::string& strRefusal);

    // ---- Designer jobs ----
    void JobLoadCf();
    void JobDump();
    void JobLoadFiles();
    void JobCheckModules();
    void JobUpdateDbCfg();
    void OpenConfigForCheck();

    // ---- infobase copy and rollback ----
    bool InfobaseBackup(bool bMake, std::string& strError);
    void CopyInfobase();
    void RestoreInfobaseCopy();
    void RollbackConfig();
    void TestRollbackCfg();

    // ---- pipeline and batch file ----
    void RunAll();
    void MakeBatchFile();

    // The context the dialog hands to the operations of its subsystems.
    JobContext Context();

    CListCtrlStyled m_listTasks;
    CIniFile m_iniProject;
    RunLog m_runLog;
    std::string m_strLogFile = "Zarnell.txt";

    // Copy counter of OnCopyTask: lives for the whole run of the program and never goes down.
    static int s_nCopyMax;

private:
    // ---- IJobReporter ----
    void WriteLog(const std::string& strText) override;
    void ShowMembers() override;
    void RedrawCommandLine() override;
    void TakeControlsAndSave() override;
};

// CAboutDlg: dialog 100, no code of its own.
class CAboutDlg : public CDialogBase {
public:
    CAboutDlg() : CDialogBase(IDD_ABOUTBOX) {}
};
