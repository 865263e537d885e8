// The elapsed-time text shown and logged after every operation.
#pragma once

#include <cstdint>
#include <string>

// "hours: %H, mins: %M, secs: %S" for a span of whole seconds: hours within a day (whole days are
// dropped), minutes and seconds, each with two digits. 65 seconds give "hours: 00, mins: 01, secs: 05".
std::string FormatElapsed(std::int64_t nSpanSeconds);
