#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "project/ProjectFile.h"
#include "base/TextValues.h"
#include "tests/project/LongFolderChain.h"
#include "tests/support/Golden.h"
#include "tests/support/JobHost.h"
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include "platform/win32/WindowsApi.h"

#include "platform/win32/WideText.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using testsupport::CCurrentDir;
using testsupport::CTempDir;
using testsupport::Exists;
using testsupport::GoldenBytes;
using testsupport::MatchesGolden;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

// The file a start without a project writes, and the same file after its first save (with the
// default settings and {{DUMP_DIR}} for the dump folder).
const char kNewProject[] = "project/data/new-project.ini";
const char kNewProjectSaved[] = "project/data/new-project-saved.ini";

std::string NotFoundMessage(const std::string& strName)
{
    return "Не найден \"" + strName + "\" файл, создан новый.";
}

// The project file as the program's start-up and its saves see it, in a fresh start directory: the
// operations' host stands for the main dialog (its members, its task list's check marks).
class ProjectFileTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        m_pCurrent = std::make_unique<CCurrentDir>(m_dir.Path());
        m_strStartDir = platform::GetCurrentDirectory();
        NewDialog();
    }
    void TearDown() override
    {
        m_pDlg.reset();
        m_pCurrent.reset();
        HeadlessTest::TearDown();
    }
    // A second start of the program in the same directory.
    void NewDialog()
    {
        m_pDlg = std::make_unique<testsupport::CJobHost>(m_ui);
    }
    testsupport::CJobHost& Dlg() { return *m_pDlg; }
    std::string InStart(const std::string& strName) const { return m_strStartDir + "\\" + strName; }
    void AddRow(int nTask, bool bChecked)
    {
        ListItem item;
        item.mask = ListText | ListParam;
        item.iItem = Dlg().m_listTasks.GetItemCount();
        item.strText = "m" + IntToText(nTask) + ".txt";
        item.iImage = nTask;
        const int nRow = Dlg().m_listTasks.InsertItem(item);
        ASSERT_GE(nRow, 0);
        Dlg().m_listTasks.SetCheck(nRow, bChecked);
    }
    // The program's messages are asserted, the diagnostic of a rejected line is captured.
    std::string LoadCapturingStdout()
    {
        testing::internal::CaptureStdout();
        Dlg().LoadProject();
        return testing::internal::GetCapturedStdout();
    }

    CTempDir m_dir{"project"};
    std::unique_ptr<CCurrentDir> m_pCurrent;
    std::string m_strStartDir;
    std::unique_ptr<testsupport::CJobHost> m_pDlg;
};

TEST_F(ProjectFileTest, NoProjectFileCreatesTheHeaderAndTakesDefaults)
{
    Dlg().LoadProject();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, NotFoundMessage("Zarnell.ini"));
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgOk));
    EXPECT_TRUE(MatchesGolden(ReadBytes(InStart("Zarnell.ini")), kNewProject));
    EXPECT_FALSE(Exists(InStart("Zarnell.ini0"))) << "nothing to keep of a missing file";
    EXPECT_EQ(Dlg().m_strStartDir, m_strStartDir);
    EXPECT_EQ(Dlg().m_strProjectFile, "Zarnell.ini");
    EXPECT_EQ(Dlg().m_iniProject.GetPath(), InStart("Zarnell.ini"));
    EXPECT_EQ(Dlg().c_path_exe, kRequiredField);
    EXPECT_EQ(Dlg().c_path_1cd, kRequiredField);
    EXPECT_EQ(Dlg().c_path_mod, InStart("_Modules"));
    EXPECT_EQ(Dlg().c_path_cfg, "");
    EXPECT_EQ(Dlg().c_name, "");
    EXPECT_EQ(Dlg().c_pasw, "");
    for (int nSwitch : {Dlg().b_dump, Dlg().b_insert, Dlg().b_load, Dlg().b_check, Dlg().b_update, Dlg().b_loadcf})
        EXPECT_EQ(nSwitch, 0);
    EXPECT_FALSE(Exists(InStart("_Modules"))) << "loading creates no dump directory";
}

TEST_F(ProjectFileTest, FirstSaveOfANewProjectWritesTheFixedLayout)
{
    Dlg().LoadProject();
    Dlg().SaveProject();
    EXPECT_TRUE(
        MatchesGolden(ReadBytes(InStart("Zarnell.ini")), kNewProjectSaved, {{"DUMP_DIR", InStart("_Modules")}}));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(Utf8(m_strStartDir) + "/_Modules")));
    // The placeholders were turned back into empty members, not only into empty values.
    EXPECT_EQ(Dlg().c_path_exe, "");
    EXPECT_EQ(Dlg().c_path_1cd, "");
    EXPECT_EQ(m_ui.m_aBoxes.size(), 1u) << "saving reports nothing";
}

TEST_F(ProjectFileTest, EmptyFileIsReplacedLikeAMissingOne)
{
    WriteBytes(InStart("x.ini"), "");
    Dlg().m_strProjectFile = "x.ini";
    Dlg().LoadProject();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, NotFoundMessage("x.ini"));
    EXPECT_TRUE(MatchesGolden(ReadBytes(InStart("x.ini")), kNewProject));
    EXPECT_FALSE(Exists(InStart("x.ini0")));
    EXPECT_EQ(Dlg().m_strProjectFile, "x.ini");
}

