/*
 * Checks the grammar of a module by recursive descent over the token list; it builds no tree and
 * yields success or the first error. ParseModule starts Module, which sorts the top level into
 * variables, methods and statements; statements call expressions, and blocks call the statement
 * list again. The methods share the index m_nPos and move it forward through Next. A Block value
 * passed down tells a statement whether it stands in a method or a loop and which keywords end its
 * list. A false result means that m_error is filled, so callers pass it straight up.
 */
#include "tools/designer-sim/BslParser.h"

#include <set>

#include "platform/Codepage.h"

namespace designersim {

namespace {

// Where a statement list stands: what ends it, and what the statements in it may do.
struct Block {
    EKeyword closer;               // the keyword that is missing when the list ends otherwise
    const EKeyword* pTerminators;  // the keywords that end the list
    // Must equal the length of the array behind pTerminators; zero for the module body, which no
    // keyword ends.
    std::size_t nTerminators;
    // Nested blocks copy it from the outer one; Return is refused where it is false.
    bool bInMethod;
    // Loops around the statement within the same method. Break and Continue are refused at 0.
    int nLoopDepth;
};

// Keywords that can only end or continue a block: met where they do not fit, the innermost
// block's end is what is missing.
bool IsBlockBoundary(const CToken& token)
{
    // The end of the text stops a list like a keyword does, so an unclosed block is reported there
    // and the loop in Statements cannot run on.
    if (token.m_kind == ETokenKind::End)
        return true;
    // A directive introduces the next method, so inside a method it shows that the closing keyword
    // is missing.
    if (token.IsSymbol("&"))
        return true;
    switch (token.m_keyword) {
    case EKeyword::EndIf:
    case EKeyword::ElsIf:
    case EKeyword::Else:
    case EKeyword::EndDo:
    case EKeyword::Except:
    case EKeyword::EndTry:
    case EKeyword::Procedure:
    case EKeyword::EndProcedure:
    case EKeyword::Function:
    case EKeyword::EndFunction: return token.m_kind == ETokenKind::Word;
    default: return false;
    }
}

const char kExpectedSemicolon[] = "Ожидается символ ';'";
const char kVariablesFirst[] = "Объявления переменных должны предшествовать процедурам, функциям и операторам";

// Holds references to the caller's tokens and error and is good for one pass, since m_nPos is not
// reset. The token list must not be empty and must end with an End token.
class CParser {
public:
    CParser(const std::vector<CToken>& tokens, CSyntaxError& error) : m_tokens(tokens), m_error(error) {}

    bool Module()
    {
        // These two flags keep the order of a module: variables, then methods, then statements.
        // Once one of the later kinds has been met, an earlier kind is an error.
        bool bSeenMethod = false;
        bool bSeenStatement = false;
        for (;;) {
            const CToken& token = Peek();
            if (token.m_kind == ETokenKind::End)
                return true;
            // A stray semicolon does not count as a statement, so variables and methods may still
            // follow it.
            if (token.IsSymbol(";")) {
                Next();
                continue;
            }
            if (token.IsSymbol("&") || token.Is(EKeyword::Procedure) || token.Is(EKeyword::Function) ||
                IsAsyncMethod()) {
                // Directives stand before a method, or before module variables of a form.
                std::size_t nAfterDirectives = m_nPos;
                // Looks past the directives without consuming them, because the word after them
                // decides between variables and a method. The index needs no check: SkipDirective
                // does not step over the End token, which is last.
                while (m_tokens[nAfterDirectives].IsSymbol("&"))
                    nAfterDirectives = SkipDirective(nAfterDirectives);
                if (m_tokens[nAfterDirectives].Is(EKeyword::Var)) {
                    if (bSeenMethod || bSeenStatement)
                        return Error(token, kVariablesFirst);
                    // Reads the same directives again, this time with errors; the look-ahead
                    // passes over malformed ones silently.
                    if (!Directives() || !Variables(true))
                        return false;
                    continue;
                }
                if (bSeenStatement)
                    return Error(token, "Процедуры и функции должны предшествовать операторам основной программы");
                if (!Method())
                    return false;
                bSeenMethod = true;
                continue;
            }
            if (token.Is(EKeyword::Var)) {
                if (bSeenMethod || bSeenStatement)
                    return Error(token, kVariablesFirst);
                if (!Variables(true))
                    return false;
                continue;
            }
            // End, "&" and the method openers were dealt with above, so a real keyword is left to
            // quote, such as КонецЕсли without its Если.
            if (IsBlockBoundary(token))
                return Error(token, "Неожиданное ключевое слово " + QuotedKeyword(token.m_keyword));
            // The module body: outside a method and any loop, with no terminators. Statements is
            // not called with this block, so its empty closer is not used in a message; nested
            // blocks set their own.
            const Block block{EKeyword::None, nullptr, 0, false, 0};
            if (!Statement(block))
                return false;
            bSeenStatement = true;
        }
    }

private:
    const CToken& Peek(std::size_t nAhead = 0) const
    {
        const std::size_t nIndex = m_nPos + nAhead;
        // Looking beyond the list gives the last token, End, so callers may look ahead freely.
        return nIndex < m_tokens.size() ? m_tokens[nIndex] : m_tokens.back();
    }

