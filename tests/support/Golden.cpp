/*
 * Compares byte strings, or a byte string with a golden file, and explains a difference line by
 * line. MatchesGolden gets the expected bytes from GoldenBytes, which fills in the placeholders,
 * and hands both sides to SameBytes. The comparison is of raw bytes; the form matters just for
 * finding placeholders, splitting lines and display. After a mismatch both sides are split into
 * lines, the first unequal line is found, and its surroundings are printed through Shown and
 * Numbered.
 */
#include "tests/support/Golden.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <sstream>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

namespace {

// Lines shown before the first differing one, and after it on each side.
const std::size_t kContextBefore = 2;
const std::size_t kContextAfter = 2;

std::size_t UnitSize(GoldenForm form)
{
    return form == GoldenForm::Bytes ? 1 : 2;
}

// One code unit at a byte offset: bytes 10 04 read as 0x0410 in little-endian and 0x1004 in
// big-endian. A lone last byte of UTF-16 is returned by itself, so nothing is read past the end.
// The offset must lie inside the string.
unsigned UnitAt(const std::string& strBytes, std::size_t nAt, GoldenForm form)
{
    // A plain char may be signed; without the cast a byte such as 0xC0 would spread its sign over
    // the upper bits.
    const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(strBytes[n]); };
    if (form == GoldenForm::Bytes || nAt + 1 >= strBytes.size())
        return byte(nAt);
    return form == GoldenForm::Utf16Le ? byte(nAt) | (byte(nAt + 1) << 8) : (byte(nAt) << 8) | byte(nAt + 1);
}

// The 1251 text in the golden file's form.
std::string Encoded(const std::string& strCp1251, GoldenForm form)
{
    if (form == GoldenForm::Bytes)
        return strCp1251;
    std::string strBytes;
    for (char16_t u : platform::Cp1251ToUtf16(strCp1251)) {
        // The unit 0x0410 becomes 10 04 in little-endian and 04 10 in big-endian.
        const char chLow = static_cast<char>(u & 0xFF);
        const char chHigh = static_cast<char>(u >> 8);
        strBytes += form == GoldenForm::Utf16Le ? chLow : chHigh;
        strBytes += form == GoldenForm::Utf16Le ? chHigh : chLow;
    }
    return strBytes;
}

// The line end belongs to strBytes, so lines that differ just in CR LF against LF count as
// different.
struct Line {
    std::size_t nStart;  // byte offset of the line
    std::string strBytes;
};

// The lines of the bytes, each with its line end; an odd trailing byte of UTF-16 stays in the last.
std::vector<Line> SplitLines(const std::string& strBytes, GoldenForm form)
{
    const std::size_t nUnit = UnitSize(form);
    std::vector<Line> aLines;
    std::size_t nStart = 0;
    // Stepping by whole units keeps a half unit from passing for a line end: U+040A holds the byte
    // 0A, but is no LF.
    for (std::size_t nAt = 0; nAt + nUnit <= strBytes.size(); nAt += nUnit) {
        if (UnitAt(strBytes, nAt, form) == '\n') {
            aLines.push_back({nStart, strBytes.substr(nStart, nAt + nUnit - nStart)});
            nStart = nAt + nUnit;
        }
    }
    // What follows the last LF is a line of its own. Text that ends in LF gets no extra empty
    // line, and empty input gives no lines.
    if (nStart < strBytes.size())
        aLines.push_back({nStart, strBytes.substr(nStart)});
    return aLines;
}

