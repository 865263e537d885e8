// The unified diff of a module's text before and after job 2, as a preview run shows it.
//
// A module file is compared line by line as the program reads it (patch/ModuleText.h): a
// byte-order mark is no part of the first line, a line ends at LF and a CR before that LF belongs
// to the line end, so a diff line shows neither. Whatever the module's form (UTF-8, UTF-16, code
// page 1251), the diff's lines are UTF-8. A last line without a line end is followed by the line
// "\ No newline at end of file", as other diff tools write it.
#pragma once

#include <string>

namespace app {

// The section of the diff for one module: "--- a/<name>" and "+++ b/<name>" lines (strName in code
// page 1251, written as UTF-8), then "@@ -l,s +l,s @@" hunks with three lines of context; every
// line ends with LF. Empty when the two texts hold the same lines.
std::string ModuleDiffSection(const std::string& strName, const std::string& strBefore, const std::string& strAfter);

}  // namespace app
