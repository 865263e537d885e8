/*
 * Prepares a start directory with a small infobase and a dump folder, and a dialog whose Designer
 * is a stub steered through files in that directory. Answers are written before a job and the
 * recorded calls read after it. Jobs between BeginPipeline and EndPipeline report to the log
 * instead of message boxes, and m_bJobOk must be read before EndPipeline clears it.
 */
#include "tests/designer/DesignerFixture.h"

#include "platform/Platform.h"

namespace designertest {

const char kPassword[] = "Секрет-7";

void DesignerTest::SetUp()
{
    HeadlessTest::SetUp();
    ASSERT_TRUE(platform::CreateDirectory(Start("base")));
    ASSERT_TRUE(platform::CreateDirectory(Start("dump")));
    testsupport::WriteBytes(Start("base\\1Cv8.1CD"), "infobase as it was");

    // As the start-up reads it: the system's own form of the current directory.
    m_dlg.m_strStartDir = platform::GetCurrentDirectory();
    m_dlg.m_strProjectFile = "Zarnell.ini";
    m_dlg.m_iniProject.SetPath(Start("Zarnell.ini"));
    m_dlg.c_path_exe = testsupport::BuildPath(ZARNELL_DESIGNER_STUB);
    m_dlg.c_path_1cd = Start("base\\1Cv8.1CD");
    m_dlg.c_path_mod = Start("dump");
    m_dlg.c_name = "Администратор";
    m_dlg.c_pasw = kPassword;
}

void DesignerTest::TearDown()
{
    // Covers tests that stop before EndPipeline: the log is closed before the base class tears
    // down.
    m_dlg.m_runLog.Close();
    HeadlessTest::TearDown();
}

void DesignerTest::Answer(const std::string& strCommand, const std::string& strBytes) const
{
    testsupport::WriteBytes(Start("stub-" + strCommand + ".txt"), strBytes);
}

// The read's result is ignored, so a stub that never ran is no error here.
std::string DesignerTest::Calls() const
{
    std::string strCalls;
    platform::ReadWholeFile(Start("stub-calls.txt"), strCalls);
    return strCalls;
}

void DesignerTest::ClearCalls() const
{
    testsupport::WriteBytes(Start("stub-calls.txt"), "");
}

void DesignerTest::BeginPipeline()
{
    ASSERT_TRUE(m_dlg.m_runLog.Open(m_dlg.m_strLogFile));
    m_dlg.m_bJobOk = true;
}

std::string DesignerTest::EndPipeline()
{
    // Closed first, so that the log is complete when it is read.
    m_dlg.m_runLog.Close();
    m_dlg.m_bJobOk = false;
    return testsupport::ReadBytes(Start(m_dlg.m_strLogFile));
}

std::string DesignerTest::AllBoxTexts() const
{
    std::string strTexts;
    for (const CHeadlessUi::ShownBox& box : m_ui.m_aBoxes)
        strTexts += box.strText + "\n";
    return strTexts;
}

}  // namespace designertest