    const CToken& Next()
    {
        const CToken& token = Peek();
        // Stays on the last token instead of leaving the list. The returned reference points into
        // m_tokens, so it remains valid after the position moves.
        if (m_nPos + 1 < m_tokens.size())
            ++m_nPos;
        return token;
    }

    bool Error(const CToken& token, const std::string& strMessage)
    {
        // The position is that of the token passed in, which may lie before the current one, as
        // with a repeated method name. The fixed false lets callers write return Error(...).
        m_error.m_nLine = token.m_nLine;
        m_error.m_nColumn = token.m_nColumn;
        m_error.m_strMessage = strMessage;
        return false;
    }

    bool ExpectKeyword(EKeyword keyword)
    {
        // On a mismatch nothing is consumed, and the error stands at the token found in place of
        // the keyword.
        if (!Peek().Is(keyword))
            return Error(Peek(), "Ожидается ключевое слово " + QuotedKeyword(keyword));
        Next();
        return true;
    }

    bool ExpectSymbol(const char* pszSymbol)
    {
        if (!Peek().IsSymbol(pszSymbol))
            return Error(Peek(), std::string("Ожидается символ '") + pszSymbol + "'");
        Next();
        return true;
    }

    bool ExpectName()
    {
        // A reserved word is not a name, so «Перем Если;» fails here.
        if (!Peek().IsName())
            return Error(Peek(), "Ожидается идентификатор");
        Next();
        return true;
    }

    // «Асинх» is a word with a meaning only before «Процедура» or «Функция».
    bool IsAsyncMethod() const
    {
        // Both tokens are tested, so a variable or a call named «Асинх» is still read as an
        // ordinary statement.
        return Peek().IsName() && IsWord(Peek().m_strText, "Асинх", "Async") &&
               (Peek(1).Is(EKeyword::Procedure) || Peek(1).Is(EKeyword::Function));
    }

    // &НаКлиенте, &НаСервере, &Перед("Имя"): the index after the directive starting at nIndex.
    std::size_t SkipDirective(std::size_t nIndex) const
    {
        // Takes whatever parts fit and reports nothing. For &Перед("Имя") at index 0 the index
        // goes to 1, past the word to 2, and past the three bracket tokens to 5.
        ++nIndex;
        if (nIndex < m_tokens.size() && m_tokens[nIndex].m_kind == ETokenKind::Word)
            ++nIndex;
        if (nIndex + 2 < m_tokens.size() && m_tokens[nIndex].IsSymbol("(") &&
            m_tokens[nIndex + 1].m_kind == ETokenKind::String && m_tokens[nIndex + 2].IsSymbol(")"))
            nIndex += 3;
        return nIndex;
    }

    bool Directives()
    {
        // Several directives may stand one after another.
        while (Peek().IsSymbol("&")) {
            Next();
            // Tests the token kind and not IsName, so a keyword is accepted as a directive's name
            // too.
            if (Peek().m_kind != ETokenKind::Word)
                return Error(Peek(), "Ожидается идентификатор");
            Next();
            if (Peek().IsSymbol("(")) {
                Next();
                if (Peek().m_kind != ETokenKind::String)
                    return Error(Peek(), "Ожидается строковая константа");
                Next();
                if (!ExpectSymbol(")"))
                    return false;
            }
        }
        return true;
    }