TEST_F(ProjectFileTest, SettingsAreReadTrimmedAndWrittenBackTrimmed)
{
    WriteBytes(InStart("Zarnell.ini"),
               "[values]\r\n"
               "c_path_exe=  C:\\x\\1cv8.exe  \r\n"
               "c_path_1cd=\tD:\\base\\1Cv8.1CD\v\r\n"
               "c_path_mod=" + m_strStartDir + "\\dump \f\r\n"
               "c_path_cfg= C:\\cf\\new.cf\r\n"
               "c_name= Администратор \r\n"
               "c_pasw= secret pass \r\n"
               "b_dump=1\r\nb_insert= 1\r\nb_load=5\r\nb_check=abc\r\nb_update=-1\r\nb_loadcf=1x\r\n");
    Dlg().LoadProject();
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(Dlg().c_path_exe, "C:\\x\\1cv8.exe");
    EXPECT_EQ(Dlg().c_path_1cd, "D:\\base\\1Cv8.1CD");
    EXPECT_EQ(Dlg().c_path_mod, m_strStartDir + "\\dump");
    EXPECT_EQ(Dlg().c_path_cfg, "C:\\cf\\new.cf");
    EXPECT_EQ(Dlg().c_name, "Администратор");
    EXPECT_EQ(Dlg().c_pasw, "secret pass");
    EXPECT_EQ(Dlg().b_dump, 1);
    EXPECT_EQ(Dlg().b_insert, 1);
    EXPECT_EQ(Dlg().b_load, 5);
    EXPECT_EQ(Dlg().b_check, 0);
    EXPECT_EQ(Dlg().b_update, -1);
    EXPECT_EQ(Dlg().b_loadcf, 1);

    Dlg().SaveProject();
    EXPECT_TRUE(MatchesGolden(ReadBytes(InStart("Zarnell.ini")), "project/data/trimmed-settings.ini",
                              {{"START_DIR", m_strStartDir}}));
}

// The Designer's time limit has no box: the file holds it, and every save keeps it where it stands.
// The limit is read strictly: whole decimal seconds only. A window start that meets any other value
// says so, runs without a limit and writes the value back as the user wrote it; every save keeps the
// line as it was written.
TEST_F(ProjectFileTest, TheTimeLimitIsReadStrictlyAndKeptByEverySave)
{
    const struct {
        const char* pszLine;  // the n_timeout line of the file, "" for none
        int nLoaded;
        const char* pszRefused;  // the value the message names, nullptr when it is taken
    } aCases[] = {
        {"", 0, nullptr},
        {"n_timeout=600\r\n", 600, nullptr},
        {"N_TIMEOUT= 45 \r\n", 45, nullptr},
        {"n_timeout=\t060\r\n", 60, nullptr},
        {"n_timeout=0\r\n", 0, nullptr},
        {"n_timeout=2147483647\r\n", 2147483647, nullptr},
        {"n_timeout=2147483648\r\n", 0, "2147483648"},
        {"n_timeout=99999999999999999999\r\n", 0, "99999999999999999999"},
        {"n_timeout=-5\r\n", 0, "-5"},
        {"n_timeout=+60\r\n", 0, "+60"},
        {"n_timeout=0x3C\r\n", 0, "0x3C"},
        {"n_timeout=1e3\r\n", 0, "1e3"},
        {"n_timeout=abc\r\n", 0, "abc"},
        {"n_timeout=60s\r\n", 0, "60s"},
        {"n_timeout=6 0\r\n", 0, "6 0"},
        {"n_timeout=\r\n", 0, ""},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszLine);
        m_ui.m_aBoxes.clear();
        WriteBytes(InStart("Zarnell.ini"), std::string("[values]\r\nb_dump=1\r\n") + c.pszLine + "[file]\r\n");
        EXPECT_TRUE(Dlg().LoadProject());
        EXPECT_EQ(Dlg().n_timeout, c.nLoaded);
        if (c.pszRefused == nullptr) {
            EXPECT_TRUE(m_ui.m_aBoxes.empty());
        } else {
            ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
            EXPECT_EQ(m_ui.m_aBoxes[0].strText, std::string("Значение параметра n_timeout \"") + c.pszRefused +
                                                    "\" в файле \"Zarnell.ini\" не является целым числом секунд: "
                                                    "время работы Конфигуратора не ограничено, значение в файле "
                                                    "оставлено как есть.");
            EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconError));
        }
        Dlg().SaveProject();
        const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
        EXPECT_EQ(Utf8(strSaved.substr(0, strSaved.find("c_path_exe="))),
                  Utf8(std::string("[values]\r\nb_dump=1\r\n") + c.pszLine)) << Utf8(strSaved);
        EXPECT_EQ(strSaved.find("n_timeout", strSaved.find("c_path_exe=")), std::string::npos) << Utf8(strSaved);
    }
    // A limit set in memory is stored by the next save, over the old value too.
    for (const char* pszLine : {"", "n_timeout=30\r\n"}) {
        WriteBytes(InStart("Zarnell.ini"), std::string("[values]\r\n") + pszLine);
        Dlg().LoadProject();
        Dlg().n_timeout = 90;
        Dlg().SaveProject();
        const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
        const std::size_t nAt = strSaved.find("\r\nn_timeout=90\r\n");
        EXPECT_NE(nAt, std::string::npos) << Utf8(strSaved);
        EXPECT_EQ(strSaved.find("n_timeout=", nAt + 3), std::string::npos) << Utf8(strSaved);
        EXPECT_EQ(strSaved.find("n_timeout=30"), std::string::npos) << Utf8(strSaved);
    }
}

