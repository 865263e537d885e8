// The five Designer jobs of the pipeline and the Designer opened for the user to look.
#include <cstdint>
#include <string>

#include "app/JobSwitch.h"
#include "app/MyZarnellDlg.h"
#include "designer/DesignerText.h"
#include "designer/OldResultFile.h"
#include "platform/Platform.h"

namespace {

const char kJobSuccess[] = "Задание выполнено успешно.";
const char kJobFailurePrefix[] = "Задание не выполнено:\n";

// What a job does before the Designer starts, in the order given.
enum class Preparation {
    RemoveResultThenCopy,       // job 0
    ClearDumpThenRemoveResult,  // job 1: every file of the dump folder goes
    ClearTextsThenCopy,         // job 3: the module texts and their backups go
    CopyThenRemoveResult,       // jobs 4 and 5
};

// The value a job's command takes after its switch, in quotes of its own.
enum class Argument { None, CfgFile, DumpFolder };

struct DesignerJob {
    const char* pszResultFile;
    const char* pszSwitch;
    Argument argument;
    CMyZarnellDlg::ResultTest test;
    const char* pszMarker;
    Preparation preparation;
};

std::string JobTail(const CMyZarnellDlg& dlg, const DesignerJob& job)
{
    std::string strTail = std::string(" /Out\"") + job.pszResultFile + "\"" + job.pszSwitch;
    if (job.argument == Argument::CfgFile)
        strTail += " " + QuotedArgument(platform::SystemPathForm(dlg.c_path_cfg));
    else if (job.argument == Argument::DumpFolder)
        strTail += " " + QuotedArgument(platform::SystemPathForm(dlg.c_path_mod)) + " -Module";
    return strTail;
}

// The infobase copy before a job that changes the infobase. False when it could not be made: the
// job ends there, reported in the log by InfobaseBackup itself or here in a message box.
bool MakeInfobaseCopy(CMyZarnellDlg& dlg)
{
    std::string strError;
    if (dlg.InfobaseBackup(true, strError))
        return true;
    if (dlg.m_bJobOk)
        dlg.m_bJobOk = false;
    else
        AfxMessageBox(strError, MsgIconError);
    return false;
}

// The old result file of the job goes before the Designer starts. When it cannot be removed the job
// ends as if the Designer had left no answer: the old one would be read as this run's.
bool RemoveOldResult(CMyZarnellDlg& dlg, const DesignerJob& job, std::int64_t tStart)
{
    if (RemoveOldResultFile(job.pszResultFile))
        return true;
    dlg.ReportJobResult(job.pszResultFile, true,
                        std::string(kJobFailurePrefix) + "Ошибка выполнения команды:\n" + dlg.m_strCmdLine, tStart);
    return false;
}

// The dump folder's clearing before the Designer starts. When it refuses the folder, the job ends
// there with the reason as its verdict.
bool ClearDumpFolder(CMyZarnellDlg& dlg, const DesignerJob& job, const char* pszMask, std::int64_t tStart)
{
    std::string strRefusal;
    if (dlg.ClearDumpFiles(pszMask, strRefusal))
        return true;
    dlg.ReportJobResult(job.pszResultFile, true, kJobFailurePrefix + strRefusal, tStart);
    return false;
}

void RunDesignerJob(CMyZarnellDlg& dlg, const DesignerJob& job)
{
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor;
    if (!dlg.m_bJobOk)
        dlg.SaveProject(true);

    // Refused before anything is shown or cleared: the dump folder keeps its files and the
    // password stays off the screen.
    const std::string strUnsafe =
        dlg.UnsafeCommandSetting(job.argument == Argument::CfgFile, job.argument == Argument::DumpFolder);
    if (!strUnsafe.empty()) {
        dlg.ReportJobResult(job.pszResultFile, true, std::string(kJobFailurePrefix) + UnsafeSettingMessage(strUnsafe), tStart);
        return;
    }

    const std::string strCommand = dlg.DesignerBaseCommand() + JobTail(dlg, job);
    dlg.ShowCommand(strCommand);

    switch (job.preparation) {
    case Preparation::RemoveResultThenCopy:
        if (!RemoveOldResult(dlg, job, tStart) || !MakeInfobaseCopy(dlg))
            return;
        break;
    case Preparation::ClearDumpThenRemoveResult:
        if (!ClearDumpFolder(dlg, job, "*.*", tStart) || !RemoveOldResult(dlg, job, tStart))
            return;
        break;
    case Preparation::ClearTextsThenCopy:
        if (!ClearDumpFolder(dlg, job, "*.txt*", tStart) || !MakeInfobaseCopy(dlg) ||
            !RemoveOldResult(dlg, job, tStart))
            return;
        break;
    case Preparation::CopyThenRemoveResult:
        if (!MakeInfobaseCopy(dlg) || !RemoveOldResult(dlg, job, tStart))
            return;
        break;
    }

    const platform::ProcessEnd end = dlg.RunDesigner(strCommand);

    std::string strVerdict;
    bool bFailed =
        dlg.JudgeResultFile(job.pszResultFile, job.test, job.pszMarker, kJobSuccess, kJobFailurePrefix, strVerdict);
    // A Designer that crashed or was ended may have left a result file that reads as success.
    const std::string strEndFailure = dlg.DesignerEndFailure(end, job.test, bFailed);
    if (!strEndFailure.empty()) {
        bFailed = true;
        strVerdict = kJobFailurePrefix + strEndFailure;
    }
    dlg.ReportJobResult(job.pszResultFile, bFailed, strVerdict, tStart);
}

}  // namespace

