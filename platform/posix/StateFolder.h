// The state folder as the POSIX system names it, for the locks made in it.
#pragma once

#include <string>

namespace platform {

// GetStateFolder with the folder's own bytes (UTF-8 as the system gives them), not code page 1251.
bool OwnStateFolder(std::string& strNative);

}  // namespace platform