    // Перем А, Б Экспорт; — the closing semicolon is required.
    bool Variables(bool bExportAllowed)
    {
        // Steps over «Перем», which the caller has already seen.
        Next();
        for (;;) {
            if (!ExpectName())
                return false;
            // Export belongs to a single name: «Перем А Экспорт, Б;» is accepted at module level.
            // Inside a method the word is left in place, and the semicolon check below reports it.
            if (bExportAllowed && Peek().Is(EKeyword::Export))
                Next();
            if (!Peek().IsSymbol(","))
                break;
            Next();
        }
        return ExpectSymbol(";");
    }

    bool Method()
    {
        if (!Directives())
            return false;
        if (IsAsyncMethod())
            Next();
        // Needed because directives can be followed by anything, for instance by a plain
        // statement.
        if (!Peek().Is(EKeyword::Procedure) && !Peek().Is(EKeyword::Function))
            return Error(Peek(), "Ожидается ключевое слово " + QuotedKeyword(EKeyword::Procedure));
        const bool bFunction = Next().Is(EKeyword::Function);
        // Taken before ExpectName moves on, so that the duplicate check below still has the name
        // and its position.
        const CToken& name = Peek();
        if (!ExpectName())
            return false;
        // Names are compared in upper case, so «Тест» and «ТЕСТ» clash. Procedures and functions
        // share one set, and the error points to the second declaration.
        if (!m_methods.insert(platform::UpperCase1251(name.m_strText)).second)
            return Error(name, "Процедура или функция с указанным именем уже определена (" + name.m_strText + ")");
        if (!ExpectSymbol("(") || !Parameters() || !ExpectSymbol(")"))
            return false;
        if (Peek().Is(EKeyword::Export))
            Next();
        // Local variables come before the first statement; a later «Перем» is turned away in
        // Statements.
        while (Peek().Is(EKeyword::Var)) {
            if (!Variables(false))
                return false;
        }
        // The closer must match the opener: КонецФункции at the end of a procedure is reported as
        // a missing КонецПроцедуры.
        const EKeyword closer = bFunction ? EKeyword::EndFunction : EKeyword::EndProcedure;
        // The block points at the local closer, which lives until Statements has returned.
        const Block block{closer, &closer, 1, true, 0};
        if (!Statements(block))
            return false;
        // Statements succeeds only when it stands on a terminator, and closer is the only one
        // here, so it can be skipped without a test.
        Next();
        return true;
    }

    bool Parameters()
    {
        // The closing bracket is left for Method in both exits. After a comma a name is required,
        // so «(А,)» is an error, unlike in a call.
        if (Peek().IsSymbol(")"))
            return true;
        for (;;) {
            if (Peek().Is(EKeyword::Val))
                Next();
            if (!ExpectName())
                return false;
            if (Peek().IsSymbol("=")) {
                Next();
                if (!DefaultValue())
                    return false;
            }
            if (!Peek().IsSymbol(","))
                return true;
            Next();
        }
    }

    bool DefaultValue()
    {
        // A sign is accepted before a number and nothing else: -1 passes, -Истина does not.
        if (Peek().IsSymbol("-") || Peek().IsSymbol("+")) {
            Next();
            if (Peek().m_kind != ETokenKind::Number)
                return Error(Peek(), "Ожидается числовая константа");
            Next();
            return true;
        }
        const CToken& token = Peek();
        if (token.m_kind == ETokenKind::Number || token.m_kind == ETokenKind::Date ||
            token.Is(EKeyword::True) || token.Is(EKeyword::False) || token.Is(EKeyword::Undefined) ||
            token.Is(EKeyword::Null)) {
            Next();
            return true;
        }
        if (token.m_kind == ETokenKind::String) {
            // Literals written next to each other form one value, as they do in Primary.
            while (Peek().m_kind == ETokenKind::String)
                Next();
            return true;
        }
        return Error(token, "Ожидается константа");
    }

