// The Designer's command lines: the common start, and what is shown of them on screen.
#include <string>

#include "designer/DesignerJobs.h"
#include "designer/DesignerText.h"
#include "platform/Platform.h"

namespace {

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

// A name the Designer would read as a switch of its own rather than as the value of -Extension: it
// takes the next argument as the name only when that is no switch or flag, and no name of the
// platform begins so.
bool ReadsAsSwitch(const std::string& strValue)
{
    return !strValue.empty() && (strValue[0] == '-' || strValue[0] == '/');
}

// What box 1009 shows in place of the password and the permission code.
const char kPasswordMask[] = "****";

// The common start of every command, with the two secrets as given.
std::string BaseCommand(const JobContext& ctx, const std::string& strPassword, const std::string& strCode)
{
    const ProjectSettings& settings = ctx.settings;
    std::string strCommand = "\"" + settings.c_path_exe + "\" DESIGNER " + ctx.infobase.DesignerAddress() + " /N" +
                             QuotedArgument(settings.c_name) + " /P" + QuotedArgument(strPassword);
    if (!settings.c_uc.empty())
        strCommand += " /UC" + QuotedArgument(strCode);
    return strCommand;
}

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

std::string ExtensionArgument(const ProjectSettings& settings)
{
    if (settings.c_extension.empty())
        return std::string();
    return " -Extension " + QuotedArgument(settings.c_extension);
}

std::string InfobaseDir(const JobContext& ctx)
{
    return ctx.infobase.Folder();
}

std::string DesignerBaseCommand(const JobContext& ctx)
{
    return BaseCommand(ctx, ctx.settings.c_pasw, ctx.settings.c_uc);
}

std::string RefusedSettingMessage(const JobContext& ctx, const std::string& strSetting)
{
    if (strSetting == "c_path_1cd")
        return ctx.infobase.Error() + "\n";
    if (strSetting == "b_terminate")
        return "Недопустимое значение параметра b_terminate (допустимы 0 и 1)\n";
    if (strSetting == "c_extension" && ReadsAsSwitch(ctx.settings.c_extension))
        return "Недопустимое имя расширения конфигурации в параметре c_extension (начинается с \"-\" или \"/\")\n";
    return UnsafeSettingMessage(strSetting);
}

std::string UnsafeCommandSetting(const JobContext& ctx, bool bWithCfg, bool bWithDumpDir, bool bWithExtension)
{
    const ProjectSettings& settings = ctx.settings;
    // Every value goes between double quotes of its own; a quote inside one would close it and let
    // the rest of the value speak to the Designer as switches of its own.
    if (HoldsQuote(settings.c_path_exe))
        return "c_path_exe";
    if (!ctx.infobase.Error().empty())
        return "c_path_1cd";
    if (HoldsQuote(settings.c_name))
        return "c_name";
    if (HoldsQuote(settings.c_pasw))
        return "c_pasw";
    if (HoldsQuote(settings.c_uc))
        return "c_uc";
    if (settings.b_terminate != 0 && settings.b_terminate != 1)
        return "b_terminate";
    if (bWithCfg && HoldsQuote(settings.c_path_cfg))
        return "c_path_cfg";
    if (bWithDumpDir && HoldsQuote(settings.c_path_mod))
        return "c_path_mod";
    // By the C run-time rules a quote could pass inside a value as \", but the Designer's own reading
    // of its switches is not ours to bet a production infobase on, and no name of the platform holds
    // one: refused like every other quote.
    if (bWithExtension && (HoldsQuote(settings.c_extension) || ReadsAsSwitch(settings.c_extension)))
        return "c_extension";
    return std::string();
}

void ShowCommand(const JobContext& ctx, const std::string& strCommand)
{
    // The password and the permission code are the last values of the common start, so their places
    // are known exactly and secrets holding anything at all are masked whole. The mask has one
    // length for every secret, so not even the length is shown.
    const std::string strBase = DesignerBaseCommand(ctx);
    std::string strShown = strCommand;
    if (strCommand.compare(0, strBase.size(), strBase) == 0) {
        strShown.replace(0, strBase.size(), BaseCommand(ctx, kPasswordMask, kPasswordMask));
    } else {
        for (const char* pszSwitch : {" /P\"", " /UC\""}) {
            const std::size_t nOpen = strShown.find(pszSwitch);
            if (nOpen == std::string::npos)
                continue;
            const std::size_t nStart = nOpen + std::char_traits<char>::length(pszSwitch);
            const std::size_t nClose = strShown.find('"', nStart);
            strShown.replace(nStart, (nClose == std::string::npos ? strShown.size() : nClose) - nStart, kPasswordMask);
        }
    }
    ctx.ShowCommandText(strShown);
}

}  // namespace designer
