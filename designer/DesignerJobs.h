// The Designer's operations of the main dialog: its command lines, running it and judging what it
// leaves, the five Designer jobs, and the copy and rollback of the infobase.
//
// Every operation takes the context of the dialog that started it and reports by its rule (see
// project/JobContext.h): to the run log while a pipeline runs, otherwise in message boxes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "project/JobContext.h"

namespace designer {

// ---- command lines (DesignerCommand.cpp) ----
// The folder of the infobase file: c_path_1cd up to its last separator, empty without one.
std::string InfobaseDir(const ProjectSettings& settings);
// The start of every command: the program, DESIGNER, the infobase folder, the user and password.
std::string DesignerBaseCommand(const ProjectSettings& settings);
// The setting whose value would break out of its quoted argument (holds a double quote), as
// "c_name"; empty when every setting that goes into the command line is safe.
std::string UnsafeCommandSetting(const ProjectSettings& settings, bool bWithCfg, bool bWithDumpDir);
// Box 1009 shows the command with the password masked.
void ShowCommand(const JobContext& ctx, const std::string& strCommand);

// ---- the runner (JobRunner.cpp) ----
// Runs the command and waits for the Designer to end, under the limit of n_timeout (bLimited; the
// Designer opened for the user to look at is not limited); box 1012 shows the time it took. Tells
// how the Designer's process ended. A limited Designer (every job's) and what it starts end with it,
// at the limit, and with this program (platform::RunAndWaitLimited); the one opened for the user
// lives on its own.
platform::ProcessEnd RunDesigner(const JobContext& ctx, const std::string& strCommand, bool bLimited = true);
// The result file's non-empty lines, trimmed, each with LF; false (and the failure text) when the
// file cannot be read.
bool ReadResultFile(const JobContext& ctx, const std::string& strName, std::string& strText);
enum class ResultTest { Marker, Emptiness };
// What the end of the Designer's process says against its result file, as a verdict without its
// prefix ("...:\n" + the command as shown); empty when it says nothing. A process ended by the limit
// or abnormally always fails, whatever its result file says; for the jobs judged by an empty result
// file a non-zero exit code fails a result file that passed (bResultFailed false).
std::string DesignerEndFailure(const JobContext& ctx, const platform::ProcessEnd& end, ResultTest test,
                               bool bResultFailed);
// Reads and judges a result file; returns the failed flag, strVerdict receives the verdict.
bool JudgeResultFile(const JobContext& ctx, const std::string& strName, ResultTest test, const std::string& strMarker,
                     const std::string& strSuccess, const std::string& strFailurePrefix, std::string& strVerdict);
// The verdict by the reporting rule; in a pipeline the result file is removed.
void ReportJobResult(const JobContext& ctx, const std::string& strResultFile, bool bFailed,
                     const std::string& strVerdict, std::int64_t tStart);
// Removes the files of the dump folder that match strMask. Refuses, removing nothing, a dump folder
// that is a root, or the folder of the infobase file, the start folder or the folder of the
// Designer's program (compared by identity, whatever the spelling): false, and strRefusal receives
// the reason, naming the setting, with a line end.
bool ClearDumpFiles(const JobContext& ctx, const std::string& strMask, std::string& strRefusal);

// ---- the jobs (Jobs.cpp) ----
void JobLoadCf(const JobContext& ctx);
void JobDump(const JobContext& ctx);
void JobLoadFiles(const JobContext& ctx);
void JobCheckModules(const JobContext& ctx);
void JobUpdateDbCfg(const JobContext& ctx);
void OpenConfigForCheck(const JobContext& ctx);

// ---- the infobase copy and rollback (InfobaseBackup.cpp) ----
// bMake: makes the copy (once per run); otherwise restores it. False on failure: in a pipeline the
// message went to the log, otherwise strError holds it.
bool InfobaseBackup(const JobContext& ctx, bool bMake, std::string& strError);
void CopyInfobase(const JobContext& ctx);
void RestoreInfobaseCopy(const JobContext& ctx);
void RollbackConfig(const JobContext& ctx);
void TestRollbackCfg(const JobContext& ctx);

}  // namespace designer
