#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tests/app/AppFixture.h"
#include "tests/support/Golden.h"

using testsupport::Exists;
using testsupport::MatchesGolden;
using testsupport::ReadBytes;
using testsupport::Utf8;

namespace {

class BatchFileTest : public apptest::AppTest {};

TEST_F(BatchFileTest, FourLinesInTheOemCodePageSeparatedByLfOnly)
{
    m_dlg.m_strStartDir = "C:\\Работа";
    m_dlg.MakeBatchFile();
    // The golden file is in OEM 866, as the interpreter reads it.
    EXPECT_TRUE(MatchesGolden(ReadBytes(Start("Zarnell.bat")), "app/data/batch-cyrillic-folder.bat"));
    EXPECT_EQ(m_dlg.m_strCmdLine, "@echo off\r\ncd /D \"C:\\Работа\" || exit /b 1\r\nZarnell.exe /p \"Zarnell.ini\"\r\n"
                                  "if errorlevel 1 ( start Zarnell.txt )");
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    // The project was saved first; the password stays in the project file alone.
    EXPECT_NE(ReadBytes(Start("Zarnell.ini")).find("c_pasw=" + std::string(apptest::kPassword)), std::string::npos);
    EXPECT_EQ(ReadBytes(Start("Zarnell.bat")).find(platform::Cp1251ToOem866(apptest::kPassword)),
              std::string::npos);
}

// A "#" in place of a character would name another folder or project: the file is not written.
TEST_F(BatchFileTest, FolderOrNameThatTheOemCodePageCannotHoldIsRefused)
{
    // The first case has the unsuitable characters in the folder, the second in the project name.
    const struct {
        const char* pszStartDir;
        const char* pszProject;
    } aCases[] = {
        {"D:\\Цены € и ‰", "Zarnell.ini"},
        {"C:\\Работа", "Проект™.ini"},
    };
    for (const auto& c : aCases) {
        // The fixture's dialog and box list are shared by both cases, so the count of one below
        // needs a fresh start.
        m_ui.m_aBoxes.clear();
        m_dlg.m_strStartDir = c.pszStartDir;
        m_dlg.m_strProjectFile = c.pszProject;
        // Drops the four characters of ".ini": "Zarnell.ini" has 11, which leaves "Zarnell" and
        // gives "Zarnell.bat".
        const std::string strBatch = Start(std::string(c.pszProject).substr(0, std::strlen(c.pszProject) - 4) + ".bat");
        // The earlier content shows that a refusal leaves an existing file untouched, not emptied.
        testsupport::WriteBytes(strBatch, "old");
        m_dlg.MakeBatchFile();
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u) << Utf8(c.pszProject);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Ошибка создания командного файла Zarnell.bat!");
        EXPECT_EQ(ReadBytes(strBatch), "old") << Utf8(c.pszProject);
    }
}

// Spaces and "&" are plain text between quotes; "%" is doubled, since the interpreter expands it
// even there.
TEST_F(BatchFileTest, FolderAndNameAreQuotedAndPercentIsDoubled)
{
    m_dlg.m_strStartDir = "C:\\Tom & Jerry\\100%";
    m_dlg.m_strProjectFile = "my %USERNAME% & co.ini";
    m_dlg.MakeBatchFile();
    EXPECT_TRUE(MatchesGolden(ReadBytes(Start("my %USERNAME% & co.bat")), "app/data/batch-quoted.bat"));
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
}

TEST_F(BatchFileTest, FileIsNamedAfterTheProject)
{
    // The "sub\\p.ini" case needs its folder in place before the batch file is written.
    ASSERT_TRUE(platform::CreateDirectory(Start("sub")));
    // The cases cover a plain name, an upper-case extension with a Cyrillic name (expected in OEM
    // bytes), a subfolder that stays in the path, and an empty name that falls back to Zarnell.
    const struct {
        const char* pszProject;
        const char* pszBatch;
        const char* pszLine3;
    } aCases[] = {
        {"x.ini", "x.bat", "Zarnell.exe /p \"x.ini\""},
        {"Проект.INI", "Проект.bat", "Zarnell.exe /p \"\x8F\xE0\xAE\xA5\xAA\xE2.INI\""},
        {"sub\\p.ini", "sub\\p.bat", "Zarnell.exe /p \"sub\\p.ini\""},
        {"", "Zarnell.bat", "Zarnell.exe /p \"Zarnell.ini\""},
    };
    for (const auto& c : aCases) {
        m_dlg.m_strProjectFile = c.pszProject;
        m_dlg.MakeBatchFile();
        const std::string strBytes = ReadBytes(Start(c.pszBatch));
        // The line feeds on both sides pin the whole line, so extra text or a CR before the line
        // end would fail.
        EXPECT_NE(strBytes.find(std::string("\n") + c.pszLine3 + "\n"), std::string::npos) << Utf8(c.pszProject);
    }
}

TEST_F(BatchFileTest, ExistingFileIsReplaced)
{
    // Any of this filler left behind by a write that did not truncate would break the match.
    testsupport::WriteBytes(Start("Zarnell.bat"), std::string(500, 'x'));
    m_dlg.MakeBatchFile();
    // The start folder differs between runs, so the golden file holds a placeholder that is filled
    // in with its OEM form.
    EXPECT_TRUE(MatchesGolden(ReadBytes(Start("Zarnell.bat")), "app/data/batch-start-folder.bat",
                              {{"START_DIR", platform::Cp1251ToOem866(m_dlg.m_strStartDir)}}));
}

TEST_F(BatchFileTest, FileThatCannotBeCreatedIsReportedAsZarnellBat)
{
    // The folder in this name is not created here, so opening the batch file fails.
    m_dlg.m_strProjectFile = "нет\\x.ini";
    m_dlg.MakeBatchFile();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Ошибка создания командного файла Zarnell.bat!");
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
    EXPECT_FALSE(Exists(Start("нет\\x.bat")));
    // rfind from position 0 tests for a prefix: the command text is filled in even though no file
    // was made.
    EXPECT_EQ(m_dlg.m_strCmdLine.rfind("@echo off\r\n", 0), 0u);
}

}  // namespace
