// What the main dialog is to an operation, for the tests of a subsystem that must not know the
// dialogs: the settings, the project store, the run state, the task list, a reporter that keeps the
// run log's text, and the test's window services, handed to the operation as its JobContext.
#pragma once

#include <string>
#include <vector>

#include "project/Infobase.h"
#include "project/IniFile.h"
#include "project/InsertTaskData.h"
#include "project/JobContext.h"
#include "project/ProjectSettings.h"
#include "seam/ListCtrlStyled.h"
#include "seam/WindowSeam.h"

namespace testsupport {

// The infobase of a test whose operations never touch one: each question fails the test.
class CNoInfobase : public IInfobase {
public:
    const std::string& Error() const override;
    std::string DesignerAddress() const override;
    const std::string& Folder() const override;
    const std::string& DatabaseFile() const override;
    std::string Shown() const override;
    std::string LockName() const override;
    std::string PendingRecord(bool& bWritable) const override;
    std::string FormerPendingRecordName() const override;
    std::string CopyName(const std::string& strStartDir) const override;
    std::string FormerCopyName(const std::string& strStartDir) const override;
    std::string CopiedWhat() const override;
    bool MakeCopy(const JobContext& ctx, std::string& strDetail) const override;
    bool RestoreCopy(const JobContext& ctx, std::string& strDetail) const override;

private:
    const std::string& Unexpected(const char* pszWhat) const;
    std::string m_strNone;
};

// Members named as the dialog's (c_path_mod, m_iniProject, ...), so a test reads as the
// program's own callers do.
class CJobHost : public ProjectSettings, public RunState, public IJobReporter {
public:
    explicit CJobHost(IUiServices& ui) : m_ui(ui) {}

    JobContext Context();
    IUiServices& Ui() { return m_ui; }

    // The project file as the start-up reads it (LocateProject, then LoadProject) and as every
    // operation started by a button saves it, with the check marks of the task list.
    bool LoadProject();
    void SaveProject();

    // The list's columns, as the window gives them.
    void SetupTaskList();
    // A row for every task listed in the store, ticked as stored.
    void LoadTaskList();
    // The check marks of the rows, as they are saved.
    std::vector<project::TaskTick> TaskTicks() const;
    // The tasks of the ticked rows, as job 2 takes them, and their rows.
    std::vector<project::InsertTaskData> TickedTasks(std::vector<int>& aRows) const;

    // The run log: what the operations write while it is open, in the bytes the run log writes
    // (every LF as CR LF). Nothing is kept while it is closed, as with the real log.
    void OpenLog();
    std::string CloseLog();

    void WriteLog(const std::string& strText) override;
    void ShowMembers() override { ++m_nShown; }
    void RedrawCommandLine() override { ++m_nRedrawn; }
    // A window's controls are its members here: saving is all there is to it.
    void TakeControlsAndSave() override { SaveProject(); }

    CIniFile m_iniProject;
    CListCtrlStyled m_listTasks;
    int m_nShown = 0;
    int m_nRedrawn = 0;

private:
    IUiServices& m_ui;
    CNoInfobase m_infobase;
    bool m_bLogOpen = false;
    std::string m_strLog;
};

}  // namespace testsupport
