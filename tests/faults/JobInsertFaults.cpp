// Job 2 inside the pipeline, and the unattended run of job 2 with its rollback, with each file
// operation failing in turn.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/faults/FaultFixture.h"

namespace faulttest {

namespace {

const char kMissing[] = "<missing>";

// Two ticked tasks on two modules and an unticked one on a third, as the project file keeps them.
const std::string kTasks =
    "b_insert=1\n"
    "[file]\n"
    "1=А.txt\n"
    "2= Б.txt \n"
    "3=В.txt\n"
    "[str1]\n"
    "1=Процедура А()\n"
    "2=процедура  б()\n"
    "3=Процедура В()\n"
    "[insert]\n"
    "1=\tВставкаА();\n"
    "2=\tВставкаБ();\xAE\tЕщё();\n"
    "3=\tВставкаВ();\n"
    "[str2]\n"
    "1=КонецПроцедуры\n"
    "2=\n"
    "3=\n"
    "[check]\n"
    "1=1\n"
    "2=1\n"
    "3=0\n";

struct Module {
    const char* pszName;
    const char* pszLoadCopy;
    std::string strOriginal;                                   // 1251 text
    std::string (*patched)(std::int64_t tTime);                // 1251 text after its task
};

const Module kModules[] = {
    {"А.txt", "А.LOAD", "Процедура А()\r\n\t// тело\r\nКонецПроцедуры\r\n",
     [](std::int64_t tTime) {
         return "Процедура А()\r\n" + MarkerLine("\tВставкаА();", tTime) + "\tВставкаА();\r\nКонецПроцедуры\r\n";
     }},
    {"Б.txt", "Б.LOAD", "Процедура Б()\r\nКонецПроцедуры\r\n",
     [](std::int64_t tTime) {
         const std::string strCode = "\tВставкаБ();\r\n\tЕщё();";
         return "Процедура Б()\r\n" + MarkerLine(strCode, tTime) + strCode + "\r\nКонецПроцедуры\r\n";
     }},
};
const std::string kUnticked = "Процедура В()\r\nКонецПроцедуры\r\n";

class CJobInsertRun : public CDialogRun {
public:
    explicit CJobInsertRun(bool bWholeRun) : CDialogRun(!bWholeRun, kTasks), m_bWholeRun(bWholeRun)
    {
        for (const Module& module : kModules)
            testsupport::WriteBytes(Dump(module.pszName), DesignerModule(module.strOriginal));
        testsupport::WriteBytes(Dump("В.txt"), DesignerModule(kUnticked));
        m_dlg.m_bBatch = bWholeRun;
    }

    // Runs the job with the sync of the dump folder itself failing; true when there was one.
    bool RunSyncingTheDumpFolder()
    {
        platform::faults::Reset();
        platform::faults::FailCallOn(platform::Operation::SyncFolder, DumpDir());
        Run();
        const bool bSynced = platform::faults::Fired();
        platform::faults::Reset();
        return bSynced;
    }

    void Run() override
    {
        m_tBefore = platform::CalendarSeconds();
        if (m_bWholeRun)
            m_dlg.RunAll();
        else
            m_last = JobInsert();
        m_tAfter = platform::CalendarSeconds();
    }

