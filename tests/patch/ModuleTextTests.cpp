#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/Fingerprint.h"
#include "patch/ModuleText.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "tests/patch/PatchFixture.h"
#include "tests/support/TestSupport.h"

using testsupport::Utf8;

using namespace std::string_literals;

namespace {

const std::string kUtf8Mark = "\xEF\xBB\xBF";
const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";

// Writes each unit byte by byte, so the result does not depend on the byte order of the machine.
// U+0430 becomes 30 04 in Utf16Le and 04 30 in the other order. No mark is added, and surrogates
// pass through unpaired or paired, which lets the tests build broken UTF-16.
std::string Utf16Bytes(const std::u16string& strWide, ModuleForm form)
{
    std::string strBytes;
    for (char16_t u : strWide) {
        const char chLow = static_cast<char>(u & 0xFF);
        const char chHigh = static_cast<char>(u >> 8);
        if (form == ModuleForm::Utf16Le) {
            strBytes += chLow;
            strBytes += chHigh;
        } else {
            strBytes += chHigh;
            strBytes += chLow;
        }
    }
    return strBytes;
}

// 1251 text in a UTF-16 form.
std::string Wide(const std::string& strCp1251, ModuleForm form)
{
    return Utf16Bytes(platform::Cp1251ToUtf16(strCp1251), form);
}

CModuleText TextOf(const std::string& strBytes)
{
    CModuleText text;
    text.SetBytes(strBytes);
    return text;
}

// Collects the lines as raw bytes of the file's own form, without their ends. NextLine starts from
// position 0 and itself steps over a mark, although nStart counts from the start of Bytes(), where
// the mark is still present.
std::vector<std::string> LinesOf(const CModuleText& text)
{
    std::vector<std::string> aLines;
    std::size_t nPos = 0;
    ModuleLine line;
    while (text.NextLine(nPos, line))
        aLines.push_back(text.Bytes().substr(line.nStart, line.nLength));
    return aLines;
}

// ---- the form of a file ------------------------------------------------------------------------

struct FormCase {
    const char* szName;
    std::string strBytes;
    ModuleForm form;
    // The mark found in the bytes, and below it the mark a writer would put out. They differ for
    // UTF-8 read without a mark, which gains one when written; UTF-16 without a mark stays
    // without.
    std::string strReadMark;
    std::string strWrittenMark;
};

void PrintTo(const FormCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

class FormCases : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormCases, DecidedFromFirstBytes)
{
    const FormCase& c = GetParam();
    const CModuleText text = TextOf(c.strBytes);
    EXPECT_EQ(text.Form(), c.form);
    EXPECT_EQ(text.ReadMark(), c.strReadMark);
    EXPECT_EQ(text.WrittenMark(), c.strWrittenMark);
}

// The 1251 text is told from UTF-8 because CF F0, its first two bytes, are no valid sequence. In
// the Cyrillic UTF-16 text without a mark only CR and LF contain a zero byte, as the letters all
// have 04 as their high byte. OddSizeWithNul passes its length of 7, since the literal would
// otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Form, FormCases,
    ::testing::Values(
        FormCase{"Utf8WithMark", kUtf8Mark + platform::Cp1251ToUtf8("Процедура\r\n"), ModuleForm::Utf8, kUtf8Mark, kUtf8Mark},
        FormCase{"Utf8WithoutMarkGetsIt", platform::Cp1251ToUtf8("Процедура\r\n"), ModuleForm::Utf8, "", kUtf8Mark},
        FormCase{"AsciiIsUtf8", "Procedure\r\n", ModuleForm::Utf8, "", kUtf8Mark},
        FormCase{"EmptyIsUtf8", "", ModuleForm::Utf8, "", kUtf8Mark},
        FormCase{"Cp1251", "Процедура\r\n", ModuleForm::Cp1251, "", ""},
        FormCase{"Utf16LeWithMark", kLeMark + Wide("Процедура\r\n", ModuleForm::Utf16Le), ModuleForm::Utf16Le, kLeMark, kLeMark},
        FormCase{"Utf16BeWithMark", kBeMark + Wide("Процедура\r\n", ModuleForm::Utf16Be), ModuleForm::Utf16Be, kBeMark, kBeMark},
        FormCase{"Utf16LeWithoutMark", Wide("Процедура\r\n", ModuleForm::Utf16Le), ModuleForm::Utf16Le, "", ""},
        FormCase{"Utf16BeWithoutMark", Wide("Procedure\r\n", ModuleForm::Utf16Be), ModuleForm::Utf16Be, "", ""},
        // A NUL in a file of odd size cannot be UTF-16: the bytes are taken as they are.
        FormCase{"OddSizeWithNul", std::string("ab\0c\r\n\xC0", 7), ModuleForm::Cp1251, "", ""}),
    patchtest::CaseName());

