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

// Before a load starts, the record that it waits for its update: a run killed after the load is
// then never taken for one that had nothing to load. When it cannot be written the job ends there,
// before the infobase has changed.
bool RecordLoad(const JobContext& ctx, const DesignerJob& job, std::int64_t tStart)
{
    if (RecordPendingUpdate(ctx))
        return true;
    ReportJobResult(ctx, job.pszResultFile, true,
                    std::string(kJobFailurePrefix) + "Ошибка записи файла отметки о загрузке конфигурации:\n" +
                        PendingUpdateRecord(ctx.settings) + "\n",
                    tStart);
    return false;
}

// After a successful update nothing waits any more. A record that cannot be removed costs the next
// run a check and an update it could have spared; the log says so.
void ForgetLoad(const JobContext& ctx)
{
    if (!ClearPendingUpdate(ctx.settings) && ctx.run.m_bJobOk)
        ctx.reporter.WriteLog("\nНе удалось удалить файл отметки о загрузке конфигурации:\n" +
                              PendingUpdateRecord(ctx.settings) + "\n");
}

void RunDesignerJob(const JobContext& ctx, const DesignerJob& job)
{
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    ctx.SaveIfStartedByButton();
    CRunLock runLock;
    if (!LockForButton(ctx, runLock))
        return;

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

    const bool bWaitedBefore = IsUpdatePending(ctx.settings);
    if (job.effect == Effect::Load && !RecordLoad(ctx, job, tStart))
        return;

    const platform::ProcessEnd end = RunDesigner(ctx, strCommand);
    // Up to here a failure left the infobase as it was; a Designer that started may have changed it.
    const bool bStarted = end.kind != platform::ProcessEnd::Kind::NotStarted;
    if (job.effect != Effect::None && bStarted)
        ctx.run.m_bRollbackNeeded = true;
    // A load that never started loaded nothing: its record goes again, unless it found one.
    if (job.effect == Effect::Load && !bStarted && !bWaitedBefore)
        ClearPendingUpdate(ctx.settings);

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
    if (!bFailed && job.effect == Effect::Update)
        ForgetLoad(ctx);
}

}  // namespace

void JobLoadCf(const JobContext& ctx)
{
    RunDesignerJob(ctx, {"LoadCfgFrmCF.txt", " /LoadCfg", Argument::CfgFile, ResultTest::Marker, "успешно завершена",
                           Preparation::RemoveResultThenCopy, Effect::Load});
}

void JobDump(const JobContext& ctx)
{
    RunDesignerJob(ctx, {"DumpCfgFiles.txt", " /DumpConfigFiles", Argument::DumpFolder, ResultTest::Emptiness, "",
                           Preparation::ClearDumpThenRemoveResult, Effect::None});
}

void JobLoadFiles(const JobContext& ctx)
{
    ProjectSettings& settings = ctx.settings;
    if (ctx.run.m_bJobOk && ctx.run.m_bNoChanges && !IsSwitchOn(settings.b_loadcf)) {
        // Every block is in place, but a load of an earlier run (killed, or run without job 5) has
        // not reached the database configuration: stopping here would call that done. The
        // configuration holds what the dump showed, so there is nothing to load; the check and
        // the update go on as switched.
        if (IsUpdatePending(settings)) {
            ctx.reporter.WriteLog("Изменение конфигурации не требуется, но загруженная ранее конфигурация еще не "
                                  "перенесена в базу данных:\n" +
                                  PendingUpdateRecord(settings) + "\nЗагрузка не нужна, программа продолжает работу.\n");
            return;
        }
        ctx.reporter.WriteLog("Изменение конфигурации не требуется, программа остановлена.\n");
        settings.b_load = 0;
        settings.b_check = 0;
        settings.b_update = 0;
        ctx.reporter.ShowMembers();
        return;
    }
    RunDesignerJob(ctx, {"LoadCfgFiles.txt", " /LoadConfigFiles", Argument::DumpFolder, ResultTest::Emptiness, "",
                           Preparation::ClearTextsThenCopy, Effect::Load});
}

void JobCheckModules(const JobContext& ctx)
{
    RunDesignerJob(ctx, {"CheckModules.txt", " /CheckModules -ThickClientOrdinaryApplication", Argument::None,
                           ResultTest::Marker, "ошибок не обнаружено", Preparation::CopyThenRemoveResult, Effect::Check});
}

void JobUpdateDbCfg(const JobContext& ctx)
{
    // b_terminate: the update ends the users' sessions rather than fail on the exclusive lock.
    const char* pszSwitch = ctx.settings.b_terminate == 1 ? " /UpdateDBCfg -SessionTerminate force" : " /UpdateDBCfg";
    RunDesignerJob(ctx, {"UpdateDBCnfg.txt", pszSwitch, Argument::None, ResultTest::Marker, "успешно завершено",
                           Preparation::CopyThenRemoveResult, Effect::Update});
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
