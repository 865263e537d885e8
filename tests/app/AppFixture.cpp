#include "tests/app/AppFixture.h"

#include "platform/Platform.h"

namespace apptest {

const char kPassword[] = "Секрет-7";

void AppTest::SetUp()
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

void AppTest::TearDown()
{
    m_dlg.m_runLog.Close();
    HeadlessTest::TearDown();
}

void AppTest::Answer(const std::string& strCommand, const std::string& strBytes) const
{
    testsupport::WriteBytes(Start("stub-" + strCommand + ".txt"), strBytes);
}

std::string AppTest::Calls() const
{
    std::string strCalls;
    // No start of the stub yet leaves no calls file: no calls.
    static_cast<void>(platform::ReadWholeFile(Start("stub-calls.txt"), strCalls));
    return strCalls;
}

void AppTest::ClearCalls() const
{
    testsupport::WriteBytes(Start("stub-calls.txt"), "");
}

std::string AppTest::AllBoxTexts() const
{
    std::string strTexts;
    for (const CHeadlessUi::ShownBox& box : m_ui.m_aBoxes)
        strTexts += box.strText + "\n";
    return strTexts;
}

}  // namespace apptest
