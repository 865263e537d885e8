#include "project/ProjectFile.h"

#include <charconv>

#include "base/TextValues.h"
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
        return platform::CopyFileReplacing(strPath, strPath + "0", platform::NameRule::OwnEntry);
    return true;
}

bool IsPathSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

// The longest working copy of a path EnsureDirectory shortens (the MAX_PATH buffer of the system
// call, less its terminating zero).
constexpr std::size_t kMaxWorkingPath = 259;

// The "values" entries in the order a new project file gets them.
struct TextSetting {
    const char* pszKey;
    std::string ProjectSettings::*pMember;
};
const TextSetting kTextSettings[] = {
    {"c_path_exe", &ProjectSettings::c_path_exe}, {"c_path_1cd", &ProjectSettings::c_path_1cd},
    {"c_path_mod", &ProjectSettings::c_path_mod}, {"c_path_cfg", &ProjectSettings::c_path_cfg},
    {"c_name", &ProjectSettings::c_name},         {"c_pasw", &ProjectSettings::c_pasw},
};
struct NumberSetting {
    const char* pszKey;
    int ProjectSettings::*pMember;
};
const NumberSetting kNumberSettings[] = {
    {"b_dump", &ProjectSettings::b_dump},   {"b_insert", &ProjectSettings::b_insert},
    {"b_load", &ProjectSettings::b_load},   {"b_check", &ProjectSettings::b_check},
    {"b_update", &ProjectSettings::b_update}, {"b_loadcf", &ProjectSettings::b_loadcf},
};

const char* const kTimeoutKey = "n_timeout";

// The stored n_timeout: strValue when the file has the line (then true), else nothing (false).
bool StoredTimeout(const CIniFile& store, std::string& strValue)
{
    if (!store.HasEntry(kValues, kTimeoutKey))
        return false;
    strValue = store.GetString(kValues, kTimeoutKey, std::string());
    return true;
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

bool LoadProject(ProjectSettings& settings, RunState& run, CIniFile& store, IUiServices& ui)
{
    // Joined whatever the name holds: a name with a drive or a leading backslash gives a path that
    // does not exist, and the project then starts as a new one that cannot be saved.
    const std::string strFullPath = run.m_strStartDir + "\\" + run.m_strProjectFile;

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
            store.Save();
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

    for (const TextSetting& setting : kTextSettings)
        settings.*setting.pMember = Trim(store.GetString(kValues, setting.pszKey, std::string()));
    if (settings.c_path_exe.empty())
        settings.c_path_exe = kRequiredField;
    if (settings.c_path_1cd.empty())
        settings.c_path_1cd = kRequiredField;
    if (settings.c_path_mod.empty())
        settings.c_path_mod = run.m_strStartDir + "\\_Modules";

    for (const NumberSetting& setting : kNumberSettings)
        settings.*setting.pMember = store.GetInt(kValues, setting.pszKey, 0);

    // The limit is ours, so it is read strictly: a value read some other way ("0x3C" as 0, "1e3" as
    // 1) would end the Designer at a time nobody set, or never. An unattended run stops before it
    // saves anything; a window start goes on without a limit and keeps the value as written.
    settings.n_timeout = 0;
    std::string strTimeout;
    if (StoredTimeout(store, strTimeout) && !ParseTimeout(strTimeout, settings.n_timeout)) {
        settings.n_timeout = 0;
        ui.MessageBox(TimeoutRefusal(run, strTimeout), MsgIconError);
        if (run.m_bBatch)
            return false;
    }
    settings.c_report = Trim(store.GetString(kValues, "c_report", std::string()));
    settings.c_uc = Trim(store.GetString(kValues, "c_uc", std::string()));
    // Read strictly: a typo must not quietly end the users' sessions, nor quietly not.
    const std::string strTerminate = Trim(store.GetString(kValues, "b_terminate", "0"));
    settings.b_terminate = strTerminate == "0" ? 0 : strTerminate == "1" ? 1 : -1;
    return true;
}

void SaveProject(ProjectSettings& settings, CIniFile& store, const CListCtrlStyled& tasks)
{
    for (const TextSetting& setting : kTextSettings)
        settings.*setting.pMember = Trim(settings.*setting.pMember);
    // The placeholder is only what an empty required box shows; it is never a stored value.
    if (settings.c_path_exe == kRequiredField)
        settings.c_path_exe.clear();
    if (settings.c_path_1cd == kRequiredField)
        settings.c_path_1cd.clear();

    // The dump directory exists after every save; a failure shows later in the job that needs it.
    EnsureDirectory(settings.c_path_mod);

    for (const TextSetting& setting : kTextSettings)
        store.SetString(kValues, setting.pszKey, settings.*setting.pMember, true);
    for (const NumberSetting& setting : kNumberSettings)
        store.SetInt(kValues, setting.pszKey, settings.*setting.pMember);
    // Written only where it was set: a project without the line stays without it, the user's own
    // spelling of a value ("060") stays, and a value that was refused stays as written, for the
    // user to mend.
    std::string strTimeout;
    int nStored = 0;
    if (StoredTimeout(store, strTimeout)) {
        if (ParseTimeout(strTimeout, nStored) && nStored != settings.n_timeout)
            store.SetInt(kValues, kTimeoutKey, settings.n_timeout);
    } else if (settings.n_timeout != 0) {
        store.SetInt(kValues, kTimeoutKey, settings.n_timeout);
    }
    for (std::string* pText : {&settings.c_report, &settings.c_uc})
        *pText = Trim(*pText);
    if (!settings.c_report.empty() || store.HasEntry(kValues, "c_report"))
        store.SetString(kValues, "c_report", settings.c_report, true);
    if (!settings.c_uc.empty() || store.HasEntry(kValues, "c_uc"))
        store.SetString(kValues, "c_uc", settings.c_uc, true);
    // A value that is neither 0 nor 1 stays as the user wrote it, for them to mend.
    if (settings.b_terminate == 1 || (settings.b_terminate == 0 && store.HasEntry(kValues, "b_terminate")))
        store.SetInt(kValues, "b_terminate", settings.b_terminate);

    // Keyed by the row's task number in its plain decimal form, whatever form the "file" key has.
    for (int nRow = 0; nRow < tasks.GetItemCount(); ++nRow)
        store.SetInt("check", IntToText(tasks.GetItemTag(nRow)), tasks.GetCheck(nRow) ? 1 : 0);

    store.Save();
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
            while (strCopy.size() > 2 && !IsPathSeparator(strCopy.back()))
                strCopy.pop_back();
            if (strCopy.size() <= 2 && (strCopy.empty() || !IsPathSeparator(strCopy.back())))
                return false;
        }
    }
    return false;
}

}  // namespace project
