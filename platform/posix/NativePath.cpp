/*
 * Turns program paths into system ones and fetches the current directory as the system's own
 * bytes.
 */
#include "platform/posix/NativePath.h"

#include <unistd.h>

#include <cerrno>

#include "platform/Codepage.h"

namespace platform {

std::string NativePath(const std::string& strPath)
{
    std::string strNative = Cp1251ToUtf8(strPath);
    // UTF-8 multibyte characters hold no byte below 0x80, so only real backslashes match.
    for (char& ch : strNative) {
        if (ch == '\\')
            ch = '/';
    }
    return strNative;
}

std::string NativeCurrentDirectory()
{
    std::string strBuffer(512, '\0');
    while (getcwd(&strBuffer[0], strBuffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::string();
        // Too small for path and terminator: 512 grows to 1024, then 2048.
        strBuffer.assign(strBuffer.size() * 2, '\0');
    }
    strBuffer.resize(strBuffer.find('\0'));
    return strBuffer;
}

}  // namespace platform
