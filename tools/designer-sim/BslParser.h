// The statements and expressions of the module language, checked for syntax only: no names are
// resolved, no types known. The module: variable declarations, then procedures and functions, then
// the statements of the main program, each part optional.
#pragma once

#include "tools/designer-sim/BslLexer.h"

namespace designersim {

// False with the first syntax error of the tokens (Tokenize's, ending with End).
bool ParseModule(const std::vector<CToken>& tokens, CSyntaxError& error);

}  // namespace designersim
