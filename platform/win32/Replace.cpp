#include "platform/win32/WindowsApi.h"

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/win32/WideText.h"

namespace platform {

bool ReplaceExistingFile(const std::string& strFrom, const std::string& strTo)
{
    if (faults::ShouldFail(Operation::Rename))
        return false;
    // Write-through: the call returns only when the moved file is on disk, not in the cache.
    return ::MoveFileExW(Wide(strFrom).c_str(), Wide(strTo).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace platform
