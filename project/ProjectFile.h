// The project file: where it lives, how the settings come from it and go back into it.
#pragma once

#include <string>

#include "project/IniFile.h"
#include "project/JobContext.h"
#include "project/ProjectSettings.h"
#include "seam/ListCtrlStyled.h"

namespace project {

// Where the project file is: m_strStartDir becomes the current directory, and m_strProjectFile
// "Zarnell.ini" when no name was given.
void LocateProject(RunState& run);

// Reads the project file m_strProjectFile of m_strStartDir (see LocateProject) into the store and
// fills the settings; a project file that is missing or holds nothing readable is started as a new
// one, with a message box. A file whose reading stopped at a rejected line is first copied to its
// name + "0"; when that copy cannot be made, the file is left as it is.
// False, with a message box and nothing written, when the run must not go on: the file exists but
// cannot be read at all (no read permission, a folder of that name), or, in an unattended run, its
// reading stopped at a rejected line or its copy could not be made.
bool LoadProject(ProjectSettings& settings, RunState& run, CIniFile& store, IUiServices& ui);

// Stores the settings, the switches and the check marks of the task list's rows (keyed by each row's
// task number) in the project file, after trimming the settings; makes sure the dump folder exists.
// A failed save is not reported: the values stay in memory for a later save.
void SaveProject(ProjectSettings& settings, CIniFile& store, const CListCtrlStyled& tasks);

// Creates the folder strPath with every missing folder above it. False when it exists already or
// cannot be made; a path longer than 259 bytes is not shortened.
bool EnsureDirectory(const std::string& strPath);

}  // namespace project
