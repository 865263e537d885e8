#include "tools/designer-sim/SimTools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tools/designer-sim/SimFiles.h"
#include "tools/designer-sim/SimFormat.h"
#include "tools/designer-sim/SimInfobase.h"

namespace designersim {

namespace {

bool SameName(const std::string& strText, const char* pszName)
{
    return platform::UpperCase1251(strText) == platform::UpperCase1251(pszName);
}

int Failure(const std::string& strMessage)
{
    // Handing back the exit code lets a caller report and leave in one return statement.
    platform::WriteStderr(strMessage + "\n");
    return 1;
}

// The modules of a folder: every «<name>.txt» in it.
bool ReadModuleFolder(const std::string& strFolder, CSimConfiguration& config, std::string& strError)
{
    // Tested apart from the empty result at the end, so that a wrong path and a folder without
    // modules give different messages.
    if (!platform::FileExists(strFolder)) {
        strError = "Каталог модулей не обнаружен: " + strFolder;
        return false;
    }
    std::vector<std::string> files = platform::FindFiles(JoinPath(strFolder, "*.txt"));
    // Sorted so that the files are taken in the same order on each run, whatever order the search
    // returns; the file named in an error is then the same too.
    std::sort(files.begin(), files.end());
    for (const std::string& strFile : files) {
        // Cuts off the four characters of ".txt": "Order.txt" gives "Order", and a bare ".txt"
        // gives the empty name refused below. The subtraction relies on the search pattern for
        // names of at least four characters.
        const std::string strName = strFile.substr(0, strFile.size() - 4);
        // Asked before SetModule, so a name the configuration already finds ends the command
        // instead of being set a second time.
        if (strName.empty() || config.Find(strName) != nullptr) {
            strError = "Имя модуля повторяется или пусто: " + strFile;
            return false;
        }
        std::string strBytes;
        if (!platform::ReadWholeFile(JoinPath(strFolder, strFile), strBytes)) {
            strError = "Ошибка чтения файла: " + JoinPath(strFolder, strFile);
            return false;
        }
        config.SetModule(strName, DecodeModuleFile(strBytes));
    }
    if (config.IsEmpty()) {
        strError = "В каталоге нет файлов модулей (*.txt): " + strFolder;
        return false;
    }
    return true;
}

int CreateInfobase(const std::vector<std::string>& arguments)
{
    if (arguments.size() < 3)
        return Failure(UsageText());
    CSimInfobase infobase;
    std::vector<std::pair<std::string, std::string>> extensions;  // name, module folder
    for (std::size_t i = 3; i < arguments.size(); ++i) {
        if (SameName(arguments[i], "/extension") && i + 2 < arguments.size()) {
            extensions.emplace_back(arguments[i + 1], arguments[i + 2]);
            i += 2;
        } else if (SameName(arguments[i], "/user") && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
            infobase.m_users.push_back(CSimUser{arguments[++i], std::string()});
        } else if (SameName(arguments[i], "/password") && i + 1 < arguments.size() && !infobase.m_users.empty()) {
            infobase.m_users.back().m_strPassword = arguments[++i];
        } else {
            return Failure("Неверный параметр: " + arguments[i] + "\n" + UsageText());
        }
    }
    std::string strError;
    if (!ReadModuleFolder(arguments[2], infobase.m_config, strError))
        return Failure(strError);
    infobase.m_dbConfig = infobase.m_config;
    // Each extension as one already applied: its database configuration is its configuration.
    for (const auto& extension : extensions) {
        if (!IsExtensionName(extension.first) || infobase.FindExtension(extension.first) != nullptr)
            return Failure("Неверное или повторное имя расширения конфигурации: " + extension.first);
        CSimExtension& added = infobase.AddExtension(extension.first);
        if (!ReadModuleFolder(extension.second, added.m_config, strError))
            return Failure(strError);
        added.m_dbConfig = added.m_config;
    }
    const std::string strFile = JoinPath(arguments[1], kInfobaseFileName);
    // An infobase holds work; a sample never replaces one.
    if (platform::FileExists(strFile))
        return Failure("Информационная база уже существует: " + strFile);
    if (!CreateDirectories(arguments[1]))
        return Failure("Не удалось создать каталог: " + arguments[1]);
    if (!SaveInfobase(strFile, infobase))
        return Failure("Ошибка записи файла базы данных: " + strFile);
    platform::WriteStdout("Создана информационная база " + strFile + ": модулей " +
                          std::to_string(infobase.m_config.Modules().size()) + ", пользователей " +
                          std::to_string(infobase.m_users.size()) +
                          (infobase.m_extensions.empty() ? std::string()
                                                         : ", расширений " + std::to_string(infobase.m_extensions.size())) +
                          "\n");
    return 0;
}

// The infobase file of a folder given to a tool (or the file itself).
std::string InfobaseFileOf(const std::string& strTarget)
{
    return platform::EndsWithNoCase(strTarget, kInfobaseFileName) ? strTarget : JoinPath(strTarget, kInfobaseFileName);
}

// Marks an extension as one that cannot be applied to the infobase (or as one that can again),
// for the tests of what the callers make of such an extension.
int MarkExtension(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 4 || (!SameName(arguments[3], "/applicable") && !SameName(arguments[3], "/not-applicable")))
        return Failure(UsageText());
    const std::string strFile = InfobaseFileOf(arguments[1]);
    CSimInfobase infobase;
    switch (LoadInfobase(strFile, infobase)) {
    case ELoadResult::Loaded: break;
    case ELoadResult::Missing: return Failure("Файл не обнаружен: " + strFile);
    case ELoadResult::Unreadable: return Failure("Ошибка открытия файла: " + strFile);
    case ELoadResult::Corrupt: return Failure("Файл поврежден: " + strFile);
    }
    CSimExtension* pExtension = infobase.FindExtension(arguments[2]);
    if (pExtension == nullptr)
        return Failure("Расширение конфигурации \"" + arguments[2] + "\" не найдено");
    pExtension->m_bApplicable = SameName(arguments[3], "/applicable");
    if (!SaveInfobase(strFile, infobase))
        return Failure("Ошибка записи файла базы данных: " + strFile);
    return 0;
}

int MakeConfigurationFile(const std::vector<std::string>& arguments)
{
    // This command has no options, so a surplus argument is an error and not ignored.
    if (arguments.size() != 3)
        return Failure(UsageText());
    CSimConfiguration config;
    std::string strError;
    if (!ReadModuleFolder(arguments[2], config, strError))
        return Failure(strError);
    if (!SaveConfigurationFile(arguments[1], config))
        return Failure("Ошибка записи файла конфигурации: " + arguments[1]);
    platform::WriteStdout("Создан файл конфигурации " + arguments[1] + ": модулей " +
                          std::to_string(config.Modules().size()) + "\n");
    return 0;
}

// A module text as lines of the console: 1251, LF line ends.
std::string ConsoleText(const std::string& strText)
{
    std::string strOut;
    // Drops each CR, a lone one included, and then ends a non-empty text with LF: "a\r\nb" becomes
    // "a\nb\n". An empty text stays empty, without a blank line.
    for (char ch : platform::Utf8ToCp1251(strText)) {
        if (ch != '\r')
            strOut += ch;
    }
    if (!strOut.empty() && strOut.back() != '\n')
        strOut += '\n';
    return strOut;
}

int Show(const std::vector<std::string>& arguments)
{
    if (arguments.size() < 2)
        return Failure(UsageText());
    bool bDatabase = false;
    bool bUsers = false;
    bool bExtensions = false;
    bool bExtension = false;
    std::string strExtension;
    std::string strModule;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        if (SameName(arguments[i], "/db"))
            bDatabase = true;
        else if (SameName(arguments[i], "/users"))
            bUsers = true;
        else if (SameName(arguments[i], "/extensions"))
            bExtensions = true;
        else if (SameName(arguments[i], "/extension") && i + 1 < arguments.size() && !bExtension) {
            bExtension = true;
            strExtension = arguments[++i];
        }
        else if (strModule.empty() && !arguments[i].empty() && arguments[i][0] != '/')
            strModule = arguments[i];
        else
            return Failure("Неверный параметр: " + arguments[i] + "\n" + UsageText());
    }
    const std::string& strTarget = arguments[1];
    CSimInfobase infobase;
    ELoadResult result = ELoadResult::Loaded;
    const bool bConfigurationFile = platform::EndsWithNoCase(strTarget, ".cf");
    std::string strFile = strTarget;
    if (bConfigurationFile) {
        if (bDatabase || bUsers || bExtensions || bExtension)
            return Failure("Файл конфигурации содержит только конфигурацию: " + strTarget);
        result = LoadConfigurationFile(strFile, infobase.m_config);
    } else if (platform::EndsWithNoCase(strTarget, ".dt")) {
        // A dump shows the infobase it holds.
        std::string strBytes;
        std::string strInfobaseBytes;
        result = ReadFileBytes(strFile, strBytes);
        if (result == ELoadResult::Loaded && ParseDumpFile(strBytes, strInfobaseBytes, infobase) != EDumpParse::Valid)
            result = ELoadResult::Corrupt;
    } else {
        strFile = InfobaseFileOf(strTarget);
        result = LoadInfobase(strFile, infobase);
    }
    switch (result) {
    case ELoadResult::Loaded: break;
    case ELoadResult::Missing: return Failure("Файл не обнаружен: " + strFile);
    case ELoadResult::Unreadable: return Failure("Ошибка открытия файла: " + strFile);
    case ELoadResult::Corrupt: return Failure("Файл поврежден: " + strFile);
    }
    if (bUsers) {
        for (const CSimUser& user : infobase.m_users)
            platform::WriteStdout(user.m_strName + "\n");
        return 0;
    }
    if (bExtensions) {
        // One extension a line; one that cannot be applied says so after a tab.
        for (const CSimExtension& extension : infobase.m_extensions)
            platform::WriteStdout(extension.m_strName + (extension.m_bApplicable ? "" : "\tне может быть применено") + "\n");
        return 0;
    }
    const CSimConfiguration* pConfig = bDatabase ? &infobase.m_dbConfig : &infobase.m_config;
    if (bExtension) {
        const CSimExtension* pExtension = infobase.FindExtension(strExtension);
        if (pExtension == nullptr)
            return Failure("Расширение конфигурации \"" + strExtension + "\" не найдено");
        pConfig = bDatabase ? &pExtension->m_dbConfig : &pExtension->m_config;
    }
    const CSimConfiguration& config = *pConfig;
    if (!strModule.empty()) {
        const CSimModule* pModule = config.Find(strModule);
        if (pModule == nullptr)
            return Failure("Модуль не найден: " + strModule);
        platform::WriteStdout(ConsoleText(pModule->m_strText));
        return 0;
    }
    for (const CSimModule& module : config.Modules())
        platform::WriteStdout(module.m_strName + "\n");
    return 0;
}

