/*
 * Both directions pass through std::u16string, the type the platform converters use, and are
 * copied unit by unit to or from std::wstring.
 */
#include "ui/win32/Win32Text.h"

#include "platform/Codepage.h"

namespace win32 {

// With units of equal size, those copies lose no bits.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W functions take UTF-16");

std::wstring Wide(const std::string& strCp1251)
{
    const std::u16string strUtf16 = platform::Cp1251ToUtf16(strCp1251);
    return std::wstring(strUtf16.begin(), strUtf16.end());
}

std::string Narrow(const std::wstring& strWide)
{
    return platform::Utf16ToCp1251(std::u16string(strWide.begin(), strWide.end()));
}

}  // namespace win32
