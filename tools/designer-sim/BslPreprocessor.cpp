/*
 * Walks the lines once, keeping a stack of the blocks that are open, and decides from its top
 * whether a line is kept. A line whose first character after blanks is not '#' is copied or left
 * empty; a directive line pushes, changes or pops a frame. Conditions are evaluated by a recursive
 * descent reader that shares the line's scanner, so the check for trailing text starts right
 * behind Тогда. The first error ends the walk, and directives in dropped branches are checked like
 * the others.
 */
#include "tools/designer-sim/BslPreprocessor.h"

#include "tools/designer-sim/BslKeywords.h"

namespace designersim {

namespace {

struct SymbolSpelling {
    EPreprocessorSymbol symbol;
    const char* pszRussian;
    const char* pszEnglish;
};

// Each enumerator of EPreprocessorSymbol needs a row here: a symbol without one is reported as
// unknown in a condition, even if the context holds it.
const SymbolSpelling kSymbols[] = {
    {EPreprocessorSymbol::Client, "Клиент", "Client"},
    {EPreprocessorSymbol::AtClient, "НаКлиенте", "AtClient"},
    {EPreprocessorSymbol::Server, "Сервер", "Server"},
    {EPreprocessorSymbol::AtServer, "НаСервере", "AtServer"},
    {EPreprocessorSymbol::ThickClientOrdinaryApplication, "ТолстыйКлиентОбычноеПриложение", "ThickClientOrdinaryApplication"},
    {EPreprocessorSymbol::ThickClientManagedApplication, "ТолстыйКлиентУправляемоеПриложение", "ThickClientManagedApplication"},
    {EPreprocessorSymbol::ThinClient, "ТонкийКлиент", "ThinClient"},
    {EPreprocessorSymbol::WebClient, "ВебКлиент", "WebClient"},
    {EPreprocessorSymbol::ExternalConnection, "ВнешнееСоединение", "ExternalConnection"},
    {EPreprocessorSymbol::MobileAppClient, "МобильноеПриложениеКлиент", "MobileAppClient"},
    {EPreprocessorSymbol::MobileAppServer, "МобильноеПриложениеСервер", "MobileAppServer"},
    {EPreprocessorSymbol::MobileClient, "МобильныйКлиент", "MobileClient"},
    {EPreprocessorSymbol::MobileStandaloneServer, "МобильныйАвтономныйСервер", "MobileStandaloneServer"},
};

// None stands for a word that matches no row of kDirectives; Preprocess turns it into an error.
enum class EDirective { None, If, ElsIf, Else, EndIf, Region, EndRegion };

struct DirectiveSpelling {
    EDirective directive;
    const char* pszRussian;
    const char* pszEnglish;
};

const DirectiveSpelling kDirectives[] = {
    {EDirective::If, "Если", "If"},
    {EDirective::ElsIf, "ИначеЕсли", "ElsIf"},
    {EDirective::Else, "Иначе", "Else"},
    {EDirective::EndIf, "КонецЕсли", "EndIf"},
    {EDirective::Region, "Область", "Region"},
    {EDirective::EndRegion, "КонецОбласти", "EndRegion"},
};

// Gives both spellings for a message, as in '#Если' ('#If'); empty for None, which has no row.
std::string QuotedDirective(EDirective directive)
{
    for (const DirectiveSpelling& spelling : kDirectives) {
        if (spelling.directive == directive)
            return std::string("'#") + spelling.pszRussian + "' ('#" + spelling.pszEnglish + "')";
    }
    return std::string();
}

// One directive line, read from left to right.
class CDirectiveScanner {
public:
    CDirectiveScanner(const std::string& strLine, std::size_t nPos) : m_strLine(strLine), m_nPos(nPos) {}

    void SkipBlanks()
    {
        while (m_nPos < m_strLine.size() && IsBlank(static_cast<unsigned char>(m_strLine[m_nPos])))
            ++m_nPos;
    }