// The environment gives UTF-8 on POSIX and the ANSI code page (1251 here) on Windows.
std::string TracePath(const char* pszValue)
{
    // The encoding is told from the bytes: what is valid UTF-8, plain ASCII included, is
    // converted, and anything else is taken as 1251 already.
    return platform::IsValidUtf8(pszValue) ? platform::Utf8ToCp1251(pszValue) : std::string(pszValue);
}

// The process a hanging Designer starts: it waits for ever, and shows that it still lives by a dot
// appended every 100 ms to the file ZARNELL_SIM_HANG_TRACE names.
[[noreturn]] void HangForEver()
{
    const char* pszTrace = std::getenv("ZARNELL_SIM_HANG_TRACE");
    for (;;) {
        if (pszTrace != nullptr && *pszTrace != '\0') {
            // The file is held open for one pass only. Closing it flushes the dot, so the file
            // grows while the process is still running.
            platform::FilePtr pFile = platform::OpenFile(TracePath(pszTrace), "ab");
            if (pFile)
                std::fputc('.', pFile.get());
        }
        platform::Sleep(100);
    }
}

}  // namespace

bool IsSimToolCommand(const std::string& strArgument)
{
    return SameName(strArgument, "/sim-create-infobase") || SameName(strArgument, "/sim-make-cf") ||
           SameName(strArgument, "/sim-show") || SameName(strArgument, "/sim-hang") ||
           SameName(strArgument, "/sim-mark-extension");
}

