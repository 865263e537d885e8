// The fixture of the pipeline tests: a start directory made current, a dump folder and an infobase
// file in it, the main dialog aimed at them, and the answering Designer stub of tests/designer as
// c_path_exe.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ui/MyZarnellDlg.h"
#include "tests/support/TestSupport.h"

namespace apptest {

// A program path that the build knows as a Unix path, as the program under test must write it: on

// The password of the fixture: it must never be seen outside the Designer's command line.
extern const char kPassword[];

class AppTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Start directory + "\" + name.
    std::string Start(const std::string& strName) const { return m_start.File(strName); }
    // The bytes the stub writes into the result file of the command (its switch without "/").
    void Answer(const std::string& strCommand, const std::string& strBytes) const;
    // What the stub was started with, one line per start; empty when it never ran.
    std::string Calls() const;
    // Empties the record of calls. It is truncated, not deleted: under Wine a file that the previous
    // Designer run still holds while it ends cannot be created anew at once after a delete.
    void ClearCalls() const;

    // The texts of every message box shown so far, joined, for checks that something is absent.
    std::string AllBoxTexts() const;

    testsupport::CTempDir m_start{"designer"};
    testsupport::CCurrentDir m_current{m_start.Path()};
    CMyZarnellDlg m_dlg;
};

}  // namespace apptest
