// Files of the stand-in on disk: paths, the infobase file, the configuration file, module texts.
// Every operation goes through the platform layer, so paths are code page 1251 on every system.
#pragma once

#include <string>
#include <vector>

#include "tools/designer-sim/SimInfobase.h"

namespace designersim {

extern const char kInfobaseFileName[];  // "1Cv8.1CD"

// strDir and strName joined by the separator strDir already uses ("\" unless it holds only "/");
// strName alone when strDir is empty.
std::string JoinPath(const std::string& strDir, const std::string& strName);

// Creates the folder and every missing folder above it. True when the folder exists afterwards.
bool CreateDirectories(const std::string& strPath);

enum class ELoadResult { Loaded, Missing, Unreadable, Corrupt };

// A whole file: Loaded, Missing or Unreadable.
ELoadResult ReadFileBytes(const std::string& strFile, std::string& strBytes);

// pstrBytes, when given, receives the file's bytes as read (for a dump that gives them back whole).
ELoadResult LoadInfobase(const std::string& strFile, CSimInfobase& infobase, std::string* pstrBytes = nullptr);
ELoadResult LoadConfigurationFile(const std::string& strFile, CSimConfiguration& config);

// Writes the whole file beside the target and puts it in the target's place in one step, so the
// target is always either the old file or the new one. False when that failed; the target is
// then unchanged.
bool SaveInfobase(const std::string& strFile, const CSimInfobase& infobase);
bool SaveConfigurationFile(const std::string& strFile, const CSimConfiguration& config);
// The same for bytes that already are an infobase file (a restore from a dump).
bool SaveInfobaseBytes(const std::string& strFile, const std::string& strBytes);

// Writes a dump (.dt) of the infobase file's bytes through a temporary file made exclusively beside
// it, which then takes its name in one step: a dump that fails or is cut short by a crash never
// stands under the name, and a dump already there stays whole until the new one replaces it.
bool SaveDumpFile(const std::string& strFile, const std::string& strInfobaseBytes);

// A small text file a test writes (a lock, a session list): UTF-8 with or without byte-order mark,
// or code page 1251; its lines in 1251 without their ends.
std::vector<std::string> TextLines(const std::string& strBytes);

// A module file's bytes as a kept module text: UTF-8 with or without byte-order mark, UTF-16 with
// its mark, or (bytes that are no UTF-8) code page 1251; line ends become CR LF. An invalid
// sequence after a UTF-8 mark is kept byte for byte.
std::string DecodeModuleFile(const std::string& strBytes);

// A kept module text as the Designer dumps it: byte-order mark, then the text.
std::string EncodeModuleFile(const std::string& strText);

}  // namespace designersim
