#include <ctime>

#include "platform/Platform.h"

namespace platform {

std::int64_t CalendarSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// strftime depends on the locale only through LC_TIME, and the program never calls setlocale, so
// the C locale's English names and formats hold on every machine.
std::string FormatLocalTime(std::int64_t tTime, const char* pszFormat)
{
    if (pszFormat == nullptr || *pszFormat == '\0')
        return std::string();
    const std::time_t tValue = static_cast<std::time_t>(tTime);
    const std::tm* pLocal = std::localtime(&tValue);
    if (pLocal == nullptr)
        return std::string();
    const std::tm local = *pLocal;
    // strftime gives 0 both for "too small" and for an empty result; a generous limit tells them apart.
    for (std::size_t nSize = 256; nSize <= 65536; nSize *= 4) {
        std::string strBuffer(nSize, '\0');
        const std::size_t nLength = std::strftime(&strBuffer[0], strBuffer.size(), pszFormat, &local);
        if (nLength > 0) {
            strBuffer.resize(nLength);
            return strBuffer;
        }
    }
    return std::string();
}

}  // namespace platform
