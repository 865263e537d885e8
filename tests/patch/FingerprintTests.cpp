/*
 * Checks three text functions against tables of input and expected output: ModuleFingerprint,
 * NormalizeText and LeadingWhitespace. Each has its own fixture class, so its rows reach only its
 * own TEST_P body, while TextCase and PrintTo serve all three. A last test runs the functions in
 * turn on one string and compares it with a copy taken beforehand.
 */
#include <gtest/gtest.h>

#include <string>

#include "patch/Fingerprint.h"
#include "tests/patch/PatchFixture.h"
#include "tests/support/TestSupport.h"

using testsupport::Utf8;

namespace {

struct TextCase {
    const char* szName;
    std::string strText;
    std::string strExpected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase; without it a failing case would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

// n must not be negative: the cast to size_t would turn it into a huge length and the string
// constructor would throw.
std::string Zeros(int n)
{
    return std::string(static_cast<std::size_t>(n), '0');
}

class FingerprintCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(FingerprintCases, CountsAlphabetThenLength)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(Utf8(ModuleFingerprint(c.strText)), Utf8(c.strExpected));
}

// The expected text is 23 letter counts, then the counts of ( ) = ; and last the length, all in
// plain decimal without padding or separators. "(()==;;;" gives 23 zeros, then 2, 1, 2, 3 and the
// length 8. Empty text gives 28 zeros because its length adds one more digit, and twelve equal
// letters add "12", which makes the result longer.
INSTANTIATE_TEST_SUITE_P(
    Fingerprint, FingerprintCases,
    ::testing::Values(
        TextCase{"Empty", "", Zeros(28)},
        TextCase{"LatinOnlyCountsLength", "abc", Zeros(27) + "3"},
        TextCase{"OtherLatinSameFingerprint", "xyz", Zeros(27) + "3"},
        TextCase{"WorkedExample", "Итог = Сумма(А, Б);", "21010000100201001110000111119"},
        TextCase{"CrLfCountsInLength", "Итог = Сумма(А, Б);\r\n", "21010000100201001110000111121"},
        TextCase{"CapitalsWithoutSpaces", "ИТОГ=СУММА(А,Б);", "21010000100201001110000111116"},
        // Every capital of the alphabet folds onto its small letter; letters outside it (й х ч щ ъ
        // ы ь э ю ё, capitals included) count only in the length.
        TextCase{"AllCapitals", "АБВГДЕЖЗИКЛМНОПРСТУФЦШЯ", std::string(23, '1') + "0000" + "23"},
        TextCase{"LettersOutsideAlphabet", "йхчщъыьэюёЙХЧЩЪЫЬЭЮЁ", Zeros(27) + "20"},
        TextCase{"Punctuation", "(()==;;;", Zeros(23) + "2" + "1" + "2" + "3" + "8"},
        TextCase{"MultiDigitCounts", std::string(12, 'а') + "б", "121" + Zeros(25) + "13"}),
    patchtest::CaseName());

class NormalizeCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(NormalizeCases, GivesComparisonForm)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(Utf8(NormalizeText(c.strText)), Utf8(c.strExpected));
}

// Blanks at the ends go before CR LF pairs become \xAE, so an outer line break leaves no mark.
// Inside the text spaces and tabs vanish, but a lone CR or LF, VT and FF stay.
INSTANTIATE_TEST_SUITE_P(
    Normalize, NormalizeCases,
    ::testing::Values(
        TextCase{"Empty", "", ""},
        TextCase{"ProcedureTwoLines", "  Процедура ПриЗаписи(Отказ)\r\n\tКонецПроцедуры  ",
                 "процедурапризаписи(отказ)\xAE" "конецпроцедуры"},
        TextCase{"SpacesInside", "Если  А = 1  Тогда", "еслиа=1тогда"},
        TextCase{"TrimsAllSixBlanksAtEnds", "\r\n\t\v\f x \f\v\t\r\n", "x"},
        TextCase{"NoLineMarkAtEnds", "\r\nа\r\n", "а"},
        TextCase{"LoneCrAndLfStay", "а\rб\nв", "а\rб\nв"},
        TextCase{"VtAndFfStayInside", "а\vб\fв", "а\vб\fв"},
        // The pair is replaced before spaces go, so a space between CR and LF keeps them apart.
        TextCase{"CrSpaceLfIsNoPair", "а\r \nб", "а\r\nб"},
        TextCase{"NoBreakSpaceIsNoBlank", "\xA0" "а\xA0", "\xA0" "а\xA0"},
        TextCase{"FoldsYoAndUkrainian", "ЁЇІЄҐЎ ABC", "ёїієґўabc"},
        TextCase{"EmptyLinesBetween", "а\r\n\r\n\r\nб", "а\xAE\xAE\xAE" "б"}),
    patchtest::CaseName());

class LeadingWhitespaceCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(LeadingWhitespaceCases, GivesPrefix)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(LeadingWhitespace(c.strText), c.strExpected);
}

// Text made only of blanks yields an empty prefix, not the whole text. Line breaks before the
// first code character belong to the prefix, as in "\r\n  Код();".
INSTANTIATE_TEST_SUITE_P(
    Leading, LeadingWhitespaceCases,
    ::testing::Values(TextCase{"Empty", "", ""}, TextCase{"BlankOnly", " \t\r\n", ""},
                      TextCase{"TwoTabs", "\t\tА = 1;", "\t\t"},
                      TextCase{"CrLfAndSpaces", "\r\n  Код();", "\r\n  "},
                      TextCase{"NoIndent", "Код();\r\n  ", ""},
                      TextCase{"NoBreakSpaceEndsPrefix", " \xA0 x", " "}),
    patchtest::CaseName());

TEST(Fingerprint, LeavesArgumentUnchanged)
{
    // The sample has leading spaces, capitals and a final CR LF, so trimming or folding in place
    // would show up in the comparison.
    const std::string strText = "  ИТОГ = 1;\r\n";
    const std::string strCopy = strText;
    ModuleFingerprint(strText);
    NormalizeText(strText);
    LeadingWhitespace(strText);
    EXPECT_EQ(strText, strCopy);
}

}  // namespace
