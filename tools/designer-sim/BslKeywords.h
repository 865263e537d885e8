// The reserved words of the module language, each in its Russian and English spelling. Words are
// recognised without regard to letter case (code page 1251 rules): «ЕСЛИ», «если» and «If» are one.
#pragma once

#include <string>

namespace designersim {

enum class EKeyword {
    None,
    If, Then, ElsIf, Else, EndIf,
    For, Each, In, To, While, Do, EndDo,
    Procedure, EndProcedure, Function, EndFunction,
    Var, Export, Val,
    Return, Break, Continue, Goto,
    Try, Except, EndTry, Raise,
    True, False, Undefined, Null,
    And, Or, Not, New,
    AddHandler, RemoveHandler,
};

// The keyword that a word (code page 1251) spells; None for any other word.
EKeyword FindKeyword(const std::string& strWord);

// "КонецПроцедуры" and "EndProcedure".
const char* RussianSpelling(EKeyword keyword);
const char* EnglishSpelling(EKeyword keyword);

// The form in which the platform names a keyword in its messages: 'КонецПроцедуры' ('EndProcedure').
std::string QuotedKeyword(EKeyword keyword);

// True when a word is one of the two spellings, in any letter case (for the words that are not
// reserved but have a meaning in one place, like «Асинх» before «Процедура»).
bool IsWord(const std::string& strWord, const char* pszRussian, const char* pszEnglish);

}  // namespace designersim
