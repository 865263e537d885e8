/*
 * Checks the conversions between code page 1251, UTF-8, UTF-16 and OEM 866, and the 1251 case
 * mapping. Full round trips over the 256 byte values show that nothing is lost, and tables of
 * chosen values pin down single mappings and the treatment of bad input. The replacement rule runs
 * through many tests: a character the target lacks gives one replacement, while malformed UTF-8
 * gives one for each byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Codepage.h"

namespace {

using namespace platform;

std::string AllBytes()
{
    std::string strBytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. The NUL at the front is part of the test: the conversions must go by the string's
    // length.
    for (int i = 0; i < 256; ++i)
        strBytes += static_cast<char>(i);
    return strBytes;
}

TEST(Codepage, EveryByteOf1251SurvivesUtf8)
{
    const std::string strUtf8 = Cp1251ToUtf8(AllBytes());
    EXPECT_TRUE(IsValidUtf8(strUtf8));
    EXPECT_EQ(Utf8ToCp1251(strUtf8), AllBytes());
}

TEST(Codepage, EveryByteOf1251SurvivesUtf16)
{
    const std::u16string strUtf16 = Cp1251ToUtf16(AllBytes());
    // Every 1251 character lies in the basic plane, so each byte makes exactly one unit and no
    // surrogate pairs.
    ASSERT_EQ(strUtf16.size(), 256u);
    EXPECT_EQ(Utf16ToCp1251(strUtf16), AllBytes());
    EXPECT_EQ(Utf16ToUtf8(strUtf16), Cp1251ToUtf8(AllBytes()));
    EXPECT_EQ(Utf8ToUtf16(Cp1251ToUtf8(AllBytes())), strUtf16);
}

TEST(Codepage, CodePointsOfSelectedBytes)
{
    struct Case {
        unsigned char ch;
        char32_t cp;
    };
    // Byte 98 has no character assigned in 1251 and is mapped to U+0098, which lets the round
    // trips cover it as well.
    const Case cases[] = {
        {0x41, U'A'},     {0x80, 0x0402}, {0x88, 0x20AC}, {0x98, 0x0098}, {0xA8, 0x0401},
        {0xAE, 0x00AE},   {0xB9, 0x2116}, {0xC0, 0x0410}, {0xE0, 0x0430}, {0xFF, 0x044F},
        {0xA5, 0x0490},   {0xB4, 0x0491},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1251ToCodePoint(c.ch), c.cp) << int(c.ch);
        unsigned char ch = 0;
        EXPECT_TRUE(CodePointToCp1251(c.cp, ch));
        EXPECT_EQ(ch, c.ch);
    }
    unsigned char ch = 0;
    EXPECT_FALSE(CodePointToCp1251(0x263A, ch));
    // A code point above FFFF must be refused as a whole and not be cut to its low 16 bits, F600.
    EXPECT_FALSE(CodePointToCp1251(0x1F600, ch));
}

TEST(Codepage, RussianTextToUtf8)
{
    EXPECT_EQ(Cp1251ToUtf8("Ёж"), "\xD0\x81\xD0\xB6");
    EXPECT_EQ(Utf8ToCp1251("\xD0\x81\xD0\xB6"), "Ёж");
    // The literal is split because the "b" would otherwise be read as a further hex digit of the
    // escape. The three bytes are one well-formed character and give a single "?".
    EXPECT_EQ(Utf8ToCp1251("a\xE2\x98\xBA" "b"), "a?b");  // U+263A is not in 1251
    EXPECT_EQ(Utf8ToCp1251("\xF0\x9F\x98\x80", '#'), "#");
}

TEST(Codepage, MalformedUtf8)
{
    struct Case {
        const char* pszBytes;
        const char* pszCp1251;
    };
    // Each bad byte gives its own "?", so the overlong "\xC0\x80" gives two. Decoding picks up
    // again at the next good byte: the "z" after the cut-off E2 82 is kept and not swallowed as a
    // continuation.
    const Case cases[] = {
        {"\xC0\x80", "??"},              // overlong NUL
        {"\xE0\x80\xAF", "???"},         // overlong '/'
        {"\xED\xA0\x80", "???"},         // surrogate D800
        {"\xF4\x90\x80\x80", "????"},    // above U+10FFFF
        {"\xE2\x82", "??"},              // cut short at the end
        {"\xE2\x82z", "??z"},            // cut short before a character
        {"a\x80" "b", "a?b"},            // stray continuation byte
        {"\xFF\xFE", "??"},
        {"\xF8\x88\x80\x80\x80", "?????"},  // five-byte form
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(IsValidUtf8(c.pszBytes)) << c.pszCp1251;
        EXPECT_EQ(Utf8ToCp1251(c.pszBytes), c.pszCp1251);
    }
    // Towards UTF-16 the replacement is U+FFFD and not "?", again one for each byte.
    EXPECT_EQ(Utf8ToUtf16("a\xC0\x80"), (std::u16string{u'a', 0xFFFD, 0xFFFD}));
}

TEST(Codepage, WellFormedUtf8)
{
    // The last entries sit on the borders of what is allowed: ED 9F BF is U+D7FF and EE 80 80 is
    // U+E000, the neighbours of the surrogate range, and F4 8F BF BF is U+10FFFF, the highest code
    // point.
    const char* const valid[] = {"", "abc", "\xD0\x96", "\xEF\xBB\xBF", "\xED\x9F\xBF", "\xEE\x80\x80",
                                 "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"};
    for (const char* pszBytes : valid)
        EXPECT_TRUE(IsValidUtf8(pszBytes)) << pszBytes;
}

TEST(Codepage, SurrogatesOfUtf16)
{
    const std::u16string strPair = u"\U0001F600";
    EXPECT_EQ(Utf16ToUtf8(strPair), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), strPair);
    EXPECT_EQ(Utf16ToCp1251(strPair), "?");
    const std::u16string strLone{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    EXPECT_EQ(Utf16ToCp1251(strLone), "a?b?");
    EXPECT_EQ(Utf16ToUtf8(strLone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(Codepage, Oem866)
{
    EXPECT_EQ(Cp1251ToOem866("C:\\Работа"), std::string("C:\\\x90\xA0\xA1\xAE\xE2\xA0"));
    EXPECT_EQ(Cp1251ToOem866("Ёё№"), "\xF0\xF1\xFC");
    // Towards 866 the default replacement is "#", while the way back uses "?".
    EXPECT_EQ(Cp1251ToOem866("€‰Ђ"), "###");  // 866 has none of them
    EXPECT_EQ(Cp1251ToOem866("€", '_'), "_");
    EXPECT_EQ(Oem866ToCp1251("\x90\xA0\xA1\xAE\xE2\xA0"), "Работа");
    EXPECT_EQ(Oem866ToCp1251("\xB0\xC4"), "??");  // box drawing
    const std::string strLetters = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    EXPECT_EQ(Oem866ToCp1251(Cp1251ToOem866(strLetters)), strLetters);
}

TEST(Codepage, LetterCaseOf1251)
{
    struct Pair {
        unsigned char upper;
        unsigned char lower;
    };
    // The first 15 pairs apart from the basic alphabet are spread irregularly: A8 and B8 are 16
    // apart, but B2 and B3 only 1. No fixed offset could cover them.
    const Pair pairs[] = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
        {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
        {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}, {'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0},
        {0xDF, 0xFF}, {0xC5, 0xE5},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(ToLower1251(p.upper), p.lower) << int(p.upper);
        EXPECT_EQ(ToUpper1251(p.lower), p.upper) << int(p.lower);
        EXPECT_EQ(ToLower1251(p.lower), p.lower);
        EXPECT_EQ(ToUpper1251(p.upper), p.upper);
    }
    // Counting the bytes that change also catches pairs missing from the table or added by
    // mistake. The sum is 73.
    int nChanged = 0;
    for (int i = 0; i < 256; ++i) {
        const auto ch = static_cast<unsigned char>(i);
        if (ToLower1251(ch) != ch) {
            ++nChanged;
            EXPECT_EQ(ToUpper1251(ToLower1251(ch)), ch) << i;
        }
    }
    EXPECT_EQ(nChanged, 26 + 32 + 15);  // Latin, А–Я, the other Cyrillic capitals
    const unsigned char unchanged[] = {'1', '_', 0x98, 0xB5, 0xB9, 0xAE, 0xBB};
    for (const unsigned char ch : unchanged) {
        EXPECT_EQ(ToLower1251(ch), ch);
        EXPECT_EQ(ToUpper1251(ch), ch);
    }
    EXPECT_EQ(UpperCase1251("Документ.Заказ.МодульОбъекта.txt"), "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.TXT");
    EXPECT_EQ(LowerCase1251("ЁЖИК Їжак"), "ёжик їжак");
}

// The exact conversions give the same text and tell whether anything was replaced.
TEST(Codepage, ExactConversionsTellWhatWasReplaced)
{
    const struct {
        std::string strUtf8;
        const char* pszCp1251;
        bool bExact;
    } aCases[] = {
        {"", "", true},
        {"\xD0\x81\xD0\xB6 \xE2\x84\x96", "Ёж №", true},
        {"\xD2\x9A\xD0\xB0\xD0\xB7\xD1\x8B\xD0\xBD\xD0\xB0", "?азына", false},  // "Қ" is not in 1251
        {"a\xF0\x9F\x98\x80", "a?", false},
        {"a\xC0\xAF", "a??", false},  // an overlong form decodes to nothing
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszCp1251);
        // The old content shows that the result replaces the target string and is not appended to
        // it, which matters most for the empty row.
        std::string strText = "old";
        EXPECT_EQ(Utf8ToCp1251Exact(c.strUtf8, strText), c.bExact);
        EXPECT_EQ(strText, c.pszCp1251);
        EXPECT_EQ(strText, Utf8ToCp1251(c.strUtf8));
        const std::u16string strUtf16 = Utf8ToUtf16(c.strUtf8);
        // Utf8ToUtf16 has already turned malformed bytes into U+FFFD, so only well-formed rows
        // give the UTF-16 conversion the same characters to judge.
        if (IsValidUtf8(c.strUtf8)) {
            strText = "old";
            EXPECT_EQ(Utf16ToCp1251Exact(strUtf16, strText), c.bExact);
            EXPECT_EQ(strText, c.pszCp1251);
        }
    }
    std::string strText;
    // A lone surrogate counts as replaced, so the text is filled in but the result is false.
    EXPECT_FALSE(Utf16ToCp1251Exact(std::u16string{u'a', char16_t(0xD800), u'b'}, strText));
    EXPECT_EQ(strText, "a?b");
    EXPECT_TRUE(Utf16ToCp1251Exact(u"\u0416", strText));
    EXPECT_EQ(strText, "Ж");
}

}  // namespace
