/*
 * Cuts the source lines into tokens for the parser. Tokenize runs a CLexer once over the lines:
 * Run goes from line to line, ReadLine takes tokens from the current one, and string literals and
 * symbols have their own readers. The readers share the position m_nLine and m_nPos, and a string
 * literal may move it on to a later line. The first error stops the run and is stored with the
 * position where the bad token began.
 */
#include "tools/designer-sim/BslLexer.h"

#include <cstring>

namespace designersim {

namespace {

bool IsDigit(unsigned char ch)
{
    return ch >= '0' && ch <= '9';
}

std::size_t FirstNonBlank(const std::string& strLine)
{
    // For an empty or blank line the result is the line's length, so callers must compare it with
    // the size before using it as a character index.
    std::size_t nPos = 0;
    while (nPos < strLine.size() && IsBlank(static_cast<unsigned char>(strLine[nPos])))
        ++nPos;
    return nPos;
}

class CLexer {
public:
    CLexer(const SourceLines& lines, std::vector<CToken>& tokens, CSyntaxError& error)
        : m_lines(lines), m_tokens(tokens), m_error(error)
    {
    }

    bool Run()
    {
        m_tokens.clear();
        // ReadString may raise m_nLine inside ReadLine; the loop then goes on after the line where
        // the literal closed, so continuation lines are not read twice.
        for (m_nLine = 0; m_nLine < m_lines.size(); ++m_nLine) {
            m_nPos = 0;
            if (!ReadLine())
                return false;
        }
        CToken end;
        // The parser relies on this last token: its look-ahead stops there instead of running off
        // the list.
        end.m_kind = ETokenKind::End;
        EndPosition(m_lines, end.m_nLine, end.m_nColumn);
        m_tokens.push_back(end);
        return true;
    }

private:
    const std::string& Line() const { return m_lines[m_nLine]; }

    unsigned char At(std::size_t nPos) const
    {
        // Past the end of the line the answer is a NUL, which lets the callers look one character
        // ahead without a check and ends the digit loops.
        return nPos < Line().size() ? static_cast<unsigned char>(Line()[nPos]) : '\0';
    }

    bool ReadLine()
    {
        for (;;) {
            while (m_nPos < Line().size() && IsBlank(At(m_nPos)))
                ++m_nPos;
            if (m_nPos >= Line().size())
                return true;
            const unsigned char ch = At(m_nPos);
            if (ch == '/' && At(m_nPos + 1) == '/')
                return true;
            CToken token;
            // Positions count from 1 and are taken before the token is read, so a string over
            // several lines keeps the place of its opening quote.
            token.m_nLine = static_cast<int>(m_nLine) + 1;
            token.m_nColumn = static_cast<int>(m_nPos) + 1;
            if (IsNameStart(ch)) {
                const std::size_t nStart = m_nPos;
                while (IsNamePart(At(m_nPos)))
                    ++m_nPos;
                token.m_kind = ETokenKind::Word;
                token.m_strText = Line().substr(nStart, m_nPos - nStart);
                token.m_keyword = FindKeyword(token.m_strText);
            } else if (IsDigit(ch)) {
                const std::size_t nStart = m_nPos;
                while (IsDigit(At(m_nPos)))
                    ++m_nPos;
                // A dot after the digits belongs to the number even with no digit after it: «100.»
                // and «1. Тогда» are numbers, as the platform reads them; a number has no members.
                if (At(m_nPos) == '.') {
                    ++m_nPos;
                    // One dot at most is taken: "1.5.2" gives the number "1.5", the symbol "." and
                    // the number "2".
                    while (IsDigit(At(m_nPos)))
                        ++m_nPos;
                }
                token.m_kind = ETokenKind::Number;
                token.m_strText = Line().substr(nStart, m_nPos - nStart);
            } else if (ch == '"') {
                token.m_kind = ETokenKind::String;
                if (!ReadString(token))
                    return false;
            } else if (ch == '\'') {
                // The search stays within the line, so a date cannot go on to the next one.
                const std::size_t nClose = Line().find('\'', m_nPos + 1);
                if (nClose == std::string::npos)
                    return Fail(token, "Незавершенная константа типа Дата");
                token.m_kind = ETokenKind::Date;
                token.m_strText = Line().substr(m_nPos + 1, nClose - m_nPos - 1);
                m_nPos = nClose + 1;
            } else if (!ReadSymbol(token)) {
                return Fail(token, std::string("Неизвестный символ: '") + static_cast<char>(ch) + "'");
            }
            m_tokens.push_back(token);
        }
    }

