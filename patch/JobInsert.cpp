#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/FormatElapsed.h"
#include "base/TextValues.h"
#include "patch/InsertJob.h"
#include "patch/InsertTask.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "seam/TaskCell.h"

namespace {

// The sections of a task, in the order the job names a missing one.
const char* const kTaskSections[] = {"file", "str1", "insert", "str2"};

// Tasks waiting at most for one commit: this bounds the files held open (two a staged task) and
// the tasks kept in memory, while the disk still gets the files of many tasks at once.
constexpr std::size_t kMaxWaitingTasks = 64;

// The tasks of job 2 since the last commit, in the order of their rows. Their changes wait in one
// batch, so that the files of all of them go to disk together before any name moves; the tasks
// that ended without a change wait with them, so that the log and the list tell the tasks in
// their order.
class CWaitingTasks {
public:
    CWaitingTasks(const JobContext& ctx, CListCtrlStyled& tasks)
        : m_ctx(ctx), m_tasks(tasks), m_pBatch(std::make_unique<platform::CReplacementBatch>())
    {
    }

    platform::CReplacementBatch& Batch() { return *m_pBatch; }

    // True when a change waiting in the batch is of a file that the task on strModule reads or
    // writes: that task must see what the commit makes of it. Names are compared as a file system
    // that ignores case compares them.
    bool Touches(const std::string& strModule) const
    {
        for (const std::string& strName : NamesOf(strModule)) {
            if (m_names.count(strName) != 0)
                return true;
        }
        return false;
    }

    void Add(InsertTask&& task, bool bStaged, int nRow, int nTask)
    {
        if (bStaged) {
            for (std::string& strName : NamesOf(task.m_staged.strModule))
                m_names.insert(std::move(strName));
        }
        m_aWaiting.push_back({std::move(task), bStaged, nRow, nTask});
        if (m_aWaiting.size() >= kMaxWaitingTasks)
            Commit();
    }

    // Commits the batch, ends every staged task, and tells every task's status in its row and its
    // texts in the job's log.
    void Commit()
    {
        if (!m_names.empty())
            m_pBatch->Commit(false);
        for (Waiting& waiting : m_aWaiting) {
            InsertTask& task = waiting.task;
            if (waiting.bStaged)
                task.EndStagedTask(m_ctx.ui, *m_pBatch);
            if (task.m_strStatus == "ошибка")
                m_bFailed = true;
            if (!task.m_bHashFound)
                m_bChanged = true;
            m_strLog += task.m_strLog;
            SetTaskCell(m_tasks, waiting.nRow, 4, task.m_strStatus, waiting.nTask);
        }
        m_aWaiting.clear();
        m_names.clear();
        m_pBatch = std::make_unique<platform::CReplacementBatch>();
    }

    bool Failed() const { return m_bFailed; }
    bool Changed() const { return m_bChanged; }
    const std::string& Log() const { return m_strLog; }

private:
    struct Waiting {
        InsertTask task;
        bool bStaged;
        int nRow;
        int nTask;
    };

    static std::vector<std::string> NamesOf(const std::string& strModule)
    {
        std::vector<std::string> aNames = {strModule, strModule + "0", strModule + "1", LoadCopyName(strModule)};
        for (std::string& strName : aNames)
            strName = platform::UpperCase1251(strName);
        return aNames;
    }

    const JobContext& m_ctx;
    CListCtrlStyled& m_tasks;
    std::unique_ptr<platform::CReplacementBatch> m_pBatch;
    std::vector<Waiting> m_aWaiting;
    std::unordered_set<std::string> m_names;
    bool m_bFailed = false;
    bool m_bChanged = false;
    std::string m_strLog;
};

}  // namespace

namespace patch {

void JobInsert(const JobContext& ctx, CListCtrlStyled& tasks)
{
    RunState& run = ctx.run;
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    ctx.SaveIfStartedByButton();
    ctx.ShowCommandText("PostMessage IDC_BUT_INSERT");

    // The first application to a module in this run makes its backup copy; later ones keep it.
    std::unordered_set<std::string> backedUp;
    CWaitingTasks waiting(ctx, tasks);
    for (int nRow = 0; nRow < tasks.GetItemCount(); ++nRow) {
        if (!tasks.GetCheck(nRow))
            continue;
        const int nTask = tasks.GetItemTag(nRow);
        const std::string strKey = IntToText(nTask);
        // Hidden: the task's messages collect in its log.
        InsertTask task;
        task.m_strStartDir = run.m_strStartDir;
        task.m_strDumpDir = ctx.settings.c_path_mod;
        task.m_pBackedUp = &backedUp;
        task.m_strFile = Trim(ctx.store.GetString("file", strKey, std::string()));
        task.m_strSearch1 = DecodeLineMarks(ctx.store.GetString("str1", strKey, std::string()));
        task.m_strSearch2 = DecodeLineMarks(ctx.store.GetString("str2", strKey, std::string()));
        task.m_strCode = DecodeLineMarks(ctx.store.GetString("insert", strKey, std::string()));
        task.m_strLog = "\n" + task.m_strFile + "\n";

        // An entry the editor always writes that is not there (deleted by hand, or "1 =" with a
        // space) is no empty anchor: with both anchors empty the block would replace the module.
        bool bComplete = true;
        for (const char* pszSection : kTaskSections) {
            if (!ctx.store.HasEntry(pszSection, strKey)) {
                task.m_strLog += "Ошибка: нет записи задания " + strKey + " в разделе [" + pszSection + "]\n";
                bComplete = false;
            }
        }
        bool bStaged = false;
        if (bComplete) {
            if (waiting.Touches(task.m_strFile))
                waiting.Commit();
            bStaged = task.StageInsertTask(ctx.ui, waiting.Batch());
        } else {
            task.EndWithoutApplying();
        }
        waiting.Add(std::move(task), bStaged, nRow, nTask);
    }
    waiting.Commit();
    const bool bFailed = waiting.Failed();
    run.m_bNoChanges = !waiting.Changed();

    // Every task's files went to disk before their names moved; the names themselves live in the
    // dump folder, which goes to disk once for the whole job. A folder that cannot be synced leaves
    // every file whole.
    if (!run.m_bNoChanges)
        platform::SyncFolder(ctx.settings.c_path_mod);

    const std::string strVerdict = bFailed ? "Задание не выполнено:" : "Задание выполнено успешно.";
    run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);

    if (run.m_bJobOk) {
        if (bFailed)
            run.m_bJobOk = false;
        ctx.reporter.WriteLog(strVerdict + "\n" + waiting.Log());
    } else {
        const unsigned nIcon = bFailed ? MsgIconWarning : MsgIconInformation;
        if (ctx.ui.MessageBox(strVerdict + " Посмотреть лог?", MsgYesNo | nIcon) == ResultYes)
            ctx.ui.MessageBox(waiting.Log(), MsgIconInformation);
    }
    ctx.reporter.ShowMembers();
}

}  // namespace patch