void CMyZarnellDlg::JobLoadCf()
{
    RunDesignerJob(*this, {"LoadCfgFrmCF.txt", " /LoadCfg", Argument::CfgFile, ResultTest::Marker, "успешно завершена",
                           Preparation::RemoveResultThenCopy});
}

void CMyZarnellDlg::JobDump()
{
    RunDesignerJob(*this, {"DumpCfgFiles.txt", " /DumpConfigFiles", Argument::DumpFolder, ResultTest::Emptiness, "",
                           Preparation::ClearDumpThenRemoveResult});
}

void CMyZarnellDlg::JobLoadFiles()
{
    if (m_bJobOk && m_bNoChanges && !IsSwitchOn(b_loadcf)) {
        m_runLog.Write("Изменение конфигурации не требуется, программа остановлена.\n");
        b_load = 0;
        b_check = 0;
        b_update = 0;
        UpdateData(false);
        return;
    }
    RunDesignerJob(*this, {"LoadCfgFiles.txt", " /LoadConfigFiles", Argument::DumpFolder, ResultTest::Emptiness, "",
                           Preparation::ClearTextsThenCopy});
}

void CMyZarnellDlg::JobCheckModules()
{
    RunDesignerJob(*this, {"CheckModules.txt", " /CheckModules -ThickClientOrdinaryApplication", Argument::None,
                           ResultTest::Marker, "ошибок не обнаружено", Preparation::CopyThenRemoveResult});
}

void CMyZarnellDlg::JobUpdateDbCfg()
{
    RunDesignerJob(*this, {"UpdateDBCnfg.txt", " /UpdateDBCfg", Argument::None, ResultTest::Marker, "успешно завершено",
                           Preparation::CopyThenRemoveResult});
}

void CMyZarnellDlg::OpenConfigForCheck()
{
    SaveProject(true);
    const std::string strUnsafe = UnsafeCommandSetting(false, false);
    if (!strUnsafe.empty()) {
        AfxMessageBox(UnsafeSettingMessage(strUnsafe), MsgIconWarning);
        return;
    }
    const std::string strCommand = DesignerBaseCommand();
    ShowCommand(strCommand);
    // The user closes this Designer when done looking: no limit ends it.
    RunDesigner(strCommand, false);
}
