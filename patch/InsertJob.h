// Job 2, which applies every ticked task to its module, and its rollback.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "project/InsertTaskData.h"
#include "project/JobContext.h"

namespace patch {

// What one task of job 2 came to: its number, its module's name as the task gives it, its status,
// and its own lines of the job's log (its module's name first).
struct TaskOutcome {
    int nTask = 0;
    std::string strFile;
    project::TaskStatus status = project::TaskStatus::None;
    std::string strLog;
};

// Told of each task as it ends, with its place in the tasks job 2 was given, so that a window can
// show the status while the job goes on.
using TaskEnded = std::function<void(std::size_t nIndex, const TaskOutcome& outcome)>;

// What job 2 came to: the job's outcome (failed when any task failed; its text is the verdict line
// and every task's lines, as the log shows them) and each task's, in the order of the tasks.
struct InsertOutcome {
    JobOutcome job;
    std::vector<TaskOutcome> tasks;
};

// Applies each of tasks (the ticked ones, in their order) to its module and returns what the job
// and each task came to; onEnded, when given, is told of each task as it ends. Sets m_bNoChanges
// when every task found its fingerprint in place. A task with entries missing (aMissing) is not
// applied and ends as an error.
[[nodiscard]] InsertOutcome JobInsert(const JobContext& ctx, const std::vector<project::InsertTaskData>& tasks,
                                      const TaskEnded& onEnded = nullptr);

// Puts every module of the dump folder back from its backup copy (see RestoreModuleFromBackup),
// reporting through the context's channel.
[[nodiscard]] JobOutcome RollbackInsertions(const JobContext& ctx);

}  // namespace patch
