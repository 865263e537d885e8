// The module rollbacks with each of their file operations failing in turn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/InsertDlg.h"
#include "platform/ModuleFileNames.h"
#include "platform/Platform.h"
#include "tests/faults/FaultFixture.h"

namespace faulttest {

namespace {

// Judge searches the log of a pipeline run for this text and checks the last box of a button run
// against it, line end included. If the program's wording changes, this must change with it, or a
// reported success is no longer recognised.
const char kRolledBack[] = "Откат изменений выполнен успешно.\n";

// The constructor writes the files from these strings and Judge compares against the same ones, so
// expectation and setup cannot drift apart.
struct ModuleState {
    const char* pszName;
    std::string strPatched;   // the module as the insertion left it, "<missing>" when it is gone
    std::string strOriginal;  // its backup copy
};

// Only the comment line inside the procedure varies with pszWhat, so the patched and the original
// text of one module differ there alone: "вставка" against "было" for А.
std::string Text(const char* pszName, const char* pszWhat)
{
    return DesignerModule(std::string("Процедура ") + pszName + "()\r\n\t// " + pszWhat + "\r\nКонецПроцедуры\r\n");
}

// Two patched modules with their backup copies, a backup copy whose module is gone, a module that
// was never patched, and the load copies of a patched module and of the untouched one.
class CRollbackInsertionsRun : public CDialogRun {
public:
    explicit CRollbackInsertionsRun(bool bPipeline) : CDialogRun(bPipeline)
    {
        // m_aModules is already filled here although it is declared below: default member
        // initializers run before the constructor's body.
        for (const ModuleState& module : m_aModules) {
            if (module.strPatched != "<missing>")
                testsupport::WriteBytes(Dump(module.pszName), module.strPatched);
            // The backup's name is the full module name with "0" appended, so "А.txt" gives
            // "А.txt0". В gets only this file.
            testsupport::WriteBytes(Dump(std::string(module.pszName) + "0"), module.strOriginal);
        }
        testsupport::WriteBytes(Dump("Г.txt"), m_strUntouched);
        // Only А among the patched modules has a load copy. Judge wants it gone after a complete
        // rollback; for Б and В that condition holds from the start.
        testsupport::WriteBytes(Dump("А.LOAD"), Text("А", "вставка"));
        testsupport::WriteBytes(Dump("Г.LOAD"), m_strUntouched);
    }

    void Run() override { m_last = patch::RollbackInsertions(Context()); }

    Outcome Judge() override
    {
        Outcome outcome;
        outcome.bDone = outcome.bOriginalFound = true;
        for (const ModuleState& module : m_aModules) {
            const std::string strModule = Bytes(Dump(module.pszName));
            const std::string strBackup = Bytes(Dump(std::string(module.pszName) + "0"));
            // One module that falls short makes the whole rollback not done: the original must be
            // back, its backup used up and its load copy removed.
            outcome.bDone = outcome.bDone && strModule == module.strOriginal && strBackup == "<missing>" &&
                            Bytes(Dump(platform::LoadCopyName(module.pszName))) == "<missing>";
            // The original may be in either place. If a failure stops the work after А, Б.txt is
            // still patched but Б.txt0 holds the original, so bDone is false while bOriginalFound
            // stays true.
            outcome.bOriginalFound = outcome.bOriginalFound &&
                                     (strModule == module.strOriginal || strBackup == module.strOriginal);
        }
        if (m_bPipeline) {
            const std::string strLog = LogText();
            // Either the returned result or the log line counts as a claim of success, so both
            // have to stay silent when the rollback was incomplete.
            outcome.bReportedSuccess = m_last.Worked() || strLog.find(kRolledBack) != std::string::npos;
            outcome.strSeen = testsupport::Utf8(strLog);
            Promise(m_ui.m_aBoxes.empty(), "a message box in the pipeline", outcome.strBroken);
        } else {
            outcome.bReportedSuccess = LastBoxIs(kRolledBack, MsgIconInformation);
            outcome.strSeen = ShownBoxes();
            Promise(m_ui.m_aBoxes.size() == 1, "not one message box", outcome.strBroken);
            ProjectPromise(outcome);
        }
        // Г has no "Г.txt0", so this must hold in every run, whichever operation failed.
        Promise(Bytes(Dump("Г.txt")) == m_strUntouched && Bytes(Dump("Г.LOAD")) == m_strUntouched,
                "a file without a backup copy was touched", outcome.strBroken);
        return outcome;
    }

private:
    const ModuleState m_aModules[3] = {
        {"А.txt", Text("А", "вставка"), Text("А", "было")},
        {"Б.txt", Text("Б", "вставка"), Text("Б", "было")},
        {"В.txt", "<missing>", Text("В", "было")},
    };
    const std::string m_strUntouched = Text("Г", "не менялся");
};

// The module of the task being edited, with its backup copy; the module itself may be gone.
class CRollbackModuleFileRun : public CFolderRun {
public:
    explicit CRollbackModuleFileRun(bool bModulePresent)
    {
        if (bModulePresent)
            testsupport::WriteBytes(Dump("А.txt"), Text("А", "вставка"));
        testsupport::WriteBytes(Dump("А.txt0"), m_strOriginal);
        // A backup copy of the same name in the start directory is not this task's.
        testsupport::WriteBytes(Start("А.txt0"), m_strDecoy);
        m_task.m_strStartDir = StartDir();
        m_task.m_strDumpDir = DumpDir();
        m_task.m_strFile = "А.txt";
        // Starts non-empty on purpose: with an empty status, Judge's check that it was cleared
        // would pass without the rollback doing anything.
        m_task.m_strStatus = "успех";
    }

