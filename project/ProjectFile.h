// The project file: where it lives, how the settings come from it and go back into it.
#pragma once

#include <string>

#include "project/IniFile.h"
#include "project/JobContext.h"
#include "project/ProjectSettings.h"
#include "seam/ListCtrlStyled.h"

namespace project {

// Where the project file is: m_strStartDir becomes the current directory, and m_strProjectFile
// "Zarnell.ini" when no name was given. False, with a message box, when the current directory is
// unknown or its name holds a character that code page 1251 lacks: the run must then create nothing.
bool LocateProject(RunState& run, IUiServices& ui);

// Reads the project file m_strProjectFile of m_strStartDir (see LocateProject) into the store and
// fills the settings; a project file that is missing or holds nothing readable is started as a new
// one, with a message box. A file whose reading stopped at a rejected line is first copied to its
// name + "0"; when that copy cannot be made, the file is left as it is.
// False, with a message box and nothing written, when the run must not go on: the file exists but
// cannot be read at all (no read permission, a folder of that name), or, in an unattended run, its
// reading stopped at a rejected line, its copy could not be made, or its n_timeout is refused
// (ParseTimeout). A window start with a refused n_timeout shows the message and runs without a limit.
bool LoadProject(ProjectSettings& settings, RunState& run, CIniFile& store, IUiServices& ui);

// n_timeout as the project file holds it: whole decimal seconds, digits only ("+", "-", "0x", an
// exponent or any other character refused), blanks or tabs around them allowed, at most INT_MAX.
// False when the value is refused; nSeconds is then unchanged.
bool ParseTimeout(const std::string& strValue, int& nSeconds);

// The message for a refused n_timeout value of the project; its end says what the start does next
// (an unattended run: nothing; a window start: no limit, the value kept).
std::string TimeoutRefusal(const RunState& run, const std::string& strValue);

// Stores the settings, the switches and the check marks of the task list's rows (keyed by each row's
// task number) in the project file, after trimming the settings; makes sure the dump folder exists.
// A failed save is not reported: the values stay in memory for a later save.
void SaveProject(ProjectSettings& settings, CIniFile& store, const CListCtrlStyled& tasks);

// Creates the folder strPath with every missing folder above it. False when it exists already or
// cannot be made; a path longer than 259 bytes is not shortened.
bool EnsureDirectory(const std::string& strPath);

}  // namespace project
