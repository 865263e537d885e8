// The start and the end that a run of the pipeline and a preview share: the refusal of a report
// name, the opening of the run log, and the closing lines, the report and the exit code.
#pragma once

#include <cstdint>
#include <string>

#include "app/RunLog.h"
#include "app/RunReport.h"
#include "project/JobContext.h"

namespace app {

// The time of day as the run log's headers and closing line show it.
std::string TimeOfDay();

// A report (c_report) that would replace a file the run needs for something else: the box says
// why, the exit code is 1, and true tells the caller that the run ends here.
[[nodiscard]] bool RefusesTheReport(const JobContext& ctx, const std::string& strLogFile);
// Opens the run log; when it cannot be made, the box says so, the exit code is 1, and false.
[[nodiscard]] bool OpenRunLog(const JobContext& ctx, RunLog& log, const std::string& strLogFile);

// The log's header: the settings given on the command line and the target of the run, each only
// where there is one, so that a plain run's log stays as it always was.
void WriteRunHeader(const JobContext& ctx, RunLog& log);
// The report of a run begun at tStart, before any case: its suite, time and target.
RunReport NewRunReport(const JobContext& ctx, std::int64_t tStart);

// How a run that did not fail says so: the report's outcome and box 1009's text.
struct RunSuccessTexts {
    std::string strOutcome;
    std::string strCommandLine;
};

// The end of a run begun at tStart: the report (pReport, null without c_report) with its outcome and
// the whole log, which fails the run when it cannot be written; box 1009, the unattended run's line
// with its exit code, the closing time, and the exit code.
void EndRun(const JobContext& ctx, RunLog& log, RunReport* pReport, bool bFailed, std::int64_t tStart,
            const RunSuccessTexts& success);

}  // namespace app
