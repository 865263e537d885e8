// The Designer's command lines: the common start, and what is shown of them on screen.
#include <string>

#include "designer/DesignerJobs.h"
#include "designer/DesignerText.h"
#include "platform/Platform.h"

namespace {

// On POSIX a path of the system's own form ("/srv/ib/1Cv8.1CD") holds no backslash; "/" separates
// there as well, so the Linux build finds the infobase folder of such a setting too.
bool IsDirectorySeparator(char ch)
{
#ifdef _WIN32
    return ch == '\\';
#else
    return ch == '\\' || ch == '/';
#endif
}

bool HoldsQuote(const std::string& strValue)
{
    return strValue.find('"') != std::string::npos;
}

// The trailing backslashes of a value, which would escape the closing quote after it by the
// C run-time rules every Windows program splits its command line with ("D:\dump\" + quote reads
// as a literal quote, and the rest of the line joins the value).
std::size_t TrailingBackslashes(const std::string& strValue)
{
    std::size_t nCount = 0;
    while (nCount < strValue.size() && strValue[strValue.size() - 1 - nCount] == '\\')
        ++nCount;
    return nCount;
}

// What box 1009 shows in place of the password.
const char kPasswordMask[] = "****";

}  // namespace

std::string UnsafeSettingMessage(const std::string& strSetting)
{
    return "Недопустимый символ \" в параметре " + strSetting + "\n";
}

std::string QuotedArgument(const std::string& strValue)
{
    // Only the backslashes that stand right before the closing quote are doubled; the program
    // receives every other backslash as written, and these as one each, so the value arrives whole.
    return "\"" + strValue + std::string(TrailingBackslashes(strValue), '\\') + "\"";
}

namespace designer {

std::string InfobaseDir(const ProjectSettings& settings)
{
    const std::string& strPath = settings.c_path_1cd;
    for (std::size_t nPos = strPath.size(); nPos > 0; --nPos) {
        if (IsDirectorySeparator(strPath[nPos - 1]))
            return strPath.substr(0, nPos - 1);
    }
    return std::string();
}

std::string DesignerBaseCommand(const ProjectSettings& settings)
{
    return "\"" + settings.c_path_exe + "\" DESIGNER /F" + QuotedArgument(platform::SystemPathForm(InfobaseDir(settings))) +
           " /N" + QuotedArgument(settings.c_name) + " /P" + QuotedArgument(settings.c_pasw);
}

std::string UnsafeCommandSetting(const ProjectSettings& settings, bool bWithCfg, bool bWithDumpDir)
{
    // Every value goes between double quotes of its own; a quote inside one would close it and let
    // the rest of the value speak to the Designer as switches of its own.
    if (HoldsQuote(settings.c_path_exe))
        return "c_path_exe";
    if (HoldsQuote(InfobaseDir(settings)))
        return "c_path_1cd";
    if (HoldsQuote(settings.c_name))
        return "c_name";
    if (HoldsQuote(settings.c_pasw))
        return "c_pasw";
    if (bWithCfg && HoldsQuote(settings.c_path_cfg))
        return "c_path_cfg";
    if (bWithDumpDir && HoldsQuote(settings.c_path_mod))
        return "c_path_mod";
    return std::string();
}

void ShowCommand(const JobContext& ctx, const std::string& strCommand)
{
    const std::string& strPassword = ctx.settings.c_pasw;
    // The password is the last value of the common start, so its place is known exactly and a
    // password holding anything at all is masked whole. The mask has one length for every
    // password, so not even the length is shown.
    const std::string strBase = DesignerBaseCommand(ctx.settings);
    std::string strShown = strCommand;
    if (strCommand.compare(0, strBase.size(), strBase) == 0) {
        const std::size_t nEnd = strBase.size() - 1;
        const std::size_t nLength = strPassword.size() + TrailingBackslashes(strPassword);
        strShown.replace(nEnd - nLength, nLength, kPasswordMask);
    } else {
        const std::size_t nOpen = strCommand.find(" /P\"");
        if (nOpen != std::string::npos) {
            const std::size_t nStart = nOpen + 4;
            const std::size_t nClose = strCommand.find('"', nStart);
            strShown.replace(nStart, (nClose == std::string::npos ? strCommand.size() : nClose) - nStart,
                             kPasswordMask);
        }
    }
    ctx.ShowCommandText(strShown);
}

}  // namespace designer