    // The next word; empty when a name does not start here.
    std::string Word()
    {
        SkipBlanks();
        const std::size_t nStart = m_nPos;
        // The first character must be a letter or underscore, later ones may also be digits. If it
        // is not, only the blanks are consumed and the result is empty.
        if (m_nPos < m_strLine.size() && IsNameStart(static_cast<unsigned char>(m_strLine[m_nPos]))) {
            while (m_nPos < m_strLine.size() && IsNamePart(static_cast<unsigned char>(m_strLine[m_nPos])))
                ++m_nPos;
        }
        return m_strLine.substr(nStart, m_nPos - nStart);
    }

    // Consumes the character only on a match, but the blanks before it are gone either way.
    bool Take(char ch)
    {
        SkipBlanks();
        if (m_nPos < m_strLine.size() && m_strLine[m_nPos] == ch) {
            ++m_nPos;
            return true;
        }
        return false;
    }

    // Nothing but blanks and a comment left.
    bool AtLineEnd()
    {
        SkipBlanks();
        // The size test comes first, so an exhausted line counts as ended. A single '/' at the end
        // does not pass for a comment, since the piece compared is then one character long.
        return m_nPos >= m_strLine.size() || m_strLine.compare(m_nPos, 2, "//") == 0;
    }

    // Turns the zero-based offset into a column counted from 1: offset 4 is column 5.
    int Column() const { return static_cast<int>(m_nPos) + 1; }
    std::size_t Position() const { return m_nPos; }
    void Rewind(std::size_t nPos) { m_nPos = nPos; }

private:
    // Held by reference, so the line must outlive the scanner; Preprocess passes an element of its
    // input lines.
    const std::string& m_strLine;
    std::size_t m_nPos;
};

// The condition of #Если and #ИначеЕсли: symbols joined by И, ИЛИ, НЕ and brackets, then Тогда.
class CConditionReader {
public:
    CConditionReader(CDirectiveScanner& scanner, const CPreprocessorContext& context, int nLine)
        : m_scanner(scanner), m_context(context), m_nLine(nLine)
    {
    }

    // Evaluates the whole condition and requires Тогда after it. The helpers only record message
    // and column; Fail adds the line number and hands all three to the caller.
    bool Read(bool& bValue, CSyntaxError& error)
    {
        if (!ReadOr(bValue))
            return Fail(error);
        const std::size_t nPos = m_scanner.Position();
        const std::string strWord = m_scanner.Word();
        if (FindKeyword(strWord) != EKeyword::Then) {
            // Going back and skipping only the blanks puts the column on the unexpected word
            // instead of behind it. In "#Если Клиент Сервер" the scanner returns to offset 12,
            // skips to 13 and reports column 14.
            m_scanner.Rewind(nPos);
            m_scanner.SkipBlanks();
            m_strMessage = "Ожидается ключевое слово " + QuotedKeyword(EKeyword::Then);
            m_nColumn = m_scanner.Column();
            return Fail(error);
        }
        return true;
    }

private:
    // ИЛИ binds weakest, so its operands are whole И chains. With Client and WebClient set,
    // "Клиент ИЛИ Сервер И НЕ ВебКлиент" becomes true || (false && false), which is true.
    bool ReadOr(bool& bValue)
    {
        if (!ReadAnd(bValue))
            return false;
        while (NextIs(EKeyword::Or)) {
            bool bRight = false;
            // The right side is read before the values are combined, so its text is consumed and
            // checked even when the left side has already settled the result. ReadAnd does the
            // same.
            if (!ReadAnd(bRight))
                return false;
            bValue = bValue || bRight;
        }
        return true;
    }

    bool ReadAnd(bool& bValue)
    {
        if (!ReadNot(bValue))
            return false;
        while (NextIs(EKeyword::And)) {
            bool bRight = false;
            if (!ReadNot(bRight))
                return false;
            bValue = bValue && bRight;
        }
        return true;
    }