int RunSimTool(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return Failure(UsageText());
    if (SameName(arguments[0], "/sim-create-infobase"))
        return CreateInfobase(arguments);
    if (SameName(arguments[0], "/sim-make-cf"))
        return MakeConfigurationFile(arguments);
    if (SameName(arguments[0], "/sim-show"))
        return Show(arguments);
    if (SameName(arguments[0], "/sim-mark-extension"))
        return MarkExtension(arguments);
    if (SameName(arguments[0], "/sim-hang"))
        HangForEver();
    return Failure(UsageText());
}

std::string UsageText()
{
    return "Стенд конфигуратора 1cv8 (Zarnell). Пакетный режим:\n"
           "  1cv8 DESIGNER /F\"<каталог базы>\" /N\"<пользователь>\" /P\"<пароль>\" /Out\"<файл результата>\"\n"
           "       /LoadCfg \"<файл.cf>\" | /DumpConfigFiles \"<каталог>\" -Module |\n"
           "       /LoadConfigFiles \"<каталог>\" -Module | /CheckModules -ThickClientOrdinaryApplication |\n"
           "       /UpdateDBCfg [-SessionTerminate force] | /RollbackCfg | /DumpIB \"<файл.dt>\" |\n"
           "       /RestoreIB \"<файл.dt>\" | /CheckCanApplyConfigurationExtensions\n"
           "  любая команда, кроме /DumpIB и /RestoreIB: -Extension \"<имя расширения>\" (только это расширение)\n"
           "  вместо /F: /S\"<сервер>[:<порт>]\\<база>\" (каталог серверных баз: ZARNELL_SIM_SERVERS); /UC\"<код>\"\n"
           "Команды стенда:\n"
           "  1cv8 /sim-create-infobase <каталог базы> <каталог модулей> [/user <имя> [/password <пароль>]]...\n"
           "       [/extension <имя> <каталог модулей>]...\n"
           "  1cv8 /sim-make-cf <файл.cf | файл.cfe> <каталог модулей>\n"
           "  1cv8 /sim-show <каталог базы | файл.cf | файл.dt> [/db] [/users] [/extensions] [/extension <имя>] [<имя модуля>]\n"
           "  1cv8 /sim-mark-extension <каталог базы> <имя расширения> /not-applicable | /applicable\n"
           "  1cv8 /sim-hang   (ждет без конца; с ZARNELL_SIM_HANG_TRACE=<файл> дописывает в файл точку каждые 100 мс)\n"
           "Переменная среды ZARNELL_SIM_OUT_UTF8=1: файл результата в UTF-8 с BOM вместо 1251.\n"
           "ZARNELL_SIM_HANG=<команда> (например UpdateDBCfg): зависнуть на этой команде;\n"
           "ZARNELL_SIM_CRASH=<команда>: завершиться аварийно на этой команде.\n";
}

}  // namespace designersim