// The report file has no box, and the extension's box is empty for the configuration itself: both
// are written where the file has them or a value is set, and a project without them stays so.
TEST_F(ProjectFileTest, TheReportAndExtensionSettingsAreReadAndWrittenOnlyWhereSet)
{
    const struct {
        const char* pszLine;  // the setting's line of the file, "" for none
        const char* pszLoaded;
        const char* pszSaved;  // the line after a save
    } aCases[] = {
        {"", "", ""},
        {"c_report=report.xml\r\n", "report.xml", "c_report=report.xml\r\n"},
        {"C_REPORT=  out\\junit.xml \r\n", "out\\junit.xml", "C_REPORT=out\\junit.xml\r\n"},
        {"c_report=\r\n", "", "c_report=\r\n"},
        {"c_extension=Исправления\r\n", "Исправления", "c_extension=Исправления\r\n"},
        {"C_Extension=  Мои исправления\t\r\n", "Мои исправления", "C_Extension=Мои исправления\r\n"},
        {"c_extension=\r\n", "", "c_extension=\r\n"},
        // Kept as written for the jobs to refuse, naming the setting.
        {"c_extension=Ис\"правления\r\n", "Ис\"правления", "c_extension=Ис\"правления\r\n"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(Utf8(c.pszLine));
        WriteBytes(InStart("Zarnell.ini"), std::string("[values]\r\nb_dump=1\r\n") + c.pszLine + "[file]\r\n");
        Dlg().LoadProject();
        const bool bExtension = platform::LowerCase1251(c.pszLine).rfind("c_extension", 0) == 0;
        EXPECT_EQ(Dlg().c_report, bExtension ? "" : c.pszLoaded);
        EXPECT_EQ(Dlg().c_extension, bExtension ? c.pszLoaded : "");
        Dlg().SaveProject();
        const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
        EXPECT_EQ(Utf8(strSaved.substr(0, strSaved.find("c_path_exe="))),
                  Utf8(std::string("[values]\r\nb_dump=1\r\n") + c.pszSaved)) << Utf8(strSaved);
    }
    for (std::string ProjectSettings::*pMember : {&ProjectSettings::c_report, &ProjectSettings::c_extension}) {
        const std::string strLine = pMember == &ProjectSettings::c_report ? "\r\nc_report=r.xml\r\n"
                                                                          : "\r\nc_extension=r.xml\r\n";
        WriteBytes(InStart("Zarnell.ini"), "[values]\r\n");
        Dlg().LoadProject();
        Dlg().*pMember = "r.xml";
        Dlg().SaveProject();
        EXPECT_NE(ReadBytes(InStart("Zarnell.ini")).find(strLine), std::string::npos) << Utf8(strLine);
    }
}

// A setting given for the run is read by the file's own rule and never written: the file keeps its
// line, or stays without one, whatever the run did with the value.
TEST_F(ProjectFileTest, ASettingGivenForTheRunIsReadByTheFilesRuleAndNeverSaved)
{
    const std::string strFile = "[values]\r\nc_path_mod=D:\\dump\r\nb_dump=1\r\nn_timeout=060\r\n[file]\r\n";
    const struct {
        const char* pszKey;
        const char* pszValue;
        int ProjectSettings::*pNumber;  // the member it lands in, or
        std::string ProjectSettings::*pText;
        int nNumber;
        const char* pszText;
    } aCases[] = {
        {"n_timeout", " 30 ", &ProjectSettings::n_timeout, nullptr, 30, ""},
        {"b_dump", "0", &ProjectSettings::b_dump, nullptr, 0, ""},
        {"b_update", "1x", &ProjectSettings::b_update, nullptr, 1, ""},  // atoi, as the file's own
        {"c_path_mod", "  E:\\other ", nullptr, &ProjectSettings::c_path_mod, 0, "E:\\other"},
        {"c_report", "ci.xml", nullptr, &ProjectSettings::c_report, 0, "ci.xml"},
        {"c_extension", " Исправления ", nullptr, &ProjectSettings::c_extension, 0, "Исправления"},
        {"c_uc", "code", nullptr, &ProjectSettings::c_uc, 0, "code"},
        {"b_terminate", "yes", &ProjectSettings::b_terminate, nullptr, -1, ""},
        {"c_path_exe", "", nullptr, &ProjectSettings::c_path_exe, 0, "(обязательное поле)"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszKey);
        m_ui.m_aBoxes.clear();
        WriteBytes(InStart("Zarnell.ini"), strFile);
        NewDialog();
        Dlg().m_bBatch = true;
        Dlg().m_overrides = {{c.pszKey, c.pszValue}};
        ASSERT_TRUE(Dlg().LoadProject());
        EXPECT_TRUE(m_ui.m_aBoxes.empty());
        if (c.pNumber != nullptr) {
            EXPECT_EQ(Dlg().*c.pNumber, c.nNumber);
        } else {
            EXPECT_EQ(Dlg().*c.pText, c.pszText);
        }
        Dlg().SaveProject();
        const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
        // What the file had stays as written ("060" too); what it did not have is not made.
        EXPECT_EQ(strSaved.find(std::string(c.pszKey) + "=" + c.pszValue), std::string::npos) << Utf8(strSaved);
        EXPECT_NE(strSaved.find("\r\nc_path_mod=D:\\dump\r\nb_dump=1\r\nn_timeout=060\r\n"), std::string::npos)
            << Utf8(strSaved);
        if (std::string(c.pszKey) != "c_path_exe" && std::string(c.pszKey) != "b_update") {
            EXPECT_EQ(strSaved.find(std::string(c.pszKey), strSaved.find("n_timeout=060") + 14), std::string::npos)
                << Utf8(strSaved);
        }
    }
    // The settings the run did not get from the command line are saved as ever.
    WriteBytes(InStart("Zarnell.ini"), strFile);
    NewDialog();
    Dlg().m_overrides = {{"c_report", "ci.xml"}};
    ASSERT_TRUE(Dlg().LoadProject());
    Dlg().c_name = "  user ";
    Dlg().b_check = 1;
    Dlg().SaveProject();
    const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
    EXPECT_NE(strSaved.find("\r\nc_name=user\r\n"), std::string::npos) << Utf8(strSaved);
    EXPECT_NE(strSaved.find("\r\nb_check=1\r\n"), std::string::npos) << Utf8(strSaved);
    EXPECT_EQ(strSaved.find("c_report"), std::string::npos) << Utf8(strSaved);
}

// A value of the command line that the file's rule would refuse refuses the run before the file is
// read or made, and says it came from the command line.
TEST_F(ProjectFileTest, ARefusedValueOfTheCommandLineRefusesTheRunBeforeTheFileIsMade)
{
    for (const char* pszValue : {"1e3", "-5", ""}) {
        SCOPED_TRACE(pszValue);
        m_ui.m_aBoxes.clear();
        NewDialog();
        Dlg().m_bBatch = true;
        Dlg().m_overrides = {{"n_timeout", pszValue}};
        EXPECT_FALSE(Dlg().LoadProject());
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, std::string("Значение параметра n_timeout \"") + pszValue +
                                                "\" в командной строке (--set) не является целым числом секунд: "
                                                "задания не выполнены, файл оставлен без изменений.");
        EXPECT_FALSE(Exists(InStart("Zarnell.ini")));
    }
    // Over a refused value of the file, a good one of the command line runs.
    m_ui.m_aBoxes.clear();
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nn_timeout=1e3\r\n");
    NewDialog();
    Dlg().m_bBatch = true;
    Dlg().m_overrides = {{"n_timeout", "5"}};
    EXPECT_TRUE(Dlg().LoadProject());
    EXPECT_EQ(Dlg().n_timeout, 5);
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
}

