/*
 * Turns the argument list into a ZarnellCommandLine in one left-to-right pass and formats the
 * accepted settings for the run log. Parsing does not stop at a bad argument: it remembers the
 * first reason for refusal and goes on, because a later shell switch can still turn an unattended
 * start into a window start. Only after the pass is it decided whether that reason counts. The
 * project name, the overrides and the flags are filled in even when the result carries a refusal,
 * so strRefusal has to be looked at before they are used.
 */
#include "app/CommandLine.h"

#include "base/TextValues.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "project/ProjectFile.h"

namespace {

// The shell switches of the class library's command-line parser other than "p". Which of them and
// "p" comes last decides whether the run is unattended; none has an effect of its own here.
bool IsOtherShellSwitch(const std::string& strName)
{
    // These three match in this exact case only, while the registration names below match in
    // either case.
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

bool IsSwitch(const std::string& strArg, SlashArguments slash)
{
    // An empty argument counts as a name, and the test also keeps strArg[0] below within the text.
    if (strArg.empty())
        return false;
    if (strArg[0] == '-')
        return true;
    if (strArg[0] != '/')
        return false;
    const std::string strName = strArg.substr(1);
    return slash == SlashArguments::Switches || strName == "p" || IsOtherShellSwitch(strName);
}

// Has to stay an array: sizeof kSet is 6, five characters and the closing null, which equals the
// length of "--set=". The parser uses it to cut that prefix off.
const char kSet[] = "--set";

// Adds the setting of one "--set" argument; the reason it sets nothing otherwise.
std::string AddOverride(const std::string& strArg, SettingOverrides& overrides)
{
    // The first "=" splits the argument, so a value may hold more of them: "c_report=a=b.xml" sets
    // c_report to "a=b.xml".
    const std::size_t nEquals = strArg.find('=');
    if (nEquals == std::string::npos)
        return "Параметр --set \"" + strArg + "\" не имеет вида ИМЯ=ЗНАЧЕНИЕ";
    const std::string strName = strArg.substr(0, nEquals);
    if (strName.empty())
        return "Параметр --set \"" + strArg + "\" не называет настройку";
    const std::string strKey = project::SettingKey(strName);
    // A command line is seen by every user of the machine (the process list shows it).
    if (strKey == "c_pasw")
        return "Пароль не задается в командной строке (--set " + strName +
               "), ее видит каждый пользователь компьютера: задайте в параметре c_pasw_env имя переменной "
               "окружения, которая хранит пароль";
    if (strKey.empty())
        return "Параметр --set \"" + strArg + "\": настройки " + strName + " нет в разделе [values] файла проекта";
    // Compares the keys SettingKey returned, not the names as typed, so two spellings that give
    // one key count as a duplicate. The first value stays in the list.
    for (const SettingOverride& entry : overrides) {
        if (entry.strKey == strKey)
            return "Параметр --set: настройка " + strKey + " задана дважды";
    }
    // The value is kept as given, untrimmed, and may be empty: "c_name=" stores an empty text.
    overrides.push_back({strKey, strArg.substr(nEquals + 1)});
    return std::string();
}

}  // namespace

SlashArguments SlashArgumentsOfThisSystem()
{
    return platform::SlashBeginsAbsolutePaths() ? SlashArguments::KnownSwitches : SlashArguments::Switches;
}

ZarnellCommandLine ParseZarnellCommandLine(const std::vector<std::string>& arguments, SlashArguments slash,
                                           const std::vector<bool>& aInCodePage)
{
    // An argument without a flag counts as representable, so the default empty vector refuses
    // nothing.
    const auto inCodePage = [&aInCodePage](std::size_t i) { return i >= aInCodePage.size() || aInCodePage[i]; };
    ZarnellCommandLine result;
    bool bNameSeen = false;
    bool bSetSeen = false;
    std::string strMeaningless;  // the first argument's refusal, if any
    // AddOverride's empty text for success passes through here without effect, and later reasons
    // never replace the first.
    const auto refuse = [&strMeaningless](const std::string& strReason) {
        if (strMeaningless.empty())
            strMeaningless = strReason;
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& strArg = arguments[i];
        // Searching from position 0 tests the prefix alone. "--settings" does not match and ends
        // as an unknown switch.
        if (strArg == kSet || strArg.rfind(std::string(kSet) + "=", 0) == 0) {
            bSetSeen = true;
            // The separate form takes the next argument whatever it looks like, so it is never
            // read as a switch or as the project name. As the last argument, "--set" moves the
            // index past the end, which the next test catches.
            const std::size_t nValue = strArg != kSet ? i : ++i;
            if (nValue >= arguments.size())
                refuse("Параметр --set без значения ИМЯ=ЗНАЧЕНИЕ");
            else if (!inCodePage(nValue))
                refuse("Параметр --set \"" + arguments[nValue] +
                       "\" содержит символы, которых нет в кодовой странице 1251 (показаны знаком \"?\")");
            else
                refuse(AddOverride(strArg != kSet ? strArg.substr(sizeof kSet) : arguments[nValue], result.overrides));
            continue;
        }
        if (strArg == "--dry-run") {
            result.bDryRun = true;
            continue;
        }
        if (strArg == "--progress" || strArg == "--quiet") {
            result.progress = strArg == "--progress" ? ProgressOutput::On : ProgressOutput::Off;
            continue;
        }
        // The Linux build answers these before it gets here; the Windows build shows its About box
        // instead, and a run that names them anyway still runs.
        if (strArg == "--help" || strArg == "--version")
            continue;
        if (IsSwitch(strArg, slash)) {
            // One character is cut off, so "--p" leaves "-p" and is unknown.
            const std::string strName = strArg.substr(1);
            if (strName == "p")
                result.bUnattended = true;
            else if (IsOtherShellSwitch(strName))
                result.bUnattended = false;
            else
                refuse("Неизвестный параметр командной строки \"" + strArg + "\"");
            continue;
        }
        if (!bNameSeen) {
            result.strProjectName = strArg;
            result.nProjectArgument = static_cast<int>(i);
            bNameSeen = true;
        } else {
            refuse("Лишний параметр командной строки \"" + strArg + "\": файл проекта уже назван (\"" +
                   Trim(result.strProjectName) + "\")");
        }
    }
    // A name of blanks alone becomes empty here, and the start then counts as a window start
    // below.
    result.strProjectName = Trim(result.strProjectName);
    // Needs the final bUnattended: "/p a.ini /x /dde" ends as a window start, and the reason noted
    // for "/x" is dropped.
    if (result.bUnattended && !result.strProjectName.empty())
        result.strRefusal = strMeaningless;
    else if (bSetSeen)
        result.strRefusal = "Параметр --set действует только при запуске без окна (/p и имя проекта)";
    else if (result.bDryRun)
        result.strRefusal = "Параметр --dry-run действует только при запуске без окна (/p и имя проекта); в окне "
                            "предварительный просмотр запускает кнопка \"Просмотр изменений\"";
    return result;
}

std::string CommandLineSettingsLine(const SettingOverrides& overrides)
{
    if (overrides.empty())
        return std::string();
    std::string strLine = "Настройки из командной строки: ";
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        const SettingOverride& entry = overrides[i];
        strLine += (i == 0 ? "" : ", ") + entry.strKey + "=" +
                   (project::IsSecretSetting(entry.strKey) ? std::string("****") : entry.strValue);
    }
    return strLine + "\n";
}
