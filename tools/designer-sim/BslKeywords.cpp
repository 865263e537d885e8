/*
 * Translates between words of a module and EKeyword values, using one table that holds both
 * spellings of each keyword. FindKeyword searches a hash map built from that table, while the
 * spelling functions scan the table itself, which is enough for composing error messages. Both
 * sides of a comparison go through the same code page 1251 upper-casing, and this is what makes
 * letter case irrelevant.
 */
#include "tools/designer-sim/BslKeywords.h"

#include <unordered_map>

#include "platform/Codepage.h"

namespace designersim {

namespace {

struct KeywordSpelling {
    // None has no row, so the functions that look up a spelling must cope with finding nothing.
    EKeyword keyword;
    const char* pszRussian;
    const char* pszEnglish;
};

// The literals are compared with words in code page 1251, so they must be compiled into that
// encoding. A new EKeyword value needs a row here, or the lexer will treat its word as a plain
// name.
const KeywordSpelling kKeywords[] = {
    {EKeyword::If, "Если", "If"},
    {EKeyword::Then, "Тогда", "Then"},
    {EKeyword::ElsIf, "ИначеЕсли", "ElsIf"},
    {EKeyword::Else, "Иначе", "Else"},
    {EKeyword::EndIf, "КонецЕсли", "EndIf"},
    {EKeyword::For, "Для", "For"},
    {EKeyword::Each, "Каждого", "Each"},
    {EKeyword::In, "Из", "In"},
    {EKeyword::To, "По", "To"},
    {EKeyword::While, "Пока", "While"},
    {EKeyword::Do, "Цикл", "Do"},
    {EKeyword::EndDo, "КонецЦикла", "EndDo"},
    {EKeyword::Procedure, "Процедура", "Procedure"},
    {EKeyword::EndProcedure, "КонецПроцедуры", "EndProcedure"},
    {EKeyword::Function, "Функция", "Function"},
    {EKeyword::EndFunction, "КонецФункции", "EndFunction"},
    {EKeyword::Var, "Перем", "Var"},
    {EKeyword::Export, "Экспорт", "Export"},
    {EKeyword::Val, "Знач", "Val"},
    {EKeyword::Return, "Возврат", "Return"},
    {EKeyword::Break, "Прервать", "Break"},
    {EKeyword::Continue, "Продолжить", "Continue"},
    {EKeyword::Goto, "Перейти", "Goto"},
    {EKeyword::Try, "Попытка", "Try"},
    {EKeyword::Except, "Исключение", "Except"},
    {EKeyword::EndTry, "КонецПопытки", "EndTry"},
    {EKeyword::Raise, "ВызватьИсключение", "Raise"},
    {EKeyword::True, "Истина", "True"},
    {EKeyword::False, "Ложь", "False"},
    {EKeyword::Undefined, "Неопределено", "Undefined"},
    {EKeyword::Null, "NULL", "Null"},
    {EKeyword::And, "И", "And"},
    {EKeyword::Or, "ИЛИ", "Or"},
    {EKeyword::Not, "НЕ", "Not"},
    {EKeyword::New, "Новый", "New"},
    {EKeyword::AddHandler, "ДобавитьОбработчик", "AddHandler"},
    {EKeyword::RemoveHandler, "УдалитьОбработчик", "RemoveHandler"},
};

const KeywordSpelling* SpellingOf(EKeyword keyword)
{
    for (const KeywordSpelling& spelling : kKeywords) {
        if (spelling.keyword == keyword)
            return &spelling;
    }
    // Reached for None; the callers turn it into an empty string.
    return nullptr;
}

}  // namespace

bool IsWord(const std::string& strWord, const char* pszRussian, const char* pszEnglish)
{
    // Nothing is cached here: all three strings are upper-cased on a call, unlike in FindKeyword.
    const std::string strUpper = platform::UpperCase1251(strWord);
    return strUpper == platform::UpperCase1251(pszRussian) || strUpper == platform::UpperCase1251(pszEnglish);
}

EKeyword FindKeyword(const std::string& strWord)
{
    // Every word of a module passes here, so the spellings are upper-cased once, into a table.
    static const std::unordered_map<std::string, EKeyword> s_keywords = [] {
        std::unordered_map<std::string, EKeyword> keywords;
        for (const KeywordSpelling& spelling : kKeywords) {
            // emplace keeps an entry that is already there. "NULL" and "Null" give the same key,
            // so the second insertion for that row does nothing.
            keywords.emplace(platform::UpperCase1251(spelling.pszRussian), spelling.keyword);
            keywords.emplace(platform::UpperCase1251(spelling.pszEnglish), spelling.keyword);
        }
        return keywords;
    }();
    // The keys are upper-cased, so the word has to be as well: "endif" becomes "ENDIF" and finds
    // EndIf.
    const auto it = s_keywords.find(platform::UpperCase1251(strWord));
    return it != s_keywords.end() ? it->second : EKeyword::None;
}

const char* RussianSpelling(EKeyword keyword)
{
    const KeywordSpelling* pSpelling = SpellingOf(keyword);
    return pSpelling != nullptr ? pSpelling->pszRussian : "";
}

const char* EnglishSpelling(EKeyword keyword)
{
    const KeywordSpelling* pSpelling = SpellingOf(keyword);
    return pSpelling != nullptr ? pSpelling->pszEnglish : "";
}

std::string QuotedKeyword(EKeyword keyword)
{
    // A keyword without a row would give '' (''), so callers pass a real one.
    return std::string("'") + RussianSpelling(keyword) + "' ('" + EnglishSpelling(keyword) + "')";
}

}  // namespace designersim