// c_pasw_env names the variable that holds the password: read at the start (empty is an empty
// password), never written, and the file's own c_pasw stays as it was. (That the box shows where
// the password comes from and gives nothing back is the main dialog's test.)
TEST_F(ProjectFileTest, ThePasswordComesFromItsVariableAndTheFileKeepsItsOwn)
{
    const std::string strFile = "[values]\r\nc_pasw=old\r\nc_pasw_env=ZARNELL_TEST_PASSWORD\r\n";
    for (const char* pszValue : {" s3cret ", ""}) {
        SCOPED_TRACE(pszValue);
        testsupport::CScopedVariable variable("ZARNELL_TEST_PASSWORD", pszValue);
        WriteBytes(InStart("Zarnell.ini"), strFile);
        NewDialog();
        ASSERT_TRUE(Dlg().LoadProject());
        EXPECT_EQ(Dlg().c_pasw, pszValue);
        EXPECT_EQ(Dlg().c_pasw_env, "ZARNELL_TEST_PASSWORD");
        Dlg().SaveProject();
        EXPECT_EQ(Dlg().c_pasw, pszValue);
        const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
        EXPECT_NE(strSaved.find("\r\nc_pasw=old\r\n"), std::string::npos) << Utf8(strSaved);
        EXPECT_NE(strSaved.find("\r\nc_pasw_env=ZARNELL_TEST_PASSWORD\r\n"), std::string::npos) << Utf8(strSaved);
        if (*pszValue != '\0') {
            EXPECT_EQ(strSaved.find(pszValue), std::string::npos);
        }
    }
    // A variable that does not exist refuses the run, naming it; nothing is written.
    {
        testsupport::CScopedVariable variable("ZARNELL_TEST_PASSWORD", "");
        variable.Unset();
        m_ui.m_aBoxes.clear();
        WriteBytes(InStart("Zarnell.ini"), strFile);
        NewDialog();
        Dlg().m_bBatch = true;
        EXPECT_FALSE(Dlg().LoadProject());
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, "Переменная окружения \"ZARNELL_TEST_PASSWORD\" (параметр c_pasw_env) не "
                                            "задана: задания не выполнены, файл оставлен без изменений.");
        EXPECT_EQ(ReadBytes(InStart("Zarnell.ini")), strFile);
    }
    // Without it, c_pasw is the file's again; and the line is written only where the file has it.
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nc_pasw=old\r\n");
    NewDialog();
    ASSERT_TRUE(Dlg().LoadProject());
    EXPECT_EQ(Dlg().c_pasw, "old");
    Dlg().c_pasw = "new";
    Dlg().SaveProject();
    const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
    EXPECT_NE(strSaved.find("\r\nc_pasw=new\r\n"), std::string::npos) << Utf8(strSaved);
    EXPECT_EQ(strSaved.find("c_pasw_env"), std::string::npos) << Utf8(strSaved);
}

