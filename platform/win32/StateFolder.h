// The state folder as Windows names it, for the locks made in it.
#pragma once

#include <string>

namespace platform {

// GetStateFolder with the folder in UTF-16, as the W functions take it.
bool OwnStateFolder(std::wstring& strPath);

}  // namespace platform
