// The copy of the infobase file made before the first change, and the ways back to it.
#include <cstdint>
#include <string>

#include "base/FormatElapsed.h"
#include "designer/DesignerJobs.h"
#include "designer/DesignerText.h"
#include "designer/Infobase.h"
#include "designer/OldResultFile.h"
#include "designer/ResultFiles.h"
#include "platform/Platform.h"

namespace designer {
namespace {

// What box 1009 shows while the copy is put back; it reads the same whatever the file is called.
const char kShownRestore[] = "copy 1Cv8.1CD0 1Cv8.1CD";

// A message of the log or a box ends its last line: what follows it starts on a line of its own,
// whatever the verdict it quotes ends with (a command line as shown ends without one).
std::string WithLineEnd(const std::string& strText)
{
    return strText.empty() || strText.back() == '\n' ? strText : strText + "\n";
}

// A setting that would break the command line refuses the Designer command before anything is
// made or started: true, with the verdict after strPrefix. bWithExtension: the command names
// c_extension (the rollback does; the copy of the whole infobase does not).
bool RefusedSetting(const JobContext& ctx, bool bWithExtension, const std::string& strPrefix, std::string& strVerdict)
{
    const std::string strUnsafe = UnsafeCommandSetting(ctx, false, false, bWithExtension);
    if (strUnsafe.empty())
        return false;
    strVerdict = strPrefix + RefusedSettingMessage(ctx, strUnsafe);
    return true;
}

// One Designer command of the copy and rollback, judged by a marker of its result file: an old
// result file that cannot be removed, the Designer's end and the result file itself each give the
// verdict, after strPrefix. True when the command worked.
[[nodiscard]] bool RunMarkedCommand(const JobContext& ctx, const char* pszResult, const std::string& strCommandTail,
                      const char* pszMarker, const std::string& strSuccess, const std::string& strPrefix,
                      std::string& strVerdict)
{
    const std::string strCommand = DesignerBaseCommand(ctx) + " /Out\"" + pszResult + "\"" + strCommandTail;
    ShowCommand(ctx, strCommand);
    if (!RemoveOldResultFile(pszResult)) {
        strVerdict = strPrefix + "Ошибка выполнения команды:\n" + ctx.run.m_strCmdLine;
        return false;
    }
    const platform::ProcessEnd end = RunDesigner(ctx, strCommand);
    const bool bWorked =
        JudgeResultFile(ctx, pszResult, ResultTest::Marker, pszMarker, strSuccess, strPrefix, strVerdict);
    const std::string strEndFailure = DesignerEndFailure(ctx, end, ResultTest::Marker, !bWorked);
    if (strEndFailure.empty())
        return bWorked;
    strVerdict = strPrefix + strEndFailure;
    return false;
}

// The Designer's own rollback (steps shared by RollbackConfig and TestRollbackCfg): true when it
// worked; strVerdict receives the verdict either way.
[[nodiscard]] bool DesignerRollback(const JobContext& ctx, std::string& strVerdict)
{
    const std::string strPrefix = "Восстановление (Rollback) не выполнено:\n";
    return !RefusedSetting(ctx, true, strPrefix, strVerdict) &&
           RunMarkedCommand(ctx, kRollbackResult, " /RollbackCfg" + ExtensionArgument(ctx.settings), "успешно завершен",
                            "Восстановление (Rollback) выполнено успешно.\n", strPrefix, strVerdict);
}

// The copy of a server infobase: the Designer dumps the whole infobase into a .dt file (bMake) or
// replaces the infobase from it, under the time limit of every Designer run. False on failure, with
// the Designer's verdict in strDetail. While a pipeline runs, box 1009 shows the job's command again
// afterwards, since the job's verdicts quote it.
//
// The copy holds the whole infobase, its users and passwords included: it is the program's own
// file, the owner's alone. The Designer dumps into a fresh name the program made beside it, where
// nothing stood and nobody else can reach; only a dump judged whole takes the copy's name, as an
// entry (a link there is replaced, never written through). A failed dump leaves an earlier copy as
// it was. The restore reads the copy's name.
bool DesignerCopy(const JobContext& ctx, bool bMake, const std::string& strCopy, std::string& strDetail)
{
    // The copy holds the whole infobase, extensions included: it names none.
    if (RefusedSetting(ctx, false, "", strDetail))
        return false;
    const std::string strWritten = "Файл выгрузки не записан:\n" + platform::SystemPathForm(strCopy) + "\n";
    platform::CDropFile dump;
    if (bMake && !dump.Begin(strCopy)) {
        strDetail = strWritten;
        return false;
    }
    const char* pszResult = bMake ? kDumpInfobaseResult : kRestoreInfobaseResult;
    const std::string strShownBefore = ctx.run.m_strCmdLine;
    bool bWorked = RunMarkedCommand(ctx, pszResult,
                                    (bMake ? " /DumpIB " : " /RestoreIB ") +
                                        QuotedArgument(platform::SystemPathForm(bMake ? dump.Name() : strCopy)),
                                    "успешно завершена", "", "", strDetail);
    // Complete by the Designer's word, the dump is the copy only once it is there, not empty, and has
    // taken the copy's name; a Designer that says it dumped and left nothing made no copy.
    if (bWorked && bMake && !dump.Commit()) {
        bWorked = false;
        strDetail = strWritten;
    }
    if (ctx.InPipeline()) {
        // The result file is read already; one that cannot be removed is read anew by the next job.
        static_cast<void>(platform::DeleteFile(pszResult));
        ctx.ShowCommandText(strShownBefore);
    }
    return bWorked;
}

}  // namespace

// The copy is the program's own file, as private as the infobase: a link of its name is replaced as
// a link, never followed.
bool CInfobase::MakeCopy(const JobContext& ctx, std::string& strDetail) const
{
    const std::string strCopy = CopyName(ctx.run.m_strStartDir);
    if (m_kind == Kind::Server)
        return DesignerCopy(ctx, true, strCopy, strDetail);
    return platform::CopyFileReplacing(m_strFile, strCopy, platform::NameRule::OwnEntry);
}

// The infobase put back is the user's: a link is followed.
bool CInfobase::RestoreCopy(const JobContext& ctx, std::string& strDetail) const
{
    const std::string strCopy = CopyName(ctx.run.m_strStartDir);
    if (m_kind == Kind::Server)
        return DesignerCopy(ctx, false, strCopy, strDetail);
    return platform::CopyFileReplacing(strCopy, m_strFile);
}

std::string CInfobase::CopiedWhat() const
{
    return m_kind == Kind::Server ? "базы" : "файла";
}

namespace {

// Only the copy this run made counts: a file of that name left by an earlier run, or the copy of
// another infobase whose setting was in force when this run made its copy, is never taken for it,
// neither to skip a new copy nor to be restored.
bool IsCopyOfThisRun(const JobContext& ctx, const std::string& strCopy)
{
    return ctx.run.m_strInfobaseCopy == strCopy && platform::FileExists(strCopy);
}

// A failure of the copy or its restore by the reporting rule: in a pipeline it goes to the log at
// once; strError holds it either way, for the caller's message box or outcome. Returns false.
bool CopyFailure(const JobContext& ctx, const std::string& strMessage, std::string& strError)
{
    strError = WithLineEnd(strMessage);
    if (ctx.InPipeline())
        ctx.reporter.WriteLog(strError);
    return false;
}

}  // namespace

bool MakeInfobaseCopy(const JobContext& ctx, std::string& strError)
{
    CWaitCursor waitCursor(ctx.ui);
    const IInfobase& infobase = ctx.infobase;
    std::string& strCopyMade = ctx.run.m_strInfobaseCopy;
    const std::string strCopy = infobase.CopyName(ctx.run.m_strStartDir);
    if (IsCopyOfThisRun(ctx, strCopy))
        return true;
    // Both copies go through a temporary file that replaces the target when complete: a copy cut
    // short would be taken for the infobase, or copied over the only good copy by the next run.
    std::string strDetail;
    if (infobase.MakeCopy(ctx, strDetail)) {
        strCopyMade = strCopy;
        ctx.run.m_bCopyPendingUpdate = IsUpdatePending(ctx);
        if (ctx.InPipeline())
            ctx.reporter.WriteLog("Создана резервная копия базы:\n" + platform::SystemPathForm(strCopyMade) + "\n");
        return true;
    }
    strCopyMade.clear();
    return CopyFailure(ctx,
                       "Ошибка создания резервной копии " + infobase.CopiedWhat() + ":\n" + infobase.Shown() + "\n" +
                           strDetail,
                       strError);
}

bool RestoreInfobaseFromCopy(const JobContext& ctx, std::string& strError)
{
    CWaitCursor waitCursor(ctx.ui);
    const IInfobase& infobase = ctx.infobase;
    if (!IsCopyOfThisRun(ctx, infobase.CopyName(ctx.run.m_strStartDir))) {
        ctx.run.m_strInfobaseCopy.clear();
        return CopyFailure(
            ctx, "Резервная копия " + infobase.CopiedWhat() + ":\n" + infobase.Shown() + "\n еще НЕ создана!\n", strError);
    }
    std::string strDetail;
    if (!infobase.RestoreCopy(ctx, strDetail)) {
        return CopyFailure(ctx,
                           "Ошибка восстановления резервной копии " + infobase.CopiedWhat() + ":\n" + infobase.Shown() +
                               "\n" + strDetail,
                           strError);
    }
    // The infobase is the copy again, and so is what waits for an update: nothing, unless the copy
    // was made while a load waited. The infobase is back either way; a record that could not follow
    // it errs on the safe side when it stays (the next run checks and updates once more) and cannot
    // be missing where the copy needs one, since it was there when the copy was made.
    if (ctx.run.m_bCopyPendingUpdate)
        (void)RecordPendingUpdate(ctx);
    else
        (void)ClearPendingUpdate(ctx);
    return true;
}

JobOutcome CopyInfobase(const JobContext& ctx)
{
    ctx.reporter.TakeControlsAndSave();
    CRunLock runLock;
    std::string strInUse;
    if (!LockForButton(ctx, runLock, strInUse))
        return JobOutcome::Failed(strInUse);
    ctx.ShowCommandText("copy 1Cv8.1CD 1Cv8.1CD0");
    const std::int64_t tStart = platform::CalendarSeconds();
    std::string strError;
    if (!MakeInfobaseCopy(ctx, strError)) {
        ctx.ui.MessageBox(strError, MsgIconError);
        return JobOutcome::Failed(strError);
    }
    ctx.run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    ctx.reporter.ShowMembers();
    const std::string strMade =
        "Создана резервная копия базы данных:\n" + platform::SystemPathForm(ctx.run.m_strInfobaseCopy);
    ctx.ui.MessageBox(strMade, MsgIconInformation);
    return JobOutcome::Succeeded(strMade);
}

JobOutcome RestoreInfobaseCopy(const JobContext& ctx)
{
    ctx.reporter.TakeControlsAndSave();
    CRunLock runLock;
    std::string strInUse;
    if (!LockForButton(ctx, runLock, strInUse))
        return JobOutcome::Failed(strInUse);
    ctx.ShowCommandText(kShownRestore);
    std::string strError;
    if (!RestoreInfobaseFromCopy(ctx, strError)) {
        ctx.ui.MessageBox(strError, MsgIconWarning);
        return JobOutcome::Failed(strError);
    }
    const std::string strRestored = "Откат базы данных (1cd) выполнен успешно.";
    ctx.ui.MessageBox(strRestored, MsgIconInformation);
    return JobOutcome::Succeeded(strRestored);
}

JobOutcome RollbackConfig(const JobContext& ctx)
{
    if (ctx.InPipeline())
        ctx.reporter.WriteLog("\nВосстановление конфигурации базы данных (Rollback) ...\n");
    else
        ctx.reporter.TakeControlsAndSave();
    CRunLock runLock;
    std::string strInUse;
    if (!LockForButton(ctx, runLock, strInUse))
        return JobOutcome::Failed(strInUse);
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);