// The settings of a server infobase: written where the file has them or they differ from the
// default; b_terminate is read strictly and a value that is neither 0 nor 1 stays as written.
TEST_F(ProjectFileTest, TheServerSettingsAreReadStrictlyAndWrittenOnlyWhereSet)
{
    const struct {
        const char* pszLines;
        const char* pszCode;
        int nTerminate;
        const char* pszSaved;
    } aCases[] = {
        {"", "", 0, ""},
        {"c_uc=код 1\r\nb_terminate=1\r\n", "код 1", 1, "c_uc=код 1\r\nb_terminate=1\r\n"},
        {"c_uc= код 1 \r\n", "код 1", 0, "c_uc=код 1\r\n"},
        {"b_terminate=0\r\n", "", 0, "b_terminate=0\r\n"},
        {"b_terminate= 1 \r\n", "", 1, "b_terminate=1\r\n"},
        {"b_terminate=2\r\n", "", -1, "b_terminate=2\r\n"},
        {"b_terminate=yes\r\n", "", -1, "b_terminate=yes\r\n"},
        {"b_terminate=\r\n", "", -1, "b_terminate=\r\n"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszLines);
        WriteBytes(InStart("Zarnell.ini"), std::string("[values]\r\nb_dump=1\r\n") + c.pszLines + "[file]\r\n");
        Dlg().LoadProject();
        EXPECT_EQ(Dlg().c_uc, c.pszCode);
        EXPECT_EQ(Dlg().b_terminate, c.nTerminate);
        Dlg().SaveProject();
        const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
        EXPECT_EQ(Utf8(strSaved.substr(0, strSaved.find("c_path_exe="))),
                  Utf8(std::string("[values]\r\nb_dump=1\r\n") + c.pszSaved)) << Utf8(strSaved);
    }
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\n");
    Dlg().LoadProject();
    Dlg().b_terminate = 1;
    Dlg().SaveProject();
    EXPECT_NE(ReadBytes(InStart("Zarnell.ini")).find("\r\nb_terminate=1\r\n"), std::string::npos);

    // What the user clears or switches off in the file's own entries is written so: the next load
    // must not find the old value again.
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nc_report= отчёт.xml \r\nc_uc=код\r\nb_terminate=1\r\n");
    Dlg().LoadProject();
    EXPECT_EQ(Dlg().c_report, "отчёт.xml");
    Dlg().c_report.clear();
    Dlg().c_uc.clear();
    Dlg().b_terminate = 0;
    Dlg().SaveProject();
    const std::string strSaved = ReadBytes(InStart("Zarnell.ini"));
    for (const char* pszLine : {"\r\nc_report=\r\n", "\r\nc_uc=\r\n", "\r\nb_terminate=0\r\n"})
        EXPECT_NE(strSaved.find(pszLine), std::string::npos) << Utf8(pszLine) << Utf8(strSaved);
    Dlg().LoadProject();
    EXPECT_EQ(Dlg().c_report, "");
    EXPECT_EQ(Dlg().c_uc, "");
    EXPECT_EQ(Dlg().b_terminate, 0);
}

TEST_F(ProjectFileTest, SaveKeepsTheOrderOfTheFileAndAppendsNewKeys)
{
    WriteBytes(InStart("Zarnell.ini"),
               ";mine\r\n[file]\r\n1=a.txt\r\n[values]\r\nb_load=1\r\nC_NAME=u\r\n[str1]\r\n1=x\r\n");
    Dlg().LoadProject();
    Dlg().b_check = 1;
    Dlg().SaveProject();
    EXPECT_TRUE(MatchesGolden(ReadBytes(InStart("Zarnell.ini")), "project/data/keeps-order.ini",
                              {{"START_DIR", m_strStartDir}}));
}

// The placeholder is what an empty required box shows (the window's own test types it into the
// boxes): in the settings it is saved as the empty value, with blanks around it too.
TEST_F(ProjectFileTest, PlaceholderInTheSettingsIsSavedEmpty)
{
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nc_path_exe=C:\\old.exe\r\nc_path_1cd=C:\\old.1CD\r\n");
    Dlg().LoadProject();
    Dlg().c_path_exe = kRequiredField;
    Dlg().c_path_1cd = std::string("  ") + kRequiredField + " ";
    Dlg().SaveProject();
    EXPECT_EQ(Dlg().c_path_exe, "");
    EXPECT_EQ(Dlg().c_path_1cd, "");
    const std::string strFile = ReadBytes(InStart("Zarnell.ini"));
    EXPECT_EQ(strFile.rfind("[values]\r\nc_path_exe=\r\nc_path_1cd=\r\n", 0), 0u) << Utf8(strFile);
    EXPECT_EQ(strFile.find(kRequiredField), std::string::npos) << Utf8(strFile);
}

TEST_F(ProjectFileTest, EmptyDumpDirectoryTakesTheDefaultAndTheSaveCreatesIt)
{
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nc_path_mod=   \r\n");
    Dlg().LoadProject();
    EXPECT_EQ(Dlg().c_path_mod, InStart("_Modules"));
    EXPECT_FALSE(Exists(InStart("_Modules")));
    Dlg().SaveProject();
    EXPECT_TRUE(Exists(InStart("_Modules")));
    EXPECT_NE(ReadBytes(InStart("Zarnell.ini")).find("c_path_mod=" + InStart("_Modules") + "\r\n"), std::string::npos);
}

TEST_F(ProjectFileTest, SaveCreatesADumpDirectoryWithItsMissingParents)
{
    const std::string strDump = InStart("a\\b\\c\\Модули");
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nc_path_mod=" + strDump + "\r\n");
    Dlg().LoadProject();
    Dlg().SaveProject();
    EXPECT_TRUE(Exists(strDump));
    EXPECT_NE(ReadBytes(InStart("Zarnell.ini")).find("c_path_mod=" + strDump + "\r\n"), std::string::npos);
}

