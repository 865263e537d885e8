// Conversions between code page 1251 (the program's texts), UTF-8, UTF-16 and the OEM code page 866.
//
// Portable: the tables are our own, so the result never depends on the locale or the ANSI code page
// of the machine. All functions are total: what a target cannot represent becomes a replacement
// character, and what a source does not decode is handled as stated for each function.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Every 1251 byte maps to one Unicode code point (the one undefined byte 0x98 maps to U+0098).
char32_t Cp1251ToCodePoint(unsigned char ch);

// The 1251 byte of a code point; false when 1251 has none.
bool CodePointToCp1251(char32_t cp, unsigned char& ch);

std::string Cp1251ToUtf8(const std::string& strText);
std::u16string Cp1251ToUtf16(const std::string& strText);

// UTF-8 → 1251. A code point that 1251 lacks, and every byte of a malformed sequence, becomes chReplace.
std::string Utf8ToCp1251(const std::string& strUtf8, char chReplace = '?');
std::string Utf16ToCp1251(const std::u16string& strUtf16, char chReplace = '?');
// The same conversions, telling whether nothing was replaced: false when the source held a code
// point that 1251 lacks or did not decode. strText gets the converted text either way.
bool Utf8ToCp1251Exact(const std::string& strUtf8, std::string& strText, char chReplace = '?');
bool Utf16ToCp1251Exact(const std::u16string& strUtf16, std::string& strText, char chReplace = '?');

// Decodes one UTF-8 character at p (p < pEnd) by the strict rules: shortest form, no surrogates, at
// most U+10FFFF. Returns the length of the sequence (1 for a byte below 0x80), or 0 when the bytes
// at p do not begin a well-formed one (cp is then not set).
std::size_t DecodeUtf8(const unsigned char* p, const unsigned char* pEnd, char32_t& cp);

// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(const std::string& strBytes);

// 1251 → OEM 866, characters that 866 lacks become chReplace.
std::string Cp1251ToOem866(const std::string& strText, char chReplace = '#');
std::string Oem866ToCp1251(const std::string& strText, char chReplace = '?');

// Code page 1251 letter case: A–Z, А–Я, Ё and the other Cyrillic capitals of the page.
unsigned char ToLower1251(unsigned char ch);
unsigned char ToUpper1251(unsigned char ch);
std::string LowerCase1251(std::string strText);
std::string UpperCase1251(std::string strText);
// True when strText ends in strEnding, letter case aside by those rules; a text shorter than the
// ending does not end in it.
bool EndsWithNoCase(std::string_view strText, std::string_view strEnding);

// UTF-8 ⇄ UTF-16 for the Win32 layer and for files.
std::u16string Utf8ToUtf16(const std::string& strUtf8);
std::string Utf16ToUtf8(const std::u16string& strUtf16);

}  // namespace platform