// ---- lines ---------------------------------------------------------------------------------------

struct LineCase {
    const char* szName;
    std::string strBody;                 // 1251 / ASCII text of the file after its mark
    std::vector<std::string> aLines;     // the lines as read
};

void PrintTo(const LineCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

// One table serves the byte forms and the wide forms. LF ends a line and takes at most one CR
// before it along, so "а\r\r\n" keeps one CR in the line. A CR as the last character of the text
// is dropped as well. Nothing follows a final LF, so "а\n" is one line, but "а\n\r" is two, the
// second empty.
const LineCase kLineCases[] = {
    {"Empty", "", {}},
    {"OneLineNoEnd", "а", {"а"}},
    {"Lf", "а\n", {"а"}},
    {"CrLf", "а\r\n", {"а"}},
    {"CrAtVeryEnd", "а\r", {"а"}},
    {"OnlyOneCrBelongsToEnd", "а\r\r\n", {"а\r"}},
    {"CrInsideStays", "а\rб\n", {"а\rб"}},
    {"CrAfterLastLfIsALine", "а\n\r", {"а", ""}},
    {"EmptyLines", "\n\r\n\n", {"", "", ""}},
    {"LastLineWithoutEnd", "а\r\nб", {"а", "б"}},
    {"MixedEnds", "а\nб\r\nв\rг", {"а", "б", "в\rг"}},
};

class ByteFormLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ByteFormLines, SplitAtLf)
{
    const LineCase& c = GetParam();
    // There is no mark here, so bodies of pure ASCII such as "\n\r\n\n" are in fact classified as
    // UTF-8. The lines must come out the same either way.
    EXPECT_EQ(LinesOf(TextOf(c.strBody)), c.aLines) << "1251";
    std::vector<std::string> aUtf8;
    for (const std::string& strLine : c.aLines)
        aUtf8.push_back(platform::Cp1251ToUtf8(strLine));
    EXPECT_EQ(LinesOf(TextOf(kUtf8Mark + platform::Cp1251ToUtf8(c.strBody))), aUtf8) << "UTF-8";
}

INSTANTIATE_TEST_SUITE_P(Lines, ByteFormLines, ::testing::ValuesIn(kLineCases),
                         patchtest::CaseName());

class WideFormLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(WideFormLines, SplitAtLfUnit)
{
    const LineCase& c = GetParam();
    for (ModuleForm form : {ModuleForm::Utf16Le, ModuleForm::Utf16Be}) {
        std::vector<std::string> aExpected;
        for (const std::string& strLine : c.aLines)
            aExpected.push_back(Wide(strLine, form));
        // The mark settles the form even for the empty body, which would count as UTF-8 without
        // it.
        const std::string strMark = form == ModuleForm::Utf16Le ? kLeMark : kBeMark;
        EXPECT_EQ(LinesOf(TextOf(strMark + Wide(c.strBody, form))), aExpected)
            << (form == ModuleForm::Utf16Le ? "LE" : "BE");
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, WideFormLines, ::testing::ValuesIn(kLineCases),
                         patchtest::CaseName());

TEST(ModuleTextLines, Utf16UnitsHoldingByte0AAreNoLineEnd)
{
    // U+010A and U+0A0D carry the byte 0A in either order, and U+0D0A looks like CR LF bytes.
    const std::u16string strLine = u"\u010A\u0A0D\u0D0A\u0A0A";
    for (ModuleForm form : {ModuleForm::Utf16Le, ModuleForm::Utf16Be}) {
        const std::string strMark = form == ModuleForm::Utf16Le ? kLeMark : kBeMark;
        const std::string strLineBytes = Utf16Bytes(strLine, form);
        // The same line stands before and after one real CR LF, so exactly two lines must come
        // out. In Utf16Le its bytes are 0A 01 0D 0A 0A 0D 0A 0A: a search for the byte 0A, or for
        // the bytes 0D 0A, would cut it in several places.
        const CModuleText text = TextOf(strMark + strLineBytes + Utf16Bytes(u"\r\n", form) + strLineBytes);
        EXPECT_EQ(LinesOf(text), (std::vector<std::string>{strLineBytes, strLineBytes}));
    }
}

TEST(ModuleTextLines, OddTrailingByteOfUtf16StaysInLastLine)
{
    // The file has 11 bytes: the mark, four units and a single 0D. That last byte is half a unit
    // and not a CR, so it is not dropped as a line end but kept, and the last line is the three
    // bytes 31 04 0D.
    const std::string strBytes = kLeMark + Wide("а\r\nб", ModuleForm::Utf16Le) + "\x0D";
    EXPECT_EQ(LinesOf(TextOf(strBytes)), (std::vector<std::string>{Wide("а", ModuleForm::Utf16Le),
                                                                    Wide("б", ModuleForm::Utf16Le) + "\x0D"}));
}

// ---- comparison form -------------------------------------------------------------------------------

std::string ComparisonOfLine(const std::string& strBytes)
{
    const CModuleText text = TextOf(strBytes);
    std::size_t nPos = 0;
    ModuleLine line;
    std::string strForm;
    // Only the first line is taken. Without a line the result stays empty, which differs from an
    // empty line, whose form is the single byte AE.
    if (text.NextLine(nPos, line))
        text.AppendComparisonForm(line, strForm);
    return strForm;
}

// For every character of the basic plane: a line holding it compares like NormalizeText of the
// line in code page 1251 when the page has the character, and as the no-match space otherwise.
TEST(ModuleTextComparison, EveryCharacterLikeNormalizeTextOf1251)
{
    // The counter is wider than 16 bits because a char16_t could never reach 0x10000 and the loop
    // would not end.
    for (char32_t cp = 1; cp < 0x10000; ++cp) {
        // Surrogates are no characters on their own, and an LF would end the line between X and Y.
        // CR is not skipped: inside a line it is ordinary content.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == '\n')
            continue;
        unsigned char ch = 0;
        std::string strExpected;
        // AE closes each line in the comparison form, so the same character inside a line must not
        // pass as itself and becomes the no-match space. Real blanks are dropped by the
        // normalization, so a search text reduced the same way has no space that could equal it.
        if (!platform::CodePointToCp1251(cp, ch) || ch == 0xAE)
            strExpected = "x y\xAE";
        else
            strExpected = NormalizeText(std::string("X") + static_cast<char>(ch) + "Y") + "\xAE";
        const std::u16string strWide = u"X" + std::u16string(1, static_cast<char16_t>(cp)) + u"Y";
        // ASSERT ends the test at the first wrong character; with EXPECT a general error could be
        // reported for all 63486 characters tried.
        ASSERT_EQ(ComparisonOfLine(kUtf8Mark + platform::Utf16ToUtf8(strWide)), strExpected) << "U+" << std::hex << cp;
        ASSERT_EQ(ComparisonOfLine(kLeMark + Utf16Bytes(strWide, ModuleForm::Utf16Le)), strExpected)
            << "U+" << std::hex << cp;
    }
}

struct ComparisonCase {
    const char* szName;
    std::string strLineBytes;
    // The form in code page 1251, including the AE that closes the line.
    std::string strExpected;
};

void PrintTo(const ComparisonCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

class ComparisonCases : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(ComparisonCases, MatchesOnlyWhatCp1251Has)
{
    EXPECT_EQ(Utf8(ComparisonOfLine(GetParam().strLineBytes)), Utf8(GetParam().strExpected));
}

// The number of spaces shows how the input was decoded. An emoji is one character and gives one
// space, whether it came as four UTF-8 bytes or as a surrogate pair, while malformed bytes give
// one each: FF C0 becomes two spaces, and so does the cut-off E0 80. The blanks around a foreign
// letter vanish but its own space stays, because trimming must not remove a no-match.
INSTANTIATE_TEST_SUITE_P(
    Comparison, ComparisonCases,
    ::testing::Values(
        ComparisonCase{"Trimmed", kUtf8Mark + platform::Cp1251ToUtf8("\t  Если  А = 1  Тогда \v\r\n"), "еслиа=1тогда\xAE"},
        ComparisonCase{"ModuleMarkInUtf8", kUtf8Mark + u8"А®Б", "а б\xAE"},
        ComparisonCase{"ModuleMarkIn1251", "А\xAEБ\xC0", "а б\xE0\xAE"},
        ComparisonCase{"EmojiIsOneNoMatch", kUtf8Mark + u8"а😀б", "а б\xAE"},
        ComparisonCase{"KazakhLetters", kUtf8Mark + u8"Қазақ", " аза \xAE"},
        ComparisonCase{"ForeignAtEndsIsNotTrimmed", kUtf8Mark + u8" ღ ", " \xAE"},
        ComparisonCase{"MalformedBytesEachNoMatch", kUtf8Mark + u8"а" + "\xFF\xC0" + u8"б" + "\xE0\x80", "а  б  \xAE"},
        ComparisonCase{"TruncatedSequenceAtEnd", kUtf8Mark + u8"а" + "\xD0", "а \xAE"},
        ComparisonCase{"SurrogatePairInUtf16", kLeMark + Utf16Bytes(u"а\U0001F600б", ModuleForm::Utf16Le), "а б\xAE"},
        ComparisonCase{"LoneSurrogateInUtf16",
                       kBeMark + Utf16Bytes(std::u16string(u"а") + char16_t(0xDC00) + u"б", ModuleForm::Utf16Be),
                       "а б\xAE"},
        ComparisonCase{"EmptyLine", kUtf8Mark + "\r\n", "\xAE"}),
    patchtest::CaseName());

TEST(ModuleTextComparison, OneLineMarkPerLine)
{
    // The four lines give four marks. The empty second line adds nothing but its mark, hence the
    // two AE in a row, and the module mark between Б and В turns into a space while the blanks
    // beside it disappear.
    const CModuleText text = TextOf(kUtf8Mark + u8"А®\r\n\r\nБ ® В\nГ");
    EXPECT_EQ(Utf8(text.ComparisonForm()), Utf8("а \xAE\xAE" "б в\xAE" "г\xAE"));
}

// ---- the fingerprint test ----------------------------------------------------------------------------

TEST(ModuleTextFingerprint, FoundInEveryForm)
{
    const std::string strHash = ModuleFingerprint("Код();");
    // The fingerprint stands in the middle of a line, between the comment signs and a date, so it
    // must be found as part of a line and not as a whole one. The search key is always the narrow
    // string; the UTF-16 forms have to be matched unit by unit.
    const std::string strLines = "Первая\r\n//" + strHash + "  May 01, 2024\r\nПоследняя";
    EXPECT_TRUE(TextOf(kUtf8Mark + platform::Cp1251ToUtf8(strLines)).HoldsFingerprint(strHash));
    EXPECT_TRUE(TextOf(strLines).HoldsFingerprint(strHash));
    EXPECT_TRUE(TextOf(kLeMark + Wide(strLines, ModuleForm::Utf16Le)).HoldsFingerprint(strHash));
    EXPECT_TRUE(TextOf(kBeMark + Wide(strLines, ModuleForm::Utf16Be)).HoldsFingerprint(strHash));
    EXPECT_TRUE(TextOf(Wide(strLines, ModuleForm::Utf16Le)).HoldsFingerprint(strHash));
}

TEST(ModuleTextFingerprint, NotFoundAcrossLinesNorOutOfStep)
{
    // The key has 28 digits. Below it is cut into 10 and 18 by a line end, and then offered one
    // digit short.
    const std::string strHash = "1234567890123456789012345678";
    const std::string strSplit = strHash.substr(0, 10) + "\r\n" + strHash.substr(10);
    EXPECT_FALSE(TextOf(kUtf8Mark + strSplit).HoldsFingerprint(strHash));
    EXPECT_FALSE(TextOf(kUtf8Mark + strHash.substr(0, 27)).HoldsFingerprint(strHash));
    // A character the page lacks reads as "?" and so breaks a run of digits.
    // (The text is built outside the assertion, whose own text must stay in code page 1251.)
    const std::string strWithEmoji = kUtf8Mark + strHash.substr(0, 10) + u8"😀" + strHash.substr(10);
    EXPECT_FALSE(TextOf(strWithEmoji).HoldsFingerprint(strHash));
    // In UTF-16 the digits' bytes shifted by one byte are no digits at all.
    std::string strShifted = kLeMark + "\x31" + Wide(strHash, ModuleForm::Utf16Le);
    // After the mark the units read 31 31, 00 32, 00 33 and so on, that is U+3131, U+3200, U+3300.
    // The key's wide bytes are all there, but at an odd distance from the mark, so a plain byte
    // search would wrongly report a match.
    EXPECT_FALSE(TextOf(strShifted).HoldsFingerprint(strHash));
}

// ---- reading and writing files ---------------------------------------------------------------------

class ModuleTextFiles : public ::testing::Test {
protected:
    // Armed faults are held outside the fixture object and would outlive a test. Clearing them at
    // both ends keeps one test's fault from hitting the next.
    void SetUp() override { platform::faults::Reset(); }
    void TearDown() override { platform::faults::Reset(); }
    testsupport::CTempDir m_dir{"text"};
};

// Writing every line of a module back changes nothing but the line ends, which become CR LF.
TEST_F(ModuleTextFiles, CopiedLinesKeepTheirBytes)
{
    const struct {
        std::string strIn;
        std::string strOut;
    } aCases[] = {
        {kUtf8Mark + u8"Қ\r\nа\xFF\nб", kUtf8Mark + u8"Қ\r\nа\xFF\r\nб\r\n"},
        {u8"ascii\nnext", kUtf8Mark + u8"ascii\r\nnext\r\n"},
        {"Про\xAE\r\r\nб\r", "Про\xAE\r\r\nб\r\n"},
        // а U+0430, б U+0431, each line end CR LF in the file's byte order.
        {kLeMark + Wide("а\nб", ModuleForm::Utf16Le), kLeMark + "\x30\x04\x0D\x00\x0A\x00\x31\x04\x0D\x00\x0A\x00"s},
        {Wide("а\r\nб\n", ModuleForm::Utf16Be), "\x04\x30\x00\x0D\x00\x0A\x04\x31\x00\x0D\x00\x0A"s},
    };
    for (const auto& c : aCases) {
        const std::string strIn = m_dir.File("in.txt");
        const std::string strOut = m_dir.File("out.txt");
        testsupport::WriteBytes(strIn, c.strIn);
        CModuleText text;
        ASSERT_TRUE(text.Read(strIn));
        CModuleWriter writer(text);
        ASSERT_TRUE(writer.Create(strOut));
        std::size_t nPos = 0;
        ModuleLine line;
        while (text.NextLine(nPos, line))
            writer.WriteLine(line);
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(testsupport::ReadBytes(strOut), c.strOut);
    }
}

TEST_F(ModuleTextFiles, InsertedTextTakesTheFileForm)
{
    const std::string strOut = m_dir.File("out.txt");
    const struct {
        std::string strIn;
        std::string strOut;
    } aCases[] = {
        {kUtf8Mark, kUtf8Mark + u8"Вставка®\r\n"},
        {"\xC0", "Вставка®\r\n"},
        // В U+0412, с U+0441, т U+0442, а U+0430, в U+0432, к U+043A, ® U+00AE, CR, LF.
        {kLeMark, kLeMark + "\x12\x04\x41\x04\x42\x04\x30\x04\x32\x04\x3A\x04\x30\x04\xAE\x00\x0D\x00\x0A\x00"s},
        {kBeMark, kBeMark + "\x04\x12\x04\x41\x04\x42\x04\x30\x04\x32\x04\x3A\x04\x30\x00\xAE\x00\x0D\x00\x0A"s},
    };
    for (const auto& c : aCases) {
        const CModuleText text = TextOf(c.strIn);
        CModuleWriter writer(text);
        ASSERT_TRUE(writer.Create(strOut));
        writer.WriteText("Вставка®\r\n");
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(testsupport::ReadBytes(strOut), c.strOut);
    }
}

TEST_F(ModuleTextFiles, ReadFailuresAreReported)
{
    const std::string strIn = m_dir.File("in.txt");
    CModuleText text;
    EXPECT_FALSE(text.Read(strIn)) << "missing file";

    testsupport::WriteBytes(strIn, kUtf8Mark + "строка\r\n");
    platform::faults::FailNthCall(platform::Operation::Open, 1);
    EXPECT_FALSE(text.Read(strIn));
    platform::faults::Reset();
    platform::faults::FailNthCall(platform::Operation::Read, 1);
    EXPECT_FALSE(text.Read(strIn));
    // A failed read must not leave part of the file behind as if it were the module.
    EXPECT_TRUE(text.Bytes().empty());
    platform::faults::Reset();
    // The object that failed before can be used again. The bytes after the mark are not valid
    // UTF-8, yet Bytes() returns them exactly as stored.
    ASSERT_TRUE(text.Read(strIn));
    EXPECT_EQ(text.Bytes(), kUtf8Mark + "строка\r\n");
}

TEST_F(ModuleTextFiles, WriteFailureMakesCloseFail)
{
    const CModuleText text = TextOf(kUtf8Mark + "а\r\nб\r\n");
    // Each round must reach at least nCall writes, or the fault would not strike and Close would
    // succeed. Taking out the inserted text or a line could therefore break the test.
    for (int nCall = 1; nCall <= 3; ++nCall) {
        platform::faults::Reset();
        platform::faults::FailNthCall(platform::Operation::Write, nCall);
        CModuleWriter writer(text);
        // Create succeeds even when the first write is the one to fail, so that error too has to
        // come out in Close.
        ASSERT_TRUE(writer.Create(m_dir.File("out.txt")));
        std::size_t nPos = 0;
        ModuleLine line;
        text.NextLine(nPos, line);
        writer.WriteLine(line);
        writer.WriteText("вставка\r\n");
        // nPos still stands after the first line, so the loop goes on with the second and the
        // insertion lies between them.
        while (text.NextLine(nPos, line))
            writer.WriteLine(line);
        EXPECT_FALSE(writer.Close()) << "write " << nCall;
    }
}

TEST_F(ModuleTextFiles, CreateFailure)
{
    platform::faults::FailNthCall(platform::Operation::Create, 1);
    const CModuleText text = TextOf(kUtf8Mark);
    CModuleWriter writer(text);
    EXPECT_FALSE(writer.Create(m_dir.File("out.txt")));
    // Closing a writer that was never opened counts as a failure too, so a caller that looks only
    // at Close does not take it for success.
    EXPECT_FALSE(writer.Close());
}

}  // namespace
