// Code page 1251 texts of the program as the UTF-16 texts of the W functions, and back. Our own
// tables do the work, so the ANSI code page of the machine never matters.
#pragma once

#include <string>

namespace platform {

std::wstring Wide(const std::string& strText);
// A character that code page 1251 lacks becomes '?'.
std::string Narrow(const std::wstring& strText);

}  // namespace platform
