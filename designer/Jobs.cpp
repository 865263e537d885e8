// The five Designer jobs of the pipeline and the Designer opened for the user to look.
#include <cstdint>
#include <string>

#include "base/JobSwitch.h"
#include "designer/DesignerJobs.h"
#include "designer/DesignerText.h"
#include "designer/OldResultFile.h"
#include "designer/ResultFiles.h"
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

// What the job's Designer does to the infobase, as far as the run's state goes.
enum class Effect {
    None,    // job 1: reads it only, and no rollback answers for it
    Load,    // jobs 0 and 3: the configuration changes, the database configuration not yet
    Check,   // job 4: reads it; a failure is undone by the rollback like a failed load
    Update,  // job 5: the database configuration catches up with the configuration
};

struct DesignerJob {
    const char* pszResultFile;
    const char* pszSwitch;
    Argument argument;
    ResultTest test;
    const char* pszMarker;
    Preparation preparation;
    Effect effect;
};

std::string JobTail(const ProjectSettings& settings, const DesignerJob& job)
{
    std::string strTail = std::string(" /Out\"") + job.pszResultFile + "\"" + job.pszSwitch;
    if (job.argument == Argument::CfgFile)
        strTail += " " + QuotedArgument(platform::SystemPathForm(settings.c_path_cfg));
    else if (job.argument == Argument::DumpFolder)
        strTail += " " + QuotedArgument(platform::SystemPathForm(settings.c_path_mod)) + " -Module";
    // The target comes last in every command, after the switches of the job's own (so after
    // "-SessionTerminate force" too): one rule for all of them, and the name cannot be read as a
    // switch's value.
    return strTail + ExtensionArgument(settings);
}

// A step before the Designer starts: true when the job may go on; otherwise outcome holds the
// job's failure, already reported.

// The infobase copy before a job that changes the infobase. When it cannot be made the job ends
// there, reported in the log by MakeInfobaseCopy itself or here in a message box.
bool CopyBeforeChange(const JobContext& ctx, JobOutcome& outcome)
{
    std::string strError;
    if (MakeInfobaseCopy(ctx, strError))
        return true;
    if (!ctx.InPipeline())
        ctx.ui.MessageBox(strError, MsgIconError);
    outcome = JobOutcome::Failed(strError);
    return false;
}

// The old result file of the job goes before the Designer starts. When it cannot be removed the job
// ends as if the Designer had left no answer: the old one would be read as this run's.
bool RemoveOldResult(const JobContext& ctx, const DesignerJob& job, std::int64_t tStart, JobOutcome& outcome)
{
    if (RemoveOldResultFile(job.pszResultFile))
        return true;
    outcome = ReportJobResult(ctx, job.pszResultFile, false,
                              std::string(kJobFailurePrefix) + "Ошибка выполнения команды:\n" + ctx.run.m_strCmdLine,
                              tStart);
    return false;
}

// The dump folder's clearing before the Designer starts. When it refuses the folder, the job ends
// there with the reason as its verdict.
bool ClearDumpFolder(const JobContext& ctx, const DesignerJob& job, const char* pszMask, std::int64_t tStart,
                     JobOutcome& outcome)
{
    std::string strRefusal;
    if (ClearDumpFiles(ctx, pszMask, strRefusal))
        return true;
    outcome = ReportJobResult(ctx, job.pszResultFile, false, kJobFailurePrefix + strRefusal, tStart);
    return false;
}

// Before a load starts, the record that it waits for its update: a run killed after the load is
// then never taken for one that had nothing to load. When it cannot be written the job ends there,
// before the infobase has changed.
bool RecordLoad(const JobContext& ctx, const DesignerJob& job, std::int64_t tStart, JobOutcome& outcome)
{
    if (RecordPendingUpdate(ctx))
        return true;
    outcome = ReportJobResult(ctx, job.pszResultFile, false,
                              std::string(kJobFailurePrefix) + "Ошибка записи файла отметки о загрузке конфигурации:\n" +
                                  platform::SystemPathForm(PendingUpdateRecord(ctx)) + "\n",
                              tStart);
    return false;
}

