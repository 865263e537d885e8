// The preprocessor of the module language: #Если / #ИначеЕсли / #Иначе / #КонецЕсли choose the
// lines that are compiled in one context of execution, #Область / #КонецОбласти only group lines.
// Directives stand alone on their line (after blanks); both spellings, any letter case.
#pragma once

#include <initializer_list>

#include "tools/designer-sim/BslSource.h"

namespace designersim {

// The symbols a condition may name: «Клиент», «Сервер», «ТолстыйКлиентОбычноеПриложение», ...
// A context of a check is the set of those that hold there.
enum class EPreprocessorSymbol : unsigned {
    Client, AtClient, Server, AtServer,
    ThickClientOrdinaryApplication, ThickClientManagedApplication, ThinClient, WebClient,
    ExternalConnection, MobileAppClient, MobileAppServer, MobileClient, MobileStandaloneServer,
};

class CPreprocessorContext {
public:
    CPreprocessorContext() = default;
    CPreprocessorContext(std::initializer_list<EPreprocessorSymbol> symbols)
    {
        for (EPreprocessorSymbol symbol : symbols)
            m_nSymbols |= 1u << static_cast<unsigned>(symbol);
    }
    bool Has(EPreprocessorSymbol symbol) const { return (m_nSymbols & (1u << static_cast<unsigned>(symbol))) != 0; }

private:
    unsigned m_nSymbols = 0;
};

// Gives the lines that the compiler sees in that context: as many as given, a directive line and
// every line of a branch that does not hold turned into an empty line, so positions stay as they
// were. False with the first error of the directives (their nesting does not depend on context).
bool Preprocess(const SourceLines& lines, const CPreprocessorContext& context, SourceLines& activeLines,
                CSyntaxError& error);

}  // namespace designersim
