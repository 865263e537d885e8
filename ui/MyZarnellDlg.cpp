/*
 * Starts up the main dialog and forwards its operations to the subsystems. OnInitDialog loads the
 * project, fills the task list and, in a batch run, goes through the pipeline before the dialog
 * ends itself. The job members build a JobContext from the dialog and pass it on, so they hold no
 * logic of their own. The jobs come back through the reporter overrides, which write to the run
 * log, show the members or take the controls and save.
 */
#include "ui/MyZarnellDlg.h"

#include "app/Pipeline.h"
#include "patch/InsertJob.h"
#include "project/ProjectFile.h"
#include "seam/TaskCell.h"

CMyZarnellDlg::CMyZarnellDlg() : CDialogBase(IDD_ZARNELL_DIALOG) {}

bool CMyZarnellDlg::OnInitDialog()
{
    // The base initialisation shows the members, still at their initial values. The system menu
    // and the icons are the window back-end's part of the set-up.
    CDialogBase::OnInitDialog();
    // The user has already been told why. The dialog ends as cancelled, so the failure is carried
    // by m_nExitCode alone.
    if (!LoadProject()) {
        m_nExitCode = 1;
        EndDialog(ResultCancel);
        return true;
    }
    // The set-up comes first because LoadTaskList writes cells and finishes by setting the width
    // of column 5, which needs the columns in place.
    SetupTaskList();
    LoadTaskList();
    // A batch run does its whole work inside the initialisation, so no control is used before the
    // dialog ends.
    if (m_bBatch) {
        RunAll();
        // Ended as cancelled: no question, nothing saved again; m_nExitCode tells the result.
        EndDialog(ResultCancel);
        return true;
    }
    UpdateData(false);
    return true;
}

JobContext CMyZarnellDlg::Context()
{
    // The dialog fills three of the five places, once for each role it inherits. IJobReporter is a
    // private base, so this conversion compiles only inside the class. Callers pass the result as
    // a temporary that ends with the call, so an operation must not keep a reference to it.
    return JobContext{*this, m_iniProject, *this, *this, Ui()};
}

// ---- the reporter of the operations ----

void CMyZarnellDlg::WriteLog(const std::string& strText)
{
    m_runLog.Write(strText);
}

void CMyZarnellDlg::ShowMembers()
{
    UpdateData(false);
}

void CMyZarnellDlg::RedrawCommandLine()
{
    RedrawControl(IDC_CMDLINE);
}

void CMyZarnellDlg::TakeControlsAndSave()
{
    // True reads the controls first, so that text typed but not yet taken into the members is
    // saved too.
    SaveProject(true);
}

// ---- project file ----

bool CMyZarnellDlg::LoadProject()
{
    // The result is kept rather than acted on at once, because the caption has to be set on
    // failure as well.
    const bool bLocated = project::LocateProject(*this, Ui());
    // The caption names the project before a message about its file is shown.
    SetWindowText("Zarnell [" + m_strProjectFile + "]");
    // When the project was not located, the && skips the loading and the store stays as it was.
    return bLocated && project::LoadProject(*this, *this, m_iniProject, Ui());
}

void CMyZarnellDlg::SaveProject(bool bTakeControls)
{
    // Without this step the members are written as they stand, and newer entries in the controls
    // do not reach the file.
    if (bTakeControls)
        UpdateData(true);
    project::SaveProject(*this, m_iniProject, m_listTasks);
}

bool CMyZarnellDlg::EnsureDirectory(const std::string& strPath)
{
    return project::EnsureDirectory(strPath);
}

// The leading :: is needed: a plain SetTaskCell would find this member first, whose four
// parameters do not fit the five arguments.
void CMyZarnellDlg::SetTaskCell(int nRow, int nColumn, const std::string& strText, int nTask)
{
    ::SetTaskCell(m_listTasks, nRow, nColumn, strText, nTask);
}

// ---- module patching ----

