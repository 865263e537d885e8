// The program's command line: the project file's name, the switch of the unattended run, the
// settings given for one run and whether the run shows its progress on standard output.
#pragma once

#include <string>
#include <vector>

#include "project/ProjectSettings.h"

// Whether an unattended run also writes its log to standard output as it goes.
enum class ProgressOutput {
    Auto,  // when standard output is a pipe or a file, which a CI server shows; not to a terminal
    On,    // "--progress"
    Off,   // "--quiet"
};

// What the command line yields.
struct ZarnellCommandLine {
    std::string strProjectName;  // the first argument that is not a switch, trimmed; may be empty
    bool bUnattended = false;    // the switch "p" came last among the shell switches
    int nProjectArgument = -1;   // the index in the arguments of the project name; -1: none
    // "--set NAME=VALUE" (or "--set=NAME=VALUE"), in their order: each a setting the project file
    // knows, none twice, never c_pasw.
    SettingOverrides overrides;
    ProgressOutput progress = ProgressOutput::Auto;  // the last of "--progress" and "--quiet"
    // "--dry-run": a preview that dumps the configuration into a folder of its own, applies the
    // ticked tasks there and writes what they would change to "Zarnell.diff", changing nothing else.
    bool bDryRun = false;
    // Why nothing may run, a sentence without its end; empty when the start may go on. An
    // unattended start is refused for the first argument that means nothing to the program (an
    // unknown switch, a second name, a "--set" that sets nothing); a window start, which ignores
    // unknown switches and later names, only for a "--set" or a "--dry-run", which apply to
    // unattended runs alone.
    std::string strRefusal;
};

// Which arguments that begin with "/" are switches.
enum class SlashArguments {
    Switches,       // every one (Windows, where "/" begins a switch)
    KnownSwitches,  // only "/" followed by exactly a switch the program knows; any other is a name
                    // (Linux, where "/" begins an absolute path: "zarnell /p /srv/1c/trade.ini")
};

// The rule of the system the program runs on (platform::SlashBeginsAbsolutePaths).
SlashArguments SlashArgumentsOfThisSystem();

// arguments: the program name first, then the arguments split by the C run-time rules. An argument
// that begins with "-" is a switch on both systems. aInCodePage: one flag per argument, false for
// one that code page 1251 could not hold (platform::ArgumentsInCodePage); a "--set" whose value is
// such an argument is refused, since its "?" would set another path or name than the one given.
ZarnellCommandLine ParseZarnellCommandLine(const std::vector<std::string>& arguments,
                                           SlashArguments slash = SlashArgumentsOfThisSystem(),
                                           const std::vector<bool>& aInCodePage = {});

// The run log's line that names the settings given on the command line, "Настройки из командной
// строки: c_report=ci.xml, n_timeout=60\n", a secret's value (c_uc) as "****"; empty for none.
std::string CommandLineSettingsLine(const SettingOverrides& overrides);
