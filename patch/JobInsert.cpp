#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/FormatElapsed.h"
#include "base/TextValues.h"
#include "patch/InsertJob.h"
#include "patch/InsertTask.h"
#include "patch/StagedChange.h"
#include "platform/Codepage.h"
#include "platform/ModuleFileNames.h"
#include "platform/Platform.h"
#include "platform/ReplacementBatch.h"

namespace {

// Tasks waiting at most for one commit: this bounds the files held open (two a staged task) and
// the tasks kept in memory, while the disk still gets the files of many tasks at once.
constexpr std::size_t kMaxWaitingTasks = 64;

// The tasks of job 2 since the last commit, in their order. Their changes wait in one batch, so
// that the files of all of them go to disk together before any name moves; the tasks that ended
// without a change wait with them, so that the log and the outcomes tell the tasks in their order.
class CWaitingTasks {
public:
    CWaitingTasks(const JobContext& ctx, const patch::TaskEnded& onEnded)
        : m_ctx(ctx), m_onEnded(onEnded), m_pBatch(std::make_unique<platform::CReplacementBatch>())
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

    // A task and the change it staged in Batch(), if any, until the commit.
    void Add(InsertTask&& task, std::optional<StagedChange>&& change, const project::InsertTaskData& stored)
    {
        if (change) {
            for (std::string& strName : NamesOf(change->strModule))
                m_names.insert(std::move(strName));
        }
        m_aWaiting.push_back({std::move(task), std::move(change), &stored});
        if (m_aWaiting.size() >= kMaxWaitingTasks)
            Commit();
    }

    // Commits the batch, ends every staged task, and tells every task's outcome and its texts in
    // the job's log.
    void Commit()
    {
        if (!m_names.empty())
            // Each task reads what its steps came to from Done() and Failed(); the folder is synced once for the job below.
            static_cast<void>(m_pBatch->Commit(false));
        for (Waiting& waiting : m_aWaiting) {
            InsertTask& task = waiting.task;
            if (waiting.change)
                task.EndStagedTask(m_ctx.ui, *waiting.change, *m_pBatch);
            if (task.m_status == project::TaskStatus::Error)
                m_bFailed = true;
            if (!task.m_bHashFound)
                m_bChanged = true;
            m_strLog += task.m_strLog;
            m_aOutcomes.push_back({waiting.pStored->nTask, waiting.pStored->strFile, task.m_status, task.m_strLog});
            if (m_onEnded)
                m_onEnded(m_aOutcomes.size() - 1, m_aOutcomes.back());
        }
        m_aWaiting.clear();
        m_names.clear();
        m_pBatch = std::make_unique<platform::CReplacementBatch>();
    }

    bool Failed() const { return m_bFailed; }
    bool Changed() const { return m_bChanged; }
    const std::string& Log() const { return m_strLog; }
    std::vector<patch::TaskOutcome> TakeOutcomes() { return std::move(m_aOutcomes); }

private:
    struct Waiting {
        InsertTask task;
        std::optional<StagedChange> change;
        const project::InsertTaskData* pStored;
    };

    static std::vector<std::string> NamesOf(const std::string& strModule)
    {
        const platform::ModuleFamily family = platform::ModuleFamilyOf(strModule);
        std::vector<std::string> aNames = {family.strModule, family.strBackupCopy, family.strNewText, family.strLoadCopy};
        for (std::string& strName : aNames)
            strName = platform::UpperCase1251(strName);
        return aNames;
    }

    const JobContext& m_ctx;
    const patch::TaskEnded& m_onEnded;
    std::vector<patch::TaskOutcome> m_aOutcomes;
    std::unique_ptr<platform::CReplacementBatch> m_pBatch;
    std::vector<Waiting> m_aWaiting;
    std::unordered_set<std::string> m_names;
    bool m_bFailed = false;
    bool m_bChanged = false;
    std::string m_strLog;
};

}  // namespace

namespace patch {

InsertOutcome JobInsert(const JobContext& ctx, const std::vector<project::InsertTaskData>& tasks,
                        const TaskEnded& onEnded)
{
    RunState& run = ctx.run;
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    ctx.SaveIfStartedByButton();
    ctx.ShowCommandText("PostMessage IDC_BUT_INSERT");

    // The first application to a module in this run makes its backup copy; later ones keep it.
    std::unordered_set<std::string> backedUp;
    CWaitingTasks waiting(ctx, onEnded);
    for (const project::InsertTaskData& stored : tasks) {
        // Hidden: the task's messages collect in its log.
        InsertTask task;
        task.m_strStartDir = run.m_strStartDir;
        task.m_strDumpDir = ctx.settings.c_path_mod;
        task.m_pBackedUp = &backedUp;
        task.m_strFile = stored.strFile;
        task.m_strSearch1 = stored.strSearch1;
        task.m_strSearch2 = stored.strSearch2;
        task.m_strCode = stored.strCode;
        task.m_strLog = "\n" + task.m_strFile + "\n";

        // With both anchors empty for want of their entries the block would replace the module.
        for (const std::string& strSection : stored.aMissing)
            task.m_strLog += "Ошибка: нет записи задания " + IntToText(stored.nTask) + " в разделе [" + strSection + "]\n";
        std::optional<StagedChange> change;
        if (stored.aMissing.empty()) {
            if (waiting.Touches(task.m_strFile))
                waiting.Commit();
            change = task.StageInsertTask(ctx.ui, waiting.Batch());
        } else {
            task.EndWithoutApplying();
        }
        waiting.Add(std::move(task), std::move(change), stored);
    }
    waiting.Commit();
    const bool bFailed = waiting.Failed();
    run.m_bNoChanges = !waiting.Changed();

    // Every task's files went to disk before their names moved; the names themselves live in the
    // dump folder, which goes to disk once for the whole job. A folder that cannot be synced leaves
    // every file whole.
    if (!run.m_bNoChanges)
        // Every file is whole and every task's outcome stands; a dump folder not synced has no message.
        static_cast<void>(platform::SyncFolder(ctx.settings.c_path_mod));

    const std::string strVerdict = bFailed ? "Задание не выполнено:" : "Задание выполнено успешно.";
    run.m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);

    const std::string strText = strVerdict + "\n" + waiting.Log();
    if (ctx.InPipeline()) {
        ctx.reporter.WriteLog(strText);
    } else {
        const unsigned nIcon = bFailed ? MsgIconWarning : MsgIconInformation;
        if (ctx.ui.MessageBox(strVerdict + " Посмотреть лог?", MsgYesNo | nIcon) == ResultYes)
            ctx.ui.MessageBox(waiting.Log(), MsgIconInformation);
    }
    ctx.reporter.ShowMembers();
    return {bFailed ? JobOutcome::Failed(strText) : JobOutcome::Succeeded(strText), waiting.TakeOutcomes()};
}

}  // namespace patch
