// The result file that an earlier run of a Designer operation left in the start directory.
#pragma once

#include <string>

// Removes the result file strName before the Designer is started. False when a file of that name is
// still there afterwards: the Designer must not be started then, because a Designer that writes no
// answer would leave the old one to be read as its own.
[[nodiscard]] bool RemoveOldResultFile(const std::string& strName);
