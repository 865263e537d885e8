// Texts shared by the Designer operations of the main dialog.
#pragma once

#include <string>

// The reason a Designer operation refuses to start with a setting that holds a double quote,
// naming the setting by its key in the project file ("c_name"); ends with a line end.
std::string UnsafeSettingMessage(const std::string& strSetting);

// A value of the Designer's command line between double quotes, with the backslashes that end it
// doubled so that they do not escape the closing quote. The value holds no quote (such settings are
// refused before a command is built).
std::string QuotedArgument(const std::string& strValue);
