/*
 * Checks the command lines built for the Designer from both ends: the masked text kept in
 * m_strCmdLine for the user, and the arguments that the started program received, read back
 * through Calls(). A test changes fields of m_stand, runs a job or shows a command, and compares
 * the results with the common start given by ShownBase() and CalledBase() plus the job's own tail.
 * Verdicts come from m_ui's message boxes when a job runs as from a button, and from the text
 * EndPipeline() returns when it runs after BeginPipeline(). The later tests put quotes into
 * settings and expect a refusal before any process starts or any file changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/support/Elapsed.h"

using designertest::kPassword;
using testsupport::Utf8;

namespace {

using designertest::JobFunction;
using designertest::CJobStand;
using designertest::CTestReporter;

// Holds the expected common start of a command in its two forms, so that each test spells out only
// the tail of its own job.
class DesignerCommandTest : public designertest::DesignerTest {
protected:
    // A path of the start directory as the Designer's command line holds it: in the system's own
    // form (on POSIX the program's "\\" joins become "/").
    std::string Arg(const std::string& strName) const { return platform::SystemPathForm(Start(strName)); }
    // The mask is written out literally, so the result fits whatever c_pasw holds. The program
    // path is read at the call, but the base folder and user name are the fixture's own, so this
    // no longer matches once a test changes c_path_1cd or c_name.
    std::string ShownBase() const
    {
        return "\"" + m_stand.c_path_exe + "\" DESIGNER /F\"" + Arg("base") + "\" /N\"Администратор\" /P\"****\"";
    }
    // Arguments are joined with "|" and carry no quotes, since splitting the command line consumes
    // them: /F"dir" arrives as /Fdir. The password comes from kPassword and not from c_pasw, so a
    // test that sets another password has to write its own expected line.
    std::string CalledBase() const
    {
        return "DESIGNER|/F" + Arg("base") + "|/NАдминистратор|/P" + kPassword;
    }
};

TEST_F(DesignerCommandTest, BaseCommandJoinsTheSettingsUnchanged)
{
    // The password is expected in clear here: DesignerBaseCommand() builds the command to run, and
    // masking happens only in ShowCommand().
    EXPECT_EQ(m_stand.DesignerBaseCommand(), "\"" + m_stand.c_path_exe + "\" DESIGNER /F\"" + Arg("base") +
                                               "\" /N\"Администратор\" /P\"Секрет-7\"");
    // The program path goes in exactly as set, on every system, while the /F folder is put into
    // the system's own path form.
    m_stand.c_path_exe = "C:\\Program Files\\1cv8\\bin\\1cv8.exe";
    // A bare file name has no folder part, so /F gets an empty pair of quotes. The switch itself
    // stays in the command, as do /N and /P for an empty name and password.
    m_stand.c_path_1cd = "1Cv8.1CD";
    m_stand.c_name.clear();
    m_stand.c_pasw.clear();
    EXPECT_EQ(m_stand.DesignerBaseCommand(), "\"C:\\Program Files\\1cv8\\bin\\1cv8.exe\" DESIGNER /F\"\" /N\"\" /P\"\"");
}

TEST_F(DesignerCommandTest, InfobaseDirIsThePathUpToItsLastBackslash)
{
    // The backslash itself is cut off with the rest. "D:\base\" loses only its last character,
    // "C:\1Cv8.1CD" leaves "C:" with no backslash, and "\1Cv8.1CD" leaves nothing because its only
    // backslash is at position 0. That gives the same empty result as a path with no backslash.
    const struct {
        const char* pszPath;
        const char* pszDir;
    } aCases[] = {
        {"C:\\Базы\\Торговля\\1Cv8.1CD", "C:\\Базы\\Торговля"},
        {"C:\\1Cv8.1CD", "C:"},
        {"D:\\base\\", "D:\\base"},
        {"\\1Cv8.1CD", ""},
        {"1Cv8.1CD", ""},
        {"", ""},
#ifdef _WIN32
        {"/srv/ib/1Cv8.1CD", ""},
#else
        // A path in the system's own form on POSIX.
        {"/srv/ib/1Cv8.1CD", "/srv/ib"},
#endif
    };
    for (const auto& c : aCases) {
        m_stand.c_path_1cd = c.pszPath;
        EXPECT_EQ(m_stand.InfobaseDir(), c.pszDir) << Utf8(c.pszPath);
    }
}

// Each job from its button: the command it shows (password masked), the arguments the Designer
// gets (password in clear), and, as the stub writes no result file, the verdict that says so.
TEST_F(DesignerCommandTest, EachJobShowsItsCommandMaskedAndPassesItWhole)
{
    // Has to be the same name as in the first row's tails. It is outside ASCII on purpose, so the
    // row also shows that such a name arrives with its bytes unchanged.
    m_stand.c_path_cfg = Start("Новая.cf");
    // Both tails describe the same arguments. /Out"x" is one argument and so has one bar before
    // it, while /LoadCfg "x" is two and has a bar between the switch and its value.
    const struct {
        const char* pszName;
        JobFunction job;
        std::string strShownTail;
        std::string strCalledTail;
    } aCases[] = {
        {"job 0", &CJobStand::JobLoadCf, " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"" + Arg("Новая.cf") + "\"",
         "|/OutLoadCfgFrmCF.txt|/LoadCfg|" + Arg("Новая.cf")},
        {"job 1", &CJobStand::JobDump, " /Out\"DumpCfgFiles.txt\" /DumpConfigFiles \"" + Arg("dump") + "\" -Module",
         "|/OutDumpCfgFiles.txt|/DumpConfigFiles|" + Arg("dump") + "|-Module"},
        {"job 3", &CJobStand::JobLoadFiles,
         " /Out\"LoadCfgFiles.txt\" /LoadConfigFiles \"" + Arg("dump") + "\" -Module",
         "|/OutLoadCfgFiles.txt|/LoadConfigFiles|" + Arg("dump") + "|-Module"},
        {"job 4", &CJobStand::JobCheckModules, " /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication",
         "|/OutCheckModules.txt|/CheckModules|-ThickClientOrdinaryApplication"},
        {"job 5", &CJobStand::JobUpdateDbCfg, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", "|/OutUpdateDBCnfg.txt|/UpdateDBCfg"},
        {"rollback test", &CJobStand::TestRollbackCfg, " /Out\"RollbackCfg.txt\" /RollbackCfg",
         "|/OutRollbackCfg.txt|/RollbackCfg"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        // Both records are emptied for each job, because the checks below compare the whole call
        // list and expect exactly one box.
        ClearCalls();
        m_ui.m_aBoxes.clear();
        (m_stand.*c.job)();
        const std::string strShown = ShownBase() + c.strShownTail;
        EXPECT_EQ(m_stand.m_strCmdLine, strShown) << Utf8(m_stand.m_strCmdLine);
        EXPECT_EQ(Calls(), CalledBase() + c.strCalledTail + "\n") << Utf8(Calls());
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        // The rollback reports under a heading of its own; the rest of the box, the failure line
        // and the masked command, is built alike for all the rows.
        const std::string strPrefix = c.job == &CJobStand::TestRollbackCfg
                                          ? "Восстановление (Rollback) не выполнено:\n"
                                          : "Задание не выполнено:\n";
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, strPrefix + "Ошибка выполнения команды:\n" + strShown)
            << Utf8(m_ui.m_aBoxes[0].strText);
        EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconWarning));
    }
}

TEST_F(DesignerCommandTest, EmptyCfgSettingLeavesEmptyQuotesAndTheDesignerStartsAllTheSame)
{
    // Quotes with nothing between them still make an argument, an empty one. The recorded line
    // therefore ends in "/LoadCfg|" with nothing after the bar, and the switch does not lose its
    // value's place.
    m_stand.c_path_cfg.clear();
    m_stand.JobLoadCf();
    EXPECT_EQ(m_stand.m_strCmdLine, ShownBase() + " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"\"");
    EXPECT_EQ(Calls(), CalledBase() + "|/OutLoadCfgFrmCF.txt|/LoadCfg|\n");
}

TEST_F(DesignerCommandTest, OpenConfigForCheckRunsTheBareCommandAndReportsNothing)
{
    // Has to be constructed before the call, so that the run whose elapsed text it judges lies
    // wholly inside the window.
    const testsupport::CElapsedWindow window;
    m_stand.OpenConfigForCheck();
    EXPECT_EQ(m_stand.m_strCmdLine, ShownBase());
    // The command has no /Out, so there is no result file to judge and no verdict to put in a box.
    EXPECT_EQ(Calls(), CalledBase() + "\n");
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_TRUE(window.Allows(m_stand.m_strElapsed));
}

// The mask has one length whatever the password, and covers all of it, even text that reads like
// the end of the argument.
TEST_F(DesignerCommandTest, PasswordIsMaskedWholeWithAFixedMask)
{
    // The fourth value makes the raw command read /P"a" /P"b", so a mask that stopped at the first
    // quote would leave b on the screen. The last one puts a backslash right before the closing
    // quote.
    for (const char* pszPassword : {"", "1", "очень-длинный-пароль-на-всякий-случай", "a\" /P\"b", "\\"}) {
        m_stand.c_pasw = pszPassword;
        // The tail after the password shows that the mask also ends where it should: one that ran
        // on would swallow /Out.
        const std::string strCommand = m_stand.DesignerBaseCommand() + " /Out\"CheckModules.txt\" /CheckModules";
        m_stand.ShowCommand(strCommand);
        EXPECT_EQ(m_stand.m_strCmdLine, ShownBase() + " /Out\"CheckModules.txt\" /CheckModules") << Utf8(pszPassword);
    }
}

// A command that does not begin with the common start of the settings still shows no secret: what
// follows /P and /UC is masked up to its closing quote, or to the end of a value cut short.
TEST_F(DesignerCommandTest, ACommandOfAnotherFormIsMaskedAfterEachSwitch)
{
    // In the third row the value has no closing quote, so the mask takes everything to the end and
    // no quote is added. The last row shows that /N stays readable.
    const struct {
        const char* pszCommand;
        const char* pszShown;
    } aCases[] = {
        {"\"x.exe\" DESIGNER /P\"pw\" /UC\"code\" /Out\"a.txt\"", "\"x.exe\" DESIGNER /P\"****\" /UC\"****\" /Out\"a.txt\""},
        {"\"x.exe\" DESIGNER /UC\"code\"", "\"x.exe\" DESIGNER /UC\"****\""},
        {"\"x.exe\" DESIGNER /P\"pw cut short", "\"x.exe\" DESIGNER /P\"****"},
        {"\"x.exe\" DESIGNER /N\"u\"", "\"x.exe\" DESIGNER /N\"u\""},
    };
    for (const auto& c : aCases) {
        m_stand.ShowCommand(c.pszCommand);
        EXPECT_EQ(m_stand.m_strCmdLine, c.pszShown) << c.pszCommand;
    }
}

TEST_F(DesignerCommandTest, ShownCommandIsRedrawnAtOnceOnlyFromAButton)
{
    CTestReporter& shown = m_stand.m_reporter;
    m_stand.ShowCommand(m_stand.DesignerBaseCommand());
    EXPECT_EQ(shown.m_strShownCmdLine, ShownBase());
    EXPECT_EQ(shown.m_aRedrawn, std::vector<std::string>{ShownBase()});

    // The first call left its entry here; without clearing it the empty check below could not tell
    // whether the pipeline redraws.
    shown.m_aRedrawn.clear();
    // Inside the pipeline the shown text is still replaced, but the call does not redraw it.
    BeginPipeline();
    m_stand.ShowCommand(m_stand.DesignerBaseCommand());
    EXPECT_EQ(shown.m_strShownCmdLine, ShownBase());
    EXPECT_TRUE(shown.m_aRedrawn.empty());
    (void)EndPipeline();
}

TEST_F(DesignerCommandTest, PasswordNeverReachesScreenBoxesOrLog)
{
    // An answer that fails the dump, so that the job has a failure to report and the log gets both
    // this text and the command's outcome.
    Answer("DumpConfigFiles", "Ошибка аутентификации пользователя\r\n");
    BeginPipeline();
    EXPECT_TRUE(m_stand.JobDump().IsFailed());
    (void)m_stand.RollbackConfig();
    const std::string strLog = EndPipeline();
    // From here on the pipeline is closed, so the same kind of failure goes to message boxes
    // instead of the log.
    EXPECT_TRUE(m_stand.JobLoadFiles().IsFailed());
    (void)m_stand.RollbackConfig();
    m_stand.OpenConfigForCheck();

    // Shows that the log really holds the failure. Without it the search for the password would
    // also succeed on an empty log.
    EXPECT_NE(strLog.find("Ошибка аутентификации пользователя"), std::string::npos) << Utf8(strLog);
    EXPECT_EQ(strLog.find(kPassword), std::string::npos) << Utf8(strLog);
    // Does the same for the boxes: a masked command was shown there, so the password had a place
    // to appear.
    EXPECT_NE(AllBoxTexts().find("/P\"****\""), std::string::npos) << Utf8(AllBoxTexts());
    EXPECT_EQ(AllBoxTexts().find(kPassword), std::string::npos) << Utf8(AllBoxTexts());
    EXPECT_EQ(m_stand.m_strCmdLine.find(kPassword), std::string::npos);
    // The Designer itself got it every time.
    EXPECT_NE(Calls().find(std::string("/P") + kPassword + "|"), std::string::npos);
}

// ---- settings that would break out of their quotes ----

TEST_F(DesignerCommandTest, UnsafeSettingIsTheFirstOneUsedThatHoldsAQuote)
{
    // Each column holds the setting name expected from one call of UnsafeCommandSetting(), and an
    // empty text means nothing is refused. In the third row the quote comes after the last
    // backslash, so the folder taken from the path is C:\Базы and has no quote in it.
    const struct {
        const char* pszSetting;
        std::string strValue;
        const char* pszAlways;   // refused by every command
        const char* pszWithCfg;  // refused when the .cf file is part of the command
        const char* pszWithDump; // refused when the dump folder is part of the command
        const char* pszWithExtension; // refused when the extension is part of the command
    } aCases[] = {
        {"c_path_exe", "C:\\1cv8\" /X\".exe", "c_path_exe", "c_path_exe", "c_path_exe", "c_path_exe"},
        {"c_path_1cd", "C:\\Ба\"зы\\1Cv8.1CD", "c_path_1cd", "c_path_1cd", "c_path_1cd", "c_path_1cd"},
        // Only the folder of the infobase goes into the command line.
        {"c_path_1cd", "C:\\Базы\\1Cv8\".1CD", "", "", "", ""},
        {"c_name", "Администратор\" /Out\"x", "c_name", "c_name", "c_name", "c_name"},
        {"c_pasw", "\"", "c_pasw", "c_pasw", "c_pasw", "c_pasw"},
        {"c_path_cfg", "C:\\new\".cf", "", "c_path_cfg", "", ""},
        {"c_path_mod", "C:\\dump\" /LoadCfg \"C:\\bad.cf", "", "", "c_path_mod", ""},
        // A quote would end the name's argument; a name that reads as a switch would be one.
        {"c_extension", "Исправ\"ления", "", "", "", "c_extension"},
        {"c_extension", "\" /RollbackCfg \"", "", "", "", "c_extension"},
        {"c_extension", "-AllExtensions", "", "", "", "c_extension"},
        {"c_extension", "/UpdateDBCfg", "", "", "", "c_extension"},
        // Blanks, letters of 1251, a dash inside and a trailing backslash pass in quotes of their own.
        {"c_extension", "Мои исправления-2 \\", "", "", "", ""},
    };
    for (const auto& c : aCases) {
        // A new stand for each row, filled with acceptable values, so that the one setting
        // replaced below is the only possible reason for a refusal.
        CJobStand dlg{m_ui};
        dlg.c_path_exe = "C:\\1cv8.exe";
        dlg.c_path_1cd = "C:\\Базы\\1Cv8.1CD";
        dlg.c_path_mod = "C:\\dump";
        dlg.c_path_cfg = "C:\\new.cf";
        dlg.c_name = "Администратор";
        dlg.c_pasw = "123";
        dlg.c_extension = "Исправления";
        const std::string strSetting = c.pszSetting;
        // The two arrays run in parallel: entry i of apNames must name the field at entry i of
        // apSettings, and the loop's 7 must match their length. A row whose name matches nothing
        // leaves the settings unchanged, and if it expects no refusal it would pass without
        // testing its value.
        std::string* apSettings[] = {&dlg.c_path_exe, &dlg.c_path_1cd, &dlg.c_path_mod, &dlg.c_path_cfg,
                                     &dlg.c_name,     &dlg.c_pasw,     &dlg.c_extension};
        const char* apNames[] = {"c_path_exe", "c_path_1cd", "c_path_mod", "c_path_cfg", "c_name", "c_pasw",
                                 "c_extension"};
        for (int i = 0; i < 7; ++i) {
            if (strSetting == apNames[i])
                *apSettings[i] = c.strValue;
        }
        SCOPED_TRACE(Utf8(c.strValue));
        // The flags stand for the .cf file, the dump folder and the extension, in that order.
        EXPECT_EQ(dlg.UnsafeCommandSetting(false, false, false), c.pszAlways);
        EXPECT_EQ(dlg.UnsafeCommandSetting(true, false, false), c.pszWithCfg);
        EXPECT_EQ(dlg.UnsafeCommandSetting(false, true, false), c.pszWithDump);
        EXPECT_EQ(dlg.UnsafeCommandSetting(false, false, true), c.pszWithExtension);
    }
}

// Every job against every setting: a quote in a setting the job's command uses refuses the job
// before anything happens; a quote in one it does not use is no reason to refuse it.
TEST_F(DesignerCommandTest, JobWithAQuoteInASettingItUsesNeverStartsTheDesigner)
{
    // The flags say which paths the job's command contains. There is none for the extension,
    // because a bad c_extension is expected to refuse all five jobs.
    const struct {
        const char* pszName;
        JobFunction job;
        bool bUsesCfg;
        bool bUsesDump;
    } aJobs[] = {
        {"job 0", &CJobStand::JobLoadCf, true, false},
        {"job 1", &CJobStand::JobDump, false, true},
        {"job 3", &CJobStand::JobLoadFiles, false, true},
        {"job 4", &CJobStand::JobCheckModules, false, false},
        {"job 5", &CJobStand::JobUpdateDbCfg, false, false},
    };
    // The member pointer lets one loop save, replace and restore any setting. The quote in
    // c_path_1cd is in the folder part, since one in the file name would not reach the command.
    const struct {
        const char* pszSetting;
        std::string CJobStand::*pMember;
        std::string strValue;
    } aSettings[] = {
        {"c_path_exe", &CJobStand::c_path_exe, m_stand.c_path_exe + "\" /DumpConfigFiles \"C:\\x"},
        {"c_path_1cd", &CJobStand::c_path_1cd, Start("ba\"se\\1Cv8.1CD")},
        {"c_name", &CJobStand::c_name, "Администратор\" /UpdateDBCfg /N\"x"},
        {"c_pasw", &CJobStand::c_pasw, "x\" /RollbackCfg /P\"y"},
        {"c_path_cfg", &CJobStand::c_path_cfg, Start("new\".cf")},
        {"c_path_mod", &CJobStand::c_path_mod, Start("du\"mp")},
        {"c_extension", &CJobStand::c_extension, "Исправ\" /LoadCfg \"x"},
    };
    for (const auto& job : aJobs) {
        for (const auto& setting : aSettings) {
            SCOPED_TRACE(std::string(job.pszName) + " with " + setting.pszSetting);
            const std::string strSetting = setting.pszSetting;
            // Of the 35 pairs 7 are allowed to run: a bad c_path_cfg with the four jobs other than
            // job 0, and a bad c_path_mod with jobs 0, 4 and 5.
            const bool bRefused = !(strSetting == "c_path_cfg" && !job.bUsesCfg) &&
                                  !(strSetting == "c_path_mod" && !job.bUsesDump);
            const std::string strSaved = m_stand.*setting.pMember;
            const std::string strShownBefore = "прежняя команда";
            // A marker text: if it is still there after a refusal, the job stopped before it
            // showed any command.
            m_stand.m_strCmdLine = strShownBefore;
            m_stand.*setting.pMember = setting.strValue;
            // Written anew each round, because a dump job that does run may clear the folder.
            testsupport::WriteBytes(Start("dump\\Документ.Заказ.МодульОбъекта.txt"), "module");
            ClearCalls();
            // Traces of a copy from an earlier round are removed, so a copy found below can only
            // come from this job.
            ASSERT_TRUE(testsupport::RemoveIfThere(Start("base\\1Cv8.1CD0")));
            m_stand.m_strInfobaseCopy.clear();
            m_ui.m_aBoxes.clear();

            (m_stand.*job.job)();

            if (bRefused) {
                EXPECT_EQ(Calls(), "");
                ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
                EXPECT_EQ(m_ui.m_aBoxes[0].strText,
                          "Задание не выполнено:\nНедопустимый символ \" в параметре " + strSetting + "\n");
                EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconWarning));
                EXPECT_EQ(m_stand.m_strCmdLine, strShownBefore);
                EXPECT_TRUE(testsupport::Exists(Start("dump\\Документ.Заказ.МодульОбъекта.txt")));
                EXPECT_FALSE(testsupport::Exists(Start("base\\1Cv8.1CD0")));
            } else {
                // Only the start of the Designer counts here. The job may still fail later, as no
                // result file was prepared for it, so the last box is printed just to explain a
                // failed check.
                EXPECT_NE(Calls(), "")
                    << (m_ui.m_aBoxes.empty() ? std::string() : testsupport::Utf8(m_ui.m_aBoxes.back().strText));
            }
            // Without this the next round would have two bad settings and could be refused for the
            // wrong one.
            m_stand.*setting.pMember = strSaved;
        }
    }
}

TEST_F(DesignerCommandTest, RefusedJobInThePipelineFailsThroughTheLog)
{
    m_stand.c_name = "Иван\" /P\"";
    BeginPipeline();
    m_stand.JobCheckModules();
    EXPECT_FALSE(m_stand.m_last.Worked());
    // The whole log is compared: the refusal has the same wording as in a box, but its lines end
    // in "\r\n".
    EXPECT_EQ(EndPipeline(), "Задание не выполнено:\r\nНедопустимый символ \" в параметре c_name\r\n");
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(Calls(), "");
}

}  // namespace
