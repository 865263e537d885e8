/*
 * Deletes one leftover result file.
 */
#include "designer/OldResultFile.h"

#include "platform/Platform.h"

bool RemoveOldResultFile(const std::string& strName)
{
    // A failed delete still passes if no file exists.
    return platform::DeleteFile(strName) || !platform::FileExists(strName);
}
