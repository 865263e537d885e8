#include <cstdint>

#include "base/FormatElapsed.h"
#include "base/TextValues.h"
#include "patch/InsertJob.h"
#include "patch/InsertTask.h"
#include "platform/Platform.h"
#include "seam/TaskCell.h"

namespace {

// The sections of a task, in the order the job names a missing one.
const char* const kTaskSections[] = {"file", "str1", "insert", "str2"};

}  // namespace

namespace patch {

void JobInsert(const JobContext& ctx, CListCtrlStyled& tasks)
{
    RunState& run = ctx.run;
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    ctx.SaveIfStartedByButton();
    ctx.ShowCommandText("PostMessage IDC_BUT_INSERT");

    bool bFailed = false;
    run.m_bNoChanges = true;

    // One hidden task object for all tasks: its log collects the texts of the whole job.
    InsertTask task;
    task.m_strStartDir = run.m_strStartDir;
    task.m_strDumpDir = ctx.settings.c_path_mod;
    task.m_bKeepFirstBackup = true;
    task.m_bFolderSyncByJob = true;

    for (int nRow = 0; nRow < tasks.GetItemCount(); ++nRow) {
        if (!tasks.GetCheck(nRow))
            continue;
        const int nTask = tasks.GetItemTag(nRow);
        const std::string strKey = IntToText(nTask);
        task.m_strFile = Trim(ctx.store.GetString("file", strKey, std::string()));
        task.m_strSearch1 = DecodeLineMarks(ctx.store.GetString("str1", strKey, std::string()));
        task.m_strSearch2 = DecodeLineMarks(ctx.store.GetString("str2", strKey, std::string()));
        task.m_strCode = DecodeLineMarks(ctx.store.GetString("insert", strKey, std::string()));
        task.m_strLog += "\n" + task.m_strFile + "\n";

        // An entry the editor always writes that is not there (deleted by hand, or "1 =" with a
        // space) is no empty anchor: with both anchors empty the block would replace the module.
        bool bComplete = true;
        for (const char* pszSection : kTaskSections) {
            if (!ctx.store.HasEntry(pszSection, strKey)) {
                task.m_strLog += "Ошибка: нет записи задания " + strKey + " в разделе [" + pszSection + "]\n";
                bComplete = false;
            }
        }
        if (bComplete) {
            task.ApplyInsertTask(ctx.ui);
        } else {
            task.m_strStatus = "ошибка";
            task.m_bHashFound = false;
            task.m_strHash.clear();
            task.m_strElapsed = FormatElapsed(0);
            task.m_strLog += "Завершено (" + task.m_strElapsed + "), статус: " + task.m_strStatus + "\n";
        }

        if (task.m_strStatus == "ошибка")
            bFailed = true;
        if (!task.m_bHashFound)
            run.m_bNoChanges = false;
        SetTaskCell(tasks, nRow, 4, task.m_strStatus, nTask);
    }

    // Every task's files went to disk before their names moved; the names themselves live in the
    // dump folder, which goes to disk once for the whole job. A folder that cannot be synced leaves
    // every file whole.
    if (!run.m_bNoChanges)
        platform::SyncFolder(task.m_strDumpDir);

    const std::string strVerdict = bFailed ? "Задание не выполнено:" : "Задание выполнено успешно.";
    run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);

    if (run.m_bJobOk) {
        if (bFailed)
            run.m_bJobOk = false;
        ctx.reporter.WriteLog(strVerdict + "\n" + task.m_strLog);
    } else {
        const unsigned nIcon = bFailed ? MsgIconWarning : MsgIconInformation;
        if (ctx.ui.MessageBox(strVerdict + " Посмотреть лог?", MsgYesNo | nIcon) == ResultYes)
            ctx.ui.MessageBox(task.m_strLog, MsgIconInformation);
    }
    ctx.reporter.ShowMembers();
}

}  // namespace patch
