// The words, literals and symbols of the module language, from the lines the preprocessor left.
#pragma once

#include "tools/designer-sim/BslKeywords.h"
#include "tools/designer-sim/BslSource.h"

namespace designersim {

enum class ETokenKind { Word, Number, String, Date, Symbol, End };

class CToken {
public:
    ETokenKind m_kind = ETokenKind::End;
    EKeyword m_keyword = EKeyword::None;  // for a word that is a keyword
    std::string m_strText;                // the word, or the symbol: "+", "<=", "<>", ";", ...
    int m_nLine = 0;
    int m_nColumn = 0;

    bool IsSymbol(const char* pszSymbol) const { return m_kind == ETokenKind::Symbol && m_strText == pszSymbol; }
    bool Is(EKeyword keyword) const { return m_kind == ETokenKind::Word && m_keyword == keyword; }
    bool IsName() const { return m_kind == ETokenKind::Word && m_keyword == EKeyword::None; }
};

// Comments («//» to the end of the line) are dropped. A string literal runs to its closing quote,
// a doubled quote standing for one; it goes on over line ends when the next line that is neither
// empty nor a comment begins, after blanks, with «|». A date literal stands in single quotes on one
// line. A number is digits, then a dot and digits; the dot may end it («100.»). The last token is End, placed after the last character of the text. False with the first
// error: a string or date that is not closed, or a character that belongs to no token.
bool Tokenize(const SourceLines& lines, std::vector<CToken>& tokens, CSyntaxError& error);

}  // namespace designersim
