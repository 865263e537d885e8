// The run-all pipeline and the batch file that runs the project unattended.
#pragma once

#include <string>

#include "app/RunLog.h"
#include "project/JobContext.h"
#include "seam/ListCtrlStyled.h"

namespace app {

// Saves the project, opens the run log strLogFile and runs the switched-on jobs in their fixed order;
// a failed job is followed by the rollback that fits it and ends the run. m_nExitCode tells the
// result (0 success, 1 failure).
void RunAll(const JobContext& ctx, CListCtrlStyled& tasks, RunLog& log, const std::string& strLogFile);

// Writes the project file's name with ".bat": a command file that runs the project unattended from
// the start directory and opens the run log when the run failed.
void MakeBatchFile(const JobContext& ctx);

}  // namespace app
