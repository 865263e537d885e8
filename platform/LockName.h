// What the implementations of CNamedLock share.
#pragma once

#include <string>

namespace platform {

// A name that is one plain file name on every system: Latin letters, digits, "-", "_" and ".",
// neither empty nor "." or "..".
bool IsLockName(const std::string& strName);

}  // namespace platform
