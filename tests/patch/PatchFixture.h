// The fixture of the module patching tests: a dump folder under the current directory, the
// headless services, the pauses off, and the marker line of the day the test runs on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "patch/InsertJob.h"
#include "patch/InsertTask.h"
#include "project/JobOutcome.h"
#include "tests/support/JobHost.h"
#include "tests/support/TestSupport.h"

namespace patchtest {

extern const std::string kUtf8Mark;

// Names the cases of a table after their szName.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const
    {
        return param.param.szName;
    }
};

// A 1251 text as a module file in the Designer's form: UTF-8 with the byte-order mark.
std::string DesignerModule(const std::string& strCp1251);

// A task as the editor holds it, without the editor's window: InsertTask's operations on the
// test's services.
class CTestTask : public InsertTask {
public:
    explicit CTestTask(IUiServices& ui) : m_ui(ui) {}
    void ApplyInsertTask() { InsertTask::ApplyInsertTask(m_ui); }
    void RollbackModuleFile() { InsertTask::RollbackModuleFile(m_ui); }

private:
    IUiServices& m_ui;
};

// The main dialog as job 2 and its rollback see it: the host of the operations, whose task list
// rows are ticked and get their status cells as the dialog's do.
class CPatchHost : public testsupport::CJobHost {
public:
    explicit CPatchHost(IUiServices& ui) : CJobHost(ui) {}

    // Job 2 on the ticked rows, each row's status cell set as its task ends, and its rollback, as
    // their buttons start them.
    JobOutcome JobInsert();
    JobOutcome RollbackInsertions();
    // What sets the status cell of each task's row (aRows from TickedTasks) as the task ends.
    patch::TaskEnded StatusShower(const std::vector<int>& aRows);
};

class PatchTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Dump() const { return m_pDump->Path(); }
    std::string DumpFile(const std::string& strName) const { return m_pDump->File(strName); }
    void WriteModule(const std::string& strName, const std::string& strBytes) const;
    std::string ReadModule(const std::string& strName) const;
    bool InDump(const std::string& strName) const;

    // The hidden task of the test, aimed at the dump folder.
    void SetTask(const std::string& strFile, const std::string& strSearch1, const std::string& strSearch2,
                 const std::string& strCode);
    // ApplyInsertTask, remembering the clock around it for the marker date.
    void Apply();

    // The marker line (without its line end) for a code block, dated as ApplyInsertTask dates it:
    // with the day before Apply(), or the day after it.
    std::string MarkerFor(const std::string& strCode, bool bLaterDay = false) const;
    // The text that build makes with the marker of strCode. Should the day have changed during
    // Apply(), the text of the later day is returned when that is the one strActual holds.
    std::string Expected(const std::string& strActual,
                         const std::function<std::string(const std::string& strMarker)>& build,
                         const std::string& strCode) const;

    CTestTask m_task{m_ui};
    std::string m_strStartDir;
    std::int64_t m_tBefore = 0;
    std::int64_t m_tAfter = 0;

private:
    std::unique_ptr<testsupport::CTempDir> m_pDump;
};


// The operations' host in place of the main dialog, its dump folder the test's, its project file
// in a folder of its own, its task list given the columns of the window.
class MainDialogTest : public PatchTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a task as the editor stores it (CR LF as the line mark) and, if wanted, ticks it.
    void AddTask(int nTask, const std::string& strFile, const std::string& strSearch1, const std::string& strCode,
                 const std::string& strSearch2, bool bActive);
    // The run log of a pipeline: opened for the operation, read back afterwards.
    void OpenLog();
    std::string CloseAndReadLog();
    std::string ProjectFileBytes() const;

    // Job 2 and its rollback as the pipeline starts them: reporting to the run log. Each keeps its
    // outcome in m_last and returns it.
    JobOutcome InsertInPipeline();
    JobOutcome RollbackInPipeline();
    // The host's context with the run log as its channel.
    JobContext PipelineContext();

    CPatchHost m_dlg{m_ui};
    JobOutcome m_last;

private:
    std::unique_ptr<testsupport::CTempDir> m_pProjectDir;
};

// Elapsed texts of operations that took below two seconds, made "<elapsed>" for comparison.
std::string MaskShortElapsed(std::string strText);
// LF as CR LF, the way the run log writes it.
std::string AsLogBytes(const std::string& strText);

}  // namespace patchtest
