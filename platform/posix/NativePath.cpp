#include "platform/posix/NativePath.h"

#include "platform/Codepage.h"

namespace platform {

std::string NativePath(const std::string& strPath)
{
    std::string strNative = Cp1251ToUtf8(strPath);
    for (char& ch : strNative) {
        if (ch == '\\')
            ch = '/';
    }
    return strNative;
}

}  // namespace platform