// The code points of valid UTF-8, or nothing when the bytes are no UTF-8.
bool DecodeUtf8(const std::string& strBytes, std::vector<char32_t>& aCodes)
{
    for (std::size_t i = 0; i < strBytes.size();) {
        const unsigned char ch = static_cast<unsigned char>(strBytes[i]);
        // The lead byte's upper bits give the number of trail bytes: 0xD0 >> 5 is 6, so one
        // follows. 9 marks a byte that cannot start a character.
        const std::size_t nTrail = ch < 0x80 ? 0 : (ch >> 5) == 0x6 ? 1 : (ch >> 4) == 0xE ? 2 : (ch >> 3) == 0x1E ? 3 : 9;
        // i + nTrail is the index of the character's last byte, so one cut off at the end is
        // refused.
        if (nTrail == 9 || i + nTrail >= strBytes.size())
            return false;
        // The mask strips the length bits from the lead byte. For D0 90 it leaves 0x10, and 0x10
        // << 6 with 0x10 added gives 0x410.
        char32_t code = nTrail == 0 ? ch : ch & (0x3F >> nTrail);
        for (std::size_t n = 1; n <= nTrail; ++n) {
            const unsigned char chTrail = static_cast<unsigned char>(strBytes[i + n]);
            if ((chTrail & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (chTrail & 0x3F);
        }
        aCodes.push_back(code);
        i += nTrail + 1;
    }
    return true;
}

// A character a reader sees as itself: not a control, not a space of another width, no mark.
bool IsPlain(char32_t code)
{
    // The quote and the backslash are escaped so that the literal has one reading. Surrogates are
    // escaped because a lone one has no UTF-8 form; Shown passes UTF-16 unit by unit, so a pair
    // appears as two codes.
    return code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0) && code != 0xA0 && code != 0xAD &&
           code != 0xFEFF && !(code >= 0xD800 && code < 0xE000) && code != '\\' && code != '"';
}

// The named escapes win over pszFormat, which must take exactly one unsigned value.
std::string Escaped(char32_t code, const char* pszFormat)
{
    switch (code) {
    case '\r':
        return "\\r";
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\\':
        return "\\\\";
    case '"':
        return "\\\"";
    default:
        break;
    }
    char szCode[16];
    std::snprintf(szCode, sizeof szCode, pszFormat, static_cast<unsigned>(code));
    return szCode;
}

// Codes from 0x10000 need a surrogate pair. 0xD7C0 is 0xD800 less 0x10000 >> 10, which saves a
// subtraction: U+1F600 gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 | 0x200 = 0xDE00.
std::string AsUtf8(char32_t code)
{
    return platform::Utf16ToUtf8(code < 0x10000 ? std::u16string(1, static_cast<char16_t>(code))
                                                : std::u16string{static_cast<char16_t>(0xD7C0 + (code >> 10)),
                                                                 static_cast<char16_t>(0xDC00 | (code & 0x3FF))});
}

// The line as a quoted literal with its form: characters a reader can see are shown as they are,
// CR, LF, tab, controls, invisible spaces, marks and undecodable bytes as escapes. A byte text
// that is valid UTF-8 is shown as UTF-8, any other as 1251.
std::string Shown(const std::string& strLine, GoldenForm form)
{
    std::string strLiteral = "\"";
    const char* pszForm = "ASCII";
    std::vector<char32_t> aCodes;
    if (form != GoldenForm::Bytes) {
        pszForm = form == GoldenForm::Utf16Le ? "UTF-16 LE" : "UTF-16 BE";
        std::size_t nAt = 0;
        for (; nAt + 2 <= strLine.size(); nAt += 2) {
            const unsigned nUnit = UnitAt(strLine, nAt, form);
            strLiteral += IsPlain(nUnit) ? AsUtf8(nUnit) : Escaped(nUnit, "\\u%04X");
        }
        if (nAt < strLine.size())  // the odd byte at the end
            strLiteral += Escaped(static_cast<unsigned char>(strLine[nAt]), "\\x%02X");
    } else if (DecodeUtf8(strLine, aCodes)) {
        for (char32_t code : aCodes) {
            // A single code beyond ASCII renames the whole line's form; a line without one is
            // still called ASCII.
            if (code >= 0x80)
                pszForm = "UTF-8";
            strLiteral += IsPlain(code) ? AsUtf8(code) : Escaped(code, code < 0x80 ? "\\x%02X" : "\\u%04X");
        }
    } else {
        pszForm = "1251";
        for (char ch : strLine) {
            const unsigned char byte = static_cast<unsigned char>(ch);
            const char32_t code = platform::Cp1251ToCodePoint(byte);
            // 1251 gives byte 0x98 no character, so it is shown as a code. The escape prints the
            // byte itself rather than its code point, which is what one would look for in the
            // file.
            strLiteral += byte != 0x98 && IsPlain(code) ? AsUtf8(code) : Escaped(byte, "\\x%02X");
        }
    }
    return strLiteral + "\"  (" + pszForm + ")";
}

std::string Numbered(const char* pszSide, std::size_t nLine, const std::string& strShown)
{
    // "expected" fills the eight places, so the bars line up under "both" and "actual". Lines
    // count from 0 inside and from 1 in the message.
    char szHead[32];
    std::snprintf(szHead, sizeof szHead, "  %-8s line %4zu | ", pszSide, nLine + 1);
    return szHead + strShown + "\n";
}

}  // namespace