    bool IsTerminator(const Block& block, const CToken& token) const
    {
        for (std::size_t i = 0; i < block.nTerminators; ++i) {
            if (token.Is(block.pTerminators[i]))
                return true;
        }
        return false;
    }

    // Statements up to one of the block's terminators, which is left for the caller.
    bool Statements(const Block& block)
    {
        for (;;) {
            const CToken& token = Peek();
            // Must come before the boundary test: the terminators in use are boundary keywords
            // too, and a list ended properly would be reported as unclosed.
            if (IsTerminator(block, token))
                return true;
            if (token.IsSymbol(";")) {
                Next();
                continue;
            }
            // In «Если А Тогда Б(); КонецПроцедуры» the list after Тогда meets КонецПроцедуры,
            // which is not one of its terminators, so the message asks for КонецЕсли, the
            // innermost closer.
            if (IsBlockBoundary(token))
                return Error(token, "Ожидается ключевое слово " + QuotedKeyword(block.closer));
            if (token.Is(EKeyword::Var))
                return Error(token, kVariablesFirst);
            if (!Statement(block))
                return false;
        }
    }

    // One statement and what may follow it: a semicolon, or the end of the enclosing block.
    bool Statement(const Block& block)
    {
        bool bLabel = false;
        if (!StatementBody(block, bLabel))
            return false;
        // A label is complete with its colon; the statement it marks may follow at once.
        if (bLabel)
            return true;
        if (Peek().IsSymbol(";")) {
            Next();
            return true;
        }
        // The last statement of a block needs no semicolon. The boundary token is left in place
        // for the enclosing list, which decides whether it fits.
        if (IsBlockBoundary(Peek()))
            return true;
        // For «А = 1 Б = 2» the first expression ends after 1, and the error is placed at Б.
        return Error(Peek(), kExpectedSemicolon);
    }

    bool StatementBody(const Block& block, bool& bLabel)
    {
        const CToken& token = Peek();
        if (token.IsSymbol("~")) {
            Next();
            // Tells Statement not to ask for a semicolon afterwards.
            bLabel = true;
            return ExpectName() && ExpectSymbol(":");
        }
        if (token.m_kind == ETokenKind::Word) {
            // A keyword that cannot begin a statement, such as «Истина», goes to the default
            // branch and gets the same error as a token that is no word.
            switch (token.m_keyword) {
            case EKeyword::If: return IfStatement(block);
            case EKeyword::While: {
                Next();
                if (!Expression() || !ExpectKeyword(EKeyword::Do))
                    return false;
                return LoopBody(block);
            }
            case EKeyword::For: return ForStatement(block);
            case EKeyword::Try: return TryStatement(block);
            case EKeyword::Return:
                if (!block.bInMethod)
                    return Error(token, "Оператор Возврат (Return) не может употребляться вне процедуры или функции");
                Next();
                // The end is tested first because the value is optional, and Expression would
                // report an error at the semicolon.
                return AtStatementEnd() || Expression();
            case EKeyword::Break:
            case EKeyword::Continue:
                // The depth is inherited through Если and Попытка, so a Break inside a condition
                // in a loop is accepted.
                if (block.nLoopDepth == 0) {
                    const bool bBreak = token.m_keyword == EKeyword::Break;
                    return Error(token, std::string("Оператор ") + (bBreak ? "Прервать (Break)" : "Продолжить (Continue)") +
                                            " может употребляться только внутри цикла");
                }
                Next();
                return true;
            case EKeyword::Raise:
                Next();
                // An opening bracket here starts an argument list, which may hold several values
                // with some left out. Without it one expression or nothing follows.
                if (Peek().IsSymbol("(")) {
                    Next();
                    return Arguments();
                }
                return AtStatementEnd() || Expression();
            case EKeyword::Goto:
                Next();
                return ExpectSymbol("~") && ExpectName();
            case EKeyword::AddHandler:
            case EKeyword::RemoveHandler:
                Next();
                // The event and its handler are both read as general expressions, with a comma
                // between them.
                return Expression() && ExpectSymbol(",") && Expression();
            case EKeyword::None:
                // Tested before Postfix, which would take «Выполнить» as a variable name and then
                // fail at the text after it.
                if (IsExecuteStatement()) {
                    Next();
                    return Expression();
                }
                // Postfix and not Expression: the latter would swallow the "=" as a comparison. So
                // in «А = Б = 1» the first sign assigns and the second one compares.
                if (!Postfix())
                    return false;
                if (Peek().IsSymbol("=")) {
                    Next();
                    return Expression();
                }
                return true;
            default: break;
            }
        }
        return Error(token, "Ожидается оператор");
    }