// After a successful update nothing waits any more. A record that cannot be removed costs the next
// run a check and an update it could have spared; the log says so.
void ForgetLoad(const JobContext& ctx)
{
    if (!ClearPendingUpdate(ctx) && ctx.InPipeline())
        ctx.reporter.WriteLog("\nНе удалось удалить файл отметки о загрузке конфигурации:\n" +
                              platform::SystemPathForm(WaitingUpdateRecord(ctx)) + "\n");
}

// Before an extension's database configuration is updated, the Designer says whether the extension
// can be applied: an update of one that cannot would fail half way or leave the infobase with an
// extension that breaks it. Any line of the check's result file, or an exit code that is not 0, ends
// the job there with the Designer's words, before the update starts. The check reads the infobase
// only. Afterwards box 1009 shows the update's command again, which the job's verdicts quote.
bool ExtensionApplies(const JobContext& ctx, const std::string& strJobCommand, std::int64_t tStart,
                      JobOutcome& outcome)
{
    const std::string strCommand = DesignerBaseCommand(ctx) + " /Out\"" + kCheckApplyResult +
                                   "\" /CheckCanApplyConfigurationExtensions" + ExtensionArgument(ctx.settings);
    ShowCommand(ctx, strCommand);
    if (!RemoveOldResultFile(kCheckApplyResult)) {
        outcome = ReportJobResult(ctx, kCheckApplyResult, false,
                                  std::string(kJobFailurePrefix) + "Ошибка выполнения команды:\n" + ctx.run.m_strCmdLine,
                                  tStart);
        return false;
    }
    const platform::ProcessEnd end = RunDesigner(ctx, strCommand);
    std::string strVerdict;
    bool bApplies = JudgeResultFile(ctx, kCheckApplyResult, ResultTest::Emptiness, "", kJobSuccess, kJobFailurePrefix,
                                    strVerdict);
    const std::string strEndFailure = DesignerEndFailure(ctx, end, ResultTest::Emptiness, !bApplies);
    if (!strEndFailure.empty()) {
        bApplies = false;
        strVerdict = kJobFailurePrefix + strEndFailure;
    }
    if (!bApplies) {
        outcome = ReportJobResult(ctx, kCheckApplyResult, false, strVerdict, tStart);
        return false;
    }
    if (ctx.InPipeline())
        static_cast<void>(platform::DeleteFile(kCheckApplyResult));
    ShowCommand(ctx, strJobCommand);
    return true;
}

