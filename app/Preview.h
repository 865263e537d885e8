// The preview of a run (--dry-run, and the main dialog's button "Просмотр изменений"): what the
// ticked tasks would change, with nothing changed.
//
// Job 1 dumps the configuration into a folder of the preview's own, made for it in the start
// folder, and job 2 applies the ticked tasks there, both as in a real run and with their log texts;
// then the preview stops. The unified diff of every module a task would change goes to
// "Zarnell.diff" in the start folder; the folder goes with everything the dump and job 2 put in
// it. Nothing else runs: no job 0, 3, 4 or 5, no copy of the infobase, no record of a waiting load,
// no save of the project file; the dump folder of the settings (c_path_mod) is not touched.
#pragma once

#include <string>
#include <vector>

#include "app/RunLog.h"
#include "patch/InsertJob.h"
#include "project/InsertTaskData.h"
#include "project/JobContext.h"

namespace app {

// The diff's file, relative to the start folder: Zarnell's own, replaced in one step.
inline constexpr char kPreviewDiffFile[] = "Zarnell.diff";
// The name of the preview's folder in the start folder; a number follows where that is taken.
inline constexpr char kPreviewFolderName[] = "Zarnell.preview";
// The run log's first line in a preview.
inline constexpr char kPreviewHeader[] = "Предварительный просмотр: изменения не вносятся.\n";

// Runs the preview with the run log strLogFile. m_nExitCode: 0 when every task would apply or is
// in place already, 1 when one would fail, the dump fails, or the preview could not be made or
// cleared away. tasks and onEnded as for RunAll. The report (c_report) holds the cases of jobs 1
// and 2 and of the tasks, and the suite property "dry-run".
void RunPreview(const JobContext& ctx, const std::vector<project::InsertTaskData>& tasks,
                const patch::TaskEnded& onEnded, RunLog& log, const std::string& strLogFile);

}  // namespace app