    Outcome Judge() override
    {
        Outcome outcome;
        outcome.bDone = outcome.bOriginalFound = true;
        bool bAllOriginal = true;
        for (const Module& module : kModules) {
            const std::string strModule = Bytes(Dump(module.pszName));
            const std::string strBackup = Bytes(Dump(std::string(module.pszName) + "0"));
            const std::string strLoad = Bytes(Dump(module.pszLoadCopy));
            const std::string strOriginal = DesignerModule(module.strOriginal);
            std::string strPatched = DesignerModule(module.patched(m_tBefore));
            if (strModule == DesignerModule(module.patched(m_tAfter)))
                strPatched = strModule;
            outcome.bDone = outcome.bDone && strModule == strPatched && strLoad == strPatched;
            outcome.bOriginalFound = outcome.bOriginalFound && (strModule == strOriginal || strBackup == strOriginal);
            bAllOriginal = bAllOriginal && strModule == strOriginal;
            Promise(strModule == strOriginal || strModule == strPatched,
                    std::string("a module neither original nor patched: ") + testsupport::Utf8(module.pszName),
                    outcome.strBroken);
            Promise(strLoad == kMissing || strLoad == strPatched, "a load copy cut short", outcome.strBroken);
        }
        Promise(Bytes(Dump("В.txt")) == DesignerModule(kUnticked), "the module of the unticked task changed",
                outcome.strBroken);

        const std::string strLog = LogText();
        outcome.strSeen = testsupport::Utf8(strLog) + ShownBoxes();
        if (m_bWholeRun) {
            outcome.bReportedSuccess = m_dlg.m_nExitCode == 0 || strLog.find("кодом 0 (успех)") != std::string::npos;
            // A failed job 2 is rolled back: every module is the original again.
            Promise(m_dlg.m_nExitCode == 0 || bAllOriginal, "a failed run left a module patched", outcome.strBroken);
            Promise(m_ui.m_aBoxes.empty() || LastBoxIs("Ошибка создания лог файла Zarnell.txt!", MsgIconError),
                    "a message box in the unattended run", outcome.strBroken);
            ProjectPromise(outcome);
        } else {
            outcome.bReportedSuccess = m_last.Worked() || strLog.find("Задание выполнено успешно.") != std::string::npos;
            Promise(m_ui.m_aBoxes.empty(), "a message box in the pipeline", outcome.strBroken);
        }
        return outcome;
    }

    // What a kill at any point must leave: each module, backup copy and load copy whole, old or new,
    // and a module that holds its new text has the load copy of it.
    std::string AfterKill() const
    {
        std::string strBroken;
        for (const Module& module : kModules) {
            const std::string strModule = Bytes(Dump(module.pszName));
            const std::string strBackup = Bytes(Dump(std::string(module.pszName) + "0"));
            const std::string strLoad = Bytes(Dump(module.pszLoadCopy));
            const std::string strOriginal = DesignerModule(module.strOriginal);
            const bool bPatched = IsPatched(module, strModule);
            Promise(strModule == strOriginal || bPatched || (strModule == kMissing && strBackup == strOriginal),
                    std::string("a module neither original nor patched nor in its backup: ") +
                        testsupport::Utf8(module.pszName),
                    strBroken);
            Promise(strBackup == kMissing || strBackup == strOriginal, "a backup copy cut short", strBroken);
            Promise(strLoad == kMissing || IsPatched(module, strLoad), "a load copy cut short", strBroken);
            Promise(!bPatched || strLoad == strModule, "a patched module without its load copy", strBroken);
        }
        return strBroken;
    }

private:
    bool IsPatched(const Module& module, const std::string& strBytes) const
    {
        // The kill came in another process: the day is that of the clock around this test's run.
        const std::int64_t tNow = platform::CalendarSeconds();
        return strBytes == DesignerModule(module.patched(tNow)) || strBytes == DesignerModule(module.patched(tNow - 86400));
    }

    const bool m_bWholeRun;
    std::int64_t m_tBefore = 0;
    std::int64_t m_tAfter = 0;
};

// Two ticked tasks on one module in an unattended run of job 2: whatever fails, a failed run gives
// back the module as it was before the job and leaves no load copy of what it undid.
const std::string kSameModuleTasks =
    "b_insert=1\n"
    "[file]\n"
    "1=А.txt\n"
    "2=А.txt\n"
    "[str1]\n"
    "1=Процедура А()\n"
    "2=Процедура А()\n"
    "[insert]\n"
    "1=\tПервый();\n"
    "2=\tВторой();\n"
    "[str2]\n"
    "1=\n"
    "2=\n"
    "[check]\n"
    "1=1\n"
    "2=1\n";

class CSameModuleRun : public CDialogRun {
public:
    CSameModuleRun() : CDialogRun(false, kSameModuleTasks)
    {
        testsupport::WriteBytes(Dump("А.txt"), DesignerModule(kModules[0].strOriginal));
        m_dlg.m_bBatch = true;
    }

    void Run() override { m_dlg.RunAll(); }

