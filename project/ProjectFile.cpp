#include "project/ProjectFile.h"

#include <charconv>

#include "base/TextValues.h"
#include "platform/Codepage.h"
#include "platform/ModuleFileNames.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace {

const char* const kValues = "values";

// A file that exists but whose reading stopped early is about to be replaced by the part that was
// read. Its bytes are kept beside it under the program's name for backup copies (name + "0") first,
// so the user's tasks after the rejected line can be recovered. A missing or empty file has nothing
// to keep. The file written next always reads back in full, so a later run never gets here again
// with it and never replaces the copy with a shortened file. False when there was something to
// keep and the copy could not be made: the file must then not be replaced.
bool KeepUnreadableProject(const std::string& strPath)
{
    std::string strBytes;
    if (platform::ReadWholeFile(strPath, strBytes) && !strBytes.empty())
        return platform::CopyFileReplacing(strPath, platform::BackupCopyName(strPath), platform::NameRule::OwnEntry);
    return true;
}

// The longest working copy of a path EnsureDirectory shortens (the MAX_PATH buffer of the system
// call, less its terminating zero).
constexpr std::size_t kMaxWorkingPath = 259;

// How a setting of "values" is read and written. Every setting has one row in kSettings below, and
// the command line's "--set" takes exactly the names of those rows: a new setting is one row.
enum class SettingRule {
    Text,          // trimmed; always written
    Switch,        // a number as the C run time's atoi reads it; always written
    Timeout,       // whole decimal seconds, read strictly (ParseTimeout); written only where set
    OptionalText,  // trimmed; written only where the file has it or it is not empty
    ZeroOrOne,     // 0 or 1, anything else -1 (refused by the jobs, kept as written); written only where set
};

struct SettingRow {
    const char* pszKey;
    SettingRule rule;
    std::string ProjectSettings::*pText;
    int ProjectSettings::*pNumber;
    bool bSecret;  // masked wherever the run shows it
};

// In the order a new project file gets them.
const SettingRow kSettings[] = {
    {"c_path_exe", SettingRule::Text, &ProjectSettings::c_path_exe, nullptr, false},
    {"c_path_1cd", SettingRule::Text, &ProjectSettings::c_path_1cd, nullptr, false},
    {"c_path_mod", SettingRule::Text, &ProjectSettings::c_path_mod, nullptr, false},
    {"c_path_cfg", SettingRule::Text, &ProjectSettings::c_path_cfg, nullptr, false},
    {"c_name", SettingRule::Text, &ProjectSettings::c_name, nullptr, false},
    {"c_pasw", SettingRule::Text, &ProjectSettings::c_pasw, nullptr, true},
    {"b_dump", SettingRule::Switch, nullptr, &ProjectSettings::b_dump, false},
    {"b_insert", SettingRule::Switch, nullptr, &ProjectSettings::b_insert, false},
    {"b_load", SettingRule::Switch, nullptr, &ProjectSettings::b_load, false},
    {"b_check", SettingRule::Switch, nullptr, &ProjectSettings::b_check, false},
    {"b_update", SettingRule::Switch, nullptr, &ProjectSettings::b_update, false},
    {"b_loadcf", SettingRule::Switch, nullptr, &ProjectSettings::b_loadcf, false},
    {"n_timeout", SettingRule::Timeout, nullptr, &ProjectSettings::n_timeout, false},
    {"c_report", SettingRule::OptionalText, &ProjectSettings::c_report, nullptr, false},
    {"c_uc", SettingRule::OptionalText, &ProjectSettings::c_uc, nullptr, true},
    {"b_terminate", SettingRule::ZeroOrOne, nullptr, &ProjectSettings::b_terminate, false},
    {"c_pasw_env", SettingRule::OptionalText, &ProjectSettings::c_pasw_env, nullptr, false},
    {"c_extension", SettingRule::OptionalText, &ProjectSettings::c_extension, nullptr, false},
};

const char kPasswordKey[] = "c_pasw";

const SettingOverride* FindOverride(const SettingOverrides& overrides, const std::string& strKey)
{
    for (const SettingOverride& entry : overrides) {
        if (entry.strKey == strKey)
            return &entry;
    }
    return nullptr;
}

// A setting whose value in memory is not the file's: given on the command line, or the password
// read from its environment variable. The file keeps what it had for it.
bool IsHeld(const SettingRow& row, const ProjectSettings& settings, const SettingOverrides& overrides)
{
    if (FindOverride(overrides, row.pszKey) != nullptr)
        return true;
    return row.pszKey == std::string(kPasswordKey) && !settings.c_pasw_env.empty();
}

