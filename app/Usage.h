// What the Linux command says of itself: --help and --version, as a command of that system does.
#pragma once

#include <string>
#include <vector>

// What a command line asks of the program besides a run. The Linux build answers the two requests
// and exits with 0; the Windows build has its About box instead and takes them for unknown
// switches, which its command line ignores.
enum class InfoRequest { None, Help, Version };

// arguments: the program name first. "--help" anywhere wins over "--version" anywhere; "-h" is not
// taken, since single-dash words are the class library's shell switches.
InfoRequest ParseInfoRequest(const std::vector<std::string>& arguments);

// The version of the build, "1.0.0.1": the one value the Windows version resource also carries.
std::string ProgramVersion();

// "zarnell 1.0.0.1\n".
std::string VersionText();

// The usage: the forms of the command, the project name, the exit codes and where the log goes.
std::string UsageText();