    std::string strVerdict;
    bool bWorked = DesignerRollback(ctx, strVerdict);
    if (bWorked) {
        // The configuration is the database configuration again: no load waits for its update. A
        // record that stays costs the next run a check and an update, nothing more.
        (void)ClearPendingUpdate(ctx);
    } else {
        // The log tells what happened in the order it happened: the Designer's verdict before what
        // the restore that follows it writes there itself. From a button one box tells it all.
        strVerdict = WithLineEnd(strVerdict) + "\nВыполняю откат базы данных (1cd) ...\n";
        if (ctx.InPipeline()) {
            ctx.reporter.WriteLog(strVerdict);
            strVerdict.clear();
        }
        ctx.ShowCommandText(kShownRestore);
        std::string strError;
        bWorked = RestoreInfobaseFromCopy(ctx, strError);
        // In a pipeline the restore's own failure is in the log already.
        const std::string strShownError = ctx.InPipeline() ? std::string() : strError;
        if (bWorked)
            strVerdict += strShownError + "Откат базы данных (1cd) выполнен успешно.\n";
        else
            strVerdict += strShownError + "\nОшибка восстановления конфигурации!\n";
    }
    return ReportJobResult(ctx, kRollbackResult, bWorked, strVerdict, tStart);
}

JobOutcome TestRollbackCfg(const JobContext& ctx)
{
    ctx.reporter.TakeControlsAndSave();
    CRunLock runLock;
    std::string strInUse;
    if (!LockForButton(ctx, runLock, strInUse))
        return JobOutcome::Failed(strInUse);
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    std::string strVerdict;
    const bool bWorked = DesignerRollback(ctx, strVerdict);
    // The configuration is the database configuration again: no load waits for its update. A record
    // that stays costs the next run a check and an update, nothing more.
    if (bWorked)
        (void)ClearPendingUpdate(ctx);
    return ReportJobResult(ctx, kRollbackResult, bWorked, strVerdict, tStart);
}

}  // namespace designer
