/*
 * Makes logs comparable by replacing run times with fixed text, and converts or checks line ends
 * byte by byte.
 */
#include "tests/app/PipelineText.h"

#include <regex>

namespace pipelinetest {

std::string WithoutTimes(const std::string& strLog)
{
    // Static, so each pattern is compiled once.
    static const std::regex s_elapsed("hours: [0-9][0-9], mins: [0-9][0-9], secs: [0-9][0-9]");
    static const std::regex s_clock("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
    const std::string strText = std::regex_replace(strLog, s_elapsed, "hours: hh, mins: mm, secs: ss");
    return std::regex_replace(strText, s_clock, "hh:mm:ss");
}

std::string AsLogged(const std::string& strText)
{
    std::string strLogged;
    for (char ch : strText) {
        // A CR already there is kept: "\r\n" becomes "\r\r\n".
        if (ch == '\n')
            strLogged += '\r';
        strLogged += ch;
    }
    return strLogged;
}

bool EveryLineBreakIsCrLf(const std::string& strBytes)
{
    for (std::size_t i = 0; i < strBytes.size(); ++i) {
        // An LF at index 0 fails at once, which also keeps i - 1 from wrapping.
        if (strBytes[i] == '\n' && (i == 0 || strBytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

}  // namespace pipelinetest
