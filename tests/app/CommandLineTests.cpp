#include <gtest/gtest.h>

#include "app/Usage.h"
#include "ui/MyZarnellApp.h"
#include "platform/Codepage.h"

namespace {

struct CommandLineCase {
    std::vector<std::string> aArgs;  // after the program name
    std::string strName;
    bool bUnattended;
    int nProjectArgument;  // counted with the program name as 0
    // An unattended run with an argument that means nothing to the program is refused.
    bool bRefused = false;
};

void ExpectParsed(const CommandLineCase& c, SlashArguments slash)
{
    std::vector<std::string> aArguments{"Zarnell.exe"};
    aArguments.insert(aArguments.end(), c.aArgs.begin(), c.aArgs.end());
    const ZarnellCommandLine result = ParseZarnellCommandLine(aArguments, slash);
    EXPECT_EQ(result.strProjectName, c.strName);
    EXPECT_EQ(result.bUnattended, c.bUnattended);
    EXPECT_EQ(result.nProjectArgument, c.nProjectArgument);
    EXPECT_EQ(!result.strRefusal.empty(), c.bRefused) << result.strRefusal;
}

// The Windows build: every argument that begins with "/" is a switch.
class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, YieldsNameAndSwitch)
{
    ExpectParsed(GetParam(), SlashArguments::Switches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(CommandLineCase{{}, "", false, -1},
                      CommandLineCase{{"/p"}, "", true, -1},
                      CommandLineCase{{"/p", "x.ini"}, "x.ini", true, 2},
                      CommandLineCase{{"-p", "x.ini"}, "x.ini", true, 2},
                      CommandLineCase{{"x.ini", "/p"}, "x.ini", true, 1},
                      CommandLineCase{{"/P", "x.ini"}, "x.ini", false, 2},
                      CommandLineCase{{"/pt", "x.ini"}, "x.ini", false, 2},
                      CommandLineCase{{"/p", "/pt", "x.ini"}, "x.ini", false, 3},
                      CommandLineCase{{"/pt", "/p", "x.ini"}, "x.ini", true, 3},
                      CommandLineCase{{"/p", "/REGSERVER", "x.ini"}, "x.ini", false, 3},
                      CommandLineCase{{"/p", "/DDE", "x.ini"}, "x.ini", true, 3, true},  // "dde" is case-sensitive
                      CommandLineCase{{"/p", "/unknown", "x.ini"}, "x.ini", true, 3, true},
                      CommandLineCase{{"a.ini", "b.ini"}, "a.ini", false, 1},
                      CommandLineCase{{"x.ini  "}, "x.ini", false, 1},
                      CommandLineCase{{"\t x.ini\r\n"}, "x.ini", false, 1},
                      CommandLineCase{{"/p", "/srv/1c/trade.ini"}, "", true, -1},
                      CommandLineCase{{"/srv/1c/trade.ini", "/p", "x.ini"}, "x.ini", true, 3, true},
                      // A second name in a window start is ignored, in an unattended one refused.
                      CommandLineCase{{"/p", "a.ini", "b.ini"}, "a.ini", true, 2, true},
                      CommandLineCase{{"/p", "x.ini", "--dryrun"}, "x.ini", true, 2, true},
                      CommandLineCase{{"/p", "x.ini", "-x"}, "x.ini", true, 2, true},
                      CommandLineCase{{"/p", "x.ini", "--help", "--version"}, "x.ini", true, 2},
                      CommandLineCase{{"/p", "x.ini", "--progress", "--quiet"}, "x.ini", true, 2},
                      CommandLineCase{{"--dry-run", "/p", "x.ini"}, "x.ini", true, 3},
                      CommandLineCase{{"x.ini", "--dry-run"}, "x.ini", false, 1, true},
                      CommandLineCase{{"x.ini", "--dryrun"}, "x.ini", false, 1}));

// The Linux build: "/" and exactly a switch the program knows is that switch; any other argument
// that begins with "/" is a name, an absolute path.
class LinuxCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(LinuxCommandLineTest, YieldsNameAndSwitch)
{
    ExpectParsed(GetParam(), SlashArguments::KnownSwitches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxCommandLineTest,
    ::testing::Values(CommandLineCase{{"/p", "/srv/1c/trade.ini"}, "/srv/1c/trade.ini", true, 2},
                      CommandLineCase{{"-p", "/srv/1c/trade.ini"}, "/srv/1c/trade.ini", true, 2},
                      CommandLineCase{{"/srv/1c/trade.ini", "/p"}, "/srv/1c/trade.ini", true, 1},
                      CommandLineCase{{"/srv/1c/trade.ini", "-p"}, "/srv/1c/trade.ini", true, 1},
                      CommandLineCase{{"/p", "/p.ini"}, "/p.ini", true, 2},
                      CommandLineCase{{"/p", "x.ini"}, "x.ini", true, 2},
                      CommandLineCase{{"x.ini", "/p"}, "x.ini", true, 1},
                      CommandLineCase{{"/p"}, "", true, -1},
                      CommandLineCase{{"/pt", "/srv/x.ini"}, "/srv/x.ini", false, 2},
                      CommandLineCase{{"/p", "/pt", "x.ini"}, "x.ini", false, 3},
                      CommandLineCase{{"/pt", "/p", "x.ini"}, "x.ini", true, 3},
                      CommandLineCase{{"/p", "/dde", "x.ini"}, "x.ini", false, 3},
                      CommandLineCase{{"/p", "/ddenoshow", "/pt", "/p", "x.ini"}, "x.ini", true, 5},
                      CommandLineCase{{"/p", "/REGSERVER", "x.ini"}, "x.ini", false, 3},
                      CommandLineCase{{"/p", "/UnregisterPerUser", "x.ini"}, "x.ini", false, 3},
                      // Not exactly a known switch: a name, so the first of them is the project.
                      CommandLineCase{{"/P", "x.ini"}, "/P", false, 1},
                      CommandLineCase{{"/p", "/DDE", "x.ini"}, "/DDE", true, 2, true},
                      CommandLineCase{{"/p", "/unknown", "x.ini"}, "/unknown", true, 2, true},
                      CommandLineCase{{"/p", "/pp", "x.ini"}, "/pp", true, 2, true},
                      CommandLineCase{{"/p", "/p/x.ini"}, "/p/x.ini", true, 2},
                      CommandLineCase{{"/p", "/"}, "/", true, 2},
                      CommandLineCase{{"/p", "/ x.ini"}, "/ x.ini", true, 2},
                      // "-" begins a switch whatever follows, as before.
                      CommandLineCase{{"-p", "-unknown", "x.ini"}, "x.ini", true, 3, true},
                      CommandLineCase{{"/p", "-pt", "/srv/x.ini"}, "/srv/x.ini", false, 3},
                      // The value of a "--set" is never a name, whatever it begins with.
                      CommandLineCase{{"/p", "--set", "c_report=/srv/ci.xml", "x.ini"}, "x.ini", true, 4},
                      CommandLineCase{{"/p", "/srv/x.ini", "/x"}, "/srv/x.ini", true, 2, true}));

// The refusals of an unattended start, word for word, and the settings a run gets.
struct SetCase {
    std::vector<std::string> aArgs;  // after the program name
    std::string strRefusal;          // empty: the run may go on
    SettingOverrides overrides = {};  // what it sets, when it may
};

class SetArgumentTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetArgumentTest, SetsOnlyWhatTheProjectFileKnows)
{
    std::vector<std::string> aArguments{"zarnell"};
    aArguments.insert(aArguments.end(), GetParam().aArgs.begin(), GetParam().aArgs.end());
    const ZarnellCommandLine result = ParseZarnellCommandLine(aArguments, SlashArguments::KnownSwitches);
    EXPECT_EQ(result.strRefusal, GetParam().strRefusal);
    if (!GetParam().strRefusal.empty())
        return;
    ASSERT_EQ(result.overrides.size(), GetParam().overrides.size());
    for (std::size_t i = 0; i < result.overrides.size(); ++i) {
        EXPECT_EQ(result.overrides[i].strKey, GetParam().overrides[i].strKey) << i;
        EXPECT_EQ(result.overrides[i].strValue, GetParam().overrides[i].strValue) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetArgumentTest,
    ::testing::Values(
        // Two arguments or one, before the name or after it; the value is everything after the
        // first "=", empty included; the name in the file's own spelling whatever case it came in.
        SetCase{{"/p", "x.ini", "--set", "n_timeout=60"}, "", {{"n_timeout", "60"}}},
        SetCase{{"--set=c_report=ci.xml", "/p", "x.ini"}, "", {{"c_report", "ci.xml"}}},
        SetCase{{"/p", "--set", "c_path_mod=a=b", "x.ini", "--set", "b_update="},
                "",
                {{"c_path_mod", "a=b"}, {"b_update", ""}}},
        SetCase{{"/p", "x.ini", "--set", "B_Dump=1", "--set", "c_pasw_env=ZARNELL_PASSWORD"},
                "",
                {{"b_dump", "1"}, {"c_pasw_env", "ZARNELL_PASSWORD"}}},
        SetCase{{"/p", "x.ini", "--set", "c_uc=a", "--set", "c_name=u", "--set", "b_terminate=1", "--set", "c_path_exe=e",
                 "--set", "c_path_1cd=d", "--set", "c_path_cfg=c", "--set", "b_loadcf=0", "--set", "b_insert=0",
                 "--set", "b_load=0", "--set", "b_check=0"},
                "",
                {{"c_uc", "a"}, {"c_name", "u"}, {"b_terminate", "1"}, {"c_path_exe", "e"}, {"c_path_1cd", "d"},
                 {"c_path_cfg", "c"}, {"b_loadcf", "0"}, {"b_insert", "0"}, {"b_load", "0"}, {"b_check", "0"}}},
        SetCase{{"/p", "x.ini", "--set"}, "Параметр --set без значения ИМЯ=ЗНАЧЕНИЕ"},
        SetCase{{"/p", "x.ini", "--set", "n_timeout"}, "Параметр --set \"n_timeout\" не имеет вида ИМЯ=ЗНАЧЕНИЕ"},
        SetCase{{"/p", "x.ini", "--set=n_timeout"}, "Параметр --set \"n_timeout\" не имеет вида ИМЯ=ЗНАЧЕНИЕ"},
        SetCase{{"/p", "x.ini", "--set", "=60"}, "Параметр --set \"=60\" не называет настройку"},
        SetCase{{"/p", "x.ini", "--set", "n_timeot=60"},
                "Параметр --set \"n_timeot=60\": настройки n_timeot нет в разделе [values] файла проекта"},
        // Only "values" has settings: the tasks and the header are not for a command line.
        SetCase{{"/p", "x.ini", "--set", "ver=2"}, "Параметр --set \"ver=2\": настройки ver нет в разделе [values] файла проекта"},
        SetCase{{"/p", "x.ini", "--set", "C_PASW=secret"},
                "Пароль не задается в командной строке (--set C_PASW), ее видит каждый пользователь компьютера: задайте "
                "в параметре c_pasw_env имя переменной окружения, которая хранит пароль"},
        SetCase{{"/p", "x.ini", "--set", "n_timeout=1", "--set", "N_TIMEOUT=2"},
                "Параметр --set: настройка n_timeout задана дважды"},
        // The first argument that means nothing is the one named.
        SetCase{{"/p", "x.ini", "--dryrun", "b.ini"}, "Неизвестный параметр командной строки \"--dryrun\""},
        SetCase{{"/p", "x.ini", "b.ini", "--dryrun"},
                "Лишний параметр командной строки \"b.ini\": файл проекта уже назван (\"x.ini\")"},
        // A window start has no run for a setting of one run.
        SetCase{{"x.ini", "--set", "n_timeout=60"},
                "Параметр --set действует только при запуске без окна (/p и имя проекта)"},
        SetCase{{"/p", "--set", "n_timeout=60"}, "Параметр --set действует только при запуске без окна (/p и имя проекта)"},
        SetCase{{"/p", "x.ini", "/pt", "--set", "n_timeout=60"},
                "Параметр --set действует только при запуске без окна (/p и имя проекта)"},
        // Nor for a preview: the window has its button.
        SetCase{{"x.ini", "--dry-run"}, "Параметр --dry-run действует только при запуске без окна (/p и имя проекта); "
                                        "в окне предварительный просмотр запускает кнопка \"Просмотр изменений\""},
        SetCase{{"/p", "--dry-run"}, "Параметр --dry-run действует только при запуске без окна (/p и имя проекта); "
                                     "в окне предварительный просмотр запускает кнопка \"Просмотр изменений\""}));

TEST(DryRunSwitch, SelectsThePreviewOfAnUnattendedRun)
{
    EXPECT_TRUE(ParseZarnellCommandLine({"zarnell", "/p", "x.ini", "--dry-run"}).bDryRun);
    EXPECT_FALSE(ParseZarnellCommandLine({"zarnell", "/p", "x.ini"}).bDryRun);
    // A misspelling is refused, never taken for a real run.
    EXPECT_NE(ParseZarnellCommandLine({"zarnell", "/p", "x.ini", "--dry_run"}).strRefusal, "");
}

// A value that lost letters to code page 1251 would set another path or name than the one given.
TEST(SetArgument, AValueOutsideCodePage1251IsRefused)
{
    const std::vector<std::string> aArgs{"zarnell", "/p", "x.ini", "--set", "c_path_mod=?"};
    EXPECT_EQ(ParseZarnellCommandLine(aArgs, SlashArguments::KnownSwitches, {true, true, true, true, false}).strRefusal,
              "Параметр --set \"c_path_mod=?\" содержит символы, которых нет в кодовой странице 1251 (показаны знаком "
              "\"?\")");
    EXPECT_EQ(ParseZarnellCommandLine(aArgs, SlashArguments::KnownSwitches, {true, true, true, true, true}).strRefusal, "");
    const std::vector<std::string> aOneArg{"zarnell", "/p", "x.ini", "--set=c_path_mod=?"};
    EXPECT_NE(ParseZarnellCommandLine(aOneArg, SlashArguments::KnownSwitches, {true, true, true, false}).strRefusal, "");
}

TEST(ProgressSwitch, TheLastOfProgressAndQuietCounts)
{
    const struct {
        std::vector<std::string> aArgs;
        ProgressOutput progress;
    } aCases[] = {
        {{"zarnell", "/p", "x.ini"}, ProgressOutput::Auto},
        {{"zarnell", "/p", "x.ini", "--progress"}, ProgressOutput::On},
        {{"zarnell", "--quiet", "/p", "x.ini"}, ProgressOutput::Off},
        {{"zarnell", "--quiet", "/p", "x.ini", "--progress"}, ProgressOutput::On},
        {{"zarnell", "--progress", "/p", "x.ini", "--quiet"}, ProgressOutput::Off},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(ParseZarnellCommandLine(c.aArgs).progress, c.progress) << c.aArgs.size();
}

TEST(CommandLineSettingsLine, NamesEachSettingWithSecretsMasked)
{
    EXPECT_EQ(CommandLineSettingsLine({}), "");
    EXPECT_EQ(CommandLineSettingsLine({{"c_report", "ci.xml"}, {"c_uc", "patch-2026"}, {"c_pasw_env", "PASS"}}),
              "Настройки из командной строки: c_report=ci.xml, c_uc=****, c_pasw_env=PASS\n");
    EXPECT_EQ(CommandLineSettingsLine({{"c_uc", ""}}), "Настройки из командной строки: c_uc=****\n");
}

// Each build has its system's rule.
TEST(CommandLineOfThisSystem, SlashArgumentsFollowTheSystem)
{
#ifdef _WIN32
    EXPECT_EQ(SlashArgumentsOfThisSystem(), SlashArguments::Switches);
#else
    EXPECT_EQ(SlashArgumentsOfThisSystem(), SlashArguments::KnownSwitches);
#endif
    const ZarnellCommandLine result = ParseZarnellCommandLine({"zarnell", "/p", "/srv/1c/trade.ini"});
    EXPECT_EQ(result.strProjectName, SlashArgumentsOfThisSystem() == SlashArguments::Switches ? "" : "/srv/1c/trade.ini");
}

struct InfoRequestCase {
    std::vector<std::string> aArgs;  // after the program name
    InfoRequest request;
};

class InfoRequestTest : public ::testing::TestWithParam<InfoRequestCase> {};

TEST_P(InfoRequestTest, TellsHelpAndVersionFromARun)
{
    std::vector<std::string> aArguments{"zarnell"};
    aArguments.insert(aArguments.end(), GetParam().aArgs.begin(), GetParam().aArgs.end());
    EXPECT_EQ(ParseInfoRequest(aArguments), GetParam().request);
}

// Help is expected even when "--version" comes first, and either option is found behind ordinary
// run arguments. Only the exact spelling counts: "--help=x" asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoRequestTest,
    ::testing::Values(InfoRequestCase{{}, InfoRequest::None},
                      InfoRequestCase{{"/p", "x.ini"}, InfoRequest::None},
                      InfoRequestCase{{"--help"}, InfoRequest::Help},
                      InfoRequestCase{{"--version"}, InfoRequest::Version},
                      InfoRequestCase{{"/p", "x.ini", "--version"}, InfoRequest::Version},
                      InfoRequestCase{{"--version", "--help"}, InfoRequest::Help},
                      InfoRequestCase{{"--HELP"}, InfoRequest::None},  // long options are case-sensitive
                      InfoRequestCase{{"-help"}, InfoRequest::None},   // a shell switch, as on Windows
                      InfoRequestCase{{"-h"}, InfoRequest::None},
                      InfoRequestCase{{"--help=x"}, InfoRequest::None}));

TEST(UsageText, NamesBothFormsTheExitCodesAndTheLog)
{
    const std::string strUsage = UsageText();
    for (const char* pszPart : {"zarnell /p ", "zarnell -p ", "--help", "--version", "--set ИМЯ=ЗНАЧЕНИЕ", "--set=",
                                "--progress", "--quiet", "--dry-run", "Zarnell.diff", "c_pasw_env", ".ini",
                                "Код завершения", "  0  ", "  1  ", "Zarnell.txt"})
        EXPECT_NE(strUsage.find(pszPart), std::string::npos) << pszPart;
    EXPECT_EQ(strUsage.find(ProgramVersion()), 8u);
}

TEST(VersionText, IsTheBuildsOneVersion)
{
    // The expected number comes from a macro and not from ProgramVersion(), so the test does not
    // compare the program's answer with itself.
    EXPECT_EQ(VersionText(), "zarnell " + std::string(ZARNELL_TEST_PROJECT_VERSION) + "\n");
}

}  // namespace
