// One run at a time on an infobase and a dump folder, whatever start folder each run comes from.
#include <cstdint>
#include <cstdio>
#include <string>

#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "platform/Codepage.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace designer {
namespace {

std::string Hex(std::uint64_t nValue)
{
    char szText[17];
    std::snprintf(szText, sizeof szText, "%016llx", static_cast<unsigned long long>(nValue));
    return szText;
}

}  // namespace

std::string FolderLockName(const std::string& strFolder)
{
    // A folder that is missing is named by the nearest folder above it that exists and the names
    // below that (in one letter case and one separator): the run that makes it later goes on
    // holding the same name. Its own identity does not exist before it does.
    std::string strExisting = strFolder;
    std::string strRest;
    platform::FolderId id;
    while (!platform::GetFolderId(strExisting.empty() ? std::string(".") : strExisting, id)) {
        std::size_t nEnd = strExisting.size();
        while (nEnd > 0 && platform::IsPathSeparator(strExisting[nEnd - 1]))
            --nEnd;
        if (nEnd == 0)
            return std::string();  // not even the root or the current directory answers
        strExisting.resize(nEnd);
        const std::size_t nStart = platform::LastNameStart(strExisting);
        const std::string strName = strExisting.substr(nStart, nEnd - nStart);
        // Below a missing "..", the rest of the path names no folder that is known by its parent.
        if (strName == "..")
            return std::string();
        if (strName != ".")
            strRest = "/" + platform::LowerCase1251(strName) + strRest;
        // The parent keeps its separator, so that a root stays "/" or "C:\".
        strExisting.resize(nStart);
    }
    std::string strName = "zarnell-" + Hex(id.nVolume) + "-" + Hex(id.nIndex);
    if (!strRest.empty())
        strName += "-" + NameHash(strRest);
    return strName + ".lock";
}

std::string CInfobase::LockName() const
{
    // An infobase of a server has no folder here: its key names it whatever the spelling of the
    // connection string, and every run on this machine builds the same name from it.
    if (m_kind == Kind::Server)
        return "zarnell-srvr-" + NameHash(Key()) + ".lock";
    // Only a path can be empty: no setting, no lock.
    if (!m_bConnectionString && m_strFile.empty())
        return std::string();
    if (!m_strFolder.empty())
        return FolderLockName(m_strFolder);
    // A bare file name lies in the current directory, which is the start folder whenever a run or
    // a button works; a path that starts at the root lies there.
    const bool bAtRoot = !m_bConnectionString && platform::IsPathSeparator(m_strFile[0]);
    return FolderLockName(bAtRoot ? m_strFile.substr(0, 1) : std::string("."));
}

bool CRunLock::Acquire(const JobContext& ctx, std::string& strMessage)
{
    m_locks.clear();
    const ProjectSettings& settings = ctx.settings;
    const struct {
        const char* pszWhat;
        std::string strName;
        const std::string& strSetting;
    } aFolders[] = {
        {"Информационная база (параметр c_path_1cd)", ctx.infobase.LockName(), settings.c_path_1cd},
        {"Каталог выгрузки (параметр c_path_mod)",
         settings.c_path_mod.empty() ? std::string() : FolderLockName(settings.c_path_mod), settings.c_path_mod},
    };
    std::string strFirst;
    for (const auto& folder : aFolders) {
        const std::string& strName = folder.strName;
        // The dump folder that is the infobase's own folder is refused by the clearing; it needs no
        // second lock (which would be kept out by the first).
        if (strName.empty() || strName == strFirst)
            continue;
        platform::CNamedLock lock;
        const platform::CNamedLock::Result result = lock.Acquire(strName);
        if (result != platform::CNamedLock::Result::Held) {
            m_locks.clear();
            if (result == platform::CNamedLock::Result::InUse)
                strMessage = std::string(folder.pszWhat) + " используется другим запуском программы:\n" +
                             platform::SystemPathForm(folder.strSetting) + "\n";
            else
                strMessage = "Ошибка создания файла блокировки запуска:\n" + platform::SystemPathForm(lock.FilePath()) + "\n";
            return false;
        }
        if (strFirst.empty())
            strFirst = strName;
        m_locks.push_back(std::move(lock));
    }
    return true;
}

bool LockForButton(const JobContext& ctx, CRunLock& lock, std::string& strMessage)
{
    if (ctx.InPipeline())
        return true;
    if (lock.Acquire(ctx, strMessage))
        return true;
    ctx.ui.MessageBox(strMessage, MsgIconError);
    return false;
}

}  // namespace designer