TEST_F(ProjectFileTest, NameWithADriveIsJoinedToTheStartDirectoryAndCannotBeSaved)
{
    Dlg().m_strProjectFile = "D:\\p\\a.ini";
    Dlg().LoadProject();
    EXPECT_EQ(Dlg().m_iniProject.GetPath(), m_strStartDir + "\\D:\\p\\a.ini");
    EXPECT_EQ(Dlg().m_strProjectFile, "D:\\p\\a.ini");
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, NotFoundMessage("D:\\p\\a.ini"));
    Dlg().SaveProject();
    EXPECT_FALSE(Exists(InStart("D:")));
    EXPECT_FALSE(Exists(InStart("D:\\p\\a.ini")));
    // The save went on without a word; its values are still in the store.
    EXPECT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(Dlg().m_iniProject.GetString("values", "c_path_mod", "?"), InStart("_Modules"));
}

// The Linux build reads a name that begins with "/" as the absolute path it is, as a cron line gives
// it; the Windows build joins every name to the start folder, a leading "/" or "\" too.
TEST_F(ProjectFileTest, AnAbsoluteNameIsThePathOnLinuxOnly)
{
    CTempDir other("elsewhere");
    const std::string strAbsolute = platform::SystemPathForm(other.File("trade.ini"));
    WriteBytes(other.File("trade.ini"), "[header]\r\nver=1.0.0.1\r\n[values]\r\nc_name=Иван\r\n");
    ASSERT_EQ(strAbsolute[0] == '/', platform::SlashBeginsAbsolutePaths());
    const struct {
        std::string strName;
        std::string strPath;
    } aCases[] = {
        {"a.ini", InStart("a.ini")},
        {"sub\\a.ini", InStart("sub\\a.ini")},
        {"\\a.ini", InStart("\\a.ini")},
        {strAbsolute, platform::SlashBeginsAbsolutePaths() ? strAbsolute : InStart(strAbsolute)},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.strName);
        RunState run;
        run.m_strStartDir = m_strStartDir;
        run.m_strProjectFile = c.strName;
        EXPECT_EQ(project::ProjectFilePath(run), c.strPath);
    }
    if (!platform::SlashBeginsAbsolutePaths())
        return;
    Dlg().m_strProjectFile = strAbsolute;
    Dlg().LoadProject();
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(Dlg().m_iniProject.GetPath(), strAbsolute);
    EXPECT_EQ(Dlg().c_name, "Иван");
    Dlg().c_name = "Пётр";
    Dlg().SaveProject();
    EXPECT_NE(ReadBytes(other.File("trade.ini")).find("c_name=Пётр\r\n"), std::string::npos);
    EXPECT_FALSE(Exists(InStart("trade.ini")));
}

TEST_F(ProjectFileTest, CheckMarksAreStoredUnderThePlainTaskNumberOfEveryRow)
{
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nb_insert=1\r\n[file]\r\n3=a.txt\r\n007=b.txt\r\n12=c.txt\r\n");
    Dlg().LoadProject();
    AddRow(3, false);
    AddRow(7, true);
    AddRow(12, true);
    Dlg().SaveProject();
    const std::string strFile = ReadBytes(InStart("Zarnell.ini"));
    const std::string strTail = "[file]\r\n3=a.txt\r\n007=b.txt\r\n12=c.txt\r\n\r\n[check]\r\n3=0\r\n7=1\r\n12=1\r\n\r\n";
    ASSERT_GE(strFile.size(), strTail.size());
    EXPECT_EQ(Utf8(strFile.substr(strFile.size() - strTail.size())), Utf8(strTail));

    // A later save updates the marks in place.
    Dlg().m_listTasks.SetCheck(0, true);
    Dlg().m_listTasks.SetCheck(1, false);
    Dlg().SaveProject();
    EXPECT_NE(ReadBytes(InStart("Zarnell.ini")).find("[check]\r\n3=1\r\n7=0\r\n12=1\r\n\r\n"), std::string::npos);
}

TEST_F(ProjectFileTest, EmptyListWritesNoCheckSection)
{
    Dlg().LoadProject();
    Dlg().SaveProject();
    EXPECT_EQ(ReadBytes(InStart("Zarnell.ini")).find("[check]"), std::string::npos);
}

// A file whose reading stops at a rejected line would be replaced by the part before that line;
// the original is kept beside it as name + "0".
TEST_F(ProjectFileTest, RejectedLineKeepsTheOriginalBesideTheNewFile)
{
    const std::string strOriginal =
        "[values]\r\nc_name=Admin\r\n[file]\r\n1=a.txt\r\n\tstray tab line\r\n2=b.txt\r\n[check]\r\n1=1\r\n2=1\r\n";
    WriteBytes(InStart("Zarnell.ini"), strOriginal);
    EXPECT_EQ(LoadCapturingStdout(), "Failing on char 9\n");
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, NotFoundMessage("Zarnell.ini"));
    EXPECT_EQ(ReadBytes(InStart("Zarnell.ini0")), strOriginal);
    EXPECT_TRUE(MatchesGolden(ReadBytes(InStart("Zarnell.ini")), "project/data/rejected-line-shortened.ini"));
    EXPECT_EQ(Dlg().c_name, "Admin");

    // The next start reads the shortened file in full: no message, and the kept copy stays the
    // original through that start and its saves.
    Dlg().SaveProject();
    NewDialog();
    EXPECT_EQ(LoadCapturingStdout(), "");
    EXPECT_EQ(m_ui.m_aBoxes.size(), 1u);
    Dlg().SaveProject();
    EXPECT_EQ(ReadBytes(InStart("Zarnell.ini0")), strOriginal);
    EXPECT_EQ(Dlg().c_name, "Admin");
}

