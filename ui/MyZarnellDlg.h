// CMyZarnellDlg: the main dialog (dialog 102) and everything a run of the program holds.
//
// The one dialog class of the program, as a facade: its members are the settings
// (ProjectSettings), the state of the run (RunState), the project store, the task list and the run
// log; every job, rollback and tool is one of its member operations, without arguments or result,
// and each is a short forwarder into the subsystem that does the work, handing it the dialog's
// context (JobContext). The dialog in turn is the reporter of those operations: it writes their
// texts to the run log, shows its members, and saves the project when a button started them.
//
// Reporting rule: the operations its buttons start get the context of Context(), whose channel is
// the message box: they save the project first and end with a message box. RunAll hands the jobs a
// context whose channel is the run log, m_runLog. Every job and rollback returns its outcome, which
// its member here passes on (a button's handler has shown it already).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/RunLog.h"
#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "platform/Platform.h"
#include "patch/InsertJob.h"
#include "project/IniFile.h"
#include "project/InsertTaskData.h"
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
    // The ticks the user set in the rows, by each row's task number.
    std::vector<project::TaskTick> TaskTicks() const;
    // The tasks of the ticked rows, read from the store by the row's task number, in the order of
    // the rows; aRows receives the row of each.
    std::vector<project::InsertTaskData> TickedTasks(std::vector<int>& aRows) const;
    // Shows each status job 2 tells in column 4 of the task's row (aRows from TickedTasks).
    patch::TaskEnded StatusShower(const std::vector<int>& aRows);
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
    JobOutcome JobInsert();
    JobOutcome RollbackInsertions();

    // ---- Designer command lines and runner (see designer/DesignerJobs.h) ----
    using ResultTest = designer::ResultTest;
    std::string DesignerBaseCommand();
    std::string InfobaseDir();
    std::string UnsafeCommandSetting(bool bWithCfg, bool bWithDumpDir, bool bWithExtension);
    void ShowCommand(const std::string& strCommand);
    platform::ProcessEnd RunDesigner(const std::string& strCommand, bool bLimited = true);
    std::string DesignerEndFailure(const platform::ProcessEnd& end, ResultTest test, bool bResultFailed);
    bool ReadResultFile(const std::string& strName, std::string& strText);
    bool JudgeResultFile(const std::string& strName, ResultTest test, const std::string& strMarker,
                         const std::string& strSuccess, const std::string& strFailurePrefix,
                         std::string& strVerdict);
    JobOutcome ReportJobResult(const std::string& strResultFile, bool bWorked, const std::string& strVerdict,
                               std::int64_t tStart);
    bool ClearDumpFiles(const std::string& strMask, std::string& strRefusal);

    // ---- Designer jobs ----
    JobOutcome JobLoadCf();
    JobOutcome JobDump();
    JobOutcome JobLoadFiles();
    JobOutcome JobCheckModules();
    JobOutcome JobUpdateDbCfg();
    void OpenConfigForCheck();

    // ---- infobase copy and rollback ----
    // bMake: makes the copy (once per run); otherwise restores it (see designer::MakeInfobaseCopy).
    bool InfobaseBackup(bool bMake, std::string& strError);
    JobOutcome CopyInfobase();
    JobOutcome RestoreInfobaseCopy();
    JobOutcome RollbackConfig();
    JobOutcome TestRollbackCfg();

    // ---- pipeline and batch file ----
    void RunAll();
    // What the ticked tasks would change, nothing changed (app::RunPreview): the start with
    // "--dry-run" runs it instead of RunAll; the button "Просмотр изменений" takes the controls
    // without saving the project and shows the diff once the preview is done.
    void PreviewChanges();
    void OnPreviewButton();
    void MakeBatchFile();

    // The context the dialog hands to the operations of its subsystems, with the infobase of
    // c_path_1cd parsed as the operation starts; taking the controls parses it again.
    JobContext Context();

    CListCtrlStyled m_listTasks;
    CIniFile m_iniProject;
    RunLog m_runLog;
    std::string m_strLogFile = "Zarnell.txt";
    // The unattended run is a preview ("--dry-run").
    bool m_bDryRun = false;
    // What the password box shows while the password comes from the environment (c_pasw_env).
    std::string m_strPasswordShown;
    // The infobase of the settings the current operation works with (see Context).
    designer::CInfobase m_infobase;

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
