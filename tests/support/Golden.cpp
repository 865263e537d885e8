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

unsigned UnitAt(const std::string& strBytes, std::size_t nAt, GoldenForm form)
{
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
        const char chLow = static_cast<char>(u & 0xFF);
        const char chHigh = static_cast<char>(u >> 8);
        strBytes += form == GoldenForm::Utf16Le ? chLow : chHigh;
        strBytes += form == GoldenForm::Utf16Le ? chHigh : chLow;
    }
    return strBytes;
}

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
    for (std::size_t nAt = 0; nAt + nUnit <= strBytes.size(); nAt += nUnit) {
        if (UnitAt(strBytes, nAt, form) == '\n') {
            aLines.push_back({nStart, strBytes.substr(nStart, nAt + nUnit - nStart)});
            nStart = nAt + nUnit;
        }
    }
    if (nStart < strBytes.size())
        aLines.push_back({nStart, strBytes.substr(nStart)});
    return aLines;
}

bool IsUtf8(const std::string& strBytes)
{
    for (std::size_t i = 0; i < strBytes.size();) {
        const unsigned char ch = static_cast<unsigned char>(strBytes[i]);
        const std::size_t nTrail = ch < 0x80 ? 0 : (ch >> 5) == 0x6 ? 1 : (ch >> 4) == 0xE ? 2 : (ch >> 3) == 0x1E ? 3 : 9;
        if (nTrail == 9 || i + nTrail >= strBytes.size())
            return false;
        for (std::size_t n = 1; n <= nTrail; ++n) {
            if ((static_cast<unsigned char>(strBytes[i + n]) & 0xC0) != 0x80)
                return false;
        }
        i += nTrail + 1;
    }
    return true;
}

std::string Escaped(unsigned nUnit, GoldenForm form)
{
    switch (nUnit) {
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
    if (nUnit >= 0x20 && nUnit < 0x7F)
        return std::string(1, static_cast<char>(nUnit));
    char szCode[16];
    std::snprintf(szCode, sizeof szCode, form == GoldenForm::Bytes ? "\\x%02X" : "\\u%04X", nUnit);
    return szCode;
}

// The line as a quoted literal: printable ASCII as it is, everything else escaped; when it holds
// other characters, the line once more as text (UTF-8 or 1251, whichever it is).
std::string Shown(const std::string& strLine, GoldenForm form)
{
    const std::size_t nUnit = UnitSize(form);
    std::string strLiteral = "\"";
    bool bOnlyAscii = true;
    std::u16string strWide;
    std::size_t nAt = 0;
    for (; nAt + nUnit <= strLine.size(); nAt += nUnit) {
        const unsigned nCode = UnitAt(strLine, nAt, form);
        bOnlyAscii = bOnlyAscii && nCode < 0x80;
        strWide += static_cast<char16_t>(nCode);
        strLiteral += Escaped(nCode, form);
    }
    for (; nAt < strLine.size(); ++nAt) {  // the odd byte of UTF-16
        strLiteral += Escaped(static_cast<unsigned char>(strLine[nAt]), GoldenForm::Bytes);
        bOnlyAscii = false;
    }
    strLiteral += "\"";
    if (bOnlyAscii)
        return strLiteral;
    std::string strText;
    if (form != GoldenForm::Bytes)
        strText = platform::Utf16ToUtf8(strWide);
    else if (IsUtf8(strLine))
        strText = strLine;
    else
        strText = platform::Cp1251ToUtf8(strLine);
    std::string strVisible;
    for (char ch : strText)
        strVisible += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
    const char* pszAs = form != GoldenForm::Bytes ? "UTF-16" : IsUtf8(strLine) ? "UTF-8" : "1251";
    return strLiteral + "\n                        as " + pszAs + ": " + strVisible;
}

std::string Numbered(const char* pszSide, std::size_t nLine, const std::string& strShown)
{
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
        ADD_FAILURE() << "golden file " << Utf8(strPath) << " cannot be read";
        return "<missing golden file " + strName + ">";
    }
    for (const auto& value : values) {
        const std::string strKey = Encoded("{{" + value.first + "}}", form);
        const std::string strWith = Encoded(value.second, form);
        std::size_t nAt = strBytes.find(strKey);
        if (nAt == std::string::npos)
            ADD_FAILURE() << "golden file " << strName << " holds no placeholder {{" << value.first << "}}";
        for (; nAt != std::string::npos; nAt = strBytes.find(strKey, nAt + strWith.size()))
            strBytes.replace(nAt, strKey.size(), strWith);
    }
    return strBytes;
}

::testing::AssertionResult SameBytes(const std::string& strActual, const std::string& strExpected, GoldenForm form)
{
    if (strActual == strExpected)
        return ::testing::AssertionSuccess();
    const std::size_t nByte =
        static_cast<std::size_t>(std::mismatch(strActual.begin(), strActual.begin() + std::min(strActual.size(), strExpected.size()),
                                               strExpected.begin())
                                     .first -
                                 strActual.begin());
    const std::vector<Line> aActual = SplitLines(strActual, form);
    const std::vector<Line> aExpected = SplitLines(strExpected, form);
    std::size_t nLine = 0;
    while (nLine < aActual.size() && nLine < aExpected.size() && aActual[nLine].strBytes == aExpected[nLine].strBytes)
        ++nLine;

    std::ostringstream out;
    out << "the bytes differ from byte " << nByte << " on, in line " << nLine + 1 << " (actual " << strActual.size()
        << " bytes, expected " << strExpected.size() << ")\n";
    for (std::size_t n = nLine > kContextBefore ? nLine - kContextBefore : 0; n < nLine; ++n)
        out << Numbered("both", n, Shown(aExpected[n].strBytes, form));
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
