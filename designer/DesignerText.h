// Texts shared by the Designer operations of the main dialog.
#pragma once

#include <string>

// The reason a Designer operation refuses to start with a setting that holds a double quote,
// naming the setting by its key in the project file ("c_name"); ends with a line end.
std::string UnsafeSettingMessage(const std::string& strSetting);
