/*
 * Turns the Designer's arguments, already without the program name, into a CDesignerRequest in one
 * pass from left to right. An argument is a bare word, a "-flag" or a "/switch"; the tables below
 * hold the known names, and the helpers match them without regard to letter case. A flag has
 * meaning only after the switch it belongs to, so the loop remembers that owner from one argument
 * to the next. Mistakes are collected in the request as messages and do not stop the pass, so one
 * run can report several of them.
 */
#include "tools/designer-sim/SimCommandLine.h"

#include <cstddef>

#include "platform/Codepage.h"

namespace designersim {

namespace {

// A value may be glued to the first six kinds except where a Command is meant: Infobase, Server,
// User, Password, PermissionCode and Out take one, while Command and Ignored switches must be
// spelled out whole.
enum class ESwitch { Infobase, Server, User, Password, PermissionCode, Out, Command, Ignored };

// The command field counts only in rows of kind Command; the other rows carry LoadCfg as a filler,
// so kind has to be tested before command is read.
struct SwitchName {
    const char* pszName;
    ESwitch kind;
    ECommand command;
};

const SwitchName kSwitches[] = {
    {"F", ESwitch::Infobase, ECommand::LoadCfg},
    {"S", ESwitch::Server, ECommand::LoadCfg},
    {"N", ESwitch::User, ECommand::LoadCfg},
    {"P", ESwitch::Password, ECommand::LoadCfg},
    {"UC", ESwitch::PermissionCode, ECommand::LoadCfg},
    {"Out", ESwitch::Out, ECommand::LoadCfg},
    {"LoadCfg", ESwitch::Command, ECommand::LoadCfg},
    {"DumpConfigFiles", ESwitch::Command, ECommand::DumpConfigFiles},
    {"LoadConfigFiles", ESwitch::Command, ECommand::LoadConfigFiles},
    {"CheckModules", ESwitch::Command, ECommand::CheckModules},
    {"UpdateDBCfg", ESwitch::Command, ECommand::UpdateDBCfg},
    {"RollbackCfg", ESwitch::Command, ECommand::RollbackCfg},
    {"DumpIB", ESwitch::Command, ECommand::DumpIB},
    {"RestoreIB", ESwitch::Command, ECommand::RestoreIB},
    {"CheckCanApplyConfigurationExtensions", ESwitch::Command, ECommand::CheckCanApplyConfigurationExtensions},
    // Switches of unattended starts that change nothing for a program without windows.
    {"DisableStartupMessages", ESwitch::Ignored, ECommand::LoadCfg},
    {"DisableStartupDialogs", ESwitch::Ignored, ECommand::LoadCfg},
};

// Values glued to the switch name; the longest names first so that /Out is not read as /O + "ut".
const ESwitch kGluedSwitches[] = {ESwitch::Out,    ESwitch::PermissionCode, ESwitch::Infobase,
                                  ESwitch::Server, ESwitch::User,           ESwitch::Password};

// FindFlag returns the spelling of these tables, and that spelling is what the request stores:
// "-thinclient" becomes "-ThinClient".
const char* const kCheckModulesFlags[] = {
    "ThickClientOrdinaryApplication", "ThickClientManagedApplication", "ThinClient", "WebClient", "Server",
    "ExternalConnection", "ThickClientServerManagedApplication", "ThickClientServerOrdinaryApplication",
    "ExternalConnectionServer", "MobileAppClient", "MobileAppServer", "ExtendedModulesCheck",
    "CheckUseModality", "CheckUseSynchronousCalls", "UnsupportedFunctional", "AllExtensions",
};
const char* const kModuleFilesFlags[] = {"Module"};
const char* const kOutFlags[] = {"NoTruncate"};
// These two flags stand outside the tables because they take a value, which the parser has to
// fetch from the arguments itself.
const char kSessionTerminateFlag[] = "SessionTerminate";
const char kExtensionFlag[] = "Extension";
// The one mode of -SessionTerminate the stand-in knows: end the sessions that stand in the way.
const char kSessionTerminateForce[] = "force";

bool SameName(const std::string& strText, const char* pszName)
{
    return platform::UpperCase1251(strText) == platform::UpperCase1251(pszName);
}

// The length test comes first, so a text shorter than the name never matches.
bool StartsWithName(const std::string& strText, const char* pszName)
{
    const std::string strName = pszName;
    return strText.size() >= strName.size() && SameName(strText.substr(0, strName.size()), pszName);
}

const SwitchName* ExactSwitch(const std::string& strBody)
{
    for (const SwitchName& name : kSwitches) {
        if (SameName(strBody, name.pszName))
            return &name;
    }
    return nullptr;
}

// Returns the first row of a kind, which is enough for the value switches, as each of those kinds
// has a single row.
const SwitchName* SwitchOfKind(ESwitch kind)
{
    for (const SwitchName& name : kSwitches) {
        if (name.kind == kind)
            return &name;
    }
    return nullptr;
}

// The switch whose name begins strBody, for the glued form /FC:\base.
const SwitchName* GluedSwitch(const std::string& strBody)
{
    // Each kind in kGluedSwitches needs a row in kSwitches, because the pointer is used without a
    // null test. Commands are not in that list, so "/LoadCfgx" fits nothing and ends as an unknown
    // parameter.
    for (ESwitch kind : kGluedSwitches) {
        const SwitchName* pName = SwitchOfKind(kind);
        if (StartsWithName(strBody, pName->pszName))
            return pName;
    }
    return nullptr;
}

// The array length is deduced, so a table can grow without a count to keep in step. Null means the
// flag is not in it.
template <std::size_t N>
const char* FindFlag(const std::string& strFlag, const char* const (&flags)[N])
{
    for (const char* pszFlag : flags) {
        if (SameName(strFlag, pszFlag))
            return pszFlag;
    }
    return nullptr;
}

// Whether an argument is itself a switch, so that the switch before it has no separate value.
bool LooksLikeSwitch(const std::string& strArgument)
{
    // An empty argument counts as a value, so /P followed by "" sets an empty password. Otherwise
    // the "" would be left for the main loop and reported as an unknown parameter.
    if (strArgument.empty())
        return false;
    // A value that begins with "-" can therefore only be given glued: "/P-x" sets the password
    // "-x".
    if (strArgument[0] == '-')
        return true;
    if (strArgument[0] != '/')
        return false;
    const std::string strBody = strArgument.substr(1);
    // A leading slash alone does not make a switch: "/home/base" matches no name, exact or glued,
    // and so can be the value of /F.
    return ExactSwitch(strBody) != nullptr || GluedSwitch(strBody) != nullptr;
}

std::string UnknownParameter(const std::string& strArgument)
{
    return "Неизвестный параметр командной строки: " + strArgument;
}

// A repeated switch overwrites the earlier value without a message. The m_bHas fields record that
// a switch was given even when its value is empty, which the check of /F against /S at the end of
// the parse relies on.
void SetValue(CDesignerRequest& request, ESwitch kind, const std::string& strValue)
{
    switch (kind) {
    case ESwitch::Infobase:
        request.m_bHasInfobase = true;
        request.m_strInfobaseDir = strValue;
        break;
    case ESwitch::Server:
        request.m_bHasServer = true;
        request.m_strServerInfobase = strValue;
        break;
    case ESwitch::PermissionCode:
        request.m_bHasPermissionCode = true;
        request.m_strPermissionCode = strValue;
        break;
    case ESwitch::User: request.m_strUser = strValue; break;
    case ESwitch::Password: request.m_strPassword = strValue; break;
    case ESwitch::Out:
        request.m_bHasOut = true;
        request.m_strOutFile = strValue;
        break;
    case ESwitch::Command:
    case ESwitch::Ignored: break;
    }
}

// The dump and the restore take the whole infobase, extensions and all; the rest may work on one.
bool TakesExtension(ECommand kind)
{
    return kind != ECommand::DumpIB && kind != ECommand::RestoreIB;
}

// A command listed here takes the next argument unconditionally as its path, so adding one that
// has no path would swallow the switch after it.
bool TakesPath(ECommand kind)
{
    return kind == ECommand::LoadCfg || kind == ECommand::DumpConfigFiles || kind == ECommand::LoadConfigFiles ||
           kind == ECommand::DumpIB || kind == ECommand::RestoreIB;
}

}  // namespace

const char* CommandName(ECommand kind)
{
    for (const SwitchName& name : kSwitches) {
        // Without the test of kind, LoadCfg would find the filler in the first row and return "F".
        if (name.kind == ESwitch::Command && name.command == kind)
            return name.pszName;
    }
    return "";
}

// For DESIGNER /F C:\base /LoadCfg a.cf /UpdateDBCfg the result has m_bDesigner set, the folder
// "C:\base" and two commands in the order given, the first with the path "a.cf". Mistakes show
// only in m_errors; the rest of the request is filled as far as it could be read.
CDesignerRequest ParseDesignerCommandLine(const std::vector<std::string>& arguments)
{
    CDesignerRequest request;
    // Who the next "-flag" belongs to: the last command, /Out, or nobody.
    enum class EOwner { Nobody, Out, Command } owner = EOwner::Nobody;
    // Branches that consume a value advance i themselves, so the value is not looked at again as
    // an argument.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& strArgument = arguments[i];
        if (strArgument.empty() || (strArgument[0] != '/' && strArgument[0] != '-')) {
            owner = EOwner::Nobody;
            // Only the first DESIGNER is accepted; a second one falls through to the unknown
            // parameter message.
            if (SameName(strArgument, "DESIGNER") && !request.m_bDesigner)
                request.m_bDesigner = true;
            else if (SameName(strArgument, "ENTERPRISE") || SameName(strArgument, "CREATEINFOBASE"))
                request.m_errors.push_back("Режим запуска не поддерживается: " + strArgument);
            else
                request.m_errors.push_back(UnknownParameter(strArgument));
            continue;
        }
        const std::string strBody = strArgument.substr(1);
        if (strArgument[0] == '-') {
            const char* pszFlag = nullptr;
            if (owner == EOwner::Out) {
                pszFlag = FindFlag(strBody, kOutFlags);
                if (pszFlag != nullptr)
                    request.m_bNoTruncate = true;
            } else if (owner == EOwner::Command) {
                // The owner becomes Command only right after a command is appended, so the list is
                // not empty here and its last element is the command the flag follows.
                CDesignerCommand& command = request.m_commands.back();
                if (TakesExtension(command.m_kind) && StartsWithName(strBody, kExtensionFlag)) {
                    // The name glued on, or the next argument unless that is a switch: no extension's
                    // name begins with "/" or "-".
                    std::string strName = strBody.substr(std::string(kExtensionFlag).size());
                    const bool bGlued = !strName.empty();
                    if (!bGlued && i + 1 < arguments.size() && !LooksLikeSwitch(arguments[i + 1]))
                        strName = arguments[++i];
                    // Keeps the flag as the caller spelled it but without a glued name, for use in
                    // the messages.
                    const std::string strFlag = "-" + strBody.substr(0, std::string(kExtensionFlag).size());
                    if (strName.empty())
                        request.m_errors.push_back("Не указано значение параметра " + strFlag);
                    else if (command.m_bHasExtension)
                        request.m_errors.push_back("Параметр " + strFlag + " указан повторно: " + strName);
                    // Set even after an error, so of two names the later one remains, together
                    // with the message about the repetition.
                    command.m_bHasExtension = true;
                    command.m_strExtension = strName;
                    // The owner stays as it is, so further flags of the same command may follow
                    // the extension's name.
                    continue;
                }
                // Each command accepts only its own flags. A command without a branch here, such
                // as LoadCfg, leaves pszFlag null, and the flag is reported below.
                if (command.m_kind == ECommand::CheckModules)
                    pszFlag = FindFlag(strBody, kCheckModulesFlags);
                else if (command.m_kind == ECommand::DumpConfigFiles || command.m_kind == ECommand::LoadConfigFiles)
                    pszFlag = FindFlag(strBody, kModuleFilesFlags);
                else if (command.m_kind == ECommand::UpdateDBCfg && SameName(strBody, kSessionTerminateFlag)) {
                    // The mode is the next argument, and it is not optional.
                    if (i + 1 >= arguments.size()) {
                        request.m_errors.push_back("Не указано значение параметра " + strArgument);
                        continue;
                    }
                    const std::string& strMode = arguments[++i];
                    if (!SameName(strMode, kSessionTerminateForce)) {
                        // strArgument still refers to the flag although i has moved on, so the
                        // message names both the flag and its mode.
                        request.m_errors.push_back("Неверное значение параметра " + strArgument + ": " + strMode);
                        continue;
                    }
                    command.m_bTerminateSessions = true;
                    continue;
                }
                if (pszFlag != nullptr)
                    command.m_flags.push_back(std::string("-") + pszFlag);
            }
            // Also catches a flag with no owner, for example one after /N or after a bare word.
            if (pszFlag == nullptr)
                request.m_errors.push_back(UnknownParameter(strArgument));
            continue;
        }
        // The exact match has to come before the glued one: "/F" also begins with the name F and
        // would get an empty value, leaving the folder in the next argument unread.
        const SwitchName* pExact = ExactSwitch(strBody);
        if (pExact != nullptr && pExact->kind == ESwitch::Command) {
            CDesignerCommand command;
            command.m_kind = pExact->command;
            // Keeps the switch as the caller typed it, while CommandName gives the table's
            // spelling.
            command.m_strSwitch = strArgument;
            if (TakesPath(command.m_kind)) {
                // The value of a command is never optional, so the next argument is it, even a path
                // that begins with "/" as POSIX paths do.
                if (i + 1 >= arguments.size()) {
                    request.m_errors.push_back("Не указано значение параметра " + strArgument);
                    owner = EOwner::Nobody;
                    continue;
                }
                command.m_strPath = arguments[++i];
            }
            // Appended before its flags are read; they are added to this stored copy through
            // m_commands.back().
            request.m_commands.push_back(command);
            owner = EOwner::Command;
            continue;
        }
        if (pExact != nullptr && pExact->kind == ESwitch::Ignored) {
            owner = EOwner::Nobody;
            continue;
        }
        if (pExact != nullptr) {
            std::string strValue;
            // A missing value is no error here: in "/N /P secret" the user becomes empty, because
            // "/P" is itself a switch.
            if (i + 1 < arguments.size() && !LooksLikeSwitch(arguments[i + 1]))
                strValue = arguments[++i];
            SetValue(request, pExact->kind, strValue);
            // Only /Out can be followed by a flag of its own; after the other value switches a
            // flag is an unknown parameter.
            owner = pExact->kind == ESwitch::Out ? EOwner::Out : EOwner::Nobody;
            continue;
        }
        const SwitchName* pGlued = GluedSwitch(strBody);
        if (pGlued != nullptr) {
            // The name is cut off by its length, so the caller's letter case does not matter:
            // "/fC:\base" gives "C:\base".
            SetValue(request, pGlued->kind, strBody.substr(std::string(pGlued->pszName).size()));
            owner = pGlued->kind == ESwitch::Out ? EOwner::Out : EOwner::Nobody;
            continue;
        }
        request.m_errors.push_back(UnknownParameter(strArgument));
        owner = EOwner::Nobody;
    }
    // One infobase per run: a file infobase or one of a server, never both.
    if (request.m_bHasInfobase && request.m_bHasServer)
        request.m_errors.push_back("Параметры /F и /S не могут быть указаны вместе");
    return request;
}

}  // namespace designersim