    // From the opening quote at m_nPos; leaves m_nLine and m_nPos after the closing one.
    bool ReadString(CToken& token)
    {
        ++m_nPos;
        for (;;) {
            const std::size_t nQuote = Line().find('"', m_nPos);
            if (nQuote != std::string::npos) {
                token.m_strText += Line().substr(m_nPos, nQuote - m_nPos);
                m_nPos = nQuote + 1;
                // For "a""b" the first quote found is followed by another, so a quote is added and
                // reading goes on; the last one has no quote after it, and the text is a"b.
                if (At(m_nPos) != '"')
                    return true;
                token.m_strText += '"';
                ++m_nPos;
                continue;
            }
            // No quote is left on this line: its rest belongs to the text, and the line end is
            // kept as a newline.
            token.m_strText += Line().substr(m_nPos) + "\n";
            std::size_t nNext = m_nLine + 1;
            while (nNext < m_lines.size()) {
                const std::size_t nFirst = FirstNonBlank(m_lines[nNext]);
                if (nFirst < m_lines[nNext].size() && m_lines[nNext].compare(nFirst, 2, "//") != 0)
                    break;
                ++nNext;
            }
            // The size test must come first, as nNext may be past the last line. The error points
            // to the opening quote, not to the line that lacks the bar.
            if (nNext >= m_lines.size() || m_lines[nNext][FirstNonBlank(m_lines[nNext])] != '|')
                return Fail(token, "Незавершенная строковая константа");
            m_nLine = nNext;
            // Blanks before the bar are dropped, those after it are part of the text.
            m_nPos = FirstNonBlank(Line()) + 1;
        }
    }

    bool ReadSymbol(CToken& token)
    {
        // Tried before single characters, otherwise "<=" would come out as "<" and "=".
        static const char* const s_twoCharacters[] = {"<=", ">=", "<>"};
        for (const char* pszSymbol : s_twoCharacters) {
            if (Line().compare(m_nPos, 2, pszSymbol) == 0) {
                token.m_kind = ETokenKind::Symbol;
                token.m_strText = pszSymbol;
                m_nPos += 2;
                return true;
            }
        }
        const char ch = static_cast<char>(At(m_nPos));
        // strchr also finds the terminating NUL of its string, so a NUL character has to be turned
        // away separately.
        if (ch == '\0' || std::strchr("+-*/%=<>()[],.;?~:&", ch) == nullptr)
            return false;
        token.m_kind = ETokenKind::Symbol;
        token.m_strText = std::string(1, ch);
        ++m_nPos;
        return true;
    }

    bool Fail(const CToken& token, const std::string& strMessage)
    {
        m_error.m_nLine = token.m_nLine;
        m_error.m_nColumn = token.m_nColumn;
        m_error.m_strMessage = strMessage;
        return false;
    }

    const SourceLines& m_lines;
    std::vector<CToken>& m_tokens;
    CSyntaxError& m_error;
    std::size_t m_nLine = 0;
    std::size_t m_nPos = 0;
};

}  // namespace

bool Tokenize(const SourceLines& lines, std::vector<CToken>& tokens, CSyntaxError& error)
{
    return CLexer(lines, tokens, error).Run();
}

}  // namespace designersim
