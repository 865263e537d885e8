// The main dialog's part in loading and saving the project file: the caption names the project,
// and what is typed into the boxes is what the save stores. (The file's layout and rules are the
// project tests'.)
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/TextValues.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"
#include "ui/MyZarnellDlg.h"
#include "ui/resource.h"

using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

// A main dialog started in a fresh start directory, with a headless window so that the caption
// and the edit boxes can be seen.
class ProjectDialogTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        m_pCurrent = std::make_unique<testsupport::CCurrentDir>(m_dir.Path());
        m_strStartDir = platform::GetCurrentDirectory();
        m_dlg.AttachWindow(&m_window);
    }
    void TearDown() override
    {
        m_dlg.AttachWindow(nullptr);
        m_pCurrent.reset();
        HeadlessTest::TearDown();
    }
    std::string InStart(const std::string& strName) const { return m_strStartDir + "\\" + strName; }

    testsupport::CTempDir m_dir{"project"};
    std::unique_ptr<testsupport::CCurrentDir> m_pCurrent;
    std::string m_strStartDir;
    CHeadlessWindow m_window;
    CMyZarnellDlg m_dlg;
};

// Whether the file is missing, empty, or named with a drive that cannot be saved, the caption
// names the project as it was given.
TEST_F(ProjectDialogTest, TheCaptionNamesTheProjectAsGiven)
{
    const struct {
        const char* pszName;  // empty: the default name
        const char* pszFileBytes;  // null: no file
        const char* pszCaption;
    } aCases[] = {
        {"", nullptr, "Zarnell [Zarnell.ini]"},
        {"x.ini", "", "Zarnell [x.ini]"},
        {"D:\\p\\a.ini", nullptr, "Zarnell [D:\\p\\a.ini]"},
    };
    for (const auto& c : aCases) {
        if (c.pszFileBytes != nullptr)
            WriteBytes(InStart(c.pszName), c.pszFileBytes);
        CMyZarnellDlg dlg;
        CHeadlessWindow window;
        dlg.AttachWindow(&window);
        if (*c.pszName != '\0')
            dlg.m_strProjectFile = c.pszName;
        dlg.LoadProject();
        dlg.AttachWindow(nullptr);
        EXPECT_EQ(window.m_strCaption, c.pszCaption) << c.pszName;
    }
}

TEST_F(ProjectDialogTest, PlaceholderTypedIntoTheBoxesIsSavedEmpty)
{
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nc_path_exe=C:\\old.exe\r\nc_path_1cd=C:\\old.1CD\r\n");
    m_dlg.LoadProject();
    m_dlg.UpdateData(false);
    m_window.m_texts[IDC_PATH_EXE] = kRequiredField;
    m_window.m_texts[IDC_PATH_1CD] = std::string("  ") + kRequiredField + " ";
    m_dlg.SaveProject(true);
    EXPECT_EQ(m_dlg.c_path_exe, "");
    EXPECT_EQ(m_dlg.c_path_1cd, "");
    const std::string strFile = ReadBytes(InStart("Zarnell.ini"));
    EXPECT_EQ(strFile.rfind("[values]\r\nc_path_exe=\r\nc_path_1cd=\r\n", 0), 0u) << Utf8(strFile);
    EXPECT_EQ(strFile.find(kRequiredField), std::string::npos) << Utf8(strFile);
}

// While c_pasw_env names the password's variable, the password box shows where the password
// comes from and what is typed into it is not taken; without it, the box is the password's again.
TEST_F(ProjectDialogTest, ThePasswordBoxShowsTheVariableAndGivesNothingBack)
{
    const std::string strFile = "[values]\r\nc_pasw=old\r\nc_pasw_env=ZARNELL_TEST_PASSWORD\r\n";
    for (const char* pszValue : {" s3cret ", ""}) {
        SCOPED_TRACE(pszValue);
        testsupport::CScopedVariable variable("ZARNELL_TEST_PASSWORD", pszValue);
        WriteBytes(InStart("Zarnell.ini"), strFile);
        CMyZarnellDlg dlg;
        CHeadlessWindow window;
        dlg.AttachWindow(&window);
        ASSERT_TRUE(dlg.LoadProject());
        dlg.UpdateData(false);
        EXPECT_EQ(window.m_texts[IDC_PASW], "(из переменной ZARNELL_TEST_PASSWORD)");
        window.m_texts[IDC_PASW] = "typed";
        dlg.SaveProject(true);
        dlg.AttachWindow(nullptr);
        EXPECT_EQ(dlg.c_pasw, pszValue);
        const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
        EXPECT_NE(strSaved.find("\r\nc_pasw=old\r\n"), std::string::npos) << Utf8(strSaved);
        EXPECT_EQ(strSaved.find("typed"), std::string::npos) << Utf8(strSaved);
    }
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nc_pasw=old\r\n");
    m_dlg.LoadProject();
    m_dlg.UpdateData(false);
    EXPECT_EQ(m_window.m_texts[IDC_PASW], "old");
    m_window.m_texts[IDC_PASW] = "new";
    m_dlg.SaveProject(true);
    const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
    EXPECT_NE(strSaved.find("\r\nc_pasw=new\r\n"), std::string::npos) << Utf8(strSaved);
    EXPECT_EQ(strSaved.find("c_pasw_env"), std::string::npos) << Utf8(strSaved);
}

}  // namespace
