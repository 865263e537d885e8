// The project file: where it lives, how the settings come from it and go back into it.
#pragma once

#include <string>
#include <vector>

#include "project/IniFile.h"
#include "project/InsertTaskData.h"
#include "project/JobContext.h"
#include "project/ProjectSettings.h"

namespace project {

// Where the project file is: m_strStartDir becomes the current directory, and m_strProjectFile
// "Zarnell.ini" when no name was given. False, with a message box, when the current directory is
// unknown or its name holds a character that code page 1251 lacks: the run must then create nothing.
[[nodiscard]] bool LocateProject(RunState& run, IUiServices& ui);

// The path of the project file m_strProjectFile: the start folder joined with the name, whatever the
// name holds; on a system whose absolute paths begin with "/" (platform::SlashBeginsAbsolutePaths,
// the Linux build) a name that begins with it is that path.
std::string ProjectFilePath(const RunState& run);

// Reads the project file m_strProjectFile of m_strStartDir (see LocateProject) into the store and
// fills the settings; a project file that is missing or holds nothing readable is started as a new
// one, with a message box. A file whose reading stopped at a rejected line is first copied to its
// name + "0"; when that copy cannot be made, the file is left as it is.
// False, with a message box and nothing written, when the run must not go on: the file exists but
// cannot be read at all (no read permission, a folder of that name), or, in an unattended run, its
// reading stopped at a rejected line, its copy could not be made, or its n_timeout is refused
// (ParseTimeout). A window start with a refused n_timeout shows the message and runs without a limit.
// The values of run.m_overrides take the place of the file's, by the same rules; one that is refused
// refuses the run before the file is read. When c_pasw_env is set, c_pasw is that variable's value;
// a variable that does not exist refuses the run (false, with its message).
[[nodiscard]] bool LoadProject(ProjectSettings& settings, RunState& run, CIniFile& store, IUiServices& ui);

// n_timeout as the project file holds it: whole decimal seconds, digits only ("+", "-", "0x", an
// exponent or any other character refused), blanks or tabs around them allowed, at most INT_MAX.
// False when the value is refused; nSeconds is then unchanged.
[[nodiscard]] bool ParseTimeout(const std::string& strValue, int& nSeconds);

// The message for a refused n_timeout value of the project; its end says what the start does next
// (an unattended run: nothing; a window start: no limit, the value kept).
std::string TimeoutRefusal(const RunState& run, const std::string& strValue);

// Stores the settings, the switches and the ticks of the tasks (see StoreTicks) in the project
// file, after trimming the settings; makes sure the dump folder exists.
// A failed save is not reported: the values stay in memory for a later save.
// A setting given for the run (overrides) is not written: the file keeps what it had for it, or has
// no line for it; nor is c_pasw while c_pasw_env names the password's variable.
void SaveProject(ProjectSettings& settings, CIniFile& store, const std::vector<TaskTick>& ticks,
                 const SettingOverrides& overrides = {});

// The key of a setting of "values" as the project file spells it, for a name in any letter case
// (the file's own keys are matched so); empty when no setting has that name. These are the
// settings the command line may set for one run.
std::string SettingKey(const std::string& strName);
// Whether the setting strKey (as SettingKey gives it) holds a secret: c_pasw and c_uc.
bool IsSecretSetting(const std::string& strKey);

// Creates the folder strPath with every missing folder above it. False when it exists already or
// cannot be made; a path longer than 259 bytes is not shortened.
[[nodiscard]] bool EnsureDirectory(const std::string& strPath);

}  // namespace project
