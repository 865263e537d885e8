/*
 * Measures how code under test copes with failing platform operations, one injected failure at a
 * time. A first run without a fault counts the calls of each operation; then each counted call
 * gets a fresh run in which it alone is told to fail. The outcomes are judged into a tally, and
 * unexpected ones become test failures. Tallies may also be added to a program-wide total that is
 * printed at exit.
 */
#include "tests/faults/FaultCampaign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/Faults.h"

namespace faulttest {

namespace {

using platform::Operation;

// Indexing by operation relies on the enumerators running from 0 without gaps up to Count.
constexpr std::size_t kOperations = static_cast<std::size_t>(Operation::Count);

Operation OperationAt(std::size_t i)
{
    return static_cast<Operation>(i);
}

// The totals of the program, printed when it ends: under CTest every test is a program of its
// own and prints its own totals; a direct run prints those of the whole suite.
struct Totals {
    Tally tally;
    ~Totals()
    {
        if (tally.nTried > 0) {
            std::printf("fault injection, all campaigns: %s\n", SummaryLine(tally).c_str());
            std::fflush(stdout);
        }
    }
};

Totals& ProgramTotals()
{
    // Built on first use and destroyed at normal program exit, which is what prints the totals.
    static Totals s_totals;
    return s_totals;
}

std::string Describe(const Outcome& outcome)
{
    std::string strText;
    strText += outcome.bDone ? "work done" : "work not done";
    strText += outcome.bReportedSuccess ? ", reported as success" : ", reported as failure";
    strText += outcome.bOriginalFound ? ", original found" : ", ORIGINAL LOST";
    if (!outcome.strBroken.empty())
        strText += "\n  broken: " + outcome.strBroken;
    if (!outcome.strSeen.empty())
        strText += "\n  reported: " + outcome.strSeen;
    return strText;
}

}  // namespace

std::string SummaryLine(const Tally& tally)
{
    return "injection points tried: " + std::to_string(tally.nTried) + ", survived: " +
           std::to_string(tally.nSurvived) + ", data lost: " + std::to_string(tally.nDataLost) +
           ", failures read as success: " + std::to_string(tally.nFalseSuccess);
}

Tally RunCampaign(const std::string& strName, const RunFactory& makeRun, bool bInTotals,
                  const std::vector<platform::Operation>& leftOut)
{
    std::array<int, kOperations> aCalls{};
    {
        const std::unique_ptr<CFaultRun> pRun = makeRun();
        platform::faults::Reset();
        pRun->Run();
        // The counts are read before Reset and Judge, so calls made while judging cannot add
        // injection points.
        for (std::size_t i = 0; i < kOperations; ++i)
            aCalls[i] = platform::faults::CallCount(OperationAt(i));
        platform::faults::Reset();
        const Outcome outcome = pRun->Judge();
        const bool bClean = outcome.bDone && outcome.bReportedSuccess && outcome.bOriginalFound &&
                            outcome.strBroken.empty();
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. Without a
        // clean baseline the faulted runs would prove nothing, so an empty tally goes back and the
        // totals stay untouched.
        EXPECT_TRUE(bClean) << strName << ", without a fault: " << Describe(outcome);
        if (!bClean)
            return Tally();
    }

    Tally tally;
    std::string strCounts;
    for (std::size_t i = 0; i < kOperations; ++i) {
        const Operation op = OperationAt(i);
        if (std::find(leftOut.begin(), leftOut.end(), op) != leftOut.end()) {
            if (aCalls[i] > 0)
                strCounts += std::string(strCounts.empty() ? "" : " ") + platform::OperationName(op) + " left out";
            continue;
        }
        if (aCalls[i] > 0)
            strCounts += std::string(strCounts.empty() ? "" : " ") + platform::OperationName(op) + "x" +
                         std::to_string(aCalls[i]);
        // Calls are numbered from 1: an operation counted 3 times gets three runs, failing call 1,
        // then 2, then 3.
        for (int nCall = 1; nCall <= aCalls[i]; ++nCall) {
            const std::unique_ptr<CFaultRun> pRun = makeRun();
            platform::faults::Reset();
            platform::faults::FailNthCall(op, nCall);
            pRun->Run();
            // Read before Reset, and Reset comes before Judge so that the judging runs without the
            // injected fault.
            const bool bFired = platform::faults::Fired();
            platform::faults::Reset();
            const Outcome outcome = pRun->Judge();

            ++tally.nTried;
            // Work done but reported as failure is tolerated; only the reverse counts here.
            const bool bFalseSuccess = outcome.bReportedSuccess && !outcome.bDone;
            const bool bLost = !outcome.bOriginalFound;
            tally.nFalseSuccess += bFalseSuccess ? 1 : 0;
            tally.nDataLost += bLost ? 1 : 0;
            // A fault that never fired counts as tried but not survived. One run can be both lost
            // and a false success, so the counters need not add up to nTried.
            if (bFired && !bFalseSuccess && !bLost && outcome.strBroken.empty()) {
                ++tally.nSurvived;
                continue;
            }
            ADD_FAILURE() << strName << ", call " << nCall << " of " << aCalls[i] << " of "
                          << platform::OperationName(op) << " failing" << (bFired ? "" : " (the fault never fired)")
                          << ": " << Describe(outcome);
        }
    }

    std::printf("%s%s [%s]: %s\n", bInTotals ? "" : "(not in the totals) ", strName.c_str(), strCounts.c_str(),
                SummaryLine(tally).c_str());
    std::fflush(stdout);
    if (!bInTotals)
        return tally;
    Tally& totals = ProgramTotals().tally;
    totals.nTried += tally.nTried;
    totals.nSurvived += tally.nSurvived;
    totals.nDataLost += tally.nDataLost;
    totals.nFalseSuccess += tally.nFalseSuccess;
    return tally;
}

}  // namespace faulttest
