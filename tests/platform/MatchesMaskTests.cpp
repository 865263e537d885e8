/*
 * Runs each row of a table through MatchesMask as a test of its own. The rows require that case is
 * ignored, in Cyrillic too, that a mask covers the whole name, and that ? takes one character, not
 * one byte.
 */
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace {

struct MaskCase {
    const char* pszName;
    const char* pszMask;
    bool bMatches;
};

// A mask's ".*" may match nothing: "*.*" takes "noext" and "abc.*" takes "abc", but not "abcd".
// The long row of a's has no match and makes a matcher that backtracks over every star try many
// splits.
const MaskCase kMaskCases[] = {
    {"a.txt", "*.*", true},
    {"noext", "*.*", true},
    {"noext", "*", true},
    {".hidden", "*", true},
    {"a.txt", "*.txt", true},
    {"a.TXT", "*.txt", true},
    {"ДОКУМЕНТ.txt", "*.TXT", true},
    {"документ.txt", "ДОКУМЕНТ.*", true},
    {"Ёлка.txt", "ёлка.txt", true},
    {"Модуль.txt0", "*.txt0", true},
    {"Модуль.TXT0", "*.txt0", true},
    {"Модуль.txt", "*.txt0", false},
    {"Модуль.txt00", "*.txt0", false},
    {"a.txt", "*.txt*", true},
    {"a.txt0", "*.txt*", true},
    {"a.TXT1", "*.txt*", true},
    {"a.LOAD", "*.txt*", false},
    {"a.tx", "*.txt*", false},
    {"Справочник.txt.LOAD", "*.txt*", true},
    {"abc", "a?c", true},
    {"ac", "a?c", false},
    {"abbc", "a?c", false},
    {"Жук", "?ук", true},
    {"abc", "abc.*", true},
    {"abc.d", "abc.*", true},
    {"abcd", "abc.*", false},
    {"a.b.c", "*.c", true},
    {"abc", "", false},
    {"", "", true},
    {"aaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*c", false},
    {"mississippi", "m*iss*ppi", true},
    {"DumpCfgFiles.txt", "*.txt", true},
};

class MatchesMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MatchesMaskTest, AsWindowsMatches)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(platform::MatchesMask(c.pszName, c.pszMask), c.bMatches)
        << testsupport::Utf8(c.pszName) << " vs " << testsupport::Utf8(c.pszMask);
}

// Tests are numbered by row from 0, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, MatchesMaskTest, ::testing::ValuesIn(kMaskCases));

}  // namespace