    void Run() override { m_task.RollbackModuleFile(); }

    Outcome Judge() override
    {
        const std::string strModule = Bytes(Dump("А.txt"));
        const std::string strBackup = Bytes(Dump("А.txt0"));
        Outcome outcome;
        outcome.bDone = strModule == m_strOriginal && strBackup == "<missing>";
        // A rollback that succeeds shows nothing.
        outcome.bReportedSuccess = m_ui.m_aBoxes.empty();
        outcome.bOriginalFound = strModule == m_strOriginal || strBackup == m_strOriginal;
        outcome.strSeen = ShownBoxes();
        // Expected after a failed rollback too, since it does not depend on bDone.
        Promise(m_task.m_strStatus.empty(), "the status was not cleared", outcome.strBroken);
        Promise(Bytes(Start("А.txt0")) == m_strDecoy && !testsupport::Exists(Start("А.txt")),
                "a backup copy outside the dump folder was put back", outcome.strBroken);
        return outcome;
    }

private:
    CInsertDlg m_task;
    const std::string m_strOriginal = Text("А", "было");
    const std::string m_strDecoy = Text("Чужая", "не отсюда");
};

using RollbackFaults = testsupport::HeadlessTest;

void ExpectNothingLost(const Tally& tally)
{
    // Without this, a campaign that made no operation fail would pass the two zero checks below
    // while proving nothing.
    EXPECT_GT(tally.nTried, 0);
    EXPECT_EQ(tally.nDataLost, 0);
    EXPECT_EQ(tally.nFalseSuccess, 0);
}

TEST_F(RollbackFaults, RollbackInsertionsInThePipeline)
{
    // The campaign gets a factory, not a run: each call builds a new object whose constructor
    // writes the starting files again.
    ExpectNothingLost(RunCampaign("RollbackInsertions, pipeline",
                                  [] { return std::make_unique<CRollbackInsertionsRun>(true); }));
}

TEST_F(RollbackFaults, RollbackInsertionsFromItsButton)
{
    ExpectNothingLost(RunCampaign("RollbackInsertions, button",
                                  [] { return std::make_unique<CRollbackInsertionsRun>(false); }));
}

TEST_F(RollbackFaults, RollbackModuleFile)
{
    ExpectNothingLost(RunCampaign("RollbackModuleFile, module present",
                                  [] { return std::make_unique<CRollbackModuleFileRun>(true); }));
}

TEST_F(RollbackFaults, RollbackModuleFileOfAMissingModule)
{
    ExpectNothingLost(RunCampaign("RollbackModuleFile, module missing",
                                  [] { return std::make_unique<CRollbackModuleFileRun>(false); }));
}

}  // namespace

}  // namespace faulttest
