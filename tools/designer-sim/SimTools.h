// The stand-in's own commands, for making sample data and looking into it (README.md):
//
//   1cv8 /sim-create-infobase <folder> <module folder> [/user <name> [/password <password>]]...
//        [/extension <name> <module folder>]...
//   1cv8 /sim-make-cf <file.cf | file.cfe> <module folder>
//   1cv8 /sim-show <infobase folder | file.cf | file.dt> [/db] [/users] [/extensions] [/extension <name>]
//        [<module name>]
//   1cv8 /sim-mark-extension <infobase folder> <extension name> /not-applicable | /applicable
//
// A module folder holds one text file per module, named <module name>.txt. Messages go to standard
// output, errors to standard error.
#pragma once

#include <string>
#include <vector>

namespace designersim {

// True for an argument that starts one of the commands above (any letter case).
bool IsSimToolCommand(const std::string& strArgument);

// arguments: without the program name, the command first. The process exit code: 0 or 1.
int RunSimTool(const std::vector<std::string>& arguments);

// What the program prints when it is started without arguments.
std::string UsageText();

}  // namespace designersim
