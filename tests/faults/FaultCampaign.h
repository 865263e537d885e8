// Fault campaigns: one operation run again and again, each time with one call of one platform
// operation failing, until every call it makes has failed once.
//
// A run is judged from the files it leaves and from what the operation reported. Two promises hold
// for every run: a run that did not do the work never reports success, and the original bytes are
// still whole in the file or in its copy. A run may add promises of its own (a module is never left
// half written, a file outside the dump folder is never touched, ...).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Faults.h"

namespace faulttest {

struct Outcome {
    bool bDone = false;             // the work is complete, judged from the files alone
    bool bReportedSuccess = false;  // a status, verdict, flag or message says it succeeded
    bool bOriginalFound = false;    // the original bytes are whole in the file or its copy
    std::string strBroken;          // the other promises of the run that were broken, one per line
    std::string strSeen;            // what the operation reported, for the failure message (UTF-8)
};

// One run of the operation under test. The constructor makes the files it works on (no fault is
// armed then), Run() calls the operation (with the fault armed), Judge() looks at the result (with
// every fault switched off again); the destructor removes the files.
class CFaultRun {
public:
    virtual ~CFaultRun() = default;
    virtual void Run() = 0;
    virtual Outcome Judge() = 0;
};

using RunFactory = std::function<std::unique_ptr<CFaultRun>()>;

struct Tally {
    int nTried = 0;
    int nSurvived = 0;
    int nDataLost = 0;
    int nFalseSuccess = 0;
};

// Runs the operation once without a fault, counting its calls of each platform operation; that run
// must succeed. Then, for each platform operation and each n from 1 to its count, runs it on a
// fresh run with the n-th call failing. Every injection point that breaks a promise (or whose fault
// never fired) is a test failure naming the call. Prints the campaign's line and, with bInTotals,
// adds its tally to the totals, which are printed when the program ends (the campaign's own tests
// of a broken operation stay out of them).
//
// leftOut: operations the campaign does not fail. The steps that tie a started Designer to the run
// (Contain) are partly taken in the forked keeper, whose calls count in the child and never reach
// the count of the run without a fault: in a run that starts more than one Designer their numbers
// do not line up with that count. Their own tests step through each of them in one start.
Tally RunCampaign(const std::string& strName, const RunFactory& makeRun, bool bInTotals = true,
                  const std::vector<platform::Operation>& leftOut = {});

// "injection points tried: N, survived: N, data lost: N, failures read as success: N".
std::string SummaryLine(const Tally& tally);

}  // namespace faulttest