    Outcome Judge() override
    {
        Outcome outcome;
        const std::string strOriginal = DesignerModule(kModules[0].strOriginal);
        const std::string strModule = Bytes(Dump("А.txt"));
        const std::string strBackup = Bytes(Dump("А.txt0"));
        const std::string strLoad = Bytes(Dump("А.LOAD"));
        const bool bBoth = strModule.find(platform::Cp1251ToUtf8("Первый();")) != std::string::npos &&
                           strModule.find(platform::Cp1251ToUtf8("Второй();")) != std::string::npos;
        // After a killed run the backup copy is of the module as the next run found it, which may
        // hold the first block already.
        const bool bBackup = strBackup == strOriginal || (m_bKilledBefore && Stage(strBackup) == 1);
        outcome.bDone = bBoth && strLoad == strModule && bBackup;
        outcome.bOriginalFound = strModule == strOriginal || strBackup == strOriginal;
        outcome.bReportedSuccess = m_dlg.m_nExitCode == 0;
        const std::string strLog = LogText();
        outcome.strSeen = testsupport::Utf8(strLog) + ShownBoxes();
        Promise(m_dlg.m_nExitCode == 0 || strModule == strOriginal || strBackup == strOriginal,
                "a failed run left the module patched with nothing to give it back", outcome.strBroken);
        Promise(m_dlg.m_nExitCode == 0 || strLog.find("Откат изменений выполнен успешно.") == std::string::npos ||
                    (strModule == strOriginal && strLoad == kMissing),
                "a rollback reported as done left the job's change in the module or its load copy",
                outcome.strBroken);
        return outcome;
    }

    // What a kill at any point must leave. The second task waits for the first one's commit, so the
    // module is as dumped, with the first block, or with both, or only under its backup copy's name;
    // a module that holds a block has a load copy of it or of the text that follows it.
    std::string AfterKill()
    {
        m_bKilledBefore = true;
        std::string strBroken;
        const std::string strOriginal = DesignerModule(kModules[0].strOriginal);
        const std::string strModule = Bytes(Dump("А.txt"));
        const std::string strBackup = Bytes(Dump("А.txt0"));
        const std::string strLoad = Bytes(Dump("А.LOAD"));
        const int nModule = Stage(strModule);
        const int nLoad = Stage(strLoad);
        Promise(nModule >= 0 || (strModule == kMissing && strBackup == strOriginal),
                "the module neither as dumped nor patched nor in its backup", strBroken);
        Promise(strBackup == kMissing || strBackup == strOriginal, "a backup copy cut short", strBroken);
        Promise(strLoad == kMissing || nLoad > 0, "a load copy cut short", strBroken);
        Promise(nModule <= 0 || nLoad >= nModule, "a patched module without its load copy", strBroken);
        return strBroken;
    }

private:
    // 0 for the module as dumped, 1 with the first block, 2 with both; -1 for anything else.
    static int Stage(const std::string& strBytes)
    {
        // The kill came in another process: the day is that of the clock around this test's run.
        const std::int64_t tNow = platform::CalendarSeconds();
        if (strBytes == DesignerModule(kModules[0].strOriginal))
            return 0;
        for (const std::int64_t tDay : {tNow, tNow - 86400}) {
            const std::string strFirst = MarkerLine("\tПервый();", tDay) + "\tПервый();\r\n";
            const std::string strSecond = MarkerLine("\tВторой();", tDay) + "\tВторой();\r\n";
            const std::string strRest = "\t// тело\r\nКонецПроцедуры\r\n";
            if (strBytes == DesignerModule("Процедура А()\r\n" + strFirst + strRest))
                return 1;
            if (strBytes == DesignerModule("Процедура А()\r\n" + strSecond + strFirst + strRest))
                return 2;
        }
        return -1;
    }

