// The run-all pipeline: the switched-on jobs in their fixed order, the rollback that fits a failed
// job, and the run log.
#include <cstdint>
#include <string>

#include "app/Pipeline.h"
#include "app/RunReport.h"
#include "base/FormatElapsed.h"
#include "base/TextValues.h"
#include "base/JobSwitch.h"
#include "designer/DesignerJobs.h"
#include "patch/InsertJob.h"
#include "platform/Platform.h"

namespace app {
namespace {

enum class Undo { None, Insertions, Config };

using Job = void (*)(const JobContext& ctx, CListCtrlStyled& tasks);

// The Designer jobs have no use for the task list.
template <void (*DesignerJob)(const JobContext&)>
void WithoutTasks(const JobContext& ctx, CListCtrlStyled&)
{
    DesignerJob(ctx);
}

struct PipelineJob {
    const char* pszNumber;
    int ProjectSettings::*pSwitch;
    const char* pszTitle;
    Job pJob;
    Undo undo;
};

const PipelineJob kJobs[] = {
    {"0", &ProjectSettings::b_loadcf, " Загрузить конфигурацию из файла (cf)\n", &WithoutTasks<designer::JobLoadCf>,
     Undo::Config},
    {"1", &ProjectSettings::b_dump, " Выгрузить файлы конфигурации...\n", &WithoutTasks<designer::JobDump>, Undo::None},
    {"2", &ProjectSettings::b_insert, " Изменить файлы конфигурации...\n", &patch::JobInsert, Undo::Insertions},
    {"3", &ProjectSettings::b_load, " Загрузить файлы конфигурации...\n", &WithoutTasks<designer::JobLoadFiles>,
     Undo::Config},
    {"4", &ProjectSettings::b_check, " Синтаксическая проверка модулей\n", &WithoutTasks<designer::JobCheckModules>,
     Undo::Config},
    {"5", &ProjectSettings::b_update, " Обновить конфигурацию базы данных\n", &WithoutTasks<designer::JobUpdateDbCfg>,
     Undo::Config},
};

std::string TimeNow()
{
    return platform::FormatLocalTime(platform::CalendarSeconds(), "%H:%M:%S");
}

const char kEarlyStop[] = "Изменение конфигурации не требуется";

// The report's cases of one job that ran: the job itself, and the tasks of job 2 or the error lines
// of the check of modules. strText is what the job (and the rollback after it) wrote to the log.
void AddJobCases(RunReport& report, const PipelineJob& job, const JobContext& ctx, const CListCtrlStyled& tasks,
                 const std::string& strText, std::int64_t nSeconds, bool bFailed)
{
    ReportCase jobCase{"jobs", std::string(job.pszNumber) + ")" + TrimRight(job.pszTitle), nSeconds, bFailed, "", ""};
    if (bFailed) {
        const std::string strBody = Trim(strText);
        jobCase.strMessage = strBody.substr(0, strBody.find('\n'));
        jobCase.strText = strBody;
    }
    report.cases.push_back(jobCase);

    if (job.pJob == &patch::JobInsert) {
        for (int nRow = 0; nRow < tasks.GetItemCount(); ++nRow) {
            if (!tasks.GetCheck(nRow))
                continue;
            const std::string strNumber = IntToText(tasks.GetItemTag(nRow));
            ListItem status;
            status.mask = ListText;
            status.iItem = nRow;
            status.iSubItem = 4;
            tasks.View().GetItem(status);
            const std::string strFile = Trim(ctx.store.GetString("file", strNumber, std::string()));
            const bool bTaskFailed = Trim(status.strText) == "ошибка";
            report.cases.push_back({"tasks", strFile + ", задача " + strNumber, 0, bTaskFailed,
                                    bTaskFailed ? "ошибка" : "", bTaskFailed ? Trim(strText) : ""});
        }
    } else if (job.pJob == &WithoutTasks<designer::JobCheckModules> && bFailed) {
        for (const CheckError& error : CheckErrorLines(strText))
            report.cases.push_back({"check", error.strModule, 0, true, error.strLine, error.strLine});
    } else if (job.pJob == &WithoutTasks<designer::JobLoadFiles> && !bFailed) {
        const std::size_t nStop = strText.find(kEarlyStop);
        if (nStop != std::string::npos)
            report.strStop = Trim(strText.substr(nStop, strText.find('\n', nStop) - nStop));
    }
}

// The report file named by c_report: relative to the start folder unless it names a path of its own.
std::string ReportPath(const JobContext& ctx)
{
    const std::string& strName = ctx.settings.c_report;
    const bool bAbsolute = strName[0] == '\\' || strName[0] == '/' || (strName.size() > 1 && strName[1] == ':');
    return bAbsolute ? strName : ctx.run.m_strStartDir + "\\" + strName;
}

bool WriteReport(const JobContext& ctx, RunLog& log, const RunReport& report)
{
    const std::string strPath = ReportPath(ctx);
    // The report is the program's own file: a link of its name is replaced, never written through.
    if (platform::WriteFileReplacing(strPath, JunitXml(report, {ctx.settings.c_pasw, ctx.settings.c_uc}),
                                     platform::NameRule::OwnEntry))
        return true;
    log.Write("\nОшибка записи отчета \"" + strPath + "\" (параметр c_report)!\n");
    return false;
}

}  // namespace

void RunAll(const JobContext& ctx, CListCtrlStyled& tasks, RunLog& log, const std::string& strLogFile)
{
    RunState& run = ctx.run;
    // The pauses between the steps (1 ms after each file the clearings remove, 10 ms after each
    // command shown, 100 ms between the renames of job 2) last what they say for the whole run,
    // not whole ticks of the system's default timer.
    const platform::CFineTimer fineTimer;
    ctx.reporter.TakeControlsAndSave();
    if (!log.Open(strLogFile)) {
        ctx.ui.MessageBox("Ошибка создания лог файла Zarnell.txt!", MsgIconError);
        run.m_nExitCode = 1;
        return;
    }
    run.m_bJobOk = true;
    run.m_nExitCode = 0;
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    const bool bReport = !ctx.settings.c_report.empty();
    RunReport report;
    report.strSuite = run.m_strProjectFile;
    report.strTimestamp = platform::FormatLocalTime(tStart, "%Y-%m-%dT%H:%M:%S");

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
            WriteReport(ctx, log, report);
        }
        run.m_nExitCode = 1;
        log.Close();
        run.m_bJobOk = false;
        return;
    }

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
        run.m_bJobOk = false;
        if (bReport)
            report.cases.push_back({"jobs", "Запуск", 0, true, strInUse.substr(0, strInUse.find('\n')), strInUse});
    }

    run.m_bRollbackNeeded = false;
    // Each switch is read when its job comes up: job 3 may have switched off the jobs after it.
    for (const PipelineJob& job : kJobs) {
        if (!bLocked)
            break;
        if (!IsSwitchOn(ctx.settings.*job.pSwitch))
            continue;
        log.Write(std::string("\n") + job.pszNumber + ") " + TimeNow() + job.pszTitle);
        const std::size_t nJobText = log.Written().size();
        const std::int64_t tJob = platform::CalendarSeconds();
        job.pJob(ctx, tasks);
        const bool bJobFailed = !run.m_bJobOk;
        if (run.m_bJobOk) {
            if (bReport)
                AddJobCases(report, job, ctx, tasks, log.Written().substr(nJobText), platform::CalendarSeconds() - tJob,
                            false);
            continue;
        }
        // The rollbacks report to the log as long as m_bJobOk is set. A job that failed before any
        // Designer of the run touched the infobase (its copy could not be made, the Designer did
        // not start, the dump folder was refused) has nothing to undo: a rollback then would only
        // fail, or throw away what the configuration held before the run.
        if (job.undo == Undo::Config && !run.m_bRollbackNeeded) {
            log.Write("\nИнформационная база не изменена, восстановление конфигурации не требуется.\n");
        } else if (job.undo == Undo::Config) {
            run.m_bJobOk = true;
            designer::RollbackConfig(ctx);
            run.m_bJobOk = false;
        } else if (job.undo == Undo::Insertions) {
            run.m_bJobOk = true;
            log.Write("\nОткат изменений...\n");
            patch::RollbackInsertions(ctx);
            run.m_bJobOk = false;
        }
        if (bReport)
            AddJobCases(report, job, ctx, tasks, log.Written().substr(nJobText), platform::CalendarSeconds() - tJob,
                        bJobFailed);
        break;
    }

    if (run.m_bJobOk && designer::IsUpdatePending(ctx.settings)) {
        // A load without its update (job 5 switched off): the next run finishes it.
        log.Write("\nКонфигурация базы данных не обновлена: отметка о загрузке остается до успешного обновления "
                  "конфигурации базы данных или отката:\n" +
                  designer::PendingUpdateRecord(ctx.settings) + "\n");
    }
    if (bReport) {
        report.strOutcome = run.m_bJobOk ? "Задание выполнено успешно." : "Ошибка выполнения задания, смотреть лог файл!";
        report.nSeconds = platform::CalendarSeconds() - tStart;
        report.strLog = log.Written();
        if (!WriteReport(ctx, log, report))
            run.m_bJobOk = false;
    }
    if (run.m_bJobOk) {
        run.m_strCmdLine = "Задание выполнено успешно. Лог файл \"Zarnell.txt\"";
        if (run.m_bBatch)
            log.Write("\nПрограмма завершилась с кодом 0 (успех)");
    } else {
        run.m_strCmdLine = "Ошибка выполнения задания, смотреть лог файл!";
        if (run.m_bBatch)
            log.Write("\nПрограмма завершилась с кодом 1 (ошибка)");
        run.m_nExitCode = 1;
    }
    run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    log.Write(" --- " + TimeNow() + " ---\n");
    log.Close();
    run.m_bJobOk = false;
    ctx.reporter.ShowMembers();
}

}  // namespace app
