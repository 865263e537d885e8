// The report of a pipeline run for CI servers: JUnit XML, the form Jenkins, GitLab and TeamCity read.
//
// The pipeline fills a RunReport as its jobs run (one case for each job that ran, for each task job 2
// applied, for each error line the check of modules reported); JunitXml turns it into the file's
// bytes. Texts in a RunReport are code page 1251, as everywhere in the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct ReportCase {
    std::string strClass;    // "jobs", "tasks" or "check"
    std::string strName;     // the job's title as the run log shows it, the task, or the module
    std::int64_t nSeconds = 0;
    bool bFailed = false;
    std::string strMessage;  // of the failure: its verdict in one line
    std::string strText;     // of the failure: what the run log says of it
};

struct RunReport {
    std::string strSuite;      // the project file's name
    std::string strTimestamp;  // local start time, "2026-12-22T11:40:00"
    std::int64_t nSeconds = 0;
    std::string strOutcome;    // the run's verdict, as box 1009 shows it
    std::string strStop;       // the line of an early stop ("... не требуется ..."), empty otherwise
    std::string strExtension;  // the configuration extension the run works on, empty for the configuration
    bool bDryRun = false;      // a preview (--dry-run): the cases say what a run would do, nothing changed
    std::vector<ReportCase> cases;
    std::string strLog;        // the whole run log
};

// The lines of a failed check of modules that name a module ("{Module(line,col)}: ..."), each with
// the module's name, in their order.
struct CheckError {
    std::string strModule;
    std::string strLine;
};
std::vector<CheckError> CheckErrorLines(const std::string& strJobText);

// The report as a UTF-8 XML document. Its properties: "outcome", "extension" where the run works on a
// configuration extension, "stopped" after an early stop. A secret (the password, the permission code; empty ones are
// skipped) is written as "****" in every text of it where it stands whole: where no word character
// (a Latin or Cyrillic letter of code page 1251, a digit, "_") continues a word the secret begins or
// ends with. So a one-letter secret leaves the words that hold its letter as they are.
std::string JunitXml(const RunReport& report, const std::vector<std::string>& secrets);

// What the report holds while a run is under way: a failing suite that says the run has not
// finished, so that a run that is killed or dies leaves a failure, never the previous run's
// success. The end of the run replaces it.
inline constexpr char kUnfinished[] = "Запуск не завершен";
RunReport UnfinishedReport(const std::string& strSuite, const std::string& strTimestamp,
                           const std::string& strExtension);

}  // namespace app
