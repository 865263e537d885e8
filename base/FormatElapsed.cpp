#include "base/FormatElapsed.h"

#include <cstdio>

std::string FormatElapsed(std::int64_t nSpanSeconds)
{
    // A span is never negative in use; a clock stepped back must not print "-1".
    if (nSpanSeconds < 0)
        nSpanSeconds = 0;
    const int nHours = static_cast<int>((nSpanSeconds / 3600) % 24);
    const int nMinutes = static_cast<int>((nSpanSeconds / 60) % 60);
    const int nSeconds = static_cast<int>(nSpanSeconds % 60);
    char szText[64];
    std::snprintf(szText, sizeof szText, "hours: %02d, mins: %02d, secs: %02d", nHours, nMinutes, nSeconds);
    return szText;
}