// A header that lost its closing bracket would put the entries below it into the section above
// (the anchors over the code blocks): it is a rejected line, and the original is kept.
TEST_F(ProjectFileTest, HeaderTypoIsARejectedLineAndTheOriginalIsKept)
{
    const std::string strOriginal = "[values]\r\nc_name=Admin\r\n[file]\r\n1=a.txt\r\n[insert]\r\n1=Код();\r\n"
                                    "[str1\r\n1=Процедура А()\r\n[str2]\r\n1=\r\n[check]\r\n1=1\r\n";
    WriteBytes(InStart("Zarnell.ini"), strOriginal);
    EXPECT_EQ(LoadCapturingStdout(), "Failing on char 91\n");
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(m_ui.m_aBoxes[0].strText, NotFoundMessage("Zarnell.ini"));
    EXPECT_EQ(ReadBytes(InStart("Zarnell.ini0")), strOriginal);
    EXPECT_EQ(Dlg().m_iniProject.GetString("insert", "1", "?"), "Код();") << "no anchor overwrote the code";
    EXPECT_EQ(Dlg().c_name, "Admin");
}

// Line ends of CR alone: every setting and task is read, and the next save writes them with CR LF.
TEST_F(ProjectFileTest, CrOnlyProjectKeepsEverySettingAndTask)
{
    const std::string strCrLf = "[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\nc_path_exe=C:\\1cv8.exe\r\n"
                                "c_path_1cd=D:\\base\r\nc_path_mod=" + InStart("dump") + "\r\nc_path_cfg=\r\n"
                                "c_name=Admin\r\nc_pasw=\\\\\r\nb_dump=1\r\nb_insert=1\r\nb_load=0\r\n"
                                "b_check=0\r\nb_update=0\r\nb_loadcf=0\r\n\r\n"
                                "[file]\r\n1=А.txt\r\n\r\n[str1]\r\n1=Процедура А()\r\n\r\n"
                                "[insert]\r\n1=Код();\xAEЕщё();\r\n\r\n[str2]\r\n1=\r\n\r\n[check]\r\n1=1\r\n\r\n";
    std::string strCrOnly = strCrLf;
    for (std::size_t nAt = strCrOnly.find("\r\n"); nAt != std::string::npos; nAt = strCrOnly.find("\r\n", nAt + 1))
        strCrOnly.erase(nAt + 1, 1);
    ASSERT_EQ(strCrOnly.find('\n'), std::string::npos);
    WriteBytes(InStart("Zarnell.ini"), strCrOnly);
    EXPECT_EQ(LoadCapturingStdout(), "");
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(Dlg().c_path_exe, "C:\\1cv8.exe");
    EXPECT_EQ(Dlg().c_name, "Admin");
    EXPECT_EQ(Dlg().c_pasw, "\\\\") << "a value of backslashes only";
    EXPECT_EQ(Dlg().b_dump, 1);
    EXPECT_EQ(Dlg().b_insert, 1);
    Dlg().LoadTaskList();
    ASSERT_EQ(Dlg().m_listTasks.GetItemCount(), 1);
    EXPECT_TRUE(Dlg().m_listTasks.GetCheck(0));
    Dlg().SaveProject();
    EXPECT_EQ(Utf8(ReadBytes(InStart("Zarnell.ini"))), Utf8(strCrLf));
    EXPECT_FALSE(Exists(InStart("Zarnell.ini0")));
}

TEST_F(ProjectFileTest, FileWithoutSectionsIsKeptToo)
{
    const std::string strOriginal = ";only notes\r\nsome words\r\n";
    WriteBytes(InStart("Zarnell.ini"), strOriginal);
    Dlg().LoadProject();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(ReadBytes(InStart("Zarnell.ini0")), strOriginal);
    EXPECT_TRUE(
        testsupport::SameBytes(ReadBytes(InStart("Zarnell.ini")), ";only notes\r\n\r\n" + GoldenBytes(kNewProject)));
}

TEST_F(ProjectFileTest, ReadableFileLeavesAnEarlierCopyAlone)
{
    WriteBytes(InStart("Zarnell.ini"), "[values]\r\nc_name=now\r\n");
    WriteBytes(InStart("Zarnell.ini0"), "earlier copy");
    Dlg().LoadProject();
    Dlg().SaveProject();
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(ReadBytes(InStart("Zarnell.ini0")), "earlier copy");
}

TEST_F(ProjectFileTest, StartDirectoryLongerThanTheOldBufferIsKeptWhole)
{
    // Folders of 50 bytes until the absolute path is well over 260 bytes.
    const CLongFolderChain chain(m_strStartDir,
                                 std::vector<std::string>((320 - m_strStartDir.size()) / 51 + 1, std::string(50, 'd')));
    for (std::size_t nDepth = 1; nDepth <= chain.Depth(); ++nDepth)
        ASSERT_TRUE(platform::CreateDirectory(chain.Path(nDepth))) << chain.Path(nDepth).size();
    CCurrentDir current(chain.Deepest());
    const std::string strLongStart = platform::GetCurrentDirectory();
    ASSERT_GT(strLongStart.size(), 300u);

    Dlg().LoadProject();
    EXPECT_EQ(Dlg().m_strStartDir, strLongStart);
    EXPECT_EQ(Dlg().c_path_mod, strLongStart + "\\_Modules");
    EXPECT_TRUE(MatchesGolden(ReadBytes(strLongStart + "\\Zarnell.ini"), kNewProject));
    Dlg().SaveProject();
    EXPECT_TRUE(Exists(strLongStart + "\\_Modules"));
    EXPECT_TRUE(MatchesGolden(ReadBytes(strLongStart + "\\Zarnell.ini"), kNewProjectSaved,
                              {{"DUMP_DIR", strLongStart + "\\_Modules"}}));
}

}  // namespace

