#include "patch/InsertJob.h"
#include "patch/ModuleRollback.h"
#include "platform/ModuleFileNames.h"
#include "platform/Platform.h"

namespace patch {

JobOutcome RollbackInsertions(const JobContext& ctx)
{
    ctx.SaveIfStartedByButton();
    ctx.ShowCommandText(std::string());

    const std::string& strDumpDir = ctx.settings.c_path_mod;
    std::string strErrors;
    // Backup copies are only looked for in the dump folder itself: if it cannot be made current,
    // the "*.txt0" files of whatever folder is current are none of this rollback's business.
    if (platform::SetCurrentDirectory(strDumpDir)) {
        for (const std::string& strBackup : platform::FindFiles(platform::kBackupCopyMask)) {
            std::string strError;
            if (!RestoreModuleFromBackup(platform::ModuleOfBackupCopy(strBackup), strError))
                strErrors += strError;
        }
    } else {
        strErrors = "Не могу открыть папку:\n" + strDumpDir + "\n";
    }
    // Back to the start folder as far as it goes; the files were named in full.
    static_cast<void>(platform::SetCurrentDirectory(ctx.run.m_strStartDir));

    const JobOutcome outcome = ctx.ReportResult(strErrors.empty()
                                                    ? JobOutcome::Succeeded("Откат изменений выполнен успешно.\n")
                                                    : JobOutcome::Failed(strErrors));

    ctx.run.m_strElapsed.clear();
    ctx.reporter.ShowMembers();
    return outcome;
}

}  // namespace patch
