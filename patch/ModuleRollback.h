// Putting one module of the dump folder back from its backup copy: the one way of it, for job 2's
// rollback and for the task editor's button.
#pragma once

#include <string>

namespace patch {

// Puts strModule, a name in the current folder (the dump folder, which the caller has made current),
// back from its backup copy (M + "0") and removes the module's load copy, which holds the change
// just undone. Only a regular file is a backup copy: a folder of that name never takes the module's
// place. True when the module is back and no load copy is left; otherwise strError receives what
// failed, with its line end ("Не могу переименовать файл:" with the module and the cause, or
// "Не могу удалить файл:" with the load copy).
[[nodiscard]] bool RestoreModuleFromBackup(const std::string& strModule, std::string& strError);

}  // namespace patch
