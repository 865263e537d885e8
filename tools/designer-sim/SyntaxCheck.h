// The syntax check of /CheckModules: every module of a configuration, compiled in each context that
// the command's flags name, the first error of each module and context reported as the platform
// reports it: «{Документ.Заказ.МодульОбъекта(12,5)}: Ожидается ключевое слово 'КонецПроцедуры' ('EndProcedure')».
#pragma once

#include <string>
#include <vector>

#include "tools/designer-sim/BslPreprocessor.h"
#include "tools/designer-sim/SimInfobase.h"

namespace designersim {

// The first syntax error of a module text (code page 1251) in one context; false when there is none.
bool FindSyntaxError(const std::string& strText, const CPreprocessorContext& context, CSyntaxError& error);

// The contexts that the flags of /CheckModules name ("-ThickClientOrdinaryApplication", "-Server",
// ...); flags that name no context (-ExtendedModulesCheck) add none.
std::vector<CPreprocessorContext> CheckContexts(const std::vector<std::string>& flags);

// The error lines of a whole configuration (code page 1251), in the order of its modules; the same
// error found in several contexts is given once. Empty when every module is free of errors.
std::vector<std::string> CheckConfiguration(const CSimConfiguration& config,
                                            const std::vector<CPreprocessorContext>& contexts);

std::string FormatSyntaxError(const std::string& strModule, const CSyntaxError& error);

}  // namespace designersim
