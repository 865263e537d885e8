#include "platform/Codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace platform {

namespace {

// Upper halves of the two pages, generated from Python's codecs. 0x98 of 1251 is undefined there;
// it maps to the C1 control U+0098 so that every byte survives a round trip.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Entry i belongs to byte 0x80 + i. The small Cyrillic letters lie in two runs, 0xA0–0xAF and
// 0xE0–0xEF, with the box-drawing characters between them, so no fixed offset leads from this page
// to 1251 and both directions go through code points.
const char16_t kOem866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// DecodeUtf16 returns this for a lone surrogate, so a genuine U+FFFD in the input looks the same
// to its callers.
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Code point → byte for the upper half of a page, sorted by code point for a binary search.
using ReverseTable = std::array<std::pair<char16_t, unsigned char>, 128>;

// The parameter is a reference to an array of exactly 128 entries, so a table of another length
// does not compile. Pairs sort by code point first, and no code point occurs twice within a page,
// so a lookup has at most one answer.
ReverseTable MakeReverseTable(const char16_t (&high)[128])
{
    ReverseTable table{};
    for (unsigned i = 0; i < 128; ++i)
        table[i] = {high[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(table.begin(), table.end());
    return table;
}

// ch is set only on success.
bool LookUp(const ReverseTable& table, char32_t cp, unsigned char& ch)
{
    // Both pages agree with ASCII below 0x80, so the tables hold only the upper half.
    if (cp < 0x80) {
        ch = static_cast<unsigned char>(cp);
        return true;
    }
    // This has to come before the cast to 16 bits: U+10410 would be cut to 0x0410 and found as the
    // letter А.
    if (cp > 0xFFFF)
        return false;
    const auto it = std::lower_bound(table.begin(), table.end(), static_cast<char16_t>(cp),
                                     [](const auto& entry, char16_t key) { return entry.first < key; });
    // lower_bound stops at the first entry not below the key, which may be a neighbour. For
    // U+0400, which 1251 lacks, it stops at U+0401.
    if (it == table.end() || it->first != cp)
        return false;
    ch = it->second;
    return true;
}

// Built at the first call, which the language makes safe even when several threads arrive
// together.
const ReverseTable& Cp1251Reverse()
{
    static const ReverseTable s_table = MakeReverseTable(kCp1251High);
    return s_table;
}

const ReverseTable& Oem866Reverse()
{
    static const ReverseTable s_table = MakeReverseTable(kOem866High);
    return s_table;
}

// The lower-case partner of a Cyrillic or Latin capital, by code point; 0 when it has none.
char32_t LowerCodePoint(char32_t cp)
{
    if (cp >= U'A' && cp <= U'Z')
        return cp + 0x20;
    if (cp >= 0x0400 && cp <= 0x040F)  // Ѐ..Џ → ѐ..џ
        return cp + 0x50;
    if (cp >= 0x0410 && cp <= 0x042F)  // А..Я → а..я
        return cp + 0x20;
    // This pair lies outside the two Cyrillic runs above, and its letters are adjacent code
    // points.
    if (cp == 0x0490)  // Ґ
        return 0x0491;
    // Zero can mean "none" because U+0000 is no letter's lower case.
    return 0;
}

struct CaseTables {
    unsigned char lower[256];
    unsigned char upper[256];
};

// Derives both directions from the capitals alone: each capital found enters its partner in lower
// and itself in upper at the partner's place.
CaseTables MakeCaseTables()
{
    CaseTables tables{};
    // A byte without a partner maps to itself. This loop must end before the next one starts:
    // capital 0xC0 writes upper[0xE0], which a shared loop would overwrite on reaching 0xE0.
    for (unsigned i = 0; i < 256; ++i) {
        tables.lower[i] = static_cast<unsigned char>(i);
        tables.upper[i] = static_cast<unsigned char>(i);
    }
    for (unsigned i = 0; i < 256; ++i) {
        const char32_t cpLower = LowerCodePoint(Cp1251ToCodePoint(static_cast<unsigned char>(i)));
        unsigned char chLower = 0;
        // Example: byte 0xA8 is U+0401, its partner is U+0451, which is byte 0xB8, so lower[0xA8]
        // = 0xB8 and upper[0xB8] = 0xA8.
        if (cpLower != 0 && CodePointToCp1251(cpLower, chLower)) {
            tables.lower[i] = chLower;
            tables.upper[chLower] = static_cast<unsigned char>(i);
        }
    }
    return tables;
}

const CaseTables& Case1251()
{
    static const CaseTables s_tables = MakeCaseTables();
    return s_tables;
}

// Continuation bytes have the top bits 10, that is 0x80 to 0xBF.
bool IsContinuation(unsigned char ch)
{
    return (ch & 0xC0) == 0x80;
}

// One well-formed UTF-8 sequence at nPos of a text. On success advances nPos past it; on a malformed
// sequence returns false and leaves nPos alone, so that the caller can replace that one byte.
bool DecodeUtf8At(const std::string& strUtf8, std::size_t& nPos, char32_t& cp)
{
    // nPos must be below the size, since DecodeUtf8 reads the first byte unchecked.
    const auto* pBytes = reinterpret_cast<const unsigned char*>(strUtf8.data());
    const std::size_t nTaken = DecodeUtf8(pBytes + nPos, pBytes + strUtf8.size(), cp);
    nPos += nTaken;
    return nTaken != 0;
}

// Example: U+0416 gives 0xC0 | 0x10 and 0x80 | 0x16, the bytes D0 96. cp is not checked here; the
// callers pass no surrogates and nothing above U+10FFFF.
void AppendUtf8(std::string& strOut, char32_t cp)
{
    if (cp < 0x80) {
        strOut += static_cast<char>(cp);
    } else if (cp < 0x800) {
        strOut += static_cast<char>(0xC0 | (cp >> 6));
        strOut += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        strOut += static_cast<char>(0xE0 | (cp >> 12));
        strOut += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        strOut += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        strOut += static_cast<char>(0xF0 | (cp >> 18));
        strOut += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        strOut += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        strOut += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& strOut, char32_t cp)
{
    if (cp < 0x10000) {
        strOut += static_cast<char16_t>(cp);
    } else {
        // Example: U+1F600 leaves 0xF600; its upper ten bits 0x3D give D83D and its lower ten bits
        // 0x200 give DE00.
        cp -= 0x10000;
        strOut += static_cast<char16_t>(0xD800 + (cp >> 10));
        strOut += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one code point of UTF-16 at nPos and advances; an unpaired surrogate gives U+FFFD.
char32_t DecodeUtf16(const std::u16string& strUtf16, std::size_t& nPos)
{
    // nPos must be below the size. One unit is consumed in every case, so a caller's loop always
    // moves on.
    const char16_t unit = strUtf16[nPos++];
    if (unit >= 0xD800 && unit <= 0xDBFF && nPos < strUtf16.size()) {
        const char16_t next = strUtf16[nPos];
        // When the next unit is not a low surrogate it is left unread, and the following call
        // decodes it on its own.
        if (next >= 0xDC00 && next <= 0xDFFF) {
            ++nPos;
            return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00);
        }
    }
    // Reached by a high surrogate without its partner and by a low surrogate that no high one
    // precedes.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return kReplacementCharacter;
    return unit;
}

}  // namespace

// The lead byte fixes the length and the limits for the second byte; the value is put together
// only after every byte has passed.
std::size_t DecodeUtf8(const unsigned char* p, const unsigned char* pEnd, char32_t& cp)
{
    const unsigned char ch = p[0];
    if (ch < 0x80) {
        cp = ch;
        return 1;
    }
    // The ranges of the second byte rule out the overlong forms, the surrogates and what lies
    // beyond U+10FFFF without decoding first.
    std::size_t nSize = 0;
    unsigned char chMin = 0x80;
    unsigned char chMax = 0xBF;
    // 80 to BF cannot lead a sequence, and C0 and C1 could only begin overlong forms.
    if (ch >= 0xC2 && ch <= 0xDF) {
        nSize = 2;
    } else if (ch >= 0xE0 && ch <= 0xEF) {
        nSize = 3;
        // After E0 a second byte below A0 would encode less than U+0800; after ED one above 9F
        // would encode a surrogate.
        if (ch == 0xE0)
            chMin = 0xA0;
        else if (ch == 0xED)
            chMax = 0x9F;
    } else if (ch >= 0xF0 && ch <= 0xF4) {
        nSize = 4;
        // After F0 a second byte below 90 would encode less than U+10000; after F4 one above 8F
        // would pass U+10FFFF.
        if (ch == 0xF0)
            chMin = 0x90;
        else if (ch == 0xF4)
            chMax = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so that p[1] is not read beyond pEnd when the text ends inside a
    // sequence.
    if (static_cast<std::size_t>(pEnd - p) < nSize || p[1] < chMin || p[1] > chMax)
        return 0;
    for (std::size_t i = 2; i < nSize; ++i) {
        if (!IsContinuation(p[i]))
            return 0;
    }
    // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. Example: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
    char32_t value = ch & (0xFF >> (nSize + 1));
    for (std::size_t i = 1; i < nSize; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    cp = value;
    return nSize;
}

char32_t Cp1251ToCodePoint(unsigned char ch)
{
    return ch < 0x80 ? ch : kCp1251High[ch - 0x80];
}

bool CodePointToCp1251(char32_t cp, unsigned char& ch)
{
    return LookUp(Cp1251Reverse(), cp, ch);
}

std::string Cp1251ToUtf8(const std::string& strText)
{
    std::string strOut;
    // Two bytes suffice for a Cyrillic letter; characters such as U+2013 take three, and the
    // string then grows by itself.
    strOut.reserve(strText.size() * 2);
    for (const char ch : strText)
        AppendUtf8(strOut, Cp1251ToCodePoint(static_cast<unsigned char>(ch)));
    return strOut;
}

std::u16string Cp1251ToUtf16(const std::string& strText)
{
    std::u16string strOut;
    strOut.reserve(strText.size());
    // Every entry of the table fits one UTF-16 unit, so the result has as many units as the text
    // has bytes.
    for (const char ch : strText)
        strOut += static_cast<char16_t>(Cp1251ToCodePoint(static_cast<unsigned char>(ch)));
    return strOut;
}

std::string Utf8ToCp1251(const std::string& strUtf8, char chReplace)
{
    std::string strOut;
    Utf8ToCp1251Exact(strUtf8, strOut, chReplace);
    return strOut;
}

bool Utf8ToCp1251Exact(const std::string& strUtf8, std::string& strText, char chReplace)
{
    // strText is emptied before strUtf8 is read, so the two must be different strings.
    strText.clear();
    strText.reserve(strUtf8.size());
    // A flag is needed because a "?" in the result may also have stood in the source.
    bool bExact = true;
    std::size_t nPos = 0;
    while (nPos < strUtf8.size()) {
        char32_t cp = 0;
        unsigned char ch = 0;
        // Only one byte is skipped, so decoding resumes at the very next one: 41 E2 28 becomes
        // "A?(" with the default replacement.
        if (!DecodeUtf8At(strUtf8, nPos, cp)) {
            strText += chReplace;
            bExact = false;
            ++nPos;
        } else if (CodePointToCp1251(cp, ch)) {
            strText += static_cast<char>(ch);
        } else {
            strText += chReplace;
            bExact = false;
        }
    }
    return bExact;
}

std::string Utf16ToCp1251(const std::u16string& strUtf16, char chReplace)
{
    std::string strOut;
    Utf16ToCp1251Exact(strUtf16, strOut, chReplace);
    return strOut;
}

bool Utf16ToCp1251Exact(const std::u16string& strUtf16, std::string& strText, char chReplace)
{
    strText.clear();
    strText.reserve(strUtf16.size());
    bool bExact = true;
    std::size_t nPos = 0;
    while (nPos < strUtf16.size()) {
        // A surrogate pair is one code point, so it yields a single chReplace for its two units.
        const char32_t cp = DecodeUtf16(strUtf16, nPos);
        unsigned char ch = 0;
        // A lone surrogate decodes as the replacement character, which 1251 lacks as well.
        if (cp != kReplacementCharacter && CodePointToCp1251(cp, ch)) {
            strText += static_cast<char>(ch);
        } else {
            strText += chReplace;
            bExact = false;
        }
    }
    return bExact;
}

// Stops at the first malformed sequence. An empty text counts as valid.
bool IsValidUtf8(const std::string& strBytes)
{
    std::size_t nPos = 0;
    while (nPos < strBytes.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8At(strBytes, nPos, cp))
            return false;
    }
    return true;
}

std::string Cp1251ToOem866(const std::string& strText, char chReplace)
{
    std::string strOut;
    strOut.reserve(strText.size());
    for (const char ch : strText) {
        unsigned char chOem = 0;
        // Example: 0xC6 is U+0416 and becomes 0x86, while 0xAB («) has no place in 866 and becomes
        // chReplace.
        if (LookUp(Oem866Reverse(), Cp1251ToCodePoint(static_cast<unsigned char>(ch)), chOem))
            strOut += static_cast<char>(chOem);
        else
            strOut += chReplace;
    }
    return strOut;
}

// Gives one byte for each byte. The box-drawing characters have no counterpart in 1251 and become
// chReplace.
std::string Oem866ToCp1251(const std::string& strText, char chReplace)
{
    std::string strOut;
    strOut.reserve(strText.size());
    for (const char ch : strText) {
        const auto chOem = static_cast<unsigned char>(ch);
        const char32_t cp = chOem < 0x80 ? chOem : kOem866High[chOem - 0x80];
        unsigned char chAnsi = 0;
        if (CodePointToCp1251(cp, chAnsi))
            strOut += static_cast<char>(chAnsi);
        else
            strOut += chReplace;
    }
    return strOut;
}

unsigned char ToLower1251(unsigned char ch)
{
    return Case1251().lower[ch];
}

unsigned char ToUpper1251(unsigned char ch)
{
    return Case1251().upper[ch];
}

std::string LowerCase1251(std::string strText)
{
    for (char& ch : strText)
        ch = static_cast<char>(ToLower1251(static_cast<unsigned char>(ch)));
    return strText;
}

std::string UpperCase1251(std::string strText)
{
    for (char& ch : strText)
        ch = static_cast<char>(ToUpper1251(static_cast<unsigned char>(ch)));
    return strText;
}

bool EndsWithNoCase(std::string_view strText, std::string_view strEnding)
{
    if (strText.size() < strEnding.size())
        return false;
    const std::size_t nStart = strText.size() - strEnding.size();
    for (std::size_t i = 0; i < strEnding.size(); ++i) {
        if (ToLower1251(static_cast<unsigned char>(strText[nStart + i])) !=
            ToLower1251(static_cast<unsigned char>(strEnding[i])))
            return false;
    }
    return true;
}

std::u16string Utf8ToUtf16(const std::string& strUtf8)
{
    std::u16string strOut;
    // Enough for any input: a four-byte sequence gives two units, and shorter ones or a malformed
    // byte give one.
    strOut.reserve(strUtf8.size());
    std::size_t nPos = 0;
    while (nPos < strUtf8.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8At(strUtf8, nPos, cp)) {
            cp = kReplacementCharacter;
            // The decoder leaves nPos alone on failure; without this step the loop would never
            // end.
            ++nPos;
        }
        AppendUtf16(strOut, cp);
    }
    return strOut;
}

std::string Utf16ToUtf8(const std::u16string& strUtf16)
{
    std::string strOut;
    strOut.reserve(strUtf16.size() * 2);
    std::size_t nPos = 0;
    // A lone surrogate comes out as the bytes EF BF BD, so the result is always well-formed UTF-8.
    while (nPos < strUtf16.size())
        AppendUtf8(strOut, DecodeUtf16(strUtf16, nPos));
    return strOut;
}

}  // namespace platform