    bool ReadNot(bool& bValue)
    {
        // Calling itself lets НЕ repeat and bind tighter than И: "НЕ НЕ Клиент" inverts twice and
        // gives the value of Клиент.
        if (NextIs(EKeyword::Not)) {
            if (!ReadNot(bValue))
                return false;
            bValue = !bValue;
            return true;
        }
        m_scanner.SkipBlanks();
        // Taken before the word is read, so an unknown or missing symbol is reported where it
        // starts.
        const int nColumn = m_scanner.Column();
        if (m_scanner.Take('(')) {
            // Brackets restart at the weakest operator, so a complete condition may stand inside
            // them.
            if (!ReadOr(bValue))
                return false;
            if (!m_scanner.Take(')')) {
                m_scanner.SkipBlanks();
                return Error("Ожидается символ ')'", m_scanner.Column());
            }
            return true;
        }
        const std::string strWord = m_scanner.Word();
        if (strWord.empty())
            return Error("Ожидается символ препроцессора", nColumn);
        for (const SymbolSpelling& spelling : kSymbols) {
            if (IsWord(strWord, spelling.pszRussian, spelling.pszEnglish)) {
                bValue = m_context.Has(spelling.symbol);
                return true;
            }
        }
        return Error("Неизвестный символ препроцессора: " + strWord, nColumn);
    }

    // Looks one word ahead: a match is consumed, anything else is put back for the next reader.
    // This is how ReadAnd leaves an ИЛИ to ReadOr, and ReadOr leaves Тогда to Read.
    bool NextIs(EKeyword keyword)
    {
        const std::size_t nPos = m_scanner.Position();
        if (FindKeyword(m_scanner.Word()) == keyword)
            return true;
        m_scanner.Rewind(nPos);
        return false;
    }

    bool Error(const std::string& strMessage, int nColumn)
    {
        m_strMessage = strMessage;
        m_nColumn = nColumn;
        return false;
    }

    bool Fail(CSyntaxError& error) const
    {
        error.m_nLine = m_nLine;
        error.m_nColumn = m_nColumn;
        error.m_strMessage = m_strMessage;
        return false;
    }

