// The file formats of the stand-in: the infobase file 1Cv8.1CD, the configuration file .cf and the
// infobase dump .dt.
//
// Both are text files with CR LF line ends that a person can read, and binary-safe: every name and
// text is a block whose byte count stands on the line before it (README.md of this folder shows
// the layout). Names are written in UTF-8, module texts as they are kept (UTF-8). An infobase with
// configuration extensions has a section of them before its end line; one without has none, so its
// file is the same as before extensions were known. A configuration extension file (.cfe) is of
// the .cf format: the one configuration it holds is the extension's.
#pragma once

#include <cstdint>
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

// The infobase dump of /DumpIB: a header line, a line with the length and the CRC-32 of the
// payload, and the payload, which is the infobase file byte for byte:
//
//   1CV8-SIM DT 1\r\n
//   PAYLOAD <bytes> <CRC-32, 8 hexadecimal digits>\r\n
//   <payload>
std::string SerializeDumpFile(const std::string& strInfobaseBytes);

enum class EDumpParse {
    Valid,
    Foreign,  // not a dump of the stand-in, or one of another version: "Неверный формат файла выгрузки"
    Damaged,  // a dump that was cut short, changed or holds no infobase: "Файл выгрузки поврежден"
};

// strInfobaseBytes and infobase are filled only when the dump is valid: the payload has its length
// and checksum and is an infobase of the format above.
EDumpParse ParseDumpFile(const std::string& strBytes, std::string& strInfobaseBytes, CSimInfobase& infobase);

// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320).
std::uint32_t Crc32(const std::string& strBytes);

}  // namespace designersim
