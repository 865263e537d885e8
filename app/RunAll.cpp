// The run-all pipeline: the switched-on jobs in their fixed order, the rollback that fits a failed
// job, and the run log.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Pipeline.h"
#include "app/ReportFile.h"
#include "app/RunEnds.h"
#include "app/RunReport.h"
#include "base/TextValues.h"
#include "base/JobSwitch.h"
#include "designer/DesignerJobs.h"
#include "patch/InsertJob.h"
#include "platform/Platform.h"

namespace app {
namespace {

// What undoes a failed job.
enum class Undo { None, Insertions, Config };

// What the report shows of a job beside its own case.
enum class Cases {
    JobOnly,
    Tasks,        // job 2: a case for each task, from the task's outcome
    CheckErrors,  // job 4: when it failed, a case for each module the check names
};

// The tasks of job 2 and what each came to, for the report.
struct PipelineTasks {
    const TaskSource& takeTasks;
    const patch::TaskEnded& onEnded;
    std::vector<patch::TaskOutcome> outcomes;
};

using Job = JobOutcome (*)(const JobContext& ctx, PipelineTasks& tasks);

// The Designer jobs have no use for the tasks.
template <JobOutcome (*DesignerJob)(const JobContext&)>
JobOutcome WithoutTasks(const JobContext& ctx, PipelineTasks&)
{
    return DesignerJob(ctx);
}

JobOutcome InsertTasks(const JobContext& ctx, PipelineTasks& tasks)
{
    patch::InsertOutcome outcome = patch::JobInsert(ctx, tasks.takeTasks(), tasks.onEnded);
    tasks.outcomes = std::move(outcome.tasks);
    return outcome.job;
}

struct PipelineJob {
    const char* pszNumber;
    int ProjectSettings::*pSwitch;
    const char* pszTitle;
    Job pJob;
    Undo undo;
    Cases cases;
};

const PipelineJob kJobs[] = {
    {"0", &ProjectSettings::b_loadcf, " Загрузить конфигурацию из файла (cf)\n", &WithoutTasks<designer::JobLoadCf>,
     Undo::Config, Cases::JobOnly},
    {"1", &ProjectSettings::b_dump, " Выгрузить файлы конфигурации...\n", &WithoutTasks<designer::JobDump>, Undo::None,
     Cases::JobOnly},
    {"2", &ProjectSettings::b_insert, " Изменить файлы конфигурации...\n", &InsertTasks, Undo::Insertions,
     Cases::Tasks},
    {"3", &ProjectSettings::b_load, " Загрузить файлы конфигурации...\n", &WithoutTasks<designer::JobLoadFiles>,
     Undo::Config, Cases::JobOnly},
    {"4", &ProjectSettings::b_check, " Синтаксическая проверка модулей\n", &WithoutTasks<designer::JobCheckModules>,
     Undo::Config, Cases::CheckErrors},
    {"5", &ProjectSettings::b_update, " Обновить конфигурацию базы данных\n", &WithoutTasks<designer::JobUpdateDbCfg>,
     Undo::Config, Cases::JobOnly},
};

// The report's cases of one job that ran: the job itself, and the tasks of job 2 or the error lines
// of the check of modules; an early stop is the report's too.
void AddJobCases(RunReport& report, const PipelineJob& job, const JobOutcome& outcome,
                 const std::vector<patch::TaskOutcome>& tasks, const std::string& strText, std::int64_t nSeconds)
{
    report.cases.push_back(JobCase(std::string(job.pszNumber) + ")" + TrimRight(job.pszTitle), outcome, strText, nSeconds));
    if (outcome.kind == JobOutcome::Kind::StoppedEarly)
        report.strStop = outcome.strText;
    if (job.cases == Cases::Tasks) {
        const std::vector<ReportCase> taskCases = TaskCases(tasks);
        report.cases.insert(report.cases.end(), taskCases.begin(), taskCases.end());
    } else if (job.cases == Cases::CheckErrors && outcome.IsFailed()) {
        for (const CheckError& error : CheckErrorLines(strText))
            report.cases.push_back({"check", error.strModule, 0, true, error.strLine, error.strLine});
    }
}

// The rollback that fits a failed job, reporting to the log as the job did. A job that failed
// before any Designer of the run touched the infobase (its copy could not be made, the Designer did
// not start, the dump folder was refused) has nothing to undo: a rollback then would only fail, or
// throw away what the configuration held before the run.
JobOutcome RollBack(const JobContext& ctx, RunLog& log, const PipelineJob& job)
{
    if (job.undo == Undo::Config && !ctx.run.m_bRollbackNeeded) {
        log.Write("\nИнформационная база не изменена, восстановление конфигурации не требуется.\n");
        return JobOutcome::NotRun();
    }
    if (job.undo == Undo::Config)
        return designer::RollbackConfig(ctx);
    if (job.undo == Undo::Insertions) {
        log.Write("\nОткат изменений...\n");
        return patch::RollbackInsertions(ctx);
    }
    return JobOutcome::NotRun();
}

}  // namespace

void RunAll(const JobContext& windowCtx, const TaskSource& takeTasks, const patch::TaskEnded& onEnded, RunLog& log,
            const std::string& strLogFile)
{
    // Every job and rollback of the pipeline reports to its log; the dialog's own context is the
    // one of its buttons.
    JobContext ctx = windowCtx;
    ctx.channel = ReportChannel::RunLog;
    RunState& run = ctx.run;
    // The pauses between the steps (1 ms after each file the clearings remove, 10 ms after each
    // command shown, three of 100 ms for each task that job 2 stages) last what they say for the whole run,
    // not whole ticks of the system's default timer.
    const platform::CFineTimer fineTimer;
    // A report that would replace a file the run needs for something else is refused before
    // anything runs. An unattended run is refused before it saves anything, as a refused setting
    // is; a window run takes the controls first, since the settings of its run are theirs.
    if (!run.m_bBatch)
        ctx.reporter.TakeControlsAndSave();
    if (RefusesTheReport(ctx, strLogFile))
        return;
    if (run.m_bBatch)
        ctx.reporter.TakeControlsAndSave();
    if (!OpenRunLog(ctx, log, strLogFile))
        return;
    WriteRunHeader(ctx, log);
    run.m_nExitCode = 0;
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    const bool bReport = !ctx.settings.c_report.empty();
    RunReport report = NewRunReport(ctx, tStart);

    bool bAnySwitch = false;
    for (const PipelineJob& job : kJobs)
        bAnySwitch = bAnySwitch || IsSwitchOn(ctx.settings.*job.pSwitch);
    if (!bAnySwitch) {
        if (run.m_bBatch)
            log.Write("Нет выбранных заданий!");
        else
            ctx.ui.MessageBox("Нет выбранных заданий!", MsgIconError);
        if (bReport) {
            report.strOutcome = "Нет выбранных заданий!";
            report.cases.push_back({"jobs", "Нет выбранных заданий!", 0, true, "Нет выбранных заданий!", ""});
            // The run fails either way; a report that cannot be written says so in the log.
            (void)WriteReport(ctx, log, report);
        }
        run.m_nExitCode = 1;
        log.Close();
        return;
    }

    // The run has failed so far: a job failed, or what the run needs before any job could not be had.
    bool bFailed = false;
    // One run at a time on an infobase and a dump folder: two runs from two start folders would
    // otherwise take each other's load copies and roll back each other's loads. The second run
    // changes nothing and says what is in use.
    designer::CRunLock runLock;
    std::string strInUse;
    const bool bLocked = runLock.Acquire(ctx, strInUse);
    if (!bLocked) {
        log.Write(strInUse + "Задания не выполнены.\n");
        if (!run.m_bBatch)
            ctx.ui.MessageBox(strInUse + "Задания не выполнены.", MsgIconError);
        bFailed = true;
        if (bReport)
            report.cases.push_back({"jobs", "Запуск", 0, true, strInUse.substr(0, strInUse.find('\n')), strInUse});
    }
    // Until the run ends, the report says it has not: a run killed half way must not leave the
    // previous run's success for a CI server to read. A report that cannot be written fails the
    // run before any job.
    bool bReportWritable = true;
    if (bLocked && bReport &&
        !WriteReport(ctx, log, UnfinishedReport(report.strSuite, report.strTimestamp, report.strExtension))) {
        bReportWritable = false;
        bFailed = true;
    }
    PipelineTasks pipelineTasks{takeTasks, onEnded, {}};

    run.m_bRollbackNeeded = false;
    // What job 3 concludes from jobs 1 and 2 comes from this run's own, never from a button's or
    // an earlier run's.
    run.m_bDumped = false;
    run.m_bNoChanges = false;
    // Each switch is read when its job comes up: job 3 may have switched off the jobs after it.
    for (const PipelineJob& job : kJobs) {
        if (bFailed)
            break;
        if (!IsSwitchOn(ctx.settings.*job.pSwitch))
            continue;
        log.Write(std::string("\n") + job.pszNumber + ") " + TimeOfDay() + job.pszTitle);
        const std::size_t nJobText = log.Written().size();
        const std::int64_t tJob = platform::CalendarSeconds();
        pipelineTasks.outcomes.clear();
        const JobOutcome outcome = job.pJob(ctx, pipelineTasks);
        if (outcome.IsFailed()) {
            bFailed = true;
            // The run has failed whatever the rollback comes to; what it did is in the log, which
            // the job's case quotes.
            (void)RollBack(ctx, log, job);
        }
        if (bReport)
            AddJobCases(report, job, outcome, pipelineTasks.outcomes, log.Written().substr(nJobText),
                        platform::CalendarSeconds() - tJob);
    }

    if (!bFailed && designer::IsUpdatePending(ctx)) {
        // A load without its update (job 5 switched off): the next run finishes it.
        log.Write("\nКонфигурация базы данных не обновлена: отметка о загрузке остается до успешного обновления "
                  "конфигурации базы данных или отката:\n" +
                  platform::SystemPathForm(designer::WaitingUpdateRecord(ctx)) + "\n");
    }
    EndRun(ctx, log, bReport && bReportWritable ? &report : nullptr, bFailed, tStart,
           {"Задание выполнено успешно.", "Задание выполнено успешно. Лог файл \"Zarnell.txt\""});
}

}  // namespace app
