#include "app/CommandLine.h"

#include "base/TextValues.h"
#include "platform/Codepage.h"

namespace {

// The shell switches of the class library's command-line parser other than "p". Which of them and
// "p" comes last decides whether the run is unattended; none has an effect of its own here.
bool IsOtherShellSwitch(const std::string& strName)
{
    if (strName == "pt" || strName == "dde" || strName == "ddenoshow")
        return true;
    static const char* const aRegister[] = {
        "Register",   "Regserver",   "RegisterPerUser",   "RegserverPerUser",
        "Unregister", "Unregserver", "UnregisterPerUser", "UnregserverPerUser",
    };
    const std::string strFolded = platform::LowerCase1251(strName);
    for (const char* pszName : aRegister) {
        if (strFolded == platform::LowerCase1251(pszName))
            return true;
    }
    return false;
}

}  // namespace

ZarnellCommandLine ParseZarnellCommandLine(const std::vector<std::string>& arguments)
{
    ZarnellCommandLine result;
    bool bNameSeen = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& strArg = arguments[i];
        if (!strArg.empty() && (strArg[0] == '/' || strArg[0] == '-')) {
            const std::string strName = strArg.substr(1);
            if (strName == "p")
                result.bUnattended = true;
            else if (IsOtherShellSwitch(strName))
                result.bUnattended = false;
            continue;
        }
        if (!bNameSeen) {
            result.strProjectName = strArg;
            result.nProjectArgument = static_cast<int>(i);
            bNameSeen = true;
        }
    }
    result.strProjectName = Trim(result.strProjectName);
    return result;
}
