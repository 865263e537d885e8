// The copy of the infobase file made before the first change, and the ways back to it.
#include <cstdint>
#include <string>

#include "base/FormatElapsed.h"
#include "designer/DesignerJobs.h"
#include "designer/DesignerText.h"
#include "designer/Infobase.h"
#include "designer/OldResultFile.h"
#include "platform/Platform.h"

namespace designer {
namespace {

const char kRollbackResult[] = "RollbackCfg.txt";
// What box 1009 shows while the copy is put back; it reads the same whatever the file is called.
const char kShownRestore[] = "copy 1Cv8.1CD0 1Cv8.1CD";

// One Designer command of the copy and rollback, judged by a marker of its result file: a refused
// setting, an old result file that cannot be removed, the Designer's end and the result file itself
// each give the verdict, after strPrefix. Returns the failed flag.
bool RunMarkedCommand(const JobContext& ctx, const char* pszResult, const std::string& strCommandTail,
                      const char* pszMarker, const std::string& strSuccess, const std::string& strPrefix,
                      std::string& strVerdict)
{
    const std::string strUnsafe = UnsafeCommandSetting(ctx.settings, false, false);
    if (!strUnsafe.empty()) {
        strVerdict = strPrefix + RefusedSettingMessage(ctx.settings, strUnsafe);
        return true;
    }
    const std::string strCommand = DesignerBaseCommand(ctx.settings) + " /Out\"" + pszResult + "\"" + strCommandTail;
    ShowCommand(ctx, strCommand);
    if (!RemoveOldResultFile(pszResult)) {
        strVerdict = strPrefix + "Ошибка выполнения команды:\n" + ctx.run.m_strCmdLine;
        return true;
    }
    const platform::ProcessEnd end = RunDesigner(ctx, strCommand);
    const bool bFailed =
        JudgeResultFile(ctx, pszResult, ResultTest::Marker, pszMarker, strSuccess, strPrefix, strVerdict);
    const std::string strEndFailure = DesignerEndFailure(ctx, end, ResultTest::Marker, bFailed);
    if (strEndFailure.empty())
        return bFailed;
    strVerdict = strPrefix + strEndFailure;
    return true;
}

// The Designer's own rollback (steps shared by RollbackConfig and TestRollbackCfg); returns the
// failed flag and the verdict.
bool DesignerRollback(const JobContext& ctx, std::string& strVerdict)
{
    return RunMarkedCommand(ctx, kRollbackResult, " /RollbackCfg", "успешно завершен",
                            "Восстановление (Rollback) выполнено успешно.\n", "Восстановление (Rollback) не выполнено:\n",
                            strVerdict);
}

// The copy of a server infobase: the Designer dumps the whole infobase into a .dt file (bMake) or
// replaces the infobase from it, under the time limit of every Designer run. False on failure, with
// the Designer's verdict in strDetail. While a pipeline runs, box 1009 shows the job's command again
// afterwards, since the job's verdicts quote it.
bool DesignerCopy(const JobContext& ctx, bool bMake, const std::string& strCopy, std::string& strDetail)
{
    const char* pszResult = bMake ? "DumpIB.txt" : "RestoreIB.txt";
    const std::string strShownBefore = ctx.run.m_strCmdLine;
    const bool bFailed = RunMarkedCommand(ctx, pszResult,
                                          (bMake ? " /DumpIB " : " /RestoreIB ") +
                                              QuotedArgument(platform::SystemPathForm(strCopy)),
                                          "успешно завершена", "", "", strDetail);
    if (ctx.run.m_bJobOk) {
        platform::DeleteFile(pszResult);
        ctx.ShowCommandText(strShownBefore);
    }
    return !bFailed;
}

}  // namespace

bool InfobaseBackup(const JobContext& ctx, bool bMake, std::string& strError)
{
    CWaitCursor waitCursor(ctx.ui);
    const CInfobase infobase = CInfobase::Parse(ctx.settings.c_path_1cd);
    const std::string strInfobase = infobase.Shown();
    std::string& strCopyMade = ctx.run.m_strInfobaseCopy;
    const std::string strCopy = infobase.CopyName(ctx.run.m_strStartDir);
    // A file infobase is copied as a file; an infobase of a server only the Designer can copy.
    const std::string strOf = infobase.CopiedByDesigner() ? "базы" : "файла";
    std::string strDetail;
    auto Copy = [&](bool bToCopy) {
        if (infobase.CopiedByDesigner())
            return DesignerCopy(ctx, bToCopy, strCopy, strDetail);
        // The copy is the program's own file, as private as the infobase: a link of its name is
        // replaced as a link, never followed. The infobase put back is the user's: a link is followed.
        return bToCopy ? platform::CopyFileReplacing(infobase.DatabaseFile(), strCopy, platform::NameRule::OwnEntry)
                       : platform::CopyFileReplacing(strCopy, infobase.DatabaseFile());
    };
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
        if (Copy(true)) {
            strCopyMade = strCopy;
            ctx.run.m_bCopyPendingUpdate = IsUpdatePending(ctx.settings);
            if (ctx.run.m_bJobOk)
                ctx.reporter.WriteLog("Создана резервная копия базы:\n" + strCopyMade + "\n");
            return true;
        }
        strCopyMade.clear();
        strMessage = "Ошибка создания резервной копии " + strOf + ":\n" + strInfobase + "\n" + strDetail;
    } else if (bCopyOfThisRun) {
        if (Copy(false)) {
            // The infobase is the copy again, and so is what waits for an update: nothing, unless
            // the copy was made while a load waited.
            if (ctx.run.m_bCopyPendingUpdate)
                RecordPendingUpdate(ctx);
            else
                ClearPendingUpdate(ctx.settings);
            return true;
        }
        strMessage = "Ошибка восстановления резервной копии " + strOf + ":\n" + strInfobase + "\n" + strDetail;
    } else {
        strCopyMade.clear();
        strMessage = "Резервная копия " + strOf + ":\n" + strInfobase + "\n еще НЕ создана!\n";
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
    CRunLock runLock;
    if (!LockForButton(ctx, runLock))
        return;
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
    CRunLock runLock;
    if (!LockForButton(ctx, runLock))
        return;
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
    CRunLock runLock;
    if (!LockForButton(ctx, runLock))
        return;
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);

    std::string strVerdict;
    bool bFailed = DesignerRollback(ctx, strVerdict);
    if (!bFailed) {
        // The configuration is the database configuration again: no load waits for its update.
        ClearPendingUpdate(ctx.settings);
    } else {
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
    CRunLock runLock;
    if (!LockForButton(ctx, runLock))
        return;
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    std::string strVerdict;
    const bool bFailed = DesignerRollback(ctx, strVerdict);
    // The configuration is the database configuration again: no load waits for its update.
    if (!bFailed)
        ClearPendingUpdate(ctx.settings);
    ReportJobResult(ctx, kRollbackResult, bFailed, strVerdict, tStart);
}

}  // namespace designer
