// The run-all pipeline and the batch file that runs the project unattended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/RunLog.h"
#include "patch/InsertJob.h"
#include "project/InsertTaskData.h"
#include "project/JobContext.h"

namespace app {

// The ticked tasks for job 2, taken only when job 2 comes up: a run without job 2 never builds the
// tasks of a large project.
using TaskSource = std::function<std::vector<project::InsertTaskData>()>;

// Saves the project, opens the run log strLogFile and runs the switched-on jobs in their fixed order;
// a failed job is followed by the rollback that fits it and ends the run. m_nExitCode tells the
// result (0 success, 1 failure). takeTasks gives the ticked tasks for job 2, whose onEnded is told of
// each as it ends (see patch::JobInsert).
void RunAll(const JobContext& ctx, const TaskSource& takeTasks, const patch::TaskEnded& onEnded, RunLog& log,
            const std::string& strLogFile);

// Writes the project file's name with ".bat": a command file that runs the project unattended from
// the start directory and opens the run log when the run failed.
void MakeBatchFile(const JobContext& ctx);
// The batch file's name, relative to the start folder: the project file's name with ".bat" for its
// last four characters.
std::string BatchFileName(const RunState& run);

}  // namespace app
