#include "platform/LockName.h"

namespace platform {

bool IsLockName(const std::string& strName)
{
    if (strName.empty() || strName == "." || strName == ".." || strName.size() > 200)
        return false;
    for (char ch : strName) {
        const bool bPlain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                            ch == '-' || ch == '_' || ch == '.';
        if (!bPlain)
            return false;
    }
    return true;
}

}  // namespace platform