    // «Выполнить» at the start of a statement runs the text of the expression after it, in brackets
    // or not: «Выполнить ТекстМодуля;», «Выполнить("А = 1")», «Execute Text;». Followed by «=», a
    // member or an index it stays a name, as before.
    bool IsExecuteStatement() const
    {
        if (!IsWord(Peek().m_strText, "Выполнить", "Execute"))
            return false;
        // «Выполнить = 1;» and «Выполнить.Поле = 1;» therefore go on as assignments to a name.
        const CToken& next = Peek(1);
        return !next.IsSymbol("=") && !next.IsSymbol(".") && !next.IsSymbol("[");
    }

    bool AtStatementEnd() const { return Peek().IsSymbol(";") || IsBlockBoundary(Peek()); }

    bool IfStatement(const Block& outer)
    {
        // Static because the blocks keep pointers into these arrays; the counts below must follow
        // their lengths.
        static const EKeyword s_thenPart[] = {EKeyword::ElsIf, EKeyword::Else, EKeyword::EndIf};
        static const EKeyword s_elsePart[] = {EKeyword::EndIf};
        const Block thenPart{EKeyword::EndIf, s_thenPart, 3, outer.bInMethod, outer.nLoopDepth};
        // After Иначе only КонецЕсли ends the list, so a second Иначе or a late ИначеЕсли is
        // reported as a missing КонецЕсли.
        const Block elsePart{EKeyword::EndIf, s_elsePart, 1, outer.bInMethod, outer.nLoopDepth};
        Next();
        if (!Expression() || !ExpectKeyword(EKeyword::Then) || !Statements(thenPart))
            return false;
        // Statements leaves its terminator unread, and here that keyword selects the next branch.
        while (Peek().Is(EKeyword::ElsIf)) {
            Next();
            if (!Expression() || !ExpectKeyword(EKeyword::Then) || !Statements(thenPart))
                return false;
        }
        if (Peek().Is(EKeyword::Else)) {
            Next();
            if (!Statements(elsePart))
                return false;
        }
        return ExpectKeyword(EKeyword::EndIf);
    }

    bool ForStatement(const Block& outer)
    {
        Next();
        // «Каждого» separates the two forms of the loop: over a collection with Из, or over a
        // range with "=" and По.
        if (Peek().Is(EKeyword::Each)) {
            Next();
            if (!ExpectName() || !ExpectKeyword(EKeyword::In) || !Expression() || !ExpectKeyword(EKeyword::Do))
                return false;
            return LoopBody(outer);
        }
        // The expressions need no end mark of their own: each stops at the first token that cannot
        // continue it, here По and Цикл.
        if (!ExpectName() || !ExpectSymbol("=") || !Expression() || !ExpectKeyword(EKeyword::To) || !Expression() ||
            !ExpectKeyword(EKeyword::Do))
            return false;
        return LoopBody(outer);
    }

    bool LoopBody(const Block& outer)
    {
        static const EKeyword s_end[] = {EKeyword::EndDo};
        // The one place where the depth grows. Two nested loops give their inner statements depth
        // 2; a method body starts again at 0.
        const Block body{EKeyword::EndDo, s_end, 1, outer.bInMethod, outer.nLoopDepth + 1};
        return Statements(body) && ExpectKeyword(EKeyword::EndDo);
    }

    bool TryStatement(const Block& outer)
    {
        static const EKeyword s_tryPart[] = {EKeyword::Except};
        static const EKeyword s_exceptPart[] = {EKeyword::EndTry};
        // Исключение is obligatory: КонецПопытки straight after the first part is reported as a
        // missing Исключение.
        const Block tryPart{EKeyword::Except, s_tryPart, 1, outer.bInMethod, outer.nLoopDepth};
        const Block exceptPart{EKeyword::EndTry, s_exceptPart, 1, outer.bInMethod, outer.nLoopDepth};
        Next();
        return Statements(tryPart) && ExpectKeyword(EKeyword::Except) && Statements(exceptPart) &&
               ExpectKeyword(EKeyword::EndTry);
    }