JobOutcome RunDesignerJob(const JobContext& ctx, const DesignerJob& job)
{
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    ctx.SaveIfStartedByButton();
    CRunLock runLock;
    std::string strInUse;
    if (!LockForButton(ctx, runLock, strInUse))
        return JobOutcome::Failed(strInUse);

    // Refused before anything is shown or cleared: the dump folder keeps its files and the
    // password stays off the screen.
    const std::string strUnsafe =
        UnsafeCommandSetting(ctx, job.argument == Argument::CfgFile, job.argument == Argument::DumpFolder, true);
    if (!strUnsafe.empty())
        return ReportJobResult(ctx, job.pszResultFile, false,
                               std::string(kJobFailurePrefix) + RefusedSettingMessage(ctx, strUnsafe), tStart);

    const std::string strCommand = DesignerBaseCommand(ctx) + JobTail(ctx.settings, job);
    ShowCommand(ctx, strCommand);

    JobOutcome refused;
    switch (job.preparation) {
    case Preparation::RemoveResultThenCopy:
        if (!RemoveOldResult(ctx, job, tStart, refused) || !CopyBeforeChange(ctx, refused))
            return refused;
        break;
    case Preparation::ClearDumpThenRemoveResult:
        if (!ClearDumpFolder(ctx, job, "*.*", tStart, refused) || !RemoveOldResult(ctx, job, tStart, refused))
            return refused;
        break;
    case Preparation::ClearTextsThenCopy:
        if (!ClearDumpFolder(ctx, job, "*.txt*", tStart, refused) || !CopyBeforeChange(ctx, refused) ||
            !RemoveOldResult(ctx, job, tStart, refused))
            return refused;
        break;
    case Preparation::CopyThenRemoveResult:
        if (!CopyBeforeChange(ctx, refused) || !RemoveOldResult(ctx, job, tStart, refused))
            return refused;
        break;
    }

    if (job.effect == Effect::Update && !ctx.settings.c_extension.empty() &&
        !ExtensionApplies(ctx, strCommand, tStart, refused))
        return refused;

    const bool bWaitedBefore = IsUpdatePending(ctx);
    if (job.effect == Effect::Load && !RecordLoad(ctx, job, tStart, refused))
        return refused;

    const platform::ProcessEnd end = RunDesigner(ctx, strCommand);
    // Up to here a failure left the infobase as it was; a Designer that started may have changed it.
    const bool bStarted = end.kind != platform::ProcessEnd::Kind::NotStarted;
    if (job.effect != Effect::None && bStarted)
        ctx.run.m_bRollbackNeeded = true;
    // A load that never started loaded nothing: its record goes again, unless it found one. A
    // record that stays costs the next run a check and an update it could have spared, and the job
    // fails here anyway, for the Designer that did not start.
    if (job.effect == Effect::Load && !bStarted && !bWaitedBefore)
        (void)ClearPendingUpdate(ctx);

    std::string strVerdict;
    bool bWorked =
        JudgeResultFile(ctx, job.pszResultFile, job.test, job.pszMarker, kJobSuccess, kJobFailurePrefix, strVerdict);
    // A Designer that crashed or was ended may have left a result file that reads as success.
    const std::string strEndFailure = DesignerEndFailure(ctx, end, job.test, !bWorked);
    if (!strEndFailure.empty()) {
        bWorked = false;
        strVerdict = kJobFailurePrefix + strEndFailure;
    }
    const JobOutcome outcome = ReportJobResult(ctx, job.pszResultFile, bWorked, strVerdict, tStart);
    if (bWorked && job.effect == Effect::Update)
        ForgetLoad(ctx);
    return outcome;
}

}  // namespace

JobOutcome JobLoadCf(const JobContext& ctx)
{
    return RunDesignerJob(ctx, {kLoadCfResult, " /LoadCfg", Argument::CfgFile, ResultTest::Marker, "успешно завершена",
                           Preparation::RemoveResultThenCopy, Effect::Load});
}

JobOutcome JobDump(const JobContext& ctx)
{
    // Once the clearing begins, the folder no longer shows what an earlier dump showed.
    ctx.run.m_bDumped = false;
    JobOutcome outcome = RunDesignerJob(ctx, {kDumpResult, " /DumpConfigFiles", Argument::DumpFolder,
                                              ResultTest::Emptiness, "", Preparation::ClearDumpThenRemoveResult,
                                              Effect::None});
    // A dump started by its button belongs to no run that could stop early on it.
    ctx.run.m_bDumped = ctx.InPipeline() && outcome.Worked();
    return outcome;
}