    bool m_bKilledBefore = false;
};

using JobInsertFaults = testsupport::HeadlessTest;

#ifndef _WIN32

// A kill at each point of job 2: the run goes on in a child process that ends as a killed process
// does (nothing flushed, closed or removed) at the n-th call of one platform operation, for every
// operation and every n of an undisturbed run, the calls between the syncs and the renames
// included. What the kill left must be whole, and the next run (in this process, on the same
// folders) must do the job and say so; a next run that finds a module only under its backup copy's
// name fails and puts it back, and the run after that does the job.
template <class Run>
void KillAtEveryPoint(const char* pszWhat, const std::function<std::unique_ptr<Run>()>& make)
{
    std::array<int, static_cast<std::size_t>(platform::Operation::Count)> aCalls{};
    {
        std::unique_ptr<Run> pRun = make();
        platform::faults::Reset();
        pRun->Run();
        for (std::size_t i = 0; i < aCalls.size(); ++i)
            aCalls[i] = platform::faults::CallCount(static_cast<platform::Operation>(i));
        platform::faults::Reset();
        ASSERT_TRUE(pRun->Judge().bDone);
    }
    int nTried = 0;
    int nRecovered = 0;
    for (std::size_t i = 0; i < aCalls.size(); ++i) {
        const platform::Operation op = static_cast<platform::Operation>(i);
        for (int nCall = 1; nCall <= aCalls[i]; ++nCall) {
            const std::string strPoint =
                std::string("kill at call ") + std::to_string(nCall) + " of " + platform::OperationName(op);
            std::unique_ptr<Run> pRun = make();
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t nChild = fork();
            ASSERT_GE(nChild, 0);
            if (nChild == 0) {
                platform::faults::Reset();
                platform::faults::KillAtNthCall(op, nCall);
                pRun->Run();
                _exit(3);
            }
            int nStatus = 0;
            ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
            ++nTried;
            EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL) << strPoint << ": the kill never came";
            const std::string strBroken = pRun->AfterKill();
            EXPECT_EQ(strBroken, "") << strPoint;

            platform::faults::Reset();
            pRun->Run();
            Outcome outcome = pRun->Judge();
            if (!outcome.bReportedSuccess) {
                EXPECT_EQ(outcome.strBroken, "") << strPoint << ", the next run: " << outcome.strSeen;
                ++nRecovered;
                pRun->Run();
                outcome = pRun->Judge();
            }
            EXPECT_TRUE(outcome.bDone && outcome.bReportedSuccess && outcome.strBroken.empty())
                << strPoint << ", the next run: " << outcome.strBroken << "\n" << outcome.strSeen;
        }
    }
    std::printf("%s, killed at each of %d points: every file whole, the next run done (%d after a run that put a "
                "module back)\n",
                pszWhat, nTried, nRecovered);
    EXPECT_GT(nTried, 20);
}

// Two tasks on two modules: one batch, its six syncs before its six renames.
TEST_F(JobInsertFaults, AKillAtAnyPointLeavesEveryFileWholeAndTheNextRunDoesTheJob)
{
    KillAtEveryPoint<CJobInsertRun>("job 2 unattended",
                                    [] { return std::make_unique<CJobInsertRun>(true); });
}

// Two tasks on one module: the second waits for the first one's commit, so the job commits twice.
TEST_F(JobInsertFaults, AKillAtAnyPointOfTwoTasksOnOneModuleLeavesItWholeAndTheNextRunDoesTheJob)
{
    KillAtEveryPoint<CSameModuleRun>("job 2 unattended, two tasks on one module",
                                     [] { return std::make_unique<CSameModuleRun>(); });
}

#endif

TEST_F(JobInsertFaults, UnattendedRunOfTwoTasksOnOneModuleWithItsRollback)
{
    const Tally tally = RunCampaign("RunAll, job 2 unattended, two tasks on one module",
                                    [] { return std::make_unique<CSameModuleRun>(); });
    EXPECT_GT(tally.nTried, 0);
    EXPECT_EQ(tally.nDataLost, 0);
    EXPECT_EQ(tally.nFalseSuccess, 0);
}

// Job 2 moves its names in the dump folder and then puts that folder on disk, so that the moves
// outlast a power loss; a folder that cannot be synced leaves every file whole and the work done.
TEST_F(JobInsertFaults, JobTwoSyncsTheDumpFolderItsNamesMovedIn)
{
    CJobInsertRun run(false);
    EXPECT_TRUE(run.RunSyncingTheDumpFolder()) << "no sync of the dump folder";
    const Outcome outcome = run.Judge();
    EXPECT_TRUE(outcome.bDone && outcome.bOriginalFound && outcome.strBroken.empty()) << outcome.strSeen;
}

TEST_F(JobInsertFaults, JobInsertInThePipeline)
{
    const Tally tally =
        RunCampaign("JobInsert, pipeline, two tasks", [] { return std::make_unique<CJobInsertRun>(false); });
    EXPECT_GT(tally.nTried, 0);
    EXPECT_EQ(tally.nDataLost, 0);
    EXPECT_EQ(tally.nFalseSuccess, 0);
}

TEST_F(JobInsertFaults, UnattendedRunOfJobTwoWithItsRollback)
{
    const Tally tally =
        RunCampaign("RunAll, job 2 unattended, two tasks", [] { return std::make_unique<CJobInsertRun>(true); });
    EXPECT_GT(tally.nTried, 0);
    EXPECT_EQ(tally.nDataLost, 0);
    EXPECT_EQ(tally.nFalseSuccess, 0);
}

}  // namespace

}  // namespace faulttest
