// The diff a preview writes for each module a task would change: its exact bytes, as other diff
// tools write them for the same lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ModuleDiff.h"
#include "platform/Codepage.h"

namespace app {
namespace {

const char kName[] = "ОбщийМодуль.Имя.Модуль.txt";
const std::string kBom = "\xEF\xBB\xBF";

// Lines 1 to n, "Строка 1" ... (code page 1251, without line ends).
std::vector<std::string> Numbered(int nLines)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= nLines; ++i)
        lines.push_back("Строка " + std::to_string(i));
    return lines;
}

// A module file as the Designer dumps it: UTF-8 with the mark, every line ending with CR LF.
std::string Dumped(const std::vector<std::string>& lines)
{
    std::string strText;
    for (const std::string& strLine : lines)
        strText += strLine + "\r\n";
    return kBom + platform::Cp1251ToUtf8(strText);
}

std::vector<std::string> Inserted(std::vector<std::string> lines, std::size_t nAt,
                                  const std::vector<std::string>& added)
{
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(nAt), added.begin(), added.end());
    return lines;
}

std::vector<std::string> Replaced(std::vector<std::string> lines, std::size_t nAt, const std::string& strLine)
{
    lines[nAt] = strLine;
    return lines;
}

// The section expected, written in code page 1251 here; the diff's bytes are UTF-8.
std::string Section(const std::string& strHunks)
{
    return platform::Cp1251ToUtf8(std::string("--- a/") + kName + "\n+++ b/" + kName + "\n" + strHunks);
}

struct DiffCase {
    const char* pszWhat;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::string strHunks;
};

class ModuleDiffCases : public ::testing::TestWithParam<DiffCase> {};

TEST_P(ModuleDiffCases, GivesTheUnifiedHunksOfTheChange)
{
    const DiffCase& test = GetParam();
    EXPECT_EQ(ModuleDiffSection(kName, Dumped(test.before), Dumped(test.after)), Section(test.strHunks))
        << test.pszWhat;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ModuleDiffCases,
    ::testing::Values(
        DiffCase{"one hunk: a block inserted in the middle", Numbered(10),
                 Inserted(Numbered(10), 5, {"\tВставка 1", "\tВставка 2"}),
                 "@@ -3,6 +3,8 @@\n Строка 3\n Строка 4\n Строка 5\n+\tВставка 1\n+\tВставка 2\n Строка 6\n"
                 " Строка 7\n Строка 8\n"},
        DiffCase{"two hunks: changes seven lines apart and more", Numbered(20),
                 Inserted(Replaced(Numbered(20), 2, "Строка 3 изменена"), 17, {"Новая"}),
                 "@@ -1,6 +1,6 @@\n Строка 1\n Строка 2\n-Строка 3\n+Строка 3 изменена\n Строка 4\n Строка 5\n"
                 " Строка 6\n"
                 "@@ -15,6 +15,7 @@\n Строка 15\n Строка 16\n Строка 17\n+Новая\n Строка 18\n Строка 19\n"
                 " Строка 20\n"},
        DiffCase{"changes six lines apart share one hunk", Numbered(20),
                 Replaced(Replaced(Numbered(20), 2, "X"), 9, "Y"),
                 "@@ -1,13 +1,13 @@\n Строка 1\n Строка 2\n-Строка 3\n+X\n Строка 4\n Строка 5\n Строка 6\n"
                 " Строка 7\n Строка 8\n Строка 9\n-Строка 10\n+Y\n Строка 11\n Строка 12\n Строка 13\n"},
        DiffCase{"changes seven lines apart are two hunks", Numbered(20),
                 Replaced(Replaced(Numbered(20), 2, "X"), 10, "Y"),
                 "@@ -1,6 +1,6 @@\n Строка 1\n Строка 2\n-Строка 3\n+X\n Строка 4\n Строка 5\n Строка 6\n"
                 "@@ -8,7 +8,7 @@\n Строка 8\n Строка 9\n Строка 10\n-Строка 11\n+Y\n Строка 12\n Строка 13\n"
                 " Строка 14\n"},
        DiffCase{"a change at the start of the module", Numbered(10), Inserted(Numbered(10), 0, {"// Заголовок"}),
                 "@@ -1,3 +1,4 @@\n+// Заголовок\n Строка 1\n Строка 2\n Строка 3\n"},
        DiffCase{"a change at the end of the module", Numbered(10), Inserted(Numbered(10), 10, {"КонецПроцедуры"}),
                 "@@ -8,3 +8,4 @@\n Строка 8\n Строка 9\n Строка 10\n+КонецПроцедуры\n"},
        DiffCase{"a one-line module: ranges of one line are a number alone", {"А"}, {"Б"},
                 "@@ -1 +1 @@\n-А\n+Б\n"}));