void CMyZarnellDlg::JobInsert()
{
    patch::JobInsert(Context(), m_listTasks);
}

void CMyZarnellDlg::RollbackInsertions()
{
    patch::RollbackInsertions(Context());
}

// ---- Designer ----

std::string CMyZarnellDlg::DesignerBaseCommand() const
{
    // Passes the dialog itself, since Context() is not const and cannot be called from a const
    // member.
    return designer::DesignerBaseCommand(*this);
}

std::string CMyZarnellDlg::InfobaseDir() const
{
    return designer::InfobaseDir(*this);
}

std::string CMyZarnellDlg::UnsafeCommandSetting(bool bWithCfg, bool bWithDumpDir) const
{
    return designer::UnsafeCommandSetting(*this, bWithCfg, bWithDumpDir);
}

void CMyZarnellDlg::ShowCommand(const std::string& strCommand)
{
    designer::ShowCommand(Context(), strCommand);
}

platform::ProcessEnd CMyZarnellDlg::RunDesigner(const std::string& strCommand, bool bLimited)
{
    return designer::RunDesigner(Context(), strCommand, bLimited);
}

std::string CMyZarnellDlg::DesignerEndFailure(const platform::ProcessEnd& end, ResultTest test, bool bResultFailed)
{
    return designer::DesignerEndFailure(Context(), end, test, bResultFailed);
}

bool CMyZarnellDlg::ReadResultFile(const std::string& strName, std::string& strText)
{
    return designer::ReadResultFile(Context(), strName, strText);
}

bool CMyZarnellDlg::JudgeResultFile(const std::string& strName, ResultTest test, const std::string& strMarker,
                                    const std::string& strSuccess, const std::string& strFailurePrefix,
                                    std::string& strVerdict)
{
    return designer::JudgeResultFile(Context(), strName, test, strMarker, strSuccess, strFailurePrefix, strVerdict);
}

void CMyZarnellDlg::ReportJobResult(const std::string& strResultFile, bool bFailed, const std::string& strVerdict,
                                    std::int64_t tStart)
{
    designer::ReportJobResult(Context(), strResultFile, bFailed, strVerdict, tStart);
}

bool CMyZarnellDlg::ClearDumpFiles(const std::string& strMask, std::string& strRefusal)
{
    return designer::ClearDumpFiles(Context(), strMask, strRefusal);
}

void CMyZarnellDlg::JobLoadCf()
{
    designer::JobLoadCf(Context());
}

void CMyZarnellDlg::JobDump()
{
    designer::JobDump(Context());
}

void CMyZarnellDlg::JobLoadFiles()
{
    designer::JobLoadFiles(Context());
}

void CMyZarnellDlg::JobCheckModules()
{
    designer::JobCheckModules(Context());
}

void CMyZarnellDlg::JobUpdateDbCfg()
{
    designer::JobUpdateDbCfg(Context());
}

void CMyZarnellDlg::OpenConfigForCheck()
{
    designer::OpenConfigForCheck(Context());
}

bool CMyZarnellDlg::InfobaseBackup(bool bMake, std::string& strError)
{
    return designer::InfobaseBackup(Context(), bMake, strError);
}

void CMyZarnellDlg::CopyInfobase()
{
    designer::CopyInfobase(Context());
}

void CMyZarnellDlg::RestoreInfobaseCopy()
{
    designer::RestoreInfobaseCopy(Context());
}

void CMyZarnellDlg::RollbackConfig()
{
    designer::RollbackConfig(Context());
}

void CMyZarnellDlg::TestRollbackCfg()
{
    designer::TestRollbackCfg(Context());
}

// ---- pipeline and batch file ----

void CMyZarnellDlg::RunAll()
{
    // The task list, the log and its file name go along separately because the context does not
    // carry them.
    app::RunAll(Context(), m_listTasks, m_runLog, m_strLogFile);
}

void CMyZarnellDlg::MakeBatchFile()
{
    app::MakeBatchFile(Context());
}