    // ---- expressions, from the loosest binding to the tightest ----

    bool Expression() { return OrExpression(); }

    // Each level reads an operand through the next tighter level, then repeats while its own
    // operators follow. Thus «А Или Б И В = 1 + 2 * 3» is read as А Или (Б И (В = (1 + (2 * 3)))).
    // A level consumes nothing after its last operand, so the caller sees the token that stopped
    // it.
    bool OrExpression()
    {
        if (!AndExpression())
            return false;
        while (Peek().Is(EKeyword::Or)) {
            Next();
            if (!AndExpression())
                return false;
        }
        return true;
    }

    bool AndExpression()
    {
        if (!NotExpression())
            return false;
        while (Peek().Is(EKeyword::And)) {
            Next();
            if (!NotExpression())
                return false;
        }
        return true;
    }

    bool NotExpression()
    {
        // НЕ takes in a whole comparison: «НЕ А = Б» means НЕ (А = Б). The recursion admits a
        // repeated НЕ. As operands of a comparison start at Sum, a НЕ after the sign needs
        // brackets.
        if (Peek().Is(EKeyword::Not)) {
            Next();
            return NotExpression();
        }
        return Comparison();
    }

    bool Comparison()
    {
        if (!Sum())
            return false;
        // A loop, so a chain such as «А = Б = В» is accepted. The "=" of an assignment does not
        // get here, since StatementBody has taken it already.
        while (Peek().IsSymbol("=") || Peek().IsSymbol("<>") || Peek().IsSymbol("<") || Peek().IsSymbol(">") ||
               Peek().IsSymbol("<=") || Peek().IsSymbol(">=")) {
            Next();
            if (!Sum())
                return false;
        }
        return true;
    }

    bool Sum()
    {
        if (!Product())
            return false;
        while (Peek().IsSymbol("+") || Peek().IsSymbol("-")) {
            Next();
            if (!Product())
                return false;
        }
        return true;
    }

    bool Product()
    {
        if (!Unary())
            return false;
        // The right operand goes through Unary, so «А * -Б» is accepted without brackets.
        while (Peek().IsSymbol("*") || Peek().IsSymbol("/") || Peek().IsSymbol("%")) {
            Next();
            if (!Unary())
                return false;
        }
        return true;
    }

    bool Unary()
    {
        // Signs may be repeated, and they bind tighter than multiplication but looser than the
        // member accesses and calls in Postfix.
        if (Peek().IsSymbol("-") || Peek().IsSymbol("+")) {
            Next();
            return Unary();
        }
        return Postfix();
    }

    // A primary with its member accesses, indexes and calls.
    bool Postfix()
    {
        if (!Primary())
            return false;
        // Suffixes are taken in any order and number: «Объект.Метод(1)[0].Поле» makes four rounds
        // after the name, for .Метод, (1), [0] and .Поле.
        for (;;) {
            if (Peek().IsSymbol(".")) {
                Next();
                // After the dot any word names a member, keywords too (a property «To» of a mail object).
                if (Peek().m_kind != ETokenKind::Word)
                    return Error(Peek(), "Ожидается идентификатор");
                Next();
            } else if (Peek().IsSymbol("[")) {
                Next();
                // An index holds exactly one expression; unlike call arguments it cannot be left
                // out.
                if (!Expression() || !ExpectSymbol("]"))
                    return false;
            } else if (Peek().IsSymbol("(")) {
                Next();
                if (!Arguments())
                    return false;
            } else {
                return true;
            }
        }
    }

    // After the opening bracket: arguments, any of them left out, then the closing bracket.
    bool Arguments()
    {
        if (Peek().IsSymbol(")")) {
            Next();
            return true;
        }
        for (;;) {
            // An argument is left out when a comma or the closing bracket comes next, and
            // Expression must then not run, as it would report an error. «Ф(,1,)» passes: the
            // first place is empty, 1 is read, and the last place is empty as well.
            if (!Peek().IsSymbol(",") && !Peek().IsSymbol(")") && !Expression())
                return false;
            if (Peek().IsSymbol(",")) {
                Next();
                continue;
            }
            return ExpectSymbol(")");
        }
    }