// The stored value of a setting: strValue when the store has the line (then true), else nothing
// (false).
bool StoredValue(const CIniFile& store, const char* pszKey, std::string& strValue)
{
    if (!store.HasEntry(kValues, pszKey))
        return false;
    strValue = store.GetString(kValues, pszKey, std::string());
    return true;
}

// Reads one setting from store by its rule. False only for a value the rule refuses (a Timeout that
// is not whole seconds); the member is then left at its default.
bool ReadSetting(const SettingRow& row, const CIniFile& store, ProjectSettings& settings)
{
    switch (row.rule) {
    case SettingRule::Text:
    case SettingRule::OptionalText:
        settings.*row.pText = Trim(store.GetString(kValues, row.pszKey, std::string()));
        return true;
    case SettingRule::Switch:
        settings.*row.pNumber = store.GetInt(kValues, row.pszKey, 0);
        return true;
    case SettingRule::Timeout: {
        // The limit is ours, so it is read strictly: a value read some other way ("0x3C" as 0,
        // "1e3" as 1) would end the Designer at a time nobody set, or never.
        settings.*row.pNumber = 0;
        std::string strValue;
        if (StoredValue(store, row.pszKey, strValue) && !project::ParseTimeout(strValue, settings.*row.pNumber)) {
            settings.*row.pNumber = 0;
            return false;
        }
        return true;
    }
    case SettingRule::ZeroOrOne: {
        // Read strictly: a typo must not quietly end the users' sessions, nor quietly not.
        const std::string strValue = Trim(store.GetString(kValues, row.pszKey, "0"));
        settings.*row.pNumber = strValue == "0" ? 0 : strValue == "1" ? 1 : -1;
        return true;
    }
    }
    return true;
}

// Writes one setting into store by its rule. Those written only where set keep a project without
// the line without it, the user's own spelling of a value ("060"), and a value that was refused as
// written, for the user to mend.
void WriteSetting(const SettingRow& row, ProjectSettings& settings, CIniFile& store)
{
    switch (row.rule) {
    case SettingRule::Text:
        store.SetString(kValues, row.pszKey, settings.*row.pText, true);
        break;
    case SettingRule::Switch:
        store.SetInt(kValues, row.pszKey, settings.*row.pNumber);
        break;
    case SettingRule::Timeout: {
        std::string strStored;
        int nStored = 0;
        if (StoredValue(store, row.pszKey, strStored)) {
            if (project::ParseTimeout(strStored, nStored) && nStored != settings.*row.pNumber)
                store.SetInt(kValues, row.pszKey, settings.*row.pNumber);
        } else if (settings.*row.pNumber != 0) {
            store.SetInt(kValues, row.pszKey, settings.*row.pNumber);
        }
        break;
    }
    case SettingRule::OptionalText:
        settings.*row.pText = Trim(settings.*row.pText);
        if (!(settings.*row.pText).empty() || store.HasEntry(kValues, row.pszKey))
            store.SetString(kValues, row.pszKey, settings.*row.pText, true);
        break;
    case SettingRule::ZeroOrOne:
        if (settings.*row.pNumber == 1 || (settings.*row.pNumber == 0 && store.HasEntry(kValues, row.pszKey)))
            store.SetInt(kValues, row.pszKey, settings.*row.pNumber);
        break;
    }
}

// The message for a value of the command line that its setting's rule refuses.
std::string CommandLineRefusal(const std::string& strKey, const std::string& strValue)
{
    return "Значение параметра " + strKey + " \"" + strValue +
           "\" в командной строке (--set) не является целым числом секунд: задания не выполнены, "
           "файл оставлен без изменений.";
}

// The password of a run whose c_pasw_env names its variable. False, with the message, when the
// variable does not exist: the Designer would otherwise be started with a password nobody gave.
bool ReadPasswordVariable(ProjectSettings& settings, IUiServices& ui)
{
    if (settings.c_pasw_env.empty())
        return true;
    if (platform::ReadEnvironmentVariable(settings.c_pasw_env, settings.c_pasw))
        return true;
    settings.c_pasw.clear();
    ui.MessageBox("Переменная окружения \"" + settings.c_pasw_env +
                      "\" (параметр c_pasw_env) не задана: задания не выполнены, файл оставлен без изменений.",
                  MsgIconError);
    return false;
}

}  // namespace

