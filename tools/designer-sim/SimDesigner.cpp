#include "tools/designer-sim/SimDesigner.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tools/designer-sim/SimCluster.h"
#include "tools/designer-sim/SimFiles.h"
#include "tools/designer-sim/SimFormat.h"
#include "tools/designer-sim/SyntaxCheck.h"

namespace designersim {

namespace {

// The comparison is exact; that is enough because the parser stores flags in their canonical
// spelling.
bool HasFlag(const CDesignerCommand& command, const char* pszFlag)
{
    return std::find(command.m_flags.begin(), command.m_flags.end(), pszFlag) != command.m_flags.end();
}

// The module that a file of a folder to load names: «ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD» and
// «Документ.Заказ.МодульОбъекта.txt» both name «Документ.Заказ.МодульОбъекта». Empty for none.
std::string ModuleOfFile(const std::string& strFile, const CSimConfiguration& config)
{
    for (const char* pszSuffix : {".LOAD", ".TXT"}) {
        const std::string strSuffix = pszSuffix;
        if (strFile.size() > strSuffix.size() && platform::EndsWithNoCase(strFile, strSuffix)) {
            const CSimModule* pModule = config.Find(strFile.substr(0, strFile.size() - strSuffix.size()));
            if (pModule != nullptr)
                return pModule->m_strName;
        }
    }
    const CSimModule* pModule = config.Find(strFile);
    return pModule != nullptr ? pModule->m_strName : std::string();
}

// Whether the environment variable names this command (without its slash, any letter case).
bool NamedByEnvironment(const char* pszVariable, ECommand kind)
{
    const char* pszValue = std::getenv(pszVariable);
    // An unset variable names no command. The value is compared with the bare name, so LoadCfg
    // matches and /LoadCfg does not.
    return pszValue != nullptr && platform::UpperCase1251(pszValue) == platform::UpperCase1251(CommandName(kind));
}

// A Designer waiting on a dialog nobody answers: it starts a second process of its own that waits
// too (as the platform's own helper processes would), and waits for it, for ever. With
// ZARNELL_SIM_HANG_ESCAPE=1 that helper tries to get away from it: it leaves the process group and
// session (Windows: breaks away from the job, when the job lets it).
[[noreturn]] void Hang(const std::string& strProgram)
{
    const char* pszEscape = std::getenv("ZARNELL_SIM_HANG_ESCAPE");
    const std::string strHelper = "\"" + strProgram + "\" /sim-hang";
    if (!strProgram.empty()) {
        if (pszEscape != nullptr && std::string(pszEscape) == "1")
            // A hanging Designer hangs whether or not its helper started.
            static_cast<void>(platform::StartEscapingProcess(strHelper));
        else
            // A hanging Designer hangs whether or not its helper started.
            static_cast<void>(platform::RunAndWait(strHelper));
    }
    for (;;)
        platform::Sleep(1000);
}

std::string NotApplicable(const CSimExtension& extension)
{
    return "Расширение конфигурации \"" + extension.m_strName + "\" не может быть применено";
}

}  // namespace

int RunDesigner(const CDesignerRequest& request)
{
    CResultFile result;
    if (request.m_bHasOut && !result.Open(request.m_strOutFile, request.m_bNoTruncate, ResultFileInUtf8())) {
        // Nothing runs that could not be reported: a caller that finds no result file knows it failed.
        platform::WriteStderr("Не удалось создать файл результата: " + request.m_strOutFile + "\n");
        return 1;
    }
    CDesignerSession session(request, result);
    const bool bDone = session.Run();
    // Success needs both: all commands done and the result file written. If the messages could not
    // be stored, the exit code is 1 although the commands may have taken effect.
    return bDone && result.IsWritten() ? 0 : 1;
}

CDesignerSession::CDesignerSession(const CDesignerRequest& request, CResultFile& result)
    : m_request(request), m_result(result)
{
}

bool CDesignerSession::Run()
{
    // Nothing is touched while the command line has errors, so a mistake in the last switch also
    // keeps the first command from running.
    if (!m_request.m_errors.empty()) {
        for (const std::string& strError : m_request.m_errors)
            m_result.WriteLine(strError);
        return false;
    }
    if (!m_request.m_bDesigner)
        return Fail("Не указан режим запуска DESIGNER");
    if (!Authenticate())
        return false;
    // With no commands the loop does nothing, and the run succeeds once the infobase has opened
    // and the user is admitted.
    for (const CDesignerCommand& command : m_request.m_commands) {
        if (!Execute(command))
            return false;
    }
    return true;
}

// Returns false in every case, so that a method can report and give up in one statement: return
// Fail(...).
bool CDesignerSession::Fail(const std::string& strMessage)
{
    m_result.WriteLine(strMessage);
    return false;
}

// The folder of the infobase: the one of /F, or the one the cluster keeps for /S.
bool CDesignerSession::LocateInfobase()
{
    // /S is looked at first, but the two cannot compete: the parser reports /F and /S together as
    // an error, and Run stops before it gets here.
    if (!m_request.m_bHasServer) {
        if (!m_request.m_bHasInfobase || m_request.m_strInfobaseDir.empty())
            return Fail("Не указан каталог информационной базы (параметр /F)");
        m_strInfobaseDir = m_request.m_strInfobaseDir;
        return true;
    }
    // This is /S written without a value; it has a message of its own, while a malformed address
    // is quoted back.
    if (m_request.m_strServerInfobase.empty())
        return Fail("Не указана информационная база (параметр /S)");
    CServerAddress address;
    if (!ParseServerAddress(m_request.m_strServerInfobase, address))
        return Fail("Неверно указана информационная база (параметр /S): " + m_request.m_strServerInfobase);
    const std::string strServers = ServersFolder();
    switch (LocateServerInfobase(strServers, address, m_strInfobaseDir)) {
    case ELocate::Found: break;
    case ELocate::NoServers:
        // The platform says no more than that; the cause is for whoever set the stand-in up.
        platform::WriteStderr("Каталог серверных баз не найден (" + std::string(kServersVariable) + "): " + strServers +
                              "\n");
        return Fail("Информационная база не обнаружена!");
    case ELocate::NoHost:
    // An unknown host and an unknown infobase give the same message, so the result file does not
    // tell them apart.
    case ELocate::NoInfobase: return Fail("Информационная база не обнаружена!");
    }
    return true;
}

// The order of checks decides which message a caller sees. The infobase must be loaded before the
// user can be checked against it, and the lock comes before the user, so a locked infobase reports
// the lock even when the password is wrong as well.
bool CDesignerSession::Authenticate()
{
    if (!LocateInfobase())
        return false;
    m_strInfobaseFile = JoinPath(m_strInfobaseDir, kInfobaseFileName);
    // The bytes are kept beside the parsed infobase because DumpIB writes them out unchanged.
    switch (LoadInfobase(m_strInfobaseFile, m_infobase, &m_strInfobaseBytes)) {
    case ELoadResult::Loaded: break;
    case ELoadResult::Missing:
        // A folder of the cluster without its infobase is no infobase of the cluster.
        if (m_request.m_bHasServer)
            return Fail("Информационная база не обнаружена!");
        return Fail("Файл базы данных не обнаружен: " + m_strInfobaseFile);
    case ELoadResult::Unreadable: return Fail("Ошибка открытия файла базы данных: " + m_strInfobaseFile);
    case ELoadResult::Corrupt: return Fail("Файл базы данных поврежден: " + m_strInfobaseFile);
    }
    if (!SessionStartAllowed(m_strInfobaseDir, m_request.m_bHasPermissionCode, m_request.m_strPermissionCode))
        return Fail("Начало сеанса с информационной базой запрещено. Установлена блокировка начала сеансов.");
    if (!m_infobase.Authenticates(m_request.m_strUser, m_request.m_strPassword))
        return Fail("Идентификация пользователя не выполнена");
    return true;
}

// What changes the database itself needs the infobase alone: with sessions of users it fails with
// the list of them, unless it may end them.
bool CDesignerSession::HasExclusiveAccess(bool bTerminateSessions)
{
    std::vector<std::string> sessions;
    std::string strError;
    if (!ReadSessions(m_strInfobaseDir, sessions, strError))
        return Fail(strError);
    if (sessions.empty())
        return true;
    // Ending the sessions succeeds only if the list is really gone; otherwise the command stops
    // before it changes the database.
    if (bTerminateSessions) {
        if (EndSessions(m_strInfobaseDir))
            return true;
        return Fail("Не удалось завершить сеансы: " + JoinPath(m_strInfobaseDir, kSessionsFileName));
    }
    m_result.WriteLine("Ошибка исключительной блокировки информационной базы.");
    for (const std::string& strSession : sessions)
        m_result.WriteLine(strSession);
    return false;
}

bool CDesignerSession::Execute(const CDesignerCommand& command)
{
    // Faults of a real Designer on demand, for the tests of what the caller makes of them.
    if (NamedByEnvironment("ZARNELL_SIM_CRASH", command.m_kind))
        platform::EndThisProcessAbnormally();
    if (NamedByEnvironment("ZARNELL_SIM_HANG", command.m_kind))
        Hang(m_request.m_strProgram);
    switch (command.m_kind) {
    case ECommand::LoadCfg: return LoadCfg(command);
    case ECommand::DumpConfigFiles: return DumpConfigFiles(command);
    case ECommand::LoadConfigFiles: return LoadConfigFiles(command);
    case ECommand::CheckModules: return CheckModules(command);
    case ECommand::UpdateDBCfg: return UpdateDBCfg(command);
    case ECommand::RollbackCfg: return RollbackCfg(command);
    case ECommand::DumpIB: return DumpIB(command);
    case ECommand::RestoreIB: return RestoreIB(command);
    case ECommand::CheckCanApplyConfigurationExtensions: return CheckCanApplyConfigurationExtensions(command);
    }
    return false;
}

bool CDesignerSession::FindTarget(const CDesignerCommand& command, CSimTarget& target)
{
    if (!command.m_bHasExtension) {
        target.m_pConfig = &m_infobase.m_config;
        target.m_pDbConfig = &m_infobase.m_dbConfig;
        return true;
    }
    target.m_pExtension = m_infobase.FindExtension(command.m_strExtension);
    if (target.m_pExtension == nullptr)
        return Fail("Расширение конфигурации \"" + command.m_strExtension + "\" не найдено");
    target.m_pConfig = &target.m_pExtension->m_config;
    target.m_pDbConfig = &target.m_pExtension->m_dbConfig;
    return true;
}

bool CDesignerSession::Save()
{
    // The disk comes first: if the write fails, m_strInfobaseBytes still holds the previous
    // content. m_infobase has been changed by then, but Run ends at the first failed command, so
    // no later command works with it.
    if (!SaveInfobase(m_strInfobaseFile, m_infobase))
        return Fail("Ошибка записи файла базы данных: " + m_strInfobaseFile);
    // Without this, a /DumpIB after a /LoadCfg in the same run would dump the infobase as it was
    // before the load.
    m_strInfobaseBytes = SerializeInfobase(m_infobase);
    return true;
}

bool CDesignerSession::LoadCfg(const CDesignerCommand& command)
{
    const std::string& strFile = command.m_strPath;
    if (strFile.empty())
        return Fail("Не указано имя файла конфигурации");
    CSimConfiguration config;
    switch (LoadConfigurationFile(strFile, config)) {
    case ELoadResult::Loaded: break;
    case ELoadResult::Missing: return Fail("Файл конфигурации не обнаружен: " + strFile);
    case ELoadResult::Unreadable: return Fail("Ошибка открытия файла конфигурации: " + strFile);
    case ELoadResult::Corrupt: return Fail("Неверный формат файла конфигурации: " + strFile);
    }
    if (!command.m_bHasExtension) {
        m_infobase.m_config = config;
    } else {
        // The file of an extension the infobase lacks makes it: new, and never applied yet.
        CSimExtension* pExtension = m_infobase.FindExtension(command.m_strExtension);
        if (pExtension == nullptr) {
            if (!IsExtensionName(command.m_strExtension))
                return Fail("Неверное имя расширения конфигурации: " + command.m_strExtension);
            pExtension = &m_infobase.AddExtension(command.m_strExtension);
        }
        pExtension->m_config = config;
    }
    if (!Save())
        return false;
    m_result.WriteLine("Загрузка конфигурации успешно завершена");
    return true;
}

bool CDesignerSession::DumpConfigFiles(const CDesignerCommand& command)
{
    if (!HasFlag(command, "-Module"))
        return Fail("Выгрузка конфигурации в файлы выполняется только для модулей (-Module)");
    const std::string& strDir = command.m_strPath;
    if (strDir.empty())
        return Fail("Не указан каталог выгрузки");
    CSimTarget target;
    if (!FindTarget(command, target))
        return false;
    if (!CreateDirectories(strDir))
        return Fail("Не удалось создать каталог: " + strDir);
    for (const CSimModule& module : target.m_pConfig->Modules()) {
        const std::string strFile = JoinPath(strDir, module.m_strName + ".txt");
        if (!platform::WriteWholeFile(strFile, EncodeModuleFile(module.m_strText)))
            return Fail("Ошибка записи файла: " + strFile);
    }
    return true;
}

bool CDesignerSession::LoadConfigFiles(const CDesignerCommand& command)
{
    if (!HasFlag(command, "-Module"))
        return Fail("Загрузка конфигурации из файлов выполняется только для модулей (-Module)");
    const std::string& strDir = command.m_strPath;
    if (strDir.empty())
        return Fail("Не указан каталог загрузки");
    CSimTarget target;
    if (!FindTarget(command, target))
        return false;
    if (!platform::FileExists(strDir))
        return Fail("Каталог не обнаружен: " + strDir);
    std::vector<std::string> files = platform::FindFiles(JoinPath(strDir, "*"));
    std::sort(files.begin(), files.end());

    // All or nothing: one bad file and the configuration stays as it was.
    CSimConfiguration config = *target.m_pConfig;
    std::map<std::string, std::string> fileOfModule;
    std::vector<std::string> errors;
    for (const std::string& strFile : files) {
        const std::string strModule = ModuleOfFile(strFile, *target.m_pConfig);
        if (strModule.empty()) {
            errors.push_back("Файл не соответствует ни одному модулю конфигурации: " + strFile);
            continue;
        }
        const auto inserted = fileOfModule.emplace(strModule, strFile);
        if (!inserted.second) {
            errors.push_back("Модуль " + strModule + " задан несколькими файлами: " + inserted.first->second + ", " +
                             strFile);
            continue;
        }
        const std::string strPath = JoinPath(strDir, strFile);
        std::string strBytes;
        if (!platform::ReadWholeFile(strPath, strBytes)) {
            errors.push_back("Ошибка чтения файла: " + strPath);
            continue;
        }
        config.SetModule(strModule, DecodeModuleFile(strBytes));
    }
    if (!errors.empty()) {
        for (const std::string& strError : errors)
            m_result.WriteLine(strError);
        return false;
    }
    *target.m_pConfig = config;
    return Save();
}

bool CDesignerSession::CheckModules(const CDesignerCommand& command)
{
    const std::vector<CPreprocessorContext> contexts = CheckContexts(command.m_flags);
    if (contexts.empty())
        return Fail("Не указан режим проверки модулей");
    CSimTarget target;
    if (!FindTarget(command, target))
        return false;
    const std::vector<std::string> errors = CheckConfiguration(*target.m_pConfig, contexts);
    if (errors.empty()) {
        m_result.WriteLine("Синтаксических ошибок не обнаружено!");
        return true;
    }
    for (const std::string& strError : errors)
        m_result.WriteLine(strError);
    return false;
}

bool CDesignerSession::UpdateDBCfg(const CDesignerCommand& command)
{
    CSimTarget target;
    if (!FindTarget(command, target))
        return false;
    // Before the sessions are looked at: a refused update ends nobody's session.
    if (target.m_pExtension != nullptr && !target.m_pExtension->m_bApplicable)
        return Fail(NotApplicable(*target.m_pExtension));
    if (!HasExclusiveAccess(command.m_bTerminateSessions))
        return false;
    *target.m_pDbConfig = *target.m_pConfig;
    if (!Save())
        return false;
    m_result.WriteLine("Обновление конфигурации базы данных успешно завершено");
    return true;
}

bool CDesignerSession::RollbackCfg(const CDesignerCommand& command)
{
    CSimTarget target;
    if (!FindTarget(command, target))
        return false;
    *target.m_pConfig = *target.m_pDbConfig;
    if (!Save())
        return false;
    m_result.WriteLine("Возврат к конфигурации БД успешно завершен");
    return true;
}

// Nothing is written when every extension asked about can be applied; otherwise one line for each
// that cannot. Without -Extension every extension of the infobase is asked about (none: success).
bool CDesignerSession::CheckCanApplyConfigurationExtensions(const CDesignerCommand& command)
{
    std::vector<const CSimExtension*> extensions;
    if (command.m_bHasExtension) {
        CSimTarget target;
        if (!FindTarget(command, target))
            return false;
        extensions.push_back(target.m_pExtension);
    } else {
        for (const CSimExtension& extension : m_infobase.m_extensions)
            extensions.push_back(&extension);
    }
    bool bApplicable = true;
    for (const CSimExtension* pExtension : extensions) {
        if (!pExtension->m_bApplicable) {
            m_result.WriteLine(NotApplicable(*pExtension));
            bApplicable = false;
        }
    }
    return bApplicable;
}

bool CDesignerSession::DumpIB(const CDesignerCommand& command)
{
    const std::string& strFile = command.m_strPath;
    if (strFile.empty())
        return Fail("Не указано имя файла выгрузки");
    // The infobase file as it stands, so a restore gives it back byte for byte.
    if (!SaveDumpFile(strFile, m_strInfobaseBytes))
        return Fail("Ошибка записи файла выгрузки: " + strFile);
    m_result.WriteLine("Выгрузка информационной базы успешно завершена");
    return true;
}

bool CDesignerSession::RestoreIB(const CDesignerCommand& command)
{
    const std::string& strFile = command.m_strPath;
    if (strFile.empty())
        return Fail("Не указано имя файла выгрузки");
    // Sessions are never ended here: the parser accepts -SessionTerminate only after /UpdateDBCfg,
    // so open sessions make the restore fail with their list.
    if (!HasExclusiveAccess(false))
        return false;
    std::string strBytes;
    switch (ReadFileBytes(strFile, strBytes)) {
    case ELoadResult::Loaded: break;
    case ELoadResult::Missing: return Fail("Файл выгрузки не обнаружен: " + strFile);
    default: return Fail("Ошибка открытия файла выгрузки: " + strFile);
    }
    // The whole dump is checked before anything is replaced: a bad one leaves the infobase as it is.
    std::string strInfobaseBytes;
    CSimInfobase restored;
    switch (ParseDumpFile(strBytes, strInfobaseBytes, restored)) {
    case EDumpParse::Valid: break;
    case EDumpParse::Foreign: return Fail("Неверный формат файла выгрузки: " + strFile);
    case EDumpParse::Damaged: return Fail("Файл выгрузки поврежден: " + strFile);
    }
    // The bytes from the dump are written as they are, not serialized again from restored, so the
    // file matches the dumped one exactly.
    if (!SaveInfobaseBytes(m_strInfobaseFile, strInfobaseBytes))
        return Fail("Ошибка записи файла базы данных: " + m_strInfobaseFile);
    // Both copies in memory are replaced together, so later commands of this run work on the
    // restored infobase. The user is not checked again against it, as Run authenticates once,
    // before the first command.
    m_infobase = restored;
    m_strInfobaseBytes = strInfobaseBytes;
    m_result.WriteLine("Загрузка информационной базы успешно завершена");
    return true;
}

}  // namespace designersim
