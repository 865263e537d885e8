// The five Designer jobs of the pipeline and the Designer opened for the user to look.
#include <cstdint>
#include <string>

#include "base/JobSwitch.h"
#include "designer/DesignerJobs.h"
#include "designer/DesignerText.h"
#include "designer/OldResultFile.h"
#include "platform/Platform.h"

namespace designer {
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
    ResultTest test;
    const char* pszMarker;
    Preparation preparation;
};

std::string JobTail(const ProjectSettings& settings, const DesignerJob& job)
{
    std::string strTail = std::string(" /Out\"") + job.pszResultFile + "\"" + job.pszSwitch;
    if (job.argument == Argument::CfgFile)
        strTail += " " + QuotedArgument(platform::SystemPathForm(settings.c_path_cfg));
    else if (job.argument == Argument::DumpFolder)
        strTail += " " + QuotedArgument(platform::SystemPathForm(settings.c_path_mod)) + " -Module";
    return strTail;
}

// The infobase copy before a job that changes the infobase. False when it could not be made: the
// job ends there, reported in the log by InfobaseBackup itself or here in a message box.
bool MakeInfobaseCopy(const JobContext& ctx)
{
    std::string strError;
    if (InfobaseBackup(ctx, true, strError))
        return true;
    if (ctx.run.m_bJobOk)
        ctx.run.m_bJobOk = false;
    else
        ctx.ui.MessageBox(strError, MsgIconError);
    return false;
}

// The old result file of the job goes before the Designer starts. When it cannot be removed the job
// ends as if the Designer had left no answer: the old one would be read as this run's.
bool RemoveOldResult(const JobContext& ctx, const DesignerJob& job, std::int64_t tStart)
{
    if (RemoveOldResultFile(job.pszResultFile))
        return true;
    ReportJobResult(ctx, job.pszResultFile, true,
                    std::string(kJobFailurePrefix) + "Ошибка выполнения команды:\n" + ctx.run.m_strCmdLine, tStart);
    return false;
}

// The dump folder's clearing before the Designer starts. When it refuses the folder, the job ends
// there with the reason as its verdict.
bool ClearDumpFolder(const JobContext& ctx, const DesignerJob& job, const char* pszMask, std::int64_t tStart)
{
    std::string strRefusal;
    if (ClearDumpFiles(ctx, pszMask, strRefusal))
        return true;
    ReportJobResult(ctx, job.pszResultFile, true, kJobFailurePrefix + strRefusal, tStart);
    return false;
}

void RunDesignerJob(const JobContext& ctx, const DesignerJob& job)
{
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    ctx.SaveIfStartedByButton();

    // Refused before anything is shown or cleared: the dump folder keeps its files and the
    // password stays off the screen.
    const std::string strUnsafe =
        UnsafeCommandSetting(ctx.settings, job.argument == Argument::CfgFile, job.argument == Argument::DumpFolder);
    if (!strUnsafe.empty()) {
        ReportJobResult(ctx, job.pszResultFile, true, std::string(kJobFailurePrefix) + RefusedSettingMessage(ctx.settings, strUnsafe),
                        tStart);
        return;
    }

    const std::string strCommand = DesignerBaseCommand(ctx.settings) + JobTail(ctx.settings, job);
    ShowCommand(ctx, strCommand);

    switch (job.preparation) {
    case Preparation::RemoveResultThenCopy:
        if (!RemoveOldResult(ctx, job, tStart) || !MakeInfobaseCopy(ctx))
            return;
        break;
    case Preparation::ClearDumpThenRemoveResult:
        if (!ClearDumpFolder(ctx, job, "*.*", tStart) || !RemoveOldResult(ctx, job, tStart))
            return;
        break;
    case Preparation::ClearTextsThenCopy:
        if (!ClearDumpFolder(ctx, job, "*.txt*", tStart) || !MakeInfobaseCopy(ctx) ||
            !RemoveOldResult(ctx, job, tStart))
            return;
        break;
    case Preparation::CopyThenRemoveResult:
        if (!MakeInfobaseCopy(ctx) || !RemoveOldResult(ctx, job, tStart))
            return;
        break;
    }

    const platform::ProcessEnd end = RunDesigner(ctx, strCommand);

    std::string strVerdict;
    bool bFailed =
        JudgeResultFile(ctx, job.pszResultFile, job.test, job.pszMarker, kJobSuccess, kJobFailurePrefix, strVerdict);
    // A Designer that crashed or was ended may have left a result file that reads as success.
    const std::string strEndFailure = DesignerEndFailure(ctx, end, job.test, bFailed);
    if (!strEndFailure.empty()) {
        bFailed = true;
        strVerdict = kJobFailurePrefix + strEndFailure;
    }
    ReportJobResult(ctx, job.pszResultFile, bFailed, strVerdict, tStart);
}

}  // namespace

void JobLoadCf(const JobContext& ctx)
{
    RunDesignerJob(ctx, {"LoadCfgFrmCF.txt", " /LoadCfg", Argument::CfgFile, ResultTest::Marker, "успешно завершена",
                           Preparation::RemoveResultThenCopy});
}

void JobDump(const JobContext& ctx)
{
    RunDesignerJob(ctx, {"DumpCfgFiles.txt", " /DumpConfigFiles", Argument::DumpFolder, ResultTest::Emptiness, "",
                           Preparation::ClearDumpThenRemoveResult});
}

void JobLoadFiles(const JobContext& ctx)
{
    ProjectSettings& settings = ctx.settings;
    if (ctx.run.m_bJobOk && ctx.run.m_bNoChanges && !IsSwitchOn(settings.b_loadcf)) {
        ctx.reporter.WriteLog("Изменение конфигурации не требуется, программа остановлена.\n");
        settings.b_load = 0;
        settings.b_check = 0;
        settings.b_update = 0;
        ctx.reporter.ShowMembers();
        return;
    }
    RunDesignerJob(ctx, {"LoadCfgFiles.txt", " /LoadConfigFiles", Argument::DumpFolder, ResultTest::Emptiness, "",
                           Preparation::ClearTextsThenCopy});
}

void JobCheckModules(const JobContext& ctx)
{
    RunDesignerJob(ctx, {"CheckModules.txt", " /CheckModules -ThickClientOrdinaryApplication", Argument::None,
                           ResultTest::Marker, "ошибок не обнаружено", Preparation::CopyThenRemoveResult});
}

void JobUpdateDbCfg(const JobContext& ctx)
{
    // b_terminate: the update ends the users' sessions rather than fail on the exclusive lock.
    const char* pszSwitch = ctx.settings.b_terminate == 1 ? " /UpdateDBCfg -SessionTerminate force" : " /UpdateDBCfg";
    RunDesignerJob(ctx, {"UpdateDBCnfg.txt", pszSwitch, Argument::None, ResultTest::Marker, "успешно завершено",
                           Preparation::CopyThenRemoveResult});
}

void OpenConfigForCheck(const JobContext& ctx)
{
    ctx.reporter.TakeControlsAndSave();
    const std::string strUnsafe = UnsafeCommandSetting(ctx.settings, false, false);
    if (!strUnsafe.empty()) {
        ctx.ui.MessageBox(RefusedSettingMessage(ctx.settings, strUnsafe), MsgIconWarning);
        return;
    }
    const std::string strCommand = DesignerBaseCommand(ctx.settings);
    ShowCommand(ctx, strCommand);
    // The user closes this Designer when done looking: no limit ends it.
    RunDesigner(ctx, strCommand, false);
}

}  // namespace designer
