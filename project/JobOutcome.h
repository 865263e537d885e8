// What a job or a rollback came to, as the one that started it needs to know: the pipeline decides
// from it whether to go on, which rollback follows, the run's verdict, its exit code and its report;
// a test asks it instead of reading the run log.
#pragma once

#include <string>

struct JobOutcome {
    enum class Kind {
        NotRun,        // switched off, skipped after a failure, or nothing there to do
        Succeeded,
        StoppedEarly,  // worked, and the jobs after it have nothing to do (job 3's "no change needed")
        Failed,
    };

    Kind kind = Kind::NotRun;
    // Failed: the verdict as one line (the first line of strText). Empty otherwise.
    std::string strVerdict;
    // What the operation reported (to the run log or in a message box): the whole verdict of a
    // failure or a success, the line of an early stop; empty when it reported nothing.
    std::string strText;

    static JobOutcome NotRun() { return {}; }
    static JobOutcome Succeeded(const std::string& strText = std::string()) { return {Kind::Succeeded, "", strText}; }
    static JobOutcome StoppedEarly(const std::string& strLine) { return {Kind::StoppedEarly, "", strLine}; }
    static JobOutcome Failed(const std::string& strText);

    // Succeeded or stopped early: what the operation was asked for holds.
    bool Worked() const { return kind == Kind::Succeeded || kind == Kind::StoppedEarly; }
    bool IsFailed() const { return kind == Kind::Failed; }
};
