// Paths of the program (code page 1251, backslashes as on Windows) in the form the POSIX system takes.
#pragma once

#include <string>

namespace platform {

// UTF-8, every backslash turned into '/'.
std::string NativePath(const std::string& strPath);

// The current directory as the system names it (its bytes), of any length; empty when the system
// cannot tell it.
std::string NativeCurrentDirectory();

}  // namespace platform
