/*
 * Cuts a module text into lines, classifies its characters byte by byte, and finds where the text
 * ends for errors about unclosed blocks.
 */
#include "tools/designer-sim/BslSource.h"

#include "platform/Codepage.h"

namespace designersim {

SourceLines SplitSourceLines(const std::string& strText)
{
    SourceLines lines;
    std::size_t nStart = 0;
    while (nStart < strText.size()) {
        std::size_t nEnd = strText.find('\n', nStart);
        const bool bLast = nEnd == std::string::npos;
        if (bLast)
            nEnd = strText.size();
        std::size_t nLength = nEnd - nStart;
        // Only a CR right before an LF is dropped: "a\r\nb\n" gives "a" and "b", while a CR ending
        // the text without an LF stays.
        if (!bLast && nLength > 0 && strText[nEnd - 1] == '\r')
            --nLength;
        lines.push_back(strText.substr(nStart, nLength));
        nStart = nEnd + 1;
    }
    return lines;
}

bool IsBlank(unsigned char ch)
{
    return ch == ' ' || ch == 0xA0 || (ch < 0x20 && ch != '\n');
}

bool IsNameStart(unsigned char ch)
{
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_')
        return true;
    // Above ASCII, a character counts as a letter if its upper and lower case differ, which leaves
    // out signs and punctuation.
    return ch >= 0x80 && platform::ToUpper1251(ch) != platform::ToLower1251(ch);
}

bool IsNamePart(unsigned char ch)
{
    return IsNameStart(ch) || (ch >= '0' && ch <= '9');
}

void EndPosition(const SourceLines& lines, int& nLine, int& nColumn)
{
    for (std::size_t i = lines.size(); i > 0; --i) {
        const std::string& strLine = lines[i - 1];
        for (std::size_t j = strLine.size(); j > 0; --j) {
            if (!IsBlank(static_cast<unsigned char>(strLine[j - 1]))) {
                nLine = static_cast<int>(i);
                // Here j is already the column of the last visible character, so one more is the
                // position after it.
                nColumn = static_cast<int>(j) + 1;
                return;
            }
        }
    }
    nLine = 1;
    nColumn = 1;
}

}  // namespace designersim
