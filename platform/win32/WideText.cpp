/*
 * Converts text between code page 1251 and wide strings, with std::u16string as the step between.
 */
#include "platform/win32/WideText.h"

#include "platform/Codepage.h"

namespace platform {

// The copies below go unit by unit and would not join surrogate pairs.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W functions take UTF-16");

std::wstring Wide(const std::string& strText)
{
    const std::u16string strUtf16 = Cp1251ToUtf16(strText);
    return std::wstring(strUtf16.begin(), strUtf16.end());
}

std::string Narrow(const std::wstring& strText)
{
    return Utf16ToCp1251(std::u16string(strText.begin(), strText.end()));
}

}  // namespace platform
