#include "platform/Platform.h"

namespace platform {

namespace {

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// The program name: a double quote switches quoting on and off and is dropped; a backslash is an
// ordinary character there (paths end in backslashes); outside quotes a blank ends the name.
std::string TakeProgramName(const std::string& strLine, std::size_t& nPos)
{
    std::string strName;
    bool bInQuotes = false;
    for (; nPos < strLine.size(); ++nPos) {
        const char ch = strLine[nPos];
        if (ch == '"') {
            bInQuotes = !bInQuotes;
        } else if (!bInQuotes && IsBlank(ch)) {
            break;
        } else {
            strName += ch;
        }
    }
    return strName;
}

// One further argument: 2N backslashes before a quote give N backslashes and the quote toggles
// quoting; 2N+1 give N backslashes and a literal quote; other backslashes are literal. Within
// quotes, "" gives one literal quote and quoting goes on, as the C run time since 2008 does.
std::string TakeArgument(const std::string& strLine, std::size_t& nPos)
{
    std::string strArgument;
    bool bInQuotes = false;
    while (nPos < strLine.size()) {
        std::size_t nBackslashes = 0;
        while (nPos < strLine.size() && strLine[nPos] == '\\') {
            ++nBackslashes;
            ++nPos;
        }
        if (nPos < strLine.size() && strLine[nPos] == '"') {
            strArgument.append(nBackslashes / 2, '\\');
            if (nBackslashes % 2 == 1) {
                strArgument += '"';
            } else if (bInQuotes && nPos + 1 < strLine.size() && strLine[nPos + 1] == '"') {
                strArgument += '"';
                ++nPos;
            } else {
                bInQuotes = !bInQuotes;
            }
            ++nPos;
            continue;
        }
        strArgument.append(nBackslashes, '\\');
        if (nPos >= strLine.size() || (!bInQuotes && IsBlank(strLine[nPos])))
            break;
        strArgument += strLine[nPos++];
    }
    return strArgument;
}

void SkipBlanks(const std::string& strLine, std::size_t& nPos)
{
    while (nPos < strLine.size() && IsBlank(strLine[nPos]))
        ++nPos;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& strCommandLine)
{
    std::vector<std::string> arguments;
    std::size_t nPos = 0;
    // Leading blanks would give an empty program name; a command line built by hand may have them.
    SkipBlanks(strCommandLine, nPos);
    if (nPos >= strCommandLine.size())
        return arguments;
    arguments.push_back(TakeProgramName(strCommandLine, nPos));
    for (;;) {
        SkipBlanks(strCommandLine, nPos);
        if (nPos >= strCommandLine.size())
            break;
        arguments.push_back(TakeArgument(strCommandLine, nPos));
    }
    return arguments;
}

}  // namespace platform
