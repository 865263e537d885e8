/*
 * Lays out in the start directory what the job stand works on, and gives the tests steps that
 * steer the Designer stub and read back what it did. Test and stub talk through plain files there:
 * answers go in as stub-<command>.txt, the arguments of each start come back in stub-calls.txt.
 * The pipeline helpers switch the stand between run log and message boxes, so BeginPipeline comes
 * before the jobs and EndPipeline after them.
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
    // Plain text is enough: the stub never opens the infobase, and tests compare its bytes.
    testsupport::WriteBytes(Start("base\\1Cv8.1CD"), "infobase as it was");

    // As the start-up reads it: the system's own form of the current directory.
    m_stand.m_strStartDir = platform::GetCurrentDirectory();
    m_stand.m_strProjectFile = "Zarnell.ini";
    m_stand.m_iniProject.SetPath(Start("Zarnell.ini"));
    m_stand.c_path_exe = testsupport::BuildPath(ZARNELL_DESIGNER_STUB);
    m_stand.c_path_1cd = Start("base\\1Cv8.1CD");
    m_stand.c_path_mod = Start("dump");
    m_stand.c_name = "Администратор";
    m_stand.c_pasw = kPassword;
}

void DesignerTest::Answer(const std::string& strCommand, const std::string& strBytes) const
{
    testsupport::WriteBytes(Start("stub-" + strCommand + ".txt"), strBytes);
}

std::string DesignerTest::Calls() const
{
    std::string strCalls;
    // No start of the stub yet leaves no calls file: no calls.
    static_cast<void>(platform::ReadWholeFile(Start("stub-calls.txt"), strCalls));
    return strCalls;
}

void DesignerTest::ClearCalls() const
{
    testsupport::WriteBytes(Start("stub-calls.txt"), "");
}

void DesignerTest::BeginPipeline()
{
    m_stand.m_reporter.m_bLogOpen = true;
    // Drops the text of an earlier pipeline, so EndPipeline returns this one's alone.
    m_stand.m_reporter.m_strLog.clear();
    m_stand.m_channel = ReportChannel::RunLog;
}

void DesignerTest::BeginPipelineAfterDump()
{
    BeginPipeline();
    m_stand.m_bDumped = true;
}

std::string DesignerTest::EndPipeline()
{
    m_stand.m_reporter.m_bLogOpen = false;
    m_stand.m_channel = ReportChannel::MessageBox;
    return m_stand.m_reporter.m_strLog;
}

std::string DesignerTest::AllBoxTexts() const
{
    std::string strTexts;
    for (const CHeadlessUi::ShownBox& box : m_ui.m_aBoxes)
        strTexts += box.strText + "\n";
    return strTexts;
}

}  // namespace designertest