    // Shared with Preprocess, so what is read here also moves the caller's position.
    CDirectiveScanner& m_scanner;
    const CPreprocessorContext& m_context;
    int m_nLine;
    std::string m_strMessage;
    int m_nColumn = 0;
};

// One open #Если or #Область. The top frame alone tells whether a line is kept, because bActive
// already includes the state of the enclosing blocks.
struct Frame {
    bool bRegion = false;
    // State outside the block, saved at the opening directive because bActive changes from branch
    // to branch.
    bool bParentActive = true;
    bool bActive = true;
    bool bBranchTaken = false;  // a branch of this #Если held already
    bool bElseSeen = false;
};

// Returns false so that a caller can fill the error and leave in one statement.
bool SetError(CSyntaxError& error, int nLine, int nColumn, const std::string& strMessage)
{
    error.m_nLine = nLine;
    error.m_nColumn = nColumn;
    error.m_strMessage = strMessage;
    return false;
}

EDirective FindDirective(const std::string& strWord)
{
    for (const DirectiveSpelling& spelling : kDirectives) {
        if (IsWord(strWord, spelling.pszRussian, spelling.pszEnglish))
            return spelling.directive;
    }
    return EDirective::None;
}

}  // namespace

bool Preprocess(const SourceLines& lines, const CPreprocessorContext& context, SourceLines& activeLines,
                CSyntaxError& error)
{
    // Starts with an empty line for each input line; only kept lines are filled in later, so
    // directives and dropped lines need no further work.
    activeLines.assign(lines.size(), std::string());
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& strLine = lines[i];
        const int nLine = static_cast<int>(i) + 1;
        // Taken before the directive is handled, so for an opening directive it is the state of
        // the surrounding block.
        const bool bActive = frames.empty() || frames.back().bActive;
        CDirectiveScanner scanner(strLine, 0);
        scanner.SkipBlanks();
        const int nColumn = scanner.Column();
        if (!scanner.Take('#')) {
            if (bActive)
                activeLines[i] = strLine;
            continue;
        }
        const std::string strWord = scanner.Word();
        const EDirective directive = FindDirective(strWord);
        switch (directive) {
        case EDirective::None:
            return SetError(error, nLine, nColumn, "Неизвестная инструкция препроцессора: #" + strWord);
        case EDirective::If: {
            bool bValue = false;
            CConditionReader condition(scanner, context, nLine);
            if (!condition.Read(bValue, error))
                return false;
            Frame frame;
            frame.bParentActive = bActive;
            frame.bActive = bActive && bValue;
            // Records the condition even inside a dropped block; bParentActive keeps the later
            // branches off there.
            frame.bBranchTaken = bValue;
            frames.push_back(frame);
            break;
        }
        case EDirective::ElsIf:
        case EDirective::Else: {
            // A branch directive must belong to the innermost block: an open #Область has to be
            // closed first, and after #Иначе only #КонецЕсли may follow.
            if (frames.empty() || frames.back().bRegion || frames.back().bElseSeen) {
                const std::string strExpected =
                    !frames.empty() && frames.back().bRegion ? QuotedDirective(EDirective::EndRegion)
                                                             : QuotedDirective(EDirective::EndIf);
                if (frames.empty())
                    return SetError(error, nLine, nColumn, "Неожиданная инструкция препроцессора " + QuotedDirective(directive));
                return SetError(error, nLine, nColumn, "Ожидается инструкция препроцессора " + strExpected);
            }
            Frame& frame = frames.back();
            // #Иначе acts as a branch whose condition is true, so both directives share the update
            // below.
            bool bValue = true;
            if (directive == EDirective::ElsIf) {
                CConditionReader condition(scanner, context, nLine);
                if (!condition.Read(bValue, error))
                    return false;
            } else {
                frame.bElseSeen = true;
            }
            // At most one branch is kept. With an active parent, a false #Если followed by a true
            // #ИначеЕсли keeps the second branch and sets bBranchTaken, so #Иначе is dropped
            // although its bValue is true. This line must run before bBranchTaken is updated, or a
            // true branch would switch itself off.
            frame.bActive = frame.bParentActive && !frame.bBranchTaken && bValue;
            frame.bBranchTaken = frame.bBranchTaken || bValue;
            break;
        }
        case EDirective::EndIf:
        case EDirective::EndRegion: {
            const bool bRegion = directive == EDirective::EndRegion;
            if (frames.empty())
                return SetError(error, nLine, nColumn, "Неожиданная инструкция препроцессора " + QuotedDirective(directive));
            // Blocks must close in reverse order of opening; the message names the end that the
            // innermost one needs.
            if (frames.back().bRegion != bRegion) {
                const EDirective expected = frames.back().bRegion ? EDirective::EndRegion : EDirective::EndIf;
                return SetError(error, nLine, nColumn, "Ожидается инструкция препроцессора " + QuotedDirective(expected));
            }
            frames.pop_back();
            break;
        }
        case EDirective::Region: {
            // Finds the column where the name should start, for the error, then goes back so that
            // Word reads from the same place.
            const std::size_t nPos = scanner.Position();
            scanner.SkipBlanks();
            const int nNameColumn = scanner.Column();
            scanner.Rewind(nPos);
            if (scanner.Word().empty())
                return SetError(error, nLine, nNameColumn, "Ожидается имя области");
            Frame frame;
            frame.bRegion = true;
            frame.bParentActive = bActive;
            // A region inherits the state around it, so lines of a region within a dropped branch
            // stay dropped.
            frame.bActive = bActive;
            frames.push_back(frame);
            break;
        }
        }
        // Reached by each directive that was accepted, so text after Тогда, a region name or an
        // end directive is an error unless it is a comment.
        if (!scanner.AtLineEnd())
            return SetError(error, nLine, scanner.Column(), "Ожидается конец строки инструкции препроцессора");
    }
    // With several blocks left open, only the innermost is reported, just after the last text of
    // the module.
    if (!frames.empty()) {
        int nLine = 0;
        int nColumn = 0;
        EndPosition(lines, nLine, nColumn);
        const EDirective expected = frames.back().bRegion ? EDirective::EndRegion : EDirective::EndIf;
        return SetError(error, nLine, nColumn, "Ожидается инструкция препроцессора " + QuotedDirective(expected));
    }
    return true;
}

}  // namespace designersim
