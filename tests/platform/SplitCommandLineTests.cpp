/*
 * Feeds whole command lines to platform::SplitCommandLine and compares the arguments it returns
 * with a list written out by hand. One test takes a realistic long line, the other a table of
 * short lines, one quoting or backslash rule each. Both results pass through Shown, so a failure
 * prints the two splits as readable UTF-8 text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace {

using Arguments = std::vector<std::string>;

struct SplitCase {
    const char* pszLine;
    Arguments arguments;
};

// Brackets keep the borders visible: {"a b"} gives "[a b]" and {"a", "b"} gives "[a][b]". One
// empty argument gives "[]", while an empty list gives an empty text.
std::string Shown(const Arguments& arguments)
{
    std::string strShown;
    for (const std::string& strArgument : arguments)
        strShown += "[" + testsupport::Utf8(strArgument) + "]";
    return strShown;
}

TEST(SplitCommandLine, DesignerCommandLine)
{
    const std::string strLine =
        "\"C:\\Program Files\\1cv8\\bin\\1cv8.exe\" DESIGNER /F\"C:\\Базы\\Торговля\" /N\"Админ\" /P\"\" "
        "/Out\"DumpCfgFiles.txt\" /DumpConfigFiles \"C:\\dump\" -Module";
    // Quotes in the middle of an argument group text without starting a new one, so /F"C:\..."
    // stays one argument and loses its quotes. /P"" therefore ends as plain /P.
    const Arguments expected = {"C:\\Program Files\\1cv8\\bin\\1cv8.exe",
                                "DESIGNER",
                                "/FC:\\Базы\\Торговля",
                                "/NАдмин",
                                "/P",
                                "/OutDumpCfgFiles.txt",
                                "/DumpConfigFiles",
                                "C:\\dump",
                                "-Module"};
    EXPECT_EQ(Shown(platform::SplitCommandLine(strLine)), Shown(expected));
}

TEST(SplitCommandLine, RunTimeLibraryRules)
{
    const SplitCase cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"prog", {"prog"}},
        {"prog a b", {"prog", "a", "b"}},
        {"prog \t a\t\tb  ", {"prog", "a", "b"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog \"a b\"c d", {"prog", "a bc", "d"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"prog a\\b\\\\c", {"prog", "a\\b\\\\c"}},                // backslashes not before a quote
        {"prog a\\\\\\\\\"b c\"", {"prog", "a\\\\b c"}},        // 4 backslashes + quote: 2, quote toggles
        {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},                // 3 backslashes + quote: 1 and a quote
        {"prog a\\\"b c", {"prog", "a\"b", "c"}},              // 1 backslash + quote: a literal quote
        {"prog \"C:\\dump\\\\\" x", {"prog", "C:\\dump\\", "x"}},
        {"prog \"C:\\dump\\\" x", {"prog", "C:\\dump\" x"}},   // the quote is escaped: quoting goes on
        {"prog \"a\"\"b\"", {"prog", "a\"b"}},                 // "" inside quotes
        {"prog \"\"\"\"", {"prog", "\""}},
        {"prog a\"b\"\" c\"", {"prog", "ab\" c"}},
        {"prog \"unterminated arg", {"prog", "unterminated arg"}},
        // The program name: quotes group, backslashes are plain characters.
        {"\"C:\\dir\\\" arg", {"C:\\dir\\", "arg"}},
        {"C:\\\"Program Files\"\\x.exe y", {"C:\\Program Files\\x.exe", "y"}},
        {"\"C:\\Мои программы\\1cv8.exe\"", {"C:\\Мои программы\\1cv8.exe"}},
        {"prog\\\"x y", {"prog\\x y"}},
    };
    // The input line goes into the message because the rows have no names of their own.
    for (const SplitCase& c : cases)
        EXPECT_EQ(Shown(platform::SplitCommandLine(c.pszLine)), Shown(c.arguments)) << testsupport::Utf8(c.pszLine);
}

}  // namespace
