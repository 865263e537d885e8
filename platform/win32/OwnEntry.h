// The program's own names on Windows, made and removed as entries.
#pragma once

#include "platform/win32/WindowsApi.h"

#include <string>

namespace platform {

// A new empty file under strPath, open with dwAccess and dwShare: created exclusively under a
// temporary name beside it and moved over the name through its own handle, so that whatever entry
// had the name (a file, a link of any kind, also a host's link that Wine does not report as one and
// whose DeleteFileW would remove the file it leads to) is replaced as an entry, never opened or
// removed through. A file that another program holds open without sharing keeps the name, and the
// call fails. INVALID_HANDLE_VALUE on failure, with the system's error.
HANDLE CreateOwnEntry(const std::wstring& strPath, DWORD dwAccess, DWORD dwShare);

// Removes the entry strPath as CreateOwnEntry replaces it: a file held open without sharing stays.
bool RemoveOwnEntry(const std::wstring& strPath);

}  // namespace platform