TEST(ModuleDiff, TheSameLinesGiveNoSection)
{
    EXPECT_EQ(ModuleDiffSection(kName, Dumped(Numbered(5)), Dumped(Numbered(5))), "");
    // The mark and the CR of the line ends are no part of a line: a module that job 2 wrote with
    // the mark, from a backup without it or with LF alone, shows no change of its own.
    const std::string strPlain = platform::Cp1251ToUtf8("Строка 1\nСтрока 2\n");
    EXPECT_EQ(ModuleDiffSection(kName, strPlain, Dumped({"Строка 1", "Строка 2"})), "");
}

TEST(ModuleDiff, ShowsLinesWithoutTheMarkOrTheCarriageReturn)
{
    const std::string strSection = ModuleDiffSection(kName, Dumped({"А"}), Dumped({"А", "Б"}));
    EXPECT_EQ(strSection, Section("@@ -1 +1,2 @@\n А\n+Б\n"));
    EXPECT_EQ(strSection.find('\r'), std::string::npos);
    EXPECT_EQ(strSection.find(kBom), std::string::npos);
    // The name is UTF-8 in the header lines.
    EXPECT_EQ(strSection.rfind(platform::Cp1251ToUtf8("--- a/ОбщийМодуль.Имя.Модуль.txt\n"), 0), 0u);
}

TEST(ModuleDiff, MarksALastLineWithoutItsLineEnd)
{
    const std::string strEnded = Dumped({"Строка 1", "Строка 2", "Строка 3"});
    const std::string strOpen = strEnded.substr(0, strEnded.size() - 2);
    EXPECT_EQ(ModuleDiffSection(kName, strEnded, strOpen),
              Section("@@ -1,3 +1,3 @@\n Строка 1\n Строка 2\n-Строка 3\n+Строка 3\n\\ No newline at end of file\n"));
    EXPECT_EQ(ModuleDiffSection(kName, strOpen, strEnded + Dumped({"Добавлено"}).substr(kBom.size())),
              Section("@@ -1,3 +1,4 @@\n Строка 1\n Строка 2\n-Строка 3\n\\ No newline at end of file\n+Строка 3\n"
                      "+Добавлено\n"));
}

TEST(ModuleDiff, ShowsEveryFormOfModuleAsUtf8)
{
    // Code page 1251 without a mark, and UTF-16 little endian with its mark.
    const std::string strCp1251 = "Строка\r\n";
    std::string strUtf16 = "\xFF\xFE";
    for (char16_t unit : platform::Cp1251ToUtf16("Строка\r\nНовая\r\n")) {
        strUtf16 += static_cast<char>(unit & 0xFF);
        strUtf16 += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(ModuleDiffSection(kName, strCp1251, strUtf16), Section("@@ -1 +1,2 @@\n Строка\n+Новая\n"));
}

TEST(ModuleDiff, AnEmptySideIsTheRangeBeforeTheFirstLine)
{
    EXPECT_EQ(ModuleDiffSection(kName, "", Dumped({"А"})), Section("@@ -0,0 +1 @@\n+А\n"));
}

}  // namespace
}  // namespace app
