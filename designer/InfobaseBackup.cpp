// The copy of the infobase file made before the first change, and the ways back to it.
#include <cstdint>
#include <string>

#include "base/FormatElapsed.h"
#include "designer/DesignerJobs.h"
#include "designer/DesignerText.h"
#include "designer/OldResultFile.h"
#include "platform/Platform.h"

namespace designer {
namespace {

const char kRollbackResult[] = "RollbackCfg.txt";
const char kShownRestore[] = "copy 1Cv8.1CD0 1Cv8.1CD";

// Shows what happens to the infobase file; the text reads the same whatever the file is called.

// The Designer's own rollback (steps shared by RollbackConfig and TestRollbackCfg); returns the
// failed flag and the verdict.
bool DesignerRollback(const JobContext& ctx, std::string& strVerdict)
{
    const char* const pszFailurePrefix = "Восстановление (Rollback) не выполнено:\n";
    const std::string strUnsafe = UnsafeCommandSetting(ctx.settings, false, false);
    if (!strUnsafe.empty()) {
        strVerdict = pszFailurePrefix + UnsafeSettingMessage(strUnsafe);
        return true;
    }
    const std::string strCommand = DesignerBaseCommand(ctx.settings) + " /Out\"RollbackCfg.txt\" /RollbackCfg";
    ShowCommand(ctx, strCommand);
    if (!RemoveOldResultFile(kRollbackResult)) {
        strVerdict = pszFailurePrefix + std::string("Ошибка выполнения команды:\n") + ctx.run.m_strCmdLine;
        return true;
    }
    const platform::ProcessEnd end = RunDesigner(ctx, strCommand);
    const bool bFailed = JudgeResultFile(ctx, kRollbackResult, ResultTest::Marker, "успешно завершен",
                                         "Восстановление (Rollback) выполнено успешно.\n", pszFailurePrefix, strVerdict);
    const std::string strEndFailure = DesignerEndFailure(ctx, end, ResultTest::Marker, bFailed);
    if (strEndFailure.empty())
        return bFailed;
    strVerdict = pszFailurePrefix + strEndFailure;
    return true;
}

}  // namespace

bool InfobaseBackup(const JobContext& ctx, bool bMake, std::string& strError)
{
    CWaitCursor waitCursor(ctx.ui);
    const std::string& strInfobase = ctx.settings.c_path_1cd;
    std::string& strCopyMade = ctx.run.m_strInfobaseCopy;
    const std::string strCopy = strInfobase + "0";
    // Only the copy this run made counts: a file of that name left by an earlier run, or the copy
    // of another infobase whose setting was in force when this run made its copy, is never taken
    // for it, neither to skip a new copy nor to be restored.
    const bool bCopyOfThisRun = strCopyMade == strCopy && platform::FileExists(strCopy);
    std::string strMessage;
    if (bMake) {
        if (bCopyOfThisRun)
            return true;
        // Both copies go through a temporary file that replaces the target when complete: a copy cut
        // short would be taken for the infobase, or copied over the only good copy by the next run.
        // The copy is the program's own file, as private as the infobase: a link of its name is
        // replaced as a link, never followed.
        if (platform::CopyFileReplacing(strInfobase, strCopy, platform::NameRule::OwnEntry)) {
            strCopyMade = strCopy;
            if (ctx.run.m_bJobOk)
                ctx.reporter.WriteLog("Создана резервная копия базы:\n" + strCopyMade + "\n");
            return true;
        }
        strCopyMade.clear();
        strMessage = "Ошибка создания резервной копии файла:\n" + strInfobase + "\n";
    } else if (bCopyOfThisRun) {
        if (platform::CopyFileReplacing(strCopy, strInfobase))
            return true;
        strMessage = "Ошибка восстановления резервной копии файла:\n" + strInfobase + "\n";
    } else {
        strCopyMade.clear();
        strMessage = "Резервная копия файла:\n" + strInfobase + "\n еще НЕ создана!\n";
    }
    if (ctx.run.m_bJobOk)
        ctx.reporter.WriteLog(strMessage);
    else
        strError = strMessage;
    return false;
}

void CopyInfobase(const JobContext& ctx)
{
    ctx.reporter.TakeControlsAndSave();
    ctx.ShowCommandText("copy 1Cv8.1CD 1Cv8.1CD0");
    const std::int64_t tStart = platform::CalendarSeconds();
    std::string strError;
    if (!InfobaseBackup(ctx, true, strError)) {
        ctx.ui.MessageBox(strError, MsgIconError);
        return;
    }
    ctx.run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    ctx.reporter.ShowMembers();
    ctx.ui.MessageBox("Создана резервная копия базы данных:\n" + ctx.run.m_strInfobaseCopy, MsgIconInformation);
}

void RestoreInfobaseCopy(const JobContext& ctx)
{
    ctx.reporter.TakeControlsAndSave();
    ctx.ShowCommandText(kShownRestore);
    std::string strError;
    if (InfobaseBackup(ctx, false, strError))
        ctx.ui.MessageBox("Откат базы данных (1cd) выполнен успешно.", MsgIconInformation);
    else
        ctx.ui.MessageBox(strError, MsgIconWarning);
}

void RollbackConfig(const JobContext& ctx)
{
    if (ctx.run.m_bJobOk)
        ctx.reporter.WriteLog("\nВосстановление конфигурации базы данных (Rollback) ...\n");
    else
        ctx.reporter.TakeControlsAndSave();
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);

    std::string strVerdict;
    bool bFailed = DesignerRollback(ctx, strVerdict);
    if (bFailed) {
        strVerdict += "\nВыполняю откат базы данных (1cd) ...\n";
        ctx.ShowCommandText(kShownRestore);
        std::string strError;
        if (InfobaseBackup(ctx, false, strError)) {
            bFailed = false;
            strVerdict += strError + "Откат базы данных (1cd) выполнен успешно.\n";
        } else {
            strVerdict += strError + "\nОшибка восстановления конфигурации!\n";
        }
    }
    ReportJobResult(ctx, kRollbackResult, bFailed, strVerdict, tStart);
}

void TestRollbackCfg(const JobContext& ctx)
{
    ctx.reporter.TakeControlsAndSave();
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    std::string strVerdict;
    const bool bFailed = DesignerRollback(ctx, strVerdict);
    ReportJobResult(ctx, kRollbackResult, bFailed, strVerdict, tStart);
}

}  // namespace designer
