// The program's command line: the project file's name and the switch of the unattended run.
#pragma once

#include <string>
#include <vector>

// What the command line yields.
struct ZarnellCommandLine {
    std::string strProjectName;  // the first argument that is not a switch, trimmed; may be empty
    bool bUnattended = false;    // the switch "p" came last among the shell switches
    int nProjectArgument = -1;   // the index in the arguments of the project name; -1: none
};

// arguments: the program name first, then the arguments split by the C run-time rules.
ZarnellCommandLine ParseZarnellCommandLine(const std::vector<std::string>& arguments);