namespace project {

bool ParseTimeout(const std::string& strValue, int& nSeconds)
{
    std::size_t nBegin = 0;
    std::size_t nEnd = strValue.size();
    while (nBegin < nEnd && (strValue[nBegin] == ' ' || strValue[nBegin] == '\t'))
        ++nBegin;
    while (nEnd > nBegin && (strValue[nEnd - 1] == ' ' || strValue[nEnd - 1] == '\t'))
        --nEnd;
    if (nBegin == nEnd)
        return false;
    // from_chars takes a leading '-' for a signed type: only digits may come here.
    for (std::size_t i = nBegin; i < nEnd; ++i) {
        if (strValue[i] < '0' || strValue[i] > '9')
            return false;
    }
    int nValue = 0;
    const char* const pEnd = strValue.data() + nEnd;
    const std::from_chars_result result = std::from_chars(strValue.data() + nBegin, pEnd, nValue);
    if (result.ec != std::errc() || result.ptr != pEnd)
        return false;
    nSeconds = nValue;
    return true;
}

std::string SettingKey(const std::string& strName)
{
    const std::string strFolded = platform::LowerCase1251(strName);
    for (const SettingRow& row : kSettings) {
        if (strFolded == row.pszKey)
            return row.pszKey;
    }
    return std::string();
}

bool IsSecretSetting(const std::string& strKey)
{
    for (const SettingRow& row : kSettings) {
        if (strKey == row.pszKey)
            return row.bSecret;
    }
    return false;
}

std::string TimeoutRefusal(const RunState& run, const std::string& strValue)
{
    const std::string strRefused = "Значение параметра n_timeout \"" + strValue + "\" в файле \"" +
                                   run.m_strProjectFile + "\" не является целым числом секунд";
    if (run.m_bBatch)
        return strRefused + ": задания не выполнены, файл оставлен без изменений.";
    return strRefused + ": время работы Конфигуратора не ограничено, значение в файле оставлено как есть.";
}

bool LocateProject(RunState& run, IUiServices& ui)
{
    bool bExact = false;
    run.m_strStartDir = platform::GetCurrentDirectory(bExact);
    if (run.m_strProjectFile.empty())
        run.m_strProjectFile = "Zarnell.ini";
    if (bExact)
        return true;
    // Every path of the run is the start folder joined with a name. A start folder named with "?"
    // for a letter 1251 lacks is another folder or none: the project would read as missing, and a
    // new one, its dump folder and the log would go to a sibling folder. An empty one would put
    // them at the root.
    if (run.m_strStartDir.empty())
        ui.MessageBox("Не удалось определить текущий каталог: задания не выполнены, ничего не создано.", MsgIconError);
    else
        ui.MessageBox("Путь текущего каталога \"" + run.m_strStartDir +
                          "\" содержит символы, которых нет в кодовой странице 1251 (показаны знаком \"?\"): "
                          "задания не выполнены, ничего не создано.",
                      MsgIconError);
    return false;
}

std::string ProjectFilePath(const RunState& run)
{
    // Joined whatever the name holds on Windows: a name with a drive or a leading backslash gives a
    // path that does not exist, and the project then starts as a new one that cannot be saved. A
    // Linux cron line names its project by an absolute path.
    const std::string& strName = run.m_strProjectFile;
    if (platform::SlashBeginsAbsolutePaths() && !strName.empty() && strName[0] == '/')
        return strName;
    return run.m_strStartDir + "\\" + strName;
}

bool LoadProject(ProjectSettings& settings, RunState& run, CIniFile& store, IUiServices& ui)
{
    const std::string strFullPath = ProjectFilePath(run);
    // A value of the command line that its setting's rule refuses refuses the run before the file
    // is read, or made.
    CIniFile commandLine;
    for (const SettingOverride& entry : run.m_overrides)
        commandLine.SetString(kValues, entry.strKey, entry.strValue, true);
    for (const SettingRow& row : kSettings) {
        ProjectSettings scratch;
        std::string strValue;
        if (StoredValue(commandLine, row.pszKey, strValue) && !ReadSetting(row, commandLine, scratch)) {
            ui.MessageBox(CommandLineRefusal(row.pszKey, strValue), MsgIconError);
            return false;
        }
    }

    store.SetPath(strFullPath);
    store.Clear();
    // A project that is there but cannot be read (no read permission, a folder of that name) is not
    // a missing one: a new project written in its place would lose its tasks.
    std::string strBytes;
    if (platform::GetFileKind(strFullPath) != platform::FileKind::Missing &&
        !platform::ReadWholeFile(strFullPath, strBytes)) {
        ui.MessageBox("Ошибка чтения файла \"" + run.m_strProjectFile + "\", файл оставлен без изменений.",
                      MsgOk | MsgIconError);
        return false;
    }
    if (!store.Load()) {
        const std::string& strName = run.m_strProjectFile;
        if (run.m_bBatch && store.StoppedAtRejectedLine()) {
            // Run with the tasks before that line only, the run would do less than it was set up
            // for and still end as a success; nothing runs, and the file stays as the user wrote it.
            ui.MessageBox("Файл \"" + strName + "\" прочитан не полностью: задания не выполнены, файл оставлен без изменений.",
                          MsgIconError);
            return false;
        }
        if (KeepUnreadableProject(strFullPath)) {
            ui.MessageBox("Не найден \"" + strName + "\" файл, создан новый.", MsgOk);
            store.SetString("header", "ver", "1.0.0.1", true);
            // The new project works from memory; a file that cannot be written now is written by
            // the next save, and a run's own save comes before anything runs.
            (void)store.Save();
        } else {
            // Without its copy the file is the only place that holds what was not read: it is not
            // replaced, and an unattended run stops here, since the pipeline's first save would.
            ui.MessageBox("Не удалось создать копию \"" + strName + "0\" файла \"" + strName +
                              "\": файл оставлен без изменений.",
                          MsgIconError);
            if (run.m_bBatch)
                return false;
        }
    }

    // The values given on the command line take the place of the file's, read by the same rules:
    // the store as the file holds it, with those lines set over it.
    CIniFile given = store;
    for (const SettingOverride& entry : run.m_overrides)
        given.SetString(kValues, entry.strKey, entry.strValue, true);
    for (const SettingRow& row : kSettings) {
        if (ReadSetting(row, given, settings))
            continue;
        // Only the file's n_timeout can be refused here (the command line's was checked above). An
        // unattended run stops before it saves anything; a window start goes on without a limit
        // and keeps the value as written.
        std::string strValue;
        StoredValue(given, row.pszKey, strValue);
        ui.MessageBox(TimeoutRefusal(run, strValue), MsgIconError);
        if (run.m_bBatch)
            return false;
    }
    if (settings.c_path_exe.empty())
        settings.c_path_exe = kRequiredField;
    if (settings.c_path_1cd.empty())
        settings.c_path_1cd = kRequiredField;
    if (settings.c_path_mod.empty())
        settings.c_path_mod = run.m_strStartDir + "\\_Modules";
    return ReadPasswordVariable(settings, ui);
}

void SaveProject(ProjectSettings& settings, CIniFile& store, const std::vector<TaskTick>& ticks,
                 const SettingOverrides& overrides)
{
    for (const SettingRow& row : kSettings) {
        if (row.rule == SettingRule::Text && !IsHeld(row, settings, overrides))
            settings.*row.pText = Trim(settings.*row.pText);
    }
    // The placeholder is only what an empty required box shows; it is never a stored value.
    if (settings.c_path_exe == kRequiredField)
        settings.c_path_exe.clear();
    if (settings.c_path_1cd == kRequiredField)
        settings.c_path_1cd.clear();

    // The dump directory exists after every save; a failure shows later in the job that needs it.
    (void)EnsureDirectory(settings.c_path_mod);

    // What the file does not hold for this run is not written: its line stays as it was, and a
    // line it did not have is not made.
    for (const SettingRow& row : kSettings) {
        if (!IsHeld(row, settings, overrides))
            WriteSetting(row, settings, store);
    }

    // Keyed by the task number in its plain decimal form, whatever form the "file" key has.
    StoreTicks(store, ticks);

    // A save that fails leaves the old file whole (it is replaced in one step); the operation
    // that saved goes on with the settings in memory, which are the ones it was started with.
    (void)store.Save();
}

// Each pass creates the topmost missing directory of the path, until the path itself can be
// created. A directory that exists already gives false, as every attempt up to the drive fails.
//
// Both "\" and "/" count as separators when the working copy is shortened: the program builds its
// paths with backslashes, but on POSIX the start directory itself is a "/" path. Shortening stops
// at the first two characters ("C:" of a drive path; "/x" of a POSIX path, whose root "/" exists
// anyway).
bool EnsureDirectory(const std::string& strPath)
{
    // Every successful pass creates one directory of the path, so there are never more passes than
    // the path has characters; the bound only guards against a file system that says yes and keeps
    // nothing.
    for (std::size_t nPass = 0; nPass <= strPath.size(); ++nPass) {
        if (platform::CreateDirectory(strPath))
            return true;
        if (strPath.size() > kMaxWorkingPath)
            return false;
        std::string strCopy = strPath;
        while (!platform::CreateDirectory(strCopy)) {
            if (strCopy.empty())
                return false;
            strCopy.pop_back();
            while (strCopy.size() > 2 && !platform::IsPathSeparator(strCopy.back()))
                strCopy.pop_back();
            if (strCopy.size() <= 2 && (strCopy.empty() || !platform::IsPathSeparator(strCopy.back())))
                return false;
        }
    }
    return false;
}

}  // namespace project
