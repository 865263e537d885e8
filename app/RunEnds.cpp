#include "app/RunEnds.h"

#include "app/CommandLine.h"
#include "app/ReportFile.h"
#include "base/FormatElapsed.h"
#include "platform/Platform.h"

namespace app {

std::string TimeOfDay()
{
    return platform::FormatLocalTime(platform::CalendarSeconds(), "%H:%M:%S");
}

bool RefusesTheReport(const JobContext& ctx, const std::string& strLogFile)
{
    if (ctx.settings.c_report.empty())
        return false;
    const std::string strRefusal = ReportRefusal(ctx, strLogFile);
    if (strRefusal.empty())
        return false;
    ctx.ui.MessageBox(strRefusal, MsgIconError);
    ctx.run.m_nExitCode = 1;
    return true;
}

bool OpenRunLog(const JobContext& ctx, RunLog& log, const std::string& strLogFile)
{
    if (log.Open(strLogFile))
        return true;
    ctx.ui.MessageBox("Ошибка создания лог файла Zarnell.txt!", MsgIconError);
    ctx.run.m_nExitCode = 1;
    return false;
}

void WriteRunHeader(const JobContext& ctx, RunLog& log)
{
    log.Write(CommandLineSettingsLine(ctx.run.m_overrides));
    log.Write(RunTargetLine(ctx.settings));
}

RunReport NewRunReport(const JobContext& ctx, std::int64_t tStart)
{
    RunReport report;
    report.strSuite = ctx.run.m_strProjectFile;
    report.strTimestamp = platform::FormatLocalTime(tStart, "%Y-%m-%dT%H:%M:%S");
    report.strExtension = ctx.settings.c_extension;
    return report;
}

void EndRun(const JobContext& ctx, RunLog& log, RunReport* pReport, bool bFailed, std::int64_t tStart,
            const RunSuccessTexts& success)
{
    RunState& run = ctx.run;
    if (pReport != nullptr) {
        pReport->strOutcome = bFailed ? "Ошибка выполнения задания, смотреть лог файл!" : success.strOutcome;
        pReport->nSeconds = platform::CalendarSeconds() - tStart;
        pReport->strLog = log.Written();
        if (!WriteReport(ctx, log, *pReport))
            bFailed = true;
    }
    if (!bFailed) {
        run.m_strCmdLine = success.strCommandLine;
        if (run.m_bBatch)
            log.Write("\nПрограмма завершилась с кодом 0 (успех)");
    } else {
        run.m_strCmdLine = "Ошибка выполнения задания, смотреть лог файл!";
        if (run.m_bBatch)
            log.Write("\nПрограмма завершилась с кодом 1 (ошибка)");
        run.m_nExitCode = 1;
    }
    run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    log.Write(" --- " + TimeOfDay() + " ---\n");
    log.Close();
    ctx.reporter.ShowMembers();
}

}  // namespace app
