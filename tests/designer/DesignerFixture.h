// The fixture of the Designer tests: a start directory made current, a dump folder and an infobase
// file in it, the job stand aimed at them, and the answering Designer stub as c_path_exe.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/designer/JobStand.h"
#include "tests/support/TestSupport.h"

namespace designertest {

// The password of the fixture: it must never be seen outside the Designer's command line.
extern const char kPassword[];

class DesignerTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override;

    // Start directory + "\" + name.
    std::string Start(const std::string& strName) const { return m_start.File(strName); }
    // The bytes the stub writes into the result file of the command (its switch without "/").
    void Answer(const std::string& strCommand, const std::string& strBytes) const;
    // What the stub was started with, one line per start; empty when it never ran.
    std::string Calls() const;
    // Empties the record of calls. It is truncated, not deleted: under Wine a file that the previous
    // Designer run still holds while it ends cannot be created anew at once after a delete.
    void ClearCalls() const;

    // As RunAll sets it up: the run log open, and the operations started with the run log as their
    // channel.
    void BeginPipeline();
    // The same, as after job 1 of the pipeline has dumped: job 3 then loads as switched, with or
    // without load copies in the dump folder.
    void BeginPipelineAfterDump();
    // Closes the run log and gives its bytes; the operations are started as by their buttons again.
    std::string EndPipeline();

    // The texts of every message box shown so far, joined, for checks that something is absent.
    std::string AllBoxTexts() const;

    testsupport::CTempDir m_start{"designer"};
    testsupport::CCurrentDir m_current{m_start.Path()};
    CJobStand m_stand{m_ui};
};

}  // namespace designertest
