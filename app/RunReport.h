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

// The report as a UTF-8 XML document. Every occurrence of a secret (the password; empty ones are
// skipped) is written as "****", whatever text it turned up in.
std::string JunitXml(const RunReport& report, const std::vector<std::string>& secrets);

}  // namespace app
