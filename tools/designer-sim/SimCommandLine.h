// The Designer's batch command line as the stand-in understands it.
//
//   DESIGNER /F<infobase folder> | /S<host>[:<port>]\<infobase>  /N<user> /P<password> [/UC<code>]
//            /Out<result file> [-NoTruncate] <command>...
//
// The arguments arrive split by the rules of the Microsoft C run time, so /F"C:\base" is the one
// argument /FC:\base. /F, /S, /N, /P, /UC and /Out take their value glued on, as the platform writes them,
// or as the next argument when that is no switch; the commands take theirs as the next argument
// always. Switch and flag names are matched without regard to letter case. A switch that fits no
// name is an error, and so is an argument without a switch, and so are /F and /S together. Note
// that as on the platform a value may be glued to /F, /S, /N, /P and /UC, so «/Fast» reads as /F
// with the value «ast».
//
// Every command but /DumpIB and /RestoreIB (which take the whole infobase) may be given
// -Extension <name>: it then works on that configuration extension instead of the configuration.
// The name is the next argument, or glued on (-ExtensionИсправления), as the values of /F and /N.
#pragma once

#include <string>
#include <vector>

namespace designersim {

enum class ECommand {
    LoadCfg,
    DumpConfigFiles,
    LoadConfigFiles,
    CheckModules,
    UpdateDBCfg,
    RollbackCfg,
    DumpIB,
    RestoreIB,
    CheckCanApplyConfigurationExtensions
};

class CDesignerCommand {
public:
    ECommand m_kind = ECommand::CheckModules;
    std::string m_strSwitch;             // as written, for messages: "/LoadCfg"
    std::string m_strPath;               // the .cf or .dt file or the folder of the commands that take one
    std::vector<std::string> m_flags;    // "-Module", "-ThickClientOrdinaryApplication" (canonical spelling)
    bool m_bTerminateSessions = false;   // /UpdateDBCfg -SessionTerminate force
    bool m_bHasExtension = false;        // -Extension: the command works on that extension only
    std::string m_strExtension;          // its name, as written
};

class CDesignerRequest {
public:
    std::string m_strProgram;            // this program's own path, for what it starts itself
    bool m_bDesigner = false;            // the mode word DESIGNER was given
    bool m_bHasInfobase = false;
    std::string m_strInfobaseDir;
    bool m_bHasServer = false;           // /S: an infobase of a server, "host[:port]\base" as written
    std::string m_strServerInfobase;
    bool m_bHasPermissionCode = false;   // /UC
    std::string m_strPermissionCode;
    std::string m_strUser;
    std::string m_strPassword;
    bool m_bHasOut = false;
    std::string m_strOutFile;
    bool m_bNoTruncate = false;
    std::vector<CDesignerCommand> m_commands;  // in the order given; none = the interactive Designer
    std::vector<std::string> m_errors;         // messages for the result file, code page 1251
};

// arguments: the process's arguments without the program name.
CDesignerRequest ParseDesignerCommandLine(const std::vector<std::string>& arguments);

// The name of a command without its slash: "LoadCfg", "DumpConfigFiles", ...
const char* CommandName(ECommand kind);

}  // namespace designersim
