#include <gtest/gtest.h>

#include "ui/MyZarnellApp.h"
#include "platform/Codepage.h"

namespace {

struct CommandLineCase {
    std::vector<std::string> aArgs;  // after the program name
    std::string strName;
    bool bUnattended;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, YieldsNameAndSwitch)
{
    const CommandLineCase& c = GetParam();
    std::vector<std::string> aArguments{"Zarnell.exe"};
    aArguments.insert(aArguments.end(), c.aArgs.begin(), c.aArgs.end());
    const ZarnellCommandLine result = ParseZarnellCommandLine(aArguments);
    EXPECT_EQ(result.strProjectName, c.strName);
    EXPECT_EQ(result.bUnattended, c.bUnattended);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(CommandLineCase{{}, "", false},
                      CommandLineCase{{"/p"}, "", true},
                      CommandLineCase{{"/p", "x.ini"}, "x.ini", true},
                      CommandLineCase{{"-p", "x.ini"}, "x.ini", true},
                      CommandLineCase{{"x.ini", "/p"}, "x.ini", true},
                      CommandLineCase{{"/P", "x.ini"}, "x.ini", false},
                      CommandLineCase{{"/pt", "x.ini"}, "x.ini", false},
                      CommandLineCase{{"/p", "/pt", "x.ini"}, "x.ini", false},
                      CommandLineCase{{"/pt", "/p", "x.ini"}, "x.ini", true},
                      CommandLineCase{{"/p", "/REGSERVER", "x.ini"}, "x.ini", false},
                      CommandLineCase{{"/p", "/DDE", "x.ini"}, "x.ini", true},  // "dde" is case-sensitive
                      CommandLineCase{{"/p", "/unknown", "x.ini"}, "x.ini", true},
                      CommandLineCase{{"a.ini", "b.ini"}, "a.ini", false},
                      CommandLineCase{{"x.ini  "}, "x.ini", false},
                      CommandLineCase{{"\t x.ini\r\n"}, "x.ini", false}));

}  // namespace