JobOutcome JobLoadFiles(const JobContext& ctx)
{
    const DesignerJob job = {kLoadFilesResult, " /LoadConfigFiles", Argument::DumpFolder, ResultTest::Emptiness, "",
                             Preparation::ClearTextsThenCopy, Effect::Load};
    ProjectSettings& settings = ctx.settings;
    // Only what this pipeline itself saw decides. After its job 0 has loaded a .cf the configuration
    // has changed whatever the blocks, and job 3 loads as switched; a start by its button, which
    // saw nothing, loads what waits.
    const bool bJudgedByThisRun = ctx.InPipeline() && !IsSwitchOn(settings.b_loadcf);
    if (bJudgedByThisRun && !ctx.run.m_bDumped && !HoldsLoadCopies(settings)) {
        // The texts of the dump folder may be those of an earlier run that never loaded them (run
        // with b_load=0, or killed before job 3): blocks found in them say nothing of the
        // configuration, and no load copy waits to be loaded. Nothing has been touched yet.
        return ReportJobResult(ctx, job.pszResultFile, false,
                               std::string(kJobFailurePrefix) +
                                   "Файлы конфигурации в этом запуске не выгружались (параметр b_dump), состояние "
                                   "конфигурации неизвестно: загружать нечего.\n"
                                   "В каталоге выгрузки (параметр c_path_mod) нет копий модулей для загрузки (*.LOAD):\n" +
                                   platform::SystemPathForm(settings.c_path_mod) + "\n",
                               platform::CalendarSeconds());
    }
    if (bJudgedByThisRun && ctx.run.m_bDumped && ctx.run.m_bNoChanges) {
        // Every block is in the configuration as this run dumped it, but a load of an earlier run
        // (killed, or run without job 5) has not reached the database configuration: stopping here
        // would call that done. There is nothing to load; the check and the update go on as
        // switched.
        if (IsUpdatePending(ctx)) {
            const std::string strText = "Изменение конфигурации не требуется, но загруженная ранее конфигурация еще "
                                        "не перенесена в базу данных:\n" +
                                        platform::SystemPathForm(WaitingUpdateRecord(ctx)) +
                                        "\nЗагрузка не нужна, программа продолжает работу.\n";
            ctx.reporter.WriteLog(strText);
            return JobOutcome::Succeeded(strText);
        }
        const std::string strStop = "Изменение конфигурации не требуется, программа остановлена.";
        ctx.reporter.WriteLog(strStop + "\n");
        settings.b_load = 0;
        settings.b_check = 0;
        settings.b_update = 0;
        ctx.reporter.ShowMembers();
        return JobOutcome::StoppedEarly(strStop);
    }
    return RunDesignerJob(ctx, job);
}

JobOutcome JobCheckModules(const JobContext& ctx)
{
    return RunDesignerJob(ctx, {kCheckResult, " /CheckModules -ThickClientOrdinaryApplication", Argument::None,
                           ResultTest::Marker, "ошибок не обнаружено", Preparation::CopyThenRemoveResult, Effect::Check});
}

JobOutcome JobUpdateDbCfg(const JobContext& ctx)
{
    // b_terminate: the update ends the users' sessions rather than fail on the exclusive lock.
    const char* pszSwitch = ctx.settings.b_terminate == 1 ? " /UpdateDBCfg -SessionTerminate force" : " /UpdateDBCfg";
    return RunDesignerJob(ctx, {kUpdateResult, pszSwitch, Argument::None, ResultTest::Marker, "успешно завершено",
                           Preparation::CopyThenRemoveResult, Effect::Update});
}

void OpenConfigForCheck(const JobContext& ctx)
{
    ctx.reporter.TakeControlsAndSave();
    // The Designer opens on the infobase, whatever c_extension says: the user looks at the
    // configuration and its extensions there.
    const std::string strUnsafe = UnsafeCommandSetting(ctx, false, false, false);
    if (!strUnsafe.empty()) {
        ctx.ui.MessageBox(RefusedSettingMessage(ctx, strUnsafe), MsgIconWarning);
        return;
    }
    const std::string strCommand = DesignerBaseCommand(ctx);
    ShowCommand(ctx, strCommand);
    // The user closes this Designer when done looking: no limit ends it, and how it ended judges
    // nothing.
    (void)RunDesigner(ctx, strCommand, false);
}

}  // namespace designer