std::string GoldenBytes(const std::string& strName, const GoldenValues& values, GoldenForm form)
{
    const std::string strPath = BuildPath(std::string(ZARNELL_TESTS_DIR) + "/" + strName);
    std::string strBytes;
    if (!platform::ReadWholeFile(strPath, strBytes)) {
        // This failure is not fatal, so a text naming the file is returned, and a comparison that
        // follows shows it.
        ADD_FAILURE() << "golden file " << Utf8(strPath) << " cannot be read";
        return "<missing golden file " + strName + ">";
    }
    for (const auto& value : values) {
        // The key is encoded like the file, so a plain byte search finds it in UTF-16 as well.
        const std::string strKey = Encoded("{{" + value.first + "}}", form);
        const std::string strWith = Encoded(value.second, form);
        std::size_t nAt = strBytes.find(strKey);
        if (nAt == std::string::npos)
            ADD_FAILURE() << "golden file " << strName << " holds no placeholder {{" << value.first << "}}";
        // The search goes on behind the inserted value, so a value that contains its own
        // placeholder cannot loop for ever. Pairs are applied in order, and a later one also
        // reaches into text that an earlier one put in.
        for (; nAt != std::string::npos; nAt = strBytes.find(strKey, nAt + strWith.size()))
            strBytes.replace(nAt, strKey.size(), strWith);
    }
    return strBytes;
}

::testing::AssertionResult SameBytes(const std::string& strActual, const std::string& strExpected, GoldenForm form)
{
    if (strActual == strExpected)
        return ::testing::AssertionSuccess();
    // Just the common length is compared. When one side is the start of the other, the result is
    // the shorter length.
    const std::size_t nByte =
        static_cast<std::size_t>(std::mismatch(strActual.begin(), strActual.begin() + std::min(strActual.size(), strExpected.size()),
                                               strExpected.begin())
                                     .first -
                                 strActual.begin());
    const std::vector<Line> aActual = SplitLines(strActual, form);
    const std::vector<Line> aExpected = SplitLines(strExpected, form);
    std::size_t nLine = 0;
    // The lines joined give back the bytes, so for unequal strings this stops at an unequal line
    // or at the end of the shorter side.
    while (nLine < aActual.size() && nLine < aExpected.size() && aActual[nLine].strBytes == aExpected[nLine].strBytes)
        ++nLine;

    std::ostringstream out;
    out << "the bytes differ from byte " << nByte << " on, in line " << nLine + 1 << " (actual " << strActual.size()
        << " bytes, expected " << strExpected.size() << ")\n";
    for (std::size_t n = nLine > kContextBefore ? nLine - kContextBefore : 0; n < nLine; ++n)
        out << Numbered("both", n, Shown(aExpected[n].strBytes, form));
    // Up to three lines of each side are printed. A side that runs out shows "<end>" once and
    // nothing after it.
    for (std::size_t n = nLine; n < nLine + 1 + kContextAfter; ++n) {
        if (n < aExpected.size())
            out << Numbered("expected", n, Shown(aExpected[n].strBytes, form));
        else if (n == aExpected.size())
            out << Numbered("expected", n, "<end>");
    }
    for (std::size_t n = nLine; n < nLine + 1 + kContextAfter; ++n) {
        if (n < aActual.size())
            out << Numbered("actual", n, Shown(aActual[n].strBytes, form));
        else if (n == aActual.size())
            out << Numbered("actual", n, "<end>");
    }
    return ::testing::AssertionFailure() << out.str();
}

::testing::AssertionResult MatchesGolden(const std::string& strActual, const std::string& strName,
                                         const GoldenValues& values, GoldenForm form)
{
    ::testing::AssertionResult result = SameBytes(strActual, GoldenBytes(strName, values, form), form);
    if (!result)
        return ::testing::AssertionFailure() << "golden file tests/" << strName << ": " << result.message();
    return result;
}

}  // namespace testsupport
