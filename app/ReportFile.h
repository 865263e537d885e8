// Where the JUnit report of a run goes (c_report), and the files it must keep clear of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/RunLog.h"
#include "app/RunReport.h"
#include "patch/InsertJob.h"
#include "project/JobContext.h"

namespace app {

// The report file named by c_report: relative to the start folder unless it names a path of its own.
std::string ReportPath(const JobContext& ctx);

// Why the report may not go where c_report points, as the refusal of the run says it (no line end);
// empty when it may. Refused: a folder, and every file the run reads or writes for another purpose:
// the project file, the run log strLogFile, the infobase file and its copy (the .dt of a server
// infobase), the record of a waiting load, the Designer's result files, the batch file, the
// Designer's program (where the search path finds a bare name, too), the .cf file, and anything in
// the dump folder or below it. Names that exist are compared by their identity (another spelling,
// letter case where the system ignores it, a symbolic or a hard link); a name that does not exist
// (yet) names the same file as another such name when their folders are one by identity (or by
// the nearest folder above that exists, and the names below it) and their names differ at most in
// letter case.
std::string ReportRefusal(const JobContext& ctx, const std::string& strLogFile);

// Writes the report where c_report points, in one step; false (and the log says so) when it
// cannot be written.
[[nodiscard]] bool WriteReport(const JobContext& ctx, RunLog& log, const RunReport& report);

// The case of a job that ran, named by its header line as the log shows it ("1) Выгрузить файлы
// конфигурации..."). strText is what the job (and the rollback after it) wrote to the log, which is
// what a failure's case quotes.
ReportCase JobCase(const std::string& strName, const JobOutcome& outcome, const std::string& strText,
                   std::int64_t nSeconds);
// A case for each task job 2 applied; a failed one holds the task's own lines of the log, so that
// the report grows with the tasks, not with their square.
std::vector<ReportCase> TaskCases(const std::vector<patch::TaskOutcome>& tasks);

}  // namespace app
