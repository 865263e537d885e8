// CMyZarnellDlg: the main dialog object and everything a run of the program holds.
//
// One class: its members are the settings, the project store, the task list, the run log, the
// flags and the texts shown in its boxes; every job, rollback and tool is one of its member
// operations, without arguments or result, reporting through the members. The operations are
// defined in the folder of the subsystem they belong to (the comment at each group names the file).
//
// Reporting rule: while a pipeline runs and no job has failed, m_bJobOk is true and operations write
// to m_runLog without any message box; started by its own button (m_bJobOk false) an operation saves
// the project first and ends with a message box.
#pragma once

#include <cstdint>
#include <string>

#include "app/RunLog.h"
#include "platform/Platform.h"
#include "project/IniFile.h"
#include "ui/DialogBase.h"
#include "ui/ListCtrlStyled.h"
#include "ui/resource.h"

class CMyZarnellDlg : public CDialogBase {
public:
    CMyZarnellDlg();

    // ---- start-up (app/MyZarnellDlg.cpp) ----
    bool OnInitDialog() override;

    // ---- window and small handlers (ui/MainDialog.cpp) ----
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

    // ---- project file (project/ProjectFile.cpp) ----
    void LoadProject();
    void SaveProject(bool bTakeControls);
    static bool EnsureDirectory(const std::string& strPath);

    // ---- task list (ui/TaskList.cpp) ----
    void LoadTaskList();
    void SetTaskCell(int nRow, int nColumn, const std::string& strText, int nTask);
    void EditTask(int nRow, int nCopyNumber);
    int OnDblclkTaskList(int nItem);
    int OnColumnClickTaskList();
    void OnAddTask();
    void OnEditTask();
    void OnCopyTask();
    void OnDeleteTask();

    // ---- module patching (patch/JobInsert.cpp, patch/RollbackInsertions.cpp) ----
    void JobInsert();
    void RollbackInsertions();

    // ---- Designer command lines and runner (designer/DesignerCommand.cpp, designer/JobRunner.cpp) ----
    enum class ResultTest { Marker, Emptiness };
    std::string DesignerBaseCommand() const;
    std::string InfobaseDir() const;
    // The setting whose value would break out of its quoted argument (holds a double quote), as
    // "c_name"; empty when every setting that goes into the command line is safe.
    std::string UnsafeCommandSetting(bool bWithCfg, bool bWithDumpDir) const;
    void ShowCommand(const std::string& strCommand);
    // Runs the Designer under the limit of n_timeout (bLimited; the Designer opened for the user to
    // look at is not limited) and tells how its process ended.
    platform::ProcessEnd RunDesigner(const std::string& strCommand, bool bLimited = true);
    // What the end of the Designer's process says against its result file, as a verdict without
    // its prefix ("...:\n" + the command as shown); empty when it says nothing. A process ended by
    // the limit or abnormally always fails, whatever its result file says; for the jobs judged by
    // an empty result file a non-zero exit code fails a result file that passed (bResultFailed false).
    std::string DesignerEndFailure(const platform::ProcessEnd& end, ResultTest test, bool bResultFailed) const;
    bool ReadResultFile(const std::string& strName, std::string& strText);
    // Reads and judges a result file; returns the failed flag, strVerdict receives the verdict.
    bool JudgeResultFile(const std::string& strName, ResultTest test, const std::string& strMarker,
                         const std::string& strSuccess, const std::string& strFailurePrefix,
                         std::string& strVerdict);
    void ReportJobResult(const std::string& strResultFile, bool bFailed, const std::string& strVerdict,
                         std::int64_t tStart);
    // Removes the files of the dump folder that match strMask. Refuses, removing nothing, a dump
    // folder that is a root, or the folder of the infobase file, the start folder or the folder of
    // the Designer's program (compared by identity, whatever the spelling): false, and strRefusal
    // receives the reason, naming the setting, with a line end.
    bool ClearDumpFiles(const std::string& strMask, std::string& strRefusal);

    // ---- Designer jobs (designer/Jobs.cpp) ----
    void JobLoadCf();
    void JobDump();
    void JobLoadFiles();
    void JobCheckModules();
    void JobUpdateDbCfg();
    void OpenConfigForCheck();

    // ---- infobase copy and rollback (designer/InfobaseBackup.cpp) ----
    bool InfobaseBackup(bool bMake, std::string& strError);
    void CopyInfobase();
    void RestoreInfobaseCopy();
    void RollbackConfig();
    void TestRollbackCfg();

    // ---- pipeline and batch file (app/RunAll.cpp, app/BatchFile.cpp) ----
    void RunAll();
    void MakeBatchFile();

    // ---- settings (the "values" section of the project file) ----
    std::string c_path_exe;
    std::string c_path_1cd;
    std::string c_path_mod;
    std::string c_path_cfg;
    std::string c_name;
    std::string c_pasw;
    int b_loadcf = 0;
    int b_dump = 0;
    int b_insert = 0;
    int b_load = 0;
    int b_check = 0;
    int b_update = 0;
    // Whole seconds a Designer run may last before it is ended; 0 (the default) for no limit. Set in
    // the project file only; the dialog has no box for it.
    int n_timeout = 0;

    // ---- state of a run ----
    std::string m_strCmdLine;   // box 1009 "Командная строка"
    std::string m_strElapsed;   // box 1012
    CListCtrlStyled m_listTasks;
    CIniFile m_iniProject;
    std::string m_strStartDir;
    std::string m_strProjectFile;
    std::string m_strInfobaseCopy;
    RunLog m_runLog;
    std::string m_strLogFile = "Zarnell.txt";
    bool m_bJobOk = false;
    bool m_bBatch = false;
    int m_nExitCode = 0;
    bool m_bNoChanges = false;

    // Copy counter of OnCopyTask: lives for the whole run of the program and never goes down.
    static int s_nCopyMax;
};

// CAboutDlg: dialog 100, no code of its own.
class CAboutDlg : public CDialogBase {
public:
    CAboutDlg() : CDialogBase(IDD_ABOUTBOX) {}
};
