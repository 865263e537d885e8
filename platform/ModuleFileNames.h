// The family of a module's files in the dump folder, and the temporary names of a one-step
// replacement: the one place that names them. The module text M (as the Designer dumps it,
// "<…>.txt"), its backup copy M + "0", its new text M + "1" while a change is staged, its load copy,
// and, beside any file the program replaces in one step, the temporary file of that replacement.
//
// Portable: text only. It lives in the platform layer because the replacements that make the
// temporary files are the platform's.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The ending of a module text as the Designer dumps it, in any letter case.
extern const char kModuleTextEnding[];  // ".txt"
// The mask of the backup copies of the module texts in a folder.
extern const char kBackupCopyMask[];  // "*.txt0"

// The program's name for the backup copy of a file, name + "0": a module's, and as well the project
// file's ("x.ini0") and the infobase file's.
std::string BackupCopyName(const std::string& strFile);
std::string NewTextName(const std::string& strModule);  // M + "1"
// The module whose backup copy this is (the name without its "0"); empty for a name without one.
std::string ModuleOfBackupCopy(const std::string& strBackup);

// The load copy of a module: its name upper-cased by the code page 1251 rules, with the final ".TXT"
// made ".LOAD" (a ".TXT" elsewhere in the name stays). A name without a final ".TXT" gets "_LOAD"
// appended instead, a name no module's ".LOAD" copy can have.
std::string LoadCopyName(const std::string& strModule);
// True when the name ends in ".LOAD", in any letter case, after at least one character.
bool IsLoadCopyName(const std::string& strName);

// Every name of a module's family that job 2 writes or moves: the module, its backup copy, its new
// text and its load copy, in that order.
struct ModuleFamily {
    std::string strModule, strBackupCopy, strNewText, strLoadCopy;
};
ModuleFamily ModuleFamilyOf(const std::string& strModule);

// The length of strName[0, nEnd) before the ending of a member of a module's family (".txt",
// ".txt0", ".txt1", ".load", in any letter case, after at least one character); npos when it ends
// in none of them.
std::size_t LengthBeforeFamilyEnding(const std::string& strName, std::size_t nEnd);

// A one-step replacement tries these temporary names beside its target, in this order: name +
// ".tmp", then ".tmp1" … ".tmp99".
constexpr int kTemporaryNames = 100;
// The ending of the temporary name of try nTry (0 … kTemporaryNames - 1).
std::string TemporaryEnding(int nTry);
std::string TemporaryName(const std::string& strTarget, int nTry);
// The length of the name before the ending of a temporary name (".tmp", ".tmp1" … ".tmp99", in any
// letter case, after at least one character); npos when it has none.
std::size_t LengthBeforeTemporaryEnding(const std::string& strName);

}  // namespace platform
