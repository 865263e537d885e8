// The file formats of the stand-in: the infobase file 1Cv8.1CD and the configuration file .cf.
//
// Both are text files with CR LF line ends that a person can read, and binary-safe: every name and
// text is a block whose byte count stands on the line before it (README.md of this folder shows
// the layout). Names are written in UTF-8, module texts as they are kept (UTF-8).
#pragma once

#include <string>

#include "tools/designer-sim/SimInfobase.h"

namespace designersim {

std::string SerializeInfobase(const CSimInfobase& infobase);
std::string SerializeConfigurationFile(const CSimConfiguration& config);

// False for anything that is not exactly a file of the format: another header, a count that does
// not fit, a truncated block, a duplicate module, bytes after the end line. The target is filled
// only on success.
bool ParseInfobase(const std::string& strBytes, CSimInfobase& infobase);
bool ParseConfigurationFile(const std::string& strBytes, CSimConfiguration& config);

}  // namespace designersim