namespace {

// A project that exists but cannot be read is not a missing one: nothing is written in its place.
TEST_F(ProjectFileTest, AProjectThatCannotBeReadIsKeptAndTheStartFails)
{
    ASSERT_TRUE(platform::CreateDirectory(InStart("Zarnell.ini")));
    EXPECT_FALSE(Dlg().LoadProject());
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText),
              Utf8("Ошибка чтения файла \"Zarnell.ini\", файл оставлен без изменений."));
    EXPECT_EQ(platform::GetFileKind(InStart("Zarnell.ini")), platform::FileKind::Directory);
    EXPECT_FALSE(Exists(InStart("Zarnell.ini0")));
    EXPECT_FALSE(Exists(InStart("Zarnell.ini.tmp")));
}

// A project saved with its tasks keeps the permissions the user gave it (it holds the password).
TEST_F(ProjectFileTest, SaveKeepsAProjectTheUserMadeReadOnly)
{
    testsupport::WriteBytes(InStart("Zarnell.ini"), "[header]\r\nver=1.0.0.1\r\n\r\n");
    Dlg().LoadProject();
    ASSERT_TRUE(m_ui.m_aBoxes.empty());
#ifdef _WIN32
    const std::wstring strName = platform::Wide(InStart("Zarnell.ini"));
    ASSERT_TRUE(::SetFileAttributesW(strName.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(Dlg().m_iniProject.Save());
    ::SetFileAttributesW(strName.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    ASSERT_EQ(chmod(platform::NativePath(InStart("Zarnell.ini")).c_str(), 0444), 0);
    EXPECT_FALSE(Dlg().m_iniProject.Save());
    chmod(platform::NativePath(InStart("Zarnell.ini")).c_str(), 0600);
#endif
    EXPECT_EQ(ReadBytes(InStart("Zarnell.ini")), "[header]\r\nver=1.0.0.1\r\n\r\n");
    EXPECT_FALSE(Exists(InStart("Zarnell.ini.tmp")));
}

#ifndef _WIN32
TEST_F(ProjectFileTest, AnUnreadableProjectIsNotAMissingOne)
{
    const std::string strBytes = "[header]\r\nver=1.0.0.1\r\n\r\n[file]\r\n1=А.txt\r\n\r\n";
    testsupport::WriteBytes(InStart("Zarnell.ini"), strBytes);
    ASSERT_EQ(chmod(platform::NativePath(InStart("Zarnell.ini")).c_str(), 0), 0);
    // Root reads a file of mode 000 all the same: for it the open fails through the test seam.
    if (access(platform::NativePath(InStart("Zarnell.ini")).c_str(), R_OK) == 0)
        platform::faults::FailNthCall(platform::Operation::Open, 1);
    EXPECT_FALSE(Dlg().LoadProject());
    platform::faults::Reset();
    chmod(platform::NativePath(InStart("Zarnell.ini")).c_str(), 0600);
    EXPECT_EQ(ReadBytes(InStart("Zarnell.ini")), strBytes);
    EXPECT_FALSE(Exists(InStart("Zarnell.ini0")));
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(testsupport::Utf8(m_ui.m_aBoxes[0].strText),
              testsupport::Utf8("Ошибка чтения файла \"Zarnell.ini\", файл оставлен без изменений."));
}

// A FIFO named like the project file is a project that cannot be read, told at once: nothing waits
// for its other end, nothing is written in its place.
TEST_F(ProjectFileTest, AFifoNamedLikeTheProjectIsRefusedAtOnce)
{
    ASSERT_EQ(mkfifo(platform::NativePath(InStart("Zarnell.ini")).c_str(), 0600), 0);
    const auto tStart = std::chrono::steady_clock::now();
    alarm(10);  // a hang fails the test with the signal instead of blocking the suite
    EXPECT_FALSE(Dlg().LoadProject());
    alarm(0);
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(5));
    struct stat status {};
    ASSERT_EQ(lstat(platform::NativePath(InStart("Zarnell.ini")).c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_FALSE(Exists(InStart("Zarnell.ini0")));
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(testsupport::Utf8(m_ui.m_aBoxes[0].strText),
              testsupport::Utf8("Ошибка чтения файла \"Zarnell.ini\", файл оставлен без изменений."));
}

TEST_F(ProjectFileTest, APasswordProjectStaysPrivateAndALinkedProjectStaysALink)
{
    testsupport::WriteBytes(InStart("real.ini"), "[header]\r\nver=1.0.0.1\r\n\r\n");
    ASSERT_EQ(chmod(platform::NativePath(InStart("real.ini")).c_str(), 0600), 0);
    ASSERT_EQ(symlink("real.ini", platform::NativePath(InStart("Zarnell.ini")).c_str()), 0);
    Dlg().LoadProject();
    Dlg().c_pasw = "secret";
    Dlg().SaveProject();
    struct stat link {};
    struct stat real {};
    ASSERT_EQ(lstat(platform::NativePath(InStart("Zarnell.ini")).c_str(), &link), 0);
    ASSERT_EQ(stat(platform::NativePath(InStart("real.ini")).c_str(), &real), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(real.st_mode & 07777, 0600u);
    EXPECT_NE(ReadBytes(InStart("real.ini")).find("c_pasw=secret"), std::string::npos);
}
#endif

}  // namespace
