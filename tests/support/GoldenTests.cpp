// The golden file helper itself: what it reads, what it substitutes and what it shows when the
// bytes part.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Golden.h"

using testsupport::GoldenBytes;
using testsupport::GoldenForm;
using testsupport::MatchesGolden;
using testsupport::SameBytes;

namespace {

TEST(Golden, EqualBytesMatch)
{
    // Equal strings return before anything is split into lines, so two empty ones match as well.
    EXPECT_TRUE(SameBytes("a\r\nб\r\n", "a\r\nб\r\n"));
    EXPECT_TRUE(SameBytes("", ""));
}

TEST(Golden, LineEndDifferenceIsShownOnBothSides)
{
    // "one" with CR LF takes bytes 0 to 4 and "two" 5 to 7, so the sides part at byte 8, LF
    // against CR. The sizes are 5+4+7 and 5+5+7.
    const ::testing::AssertionResult result = SameBytes("one\r\ntwo\nthree\r\n", "one\r\ntwo\r\nthree\r\n");
    ASSERT_FALSE(result);
    const std::string strMessage = result.message();
    EXPECT_NE(strMessage.find("from byte 8 on, in line 2 (actual 16 bytes, expected 17)"), std::string::npos)
        << strMessage;
    EXPECT_NE(strMessage.find("both     line    1 | \"one\\r\\n\"  (ASCII)"), std::string::npos) << strMessage;
    EXPECT_NE(strMessage.find("expected line    2 | \"two\\r\\n\""), std::string::npos) << strMessage;
    EXPECT_NE(strMessage.find("actual   line    2 | \"two\\n\""), std::string::npos) << strMessage;
}

// A 1251 line is shown as its text (the message is UTF-8), with the bytes that show nothing as
// codes; a UTF-8 line as UTF-8; a shorter side ends visibly.
TEST(Golden, TextIsShownInItsFormAndInvisibleBytesAsCodes)
{
    ::testing::AssertionResult result = SameBytes("\xC0\r\n", "\xC0\r\n\xC1\xA0\x98\x01");
    ASSERT_FALSE(result);
    std::string strMessage = result.message();
    // C0 looks like the lead byte of a two-byte UTF-8 character, but CR cannot follow it, so the
    // line falls back to 1251.
    EXPECT_NE(strMessage.find("both     line    1 | \"\xD0\x90\\r\\n\"  (1251)"), std::string::npos) << strMessage;
    // A0 is a no-break space, 98 has no character in 1251 and 01 is a control, so all three appear
    // as codes after the letter.
    EXPECT_NE(strMessage.find("expected line    2 | \"\xD0\x91\\xA0\\x98\\x01\"  (1251)"), std::string::npos)
        << strMessage;
    // The actual side has one line, so its second place shows the end.
    EXPECT_NE(strMessage.find("actual   line    2 | <end>"), std::string::npos) << strMessage;

    // The leading EF BB BF decodes to U+FEFF, which cannot be seen and is therefore escaped, while
    // the letter behind it is shown.
    result = SameBytes("\xEF\xBB\xBF\xD0\x90\r\n", "\xEF\xBB\xBF\xD0\x91\r\n");
    ASSERT_FALSE(result);
    strMessage = result.message();
    EXPECT_NE(strMessage.find("actual   line    1 | \"\\uFEFF\xD0\x90\\r\\n\"  (UTF-8)"), std::string::npos)
        << strMessage;
}

TEST(Golden, Utf16LinesAreShownByUnits)
{
    // The length is given because the text holds zero bytes, at the first of which the constructor
    // would otherwise stop.
    const std::string strExpected("\x10\x04\r\0\n\0", 6);  // "А" CR LF, little-endian
    const std::string strActual("\x11\x04\r\0\n\0", 6);
    const ::testing::AssertionResult result = SameBytes(strActual, strExpected, GoldenForm::Utf16Le);
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("actual   line    1 | \"\xD0\x91\\r\\n\"  (UTF-16 LE)"),
              std::string::npos)
        << result.message();
}

TEST(Golden, PlaceholdersAreReplacedEverywhere)
{
    // One value fills both places in the file.
    EXPECT_EQ(GoldenBytes("support/data/placeholders.txt", {{"DIR", "C:\\Работа"}}),
              "path=C:\\Работа\r\nagain=C:\\Работа\r\n");
    EXPECT_TRUE(MatchesGolden("path=x\r\nagain=x\r\n", "support/data/placeholders.txt", {{"DIR", "x"}}));
    // Just the second line differs, so a replacement that reached both lines has to make this
    // fail.
    EXPECT_FALSE(MatchesGolden("path=x\r\nagain=y\r\n", "support/data/placeholders.txt", {{"DIR", "x"}}));
}

TEST(Golden, PlaceholdersOfUtf16FilesAreUtf16)
{
    // The 18 bytes are the mark FF FE and eight units: four letters, the equals sign, x, CR and
    // LF.
    const std::string strExpected = std::string("\xFF\xFE\x3F\x04\x43\x04\x42\x04\x4C\x04=\0x\0\r\0\n\0", 18);
    EXPECT_TRUE(MatchesGolden(strExpected, "support/data/placeholders-utf16le.txt", {{"DIR", "x"}},
                              GoldenForm::Utf16Le));
}

TEST(Golden, AMissingFileOrPlaceholderFails)
{
    // The macro turns the expected failure into a pass, and needs exactly one non-fatal failure
    // holding the given text. GoldenBytes must therefore return right after reporting an
    // unreadable file.
    EXPECT_NONFATAL_FAILURE(GoldenBytes("support/data/no-such-file.txt"), "cannot be read");
    EXPECT_NONFATAL_FAILURE(GoldenBytes("support/data/placeholders.txt", {{"NAME", "x"}}),
                            "holds no placeholder {{NAME}}");
}

}  // namespace
