#include <cstdio>

#include "patch/InsertJob.h"
#include "patch/InsertTask.h"
#include "platform/Platform.h"

namespace patch {
namespace {

std::string RenameFailure(const std::string& strModule, int nCause)
{
    char szCause[32];
    std::snprintf(szCause, sizeof szCause, "%d", nCause);
    return "Не могу переименовать файл:\n" + strModule + "\n ошибка = " + szCause + "\n";
}

}  // namespace

void RollbackInsertions(const JobContext& ctx)
{
    ctx.SaveIfStartedByButton();
    ctx.ShowCommandText(std::string());

    const std::string& strDumpDir = ctx.settings.c_path_mod;
    std::string strErrors;
    // Backup copies are only looked for in the dump folder itself: if it cannot be made current,
    // the "*.txt0" files of whatever folder is current are none of this rollback's business.
    if (platform::SetCurrentDirectory(strDumpDir)) {
        for (const std::string& strBackup : platform::FindFiles("*.txt0")) {
            const std::string strModule = strBackup.substr(0, strBackup.size() - 1);
            // Only a regular file is a backup copy: a folder of that name would otherwise take the
            // place of the module, which is removed first.
            if (platform::GetFileKind(strBackup) != platform::FileKind::Regular) {
                strErrors += RenameFailure(strModule, platform::causeAccessDenied);
                continue;
            }
            platform::DeleteFile(strModule);
            platform::Sleep(100);
            int nCause = 0;
            if (!platform::MoveFile(strBackup, strModule, &nCause)) {
                strErrors += RenameFailure(strModule, nCause);
                continue;
            }
            // The load copy holds the change just undone; left in place, job 3 would load it.
            const std::string strLoadCopy = LoadCopyName(strModule);
            if (!platform::DeleteFile(strLoadCopy) && platform::GetFileKind(strLoadCopy) != platform::FileKind::Missing)
                strErrors += "Не могу удалить файл:\n" + strLoadCopy + "\n";
        }
    } else {
        strErrors = "Не могу открыть папку:\n" + strDumpDir + "\n";
    }
    platform::SetCurrentDirectory(ctx.run.m_strStartDir);

    const bool bFailed = !strErrors.empty();
    ctx.ReportResult(bFailed, bFailed ? strErrors : std::string("Откат изменений выполнен успешно.\n"));

    ctx.run.m_strElapsed.clear();
    ctx.reporter.ShowMembers();
}

}  // namespace patch
