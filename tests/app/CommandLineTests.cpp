/*
 * Feeds argument lists to ParseZarnellCommandLine and ParseInfoRequest and compares the results
 * with tables of expected values, then checks the usage and version texts. Both table-driven
 * suites put a program name in front of a row's arguments, so the rows hold only what follows it.
 * A further parsing rule is pinned by adding a row, with no change to the test bodies. The usage
 * text is checked by fragments, the version text as a whole.
 */
#include <gtest/gtest.h>

#include "app/Usage.h"
#include "ui/MyZarnellApp.h"
#include "platform/Codepage.h"

namespace {

struct CommandLineCase {
    std::vector<std::string> aArgs;  // after the program name
    // Empty when the arguments name no project.
    std::string strName;
    bool bUnattended;
    // -1 goes with an empty strName: no argument was a project file.
    int nProjectArgument;  // counted with the program name as 0
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, YieldsNameAndSwitch)
{
    const CommandLineCase& c = GetParam();
    // The parser expects the program name as element 0. With {"/p", "x.ini"} the full list is
    // Zarnell.exe, /p, x.ini, hence the expected index 2.
    std::vector<std::string> aArguments{"Zarnell.exe"};
    aArguments.insert(aArguments.end(), c.aArgs.begin(), c.aArgs.end());
    const ZarnellCommandLine result = ParseZarnellCommandLine(aArguments);
    EXPECT_EQ(result.strProjectName, c.strName);
    EXPECT_EQ(result.bUnattended, c.bUnattended);
    EXPECT_EQ(result.nProjectArgument, c.nProjectArgument);
}

// The last known switch decides: "/p /pt" is attended, "/pt /p" unattended, and "/REGSERVER"
// cancels an earlier "/p" while "/unknown" leaves it standing. A switch counts after the name too.
// The first argument that is no switch becomes the name, so "b.ini" is ignored, and blanks, tabs
// and line ends are cut from both ends of it.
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
                      CommandLineCase{{"/p", "/DDE", "x.ini"}, "x.ini", true, 3},  // "dde" is case-sensitive
                      CommandLineCase{{"/p", "/unknown", "x.ini"}, "x.ini", true, 3},
                      CommandLineCase{{"a.ini", "b.ini"}, "a.ini", false, 1},
                      CommandLineCase{{"x.ini  "}, "x.ini", false, 1},
                      CommandLineCase{{"\t x.ini\r\n"}, "x.ini", false, 1}));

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
    for (const char* pszPart : {"zarnell /p ", "zarnell -p ", "--help", "--version", ".ini",
                                "Код завершения", "  0  ", "  1  ", "Zarnell.txt"})
        EXPECT_NE(strUsage.find(pszPart), std::string::npos) << pszPart;
    // "zarnell " is 8 characters long, so the first mention of the version has to start right
    // behind a leading program name.
    EXPECT_EQ(strUsage.find(ProgramVersion()), 8u);
}

TEST(VersionText, IsTheBuildsOneVersion)
{
    // The expected number comes from a macro and not from ProgramVersion(), so the test does not
    // compare the program's answer with itself.
    EXPECT_EQ(VersionText(), "zarnell " + std::string(ZARNELL_TEST_PROJECT_VERSION) + "\n");
}

}  // namespace
