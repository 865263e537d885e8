// CIniFile::Save with each of its file operations failing in turn.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "project/IniFile.h"
#include "tests/faults/FaultFixture.h"

namespace faulttest {

namespace {

// A project file as a person may have written it (LF line ends, "#" comments), so that the saved
// form differs from it in every line.
const std::string kProject =
    "# Обновление торговли\n"
    "[header]\n"
    "ver=1.0.0.1\n"
    "[values]\n"
    "c_path_exe=C:\\Program Files\\1cv8\\bin\\1cv8.exe\n"
    "c_path_1cd=D:\\Базы\\Торговля\\1Cv8.1CD\n"
    "b_dump=1\n"
    "[file]\n"
    "1=Документ.Заказ.МодульОбъекта.txt\n"
    "[insert]\n"
    "1=\tПроверитьЗаказ(Отказ);\xAE\tЗаписатьЖурнал();\n"
    "[check]\n"
    "1=1\n";

// One way to arrive at a save. bFileExists picks the branch of the CSaveRun constructor, and
// pszName ends up in the test's name, so it has to be unique and made of ASCII letters, digits and
// underscores only.
struct SaveCase {
    const char* pszName;
    bool bFileExists;
};

class CSaveRun : public CFolderRun {
public:
    explicit CSaveRun(const SaveCase& test) : m_strPath(Start("Zarnell.ini"))
    {
        // The edits after Load() give the existing project contents that its old file lacks, so an
        // old file can't pass for a saved one. The other branch starts from no file at all.
        if (test.bFileExists) {
            testsupport::WriteBytes(m_strPath, kProject);
            m_ini.SetPath(m_strPath);
            EXPECT_TRUE(m_ini.Load());
            m_ini.SetString("values", "c_name", "Администратор", true);
            m_ini.SetString("file", "2", "Справочник.Валюты.МодульМенеджера.txt", true);
            m_ini.SetInt("check", "2", 0);
        } else {
            m_ini.SetPath(m_strPath);
            m_ini.SetString("header", "ver", "1.0.0.1", true);
        }
        // Taken after the fixture file is written and before Run(), so for a new project it
        // records that there is no file.
        m_strBefore = Bytes(m_strPath);
        // What the store writes, learnt from a save elsewhere before any fault is armed.
        CIniFile elsewhere = m_ini;
        // Only the copy is pointed at the other path; m_ini still holds the project's path and the
        // same data, so its own save must give these same bytes.
        elsewhere.SetPath(Start("expected.ini"));
        EXPECT_TRUE(elsewhere.Save());
        m_strSaved = Bytes(Start("expected.ini"));
    }

    // The answer is kept and not asserted, because false is a proper answer when an operation
    // fails.
    void Run() override { m_bResult = m_ini.Save(); }

    Outcome Judge() override
    {
        const std::string strBytes = Bytes(m_strPath);
        Outcome outcome;
        // The whole file is compared, so a save cut short is not done even if its beginning is
        // right.
        outcome.bDone = strBytes == m_strSaved;
        outcome.bReportedSuccess = m_bResult;
        // Old bytes and complete new bytes both count as nothing lost; a third state does not. For
        // new_project, a failed save that leaves no file matches m_strBefore.
        outcome.bOriginalFound = strBytes == m_strBefore || outcome.bDone;
        outcome.strSeen = m_bResult ? "Save() true" : "Save() false";
        // Checked whatever Save() returned, so a failed save has to clear up after itself too.
        Promise(!testsupport::Exists(m_strPath + ".tmp"), "a temporary file left beside the project",
                outcome.strBroken);
        return outcome;
    }

private:
    const std::string m_strPath;
    CIniFile m_ini;
    std::string m_strBefore;
    std::string m_strSaved;
    bool m_bResult = false;
};

const SaveCase kCases[] = {
    {"existing_project", true},
    {"new_project", false},
};

// Names the case in the test's output.
void PrintTo(const SaveCase& test, std::ostream* pStream)
{
    *pStream << test.pszName;
}

class IniFileSaveFaults : public testsupport::HeadlessTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(IniFileSaveFaults, TheProjectFileIsTheOldOrTheNewOneAndSaveTellsWhich)
{
    const SaveCase& test = GetParam();
    const Tally tally = RunCampaign(std::string("CIniFile::Save, ") + test.pszName,
                                    [&test] { return std::make_unique<CSaveRun>(test); });
    // Without this a campaign that tried no fault would pass, since both counts below would be
    // zero.
    EXPECT_GT(tally.nTried, 0);
    EXPECT_EQ(tally.nDataLost, 0);
    EXPECT_EQ(tally.nFalseSuccess, 0);
}

std::string CaseName(const ::testing::TestParamInfo<SaveCase>& param)
{
    return param.param.pszName;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileSaveFaults, ::testing::ValuesIn(kCases), CaseName);

}  // namespace

}  // namespace faulttest
