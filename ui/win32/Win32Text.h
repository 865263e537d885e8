// Texts between the program (code page 1251) and the W functions (UTF-16), through our own tables:
// never through the ANSI code page of the machine.
#pragma once

#include <string>

namespace win32 {

std::wstring Wide(const std::string& strCp1251);
// A character that code page 1251 lacks becomes '?'.
std::string Narrow(const std::wstring& strWide);

}  // namespace win32
