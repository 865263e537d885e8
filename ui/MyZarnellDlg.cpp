#include "ui/MyZarnellDlg.h"

#include "app/Pipeline.h"
#include "app/Preview.h"
#include "patch/InsertJob.h"
#include "project/ProjectFile.h"
#include "seam/TaskCell.h"

CMyZarnellDlg::CMyZarnellDlg() : CDialogBase(IDD_ZARNELL_DIALOG) {}

bool CMyZarnellDlg::OnInitDialog()
{
    // The base initialisation shows the members, still at their initial values. The system menu
    // and the icons are the window back-end's part of the set-up.
    CDialogBase::OnInitDialog();
    if (!LoadProject()) {
        m_nExitCode = 1;
        EndDialog(ResultCancel);
        return true;
    }
    SetupTaskList();
    LoadTaskList();
    if (m_bBatch) {
        if (m_bDryRun)
            PreviewChanges();
        else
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
    m_infobase = designer::CInfobase::Parse(c_path_1cd);
    return JobContext{*this, m_iniProject, *this, *this, Ui(), m_infobase};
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
    SaveProject(true);
    // The operation goes on with the settings of the controls, and with their infobase.
    m_infobase = designer::CInfobase::Parse(c_path_1cd);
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
    if (bTakeControls)
        UpdateData(true);
    project::SaveProject(*this, m_iniProject, TaskTicks(), m_overrides);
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

std::vector<project::TaskTick> CMyZarnellDlg::TaskTicks() const
{
    std::vector<project::TaskTick> ticks;
    for (int nRow = 0; nRow < m_listTasks.GetItemCount(); ++nRow)
        ticks.push_back({m_listTasks.GetItemTag(nRow), m_listTasks.GetCheck(nRow)});
    return ticks;
}

std::vector<project::InsertTaskData> CMyZarnellDlg::TickedTasks(std::vector<int>& aRows) const
{
    return project::LoadTickedTasks(m_iniProject, TaskTicks(), aRows);
}

patch::TaskEnded CMyZarnellDlg::StatusShower(const std::vector<int>& aRows)
{
    return [this, &aRows](std::size_t nIndex, const patch::TaskOutcome& outcome) {
        SetTaskCell(aRows[nIndex], 4, project::StatusText(outcome.status), outcome.nTask);
    };
}

// ---- module patching ----

JobOutcome CMyZarnellDlg::JobInsert()
{
    std::vector<int> aRows;
    const std::vector<project::InsertTaskData> tasks = TickedTasks(aRows);
    // The rows show each task's status as it ends.
    return patch::JobInsert(Context(), tasks, StatusShower(aRows)).job;
}

JobOutcome CMyZarnellDlg::RollbackInsertions()
{
    return patch::RollbackInsertions(Context());
}

// ---- Designer ----

std::string CMyZarnellDlg::DesignerBaseCommand()
{
    return designer::DesignerBaseCommand(Context());
}

std::string CMyZarnellDlg::InfobaseDir()
{
    return designer::InfobaseDir(Context());
}

std::string CMyZarnellDlg::UnsafeCommandSetting(bool bWithCfg, bool bWithDumpDir, bool bWithExtension)
{
    return designer::UnsafeCommandSetting(Context(), bWithCfg, bWithDumpDir, bWithExtension);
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

JobOutcome CMyZarnellDlg::ReportJobResult(const std::string& strResultFile, bool bWorked,
                                          const std::string& strVerdict, std::int64_t tStart)
{
    return designer::ReportJobResult(Context(), strResultFile, bWorked, strVerdict, tStart);
}

bool CMyZarnellDlg::ClearDumpFiles(const std::string& strMask, std::string& strRefusal)
{
    return designer::ClearDumpFiles(Context(), strMask, strRefusal);
}

JobOutcome CMyZarnellDlg::JobLoadCf()
{
    return designer::JobLoadCf(Context());
}

JobOutcome CMyZarnellDlg::JobDump()
{
    return designer::JobDump(Context());
}

JobOutcome CMyZarnellDlg::JobLoadFiles()
{
    return designer::JobLoadFiles(Context());
}

JobOutcome CMyZarnellDlg::JobCheckModules()
{
    return designer::JobCheckModules(Context());
}

JobOutcome CMyZarnellDlg::JobUpdateDbCfg()
{
    return designer::JobUpdateDbCfg(Context());
}

void CMyZarnellDlg::OpenConfigForCheck()
{
    designer::OpenConfigForCheck(Context());
}

bool CMyZarnellDlg::InfobaseBackup(bool bMake, std::string& strError)
{
    const JobContext ctx = Context();
    return bMake ? designer::MakeInfobaseCopy(ctx, strError) : designer::RestoreInfobaseFromCopy(ctx, strError);
}

JobOutcome CMyZarnellDlg::CopyInfobase()
{
    return designer::CopyInfobase(Context());
}

JobOutcome CMyZarnellDlg::RestoreInfobaseCopy()
{
    return designer::RestoreInfobaseCopy(Context());
}

JobOutcome CMyZarnellDlg::RollbackConfig()
{
    return designer::RollbackConfig(Context());
}

JobOutcome CMyZarnellDlg::TestRollbackCfg()
{
    return designer::TestRollbackCfg(Context());
}

// ---- pipeline and batch file ----

void CMyZarnellDlg::RunAll()
{
    // The rows are those of the tasks job 2 takes, once it takes them.
    std::vector<int> aRows;
    app::RunAll(
        Context(), [this, &aRows] { return TickedTasks(aRows); }, StatusShower(aRows), m_runLog, m_strLogFile);
}

void CMyZarnellDlg::PreviewChanges()
{
    std::vector<int> aRows;
    const std::vector<project::InsertTaskData> tasks = TickedTasks(aRows);
    app::RunPreview(Context(), tasks, StatusShower(aRows), m_runLog, m_strLogFile);
}

void CMyZarnellDlg::OnPreviewButton()
{
    // The preview works with what the window shows, and saves nothing: the project file stays as
    // it is until the user saves it.
    UpdateData(true);
    PreviewChanges();
    static_cast<void>(platform::SetCurrentDirectory(m_strStartDir));
    if (m_nExitCode != 0) {
        Ui().MessageBox(m_strCmdLine, MsgIconWarning);
        return;
    }
    std::string strDiff;
    if (!platform::ReadWholeFile(app::kPreviewDiffFile, strDiff) || strDiff.empty()) {
        Ui().MessageBox("Задачи не изменяют ни одного модуля.", MsgIconInformation);
        return;
    }
    Ui().ShellOpen(app::kPreviewDiffFile);
}

void CMyZarnellDlg::MakeBatchFile()
{
    app::MakeBatchFile(Context());
}
