// A module text as the syntax check reads it: lines of code page 1251, and the error it reports.
#pragma once

#include <string>
#include <vector>

namespace designersim {

// Lines and columns count from 1; a column counts characters, a TAB being one.
class CSyntaxError {
public:
    int m_nLine = 0;
    int m_nColumn = 0;
    std::string m_strMessage;  // code page 1251, as the platform words it

    bool operator==(const CSyntaxError& other) const
    {
        return m_nLine == other.m_nLine && m_nColumn == other.m_nColumn && m_strMessage == other.m_strMessage;
    }
};

using SourceLines = std::vector<std::string>;

// The lines of a text split at LF, a CR before the LF dropped. A text that ends with a line end
// has no empty last line.
SourceLines SplitSourceLines(const std::string& strText);

// Blanks of the module language within a line: space, TAB, no-break space (0xA0) and the other
// control characters but the line end.
bool IsBlank(unsigned char ch);

// A letter of code page 1251 (Latin or Cyrillic) or the underscore: the characters of a name.
bool IsNameStart(unsigned char ch);
bool IsNamePart(unsigned char ch);

// The position just after the last character that is not blank; line 1, column 1 for a text
// without one. Where a missing end of a block is reported when the text ends.
void EndPosition(const SourceLines& lines, int& nLine, int& nColumn);

}  // namespace designersim
