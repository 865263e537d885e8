// The small text rules every layer shares: what counts as white space, trimming, the line mark of
// stored multi-line values, the decimal text of a number.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/TextValues.h"

using namespace std::string_literals;

TEST(TextValues, ExactlySixBytesAreBlank)
{
    std::string strBlank;
    for (int n = 0; n < 256; ++n) {
        if (IsBlank(static_cast<char>(n)))
            strBlank += static_cast<char>(n);
    }
    EXPECT_EQ(strBlank, "\t\n\v\f\r ") << "no byte from 0x80 up, not the no-break space 0xA0, not NUL";
}

TEST(TextValues, TrimRemovesBlanksAtTheEndsOnly)
{
    const struct {
        std::string strText;
        const char* pszTrim;
        const char* pszLeft;   // TrimLeft
        const char* pszRight;  // TrimRight
    } aCases[] = {
        {"", "", "", ""},
        {" \t\r\n\v\f", "", "", ""},
        {"a", "a", "a", "a"},
        {" \ta b\r\n", "a b", "a b\r\n", " \ta b"},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // the no-break space is no blank
        {"\r\nКод();\r\n", "Код();", "Код();\r\n", "\r\nКод();"},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(Trim(c.strText), std::string(c.pszTrim)) << c.strText;
        EXPECT_EQ(TrimLeft(c.strText), std::string(c.pszLeft)) << c.strText;
        EXPECT_EQ(TrimRight(c.strText), std::string(c.pszRight)) << c.strText;
    }
}

// A NUL inside a text is a byte like any other: trimming keeps it and what lies beyond it.
TEST(TextValues, TrimKeepsANulByteAndWhatFollowsIt)
{
    EXPECT_EQ(Trim(" a\x00" "b "s), "a\x00" "b"s);
    EXPECT_EQ(TrimLeft(" \x00 "s), "\x00 "s);
    EXPECT_EQ(TrimRight(" \x00 "s), " \x00"s);
}

TEST(TextValues, EveryCrLfIsOneLineMarkAndBack)
{
    const struct {
        const char* pszText;
        const char* pszEncoded;
    } aCases[] = {
        {"", ""},
        {"\r\n", "\xAE"},
        {"a\r\nb\r\n", "a\xAE" "b\xAE"},
        {"\r\n\r\n", "\xAE\xAE"},
        {"a\rb\nc", "a\rb\nc"},  // a lone CR or LF stays
        {"\n\r", "\n\r"},        // LF CR is no line end
        {"\r\r\n", "\r\xAE"},
        {"\r\n\n", "\xAE\n"},
        {"end\r", "end\r"},      // a CR at the very end has no LF to go with
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(EncodeLineMarks(c.pszText), c.pszEncoded) << c.pszText;
        EXPECT_EQ(DecodeLineMarks(c.pszEncoded), c.pszText) << c.pszText;
    }
}

// A "®" the user typed is a line mark once stored: it comes back as CR LF, and the mark is 0xAE.
TEST(TextValues, AMarkInTheTextComesBackAsALineEnd)
{
    EXPECT_EQ(kLineMark, '\xAE');
    EXPECT_EQ(DecodeLineMarks("Знак®"), "Знак\r\n");
    EXPECT_EQ(EncodeLineMarks("Знак®"), "Знак®");
}

TEST(TextValues, IntegersInDecimal)
{
    const struct {
        int nValue;
        const char* pszText;
    } aCases[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {1000000, "1000000"}, {INT_MAX, "2147483647"},
                  {INT_MIN, "-2147483648"}};
    for (const auto& c : aCases)
        EXPECT_EQ(IntToText(c.nValue), c.pszText) << c.pszText;
}

TEST(TextValues, TheRequiredFieldText)
{
    EXPECT_EQ(std::string(kRequiredField), "(обязательное поле)");
    // In code page 1251: "(" then "о" 0xEE.
    EXPECT_EQ(std::string(kRequiredField).substr(0, 2), "(\xEE");
}
