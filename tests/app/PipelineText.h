// Helpers for comparing run logs whose times differ from run to run.
#pragma once

#include <string>

namespace pipelinetest {

// Every "hh:mm:ss" clock time becomes "hh:mm:ss" literally and every elapsed text becomes
// "hours: hh, mins: mm, secs: ss", so a log can be compared byte for byte otherwise.
std::string WithoutTimes(const std::string& strLog);

// A text with every LF written as CR LF, as the run log writes it.
std::string AsLogged(const std::string& strText);

// True when every LF of the bytes follows a CR.
bool EveryLineBreakIsCrLf(const std::string& strBytes);

}  // namespace pipelinetest