    bool StartsOperand(const CToken& token) const
    {
        // Serves the decision about «Ждать». Signs are not among the symbols, so «Ждать - 1» stays
        // a subtraction from a variable of that name.
        switch (token.m_kind) {
        case ETokenKind::Number:
        case ETokenKind::String:
        case ETokenKind::Date: return true;
        case ETokenKind::Word:
            return token.m_keyword == EKeyword::None || token.m_keyword == EKeyword::New ||
                   token.m_keyword == EKeyword::True || token.m_keyword == EKeyword::False ||
                   token.m_keyword == EKeyword::Undefined || token.m_keyword == EKeyword::Null;
        // Primary rules out the "(" itself, since «Ждать(А)» may be a call; of the symbols only
        // "?" makes it a wait there.
        case ETokenKind::Symbol: return token.m_strText == "(" || token.m_strText == "?";
        case ETokenKind::End: return false;
        }
        return false;
    }

    bool Primary()
    {
        // The reference keeps the first token at hand after Next, both for the word test on
        // «Ждать» and for the place of the final error.
        const CToken& token = Peek();
        switch (token.m_kind) {
        case ETokenKind::Number:
        case ETokenKind::Date: Next(); return true;
        case ETokenKind::String:
            // Literals written one after another are one text.
            while (Peek().m_kind == ETokenKind::String)
                Next();
            return true;
        case ETokenKind::Word:
            switch (token.m_keyword) {
            case EKeyword::None:
                Next();
                // «Ждать» before an operand waits for it; elsewhere it is an ordinary name.
                if (IsWord(token.m_strText, "Ждать", "Await") && StartsOperand(Peek()) && !Peek().IsSymbol("("))
                    return Unary();
                // Just the name is consumed; members, indexes and calls after it are read by
                // Postfix.
                return true;
            case EKeyword::True:
            case EKeyword::False:
            case EKeyword::Undefined:
            case EKeyword::Null: Next(); return true;
            case EKeyword::New:
                Next();
                // A type name may have arguments or not: «Новый Массив» and «Новый Массив(10)».
                // Its brackets are read here, so Postfix continues with what follows the created
                // object.
                if (Peek().IsName()) {
                    Next();
                    if (Peek().IsSymbol("(")) {
                        Next();
                        return Arguments();
                    }
                    return true;
                }
                // The form without a name, where the type is given among the arguments:
                // «Новый("Массив")».
                if (Peek().IsSymbol("(")) {
                    Next();
                    return Arguments();
                }
                return Error(Peek(), "Ожидается идентификатор");
            // Other keywords, such as Тогда or КонецЕсли, cannot begin a value and end in the
            // error below.
            default: break;
            }
            break;
        case ETokenKind::Symbol:
            if (token.IsSymbol("(")) {
                Next();
                // Brackets start again from the loosest level, so any expression may stand inside
                // them.
                return Expression() && ExpectSymbol(")");
            }
            if (token.IsSymbol("?")) {
                Next();
                // All three parts are required here, so «?(А,,Б)» is an error although a call may
                // leave arguments out.
                return ExpectSymbol("(") && Expression() && ExpectSymbol(",") && Expression() && ExpectSymbol(",") &&
                       Expression() && ExpectSymbol(")");
            }
            break;
        case ETokenKind::End: break;
        }
        return Error(token, "Ожидается выражение");
    }

    const std::vector<CToken>& m_tokens;
    CSyntaxError& m_error;
    // Index of the next unread token. Next alone changes it, by one step forward; look-ahead works
    // on copies or offsets.
    std::size_t m_nPos = 0;
    std::set<std::string> m_methods;  // upper-cased names of the methods declared so far
};

}  // namespace

bool ParseModule(const std::vector<CToken>& tokens, CSyntaxError& error)
{
    // Peek falls back on the last token, which an empty list does not have. A list from a
    // successful Tokenize holds at least End.
    if (tokens.empty())
        return true;
    return CParser(tokens, error).Module();
}

}  // namespace designersim
