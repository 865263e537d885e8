// The Designer's operations of the main dialog: its command lines, running it and judging what it
// leaves, the five Designer jobs, and the copy and rollback of the infobase.
//
// Every operation takes the context of the dialog that started it and reports by its rule (see
// project/JobContext.h): to the run log while a pipeline runs, otherwise in message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "project/JobContext.h"

namespace designer {

// ---- command lines (DesignerCommand.cpp) ----
// The folder of a file infobase: c_path_1cd up to its last separator (empty without one), or the
// folder of File="..."; empty for an infobase of a server.
std::string InfobaseDir(const ProjectSettings& settings);
// The start of every command: the program, DESIGNER, the infobase folder, the user and password.
std::string DesignerBaseCommand(const ProjectSettings& settings);
// The setting whose value would break out of its quoted argument (holds a double quote), names no
// infobase that can be addressed, or is out of its range, as "c_name"; empty when every setting that
// goes into the command line is safe.
std::string UnsafeCommandSetting(const ProjectSettings& settings, bool bWithCfg, bool bWithDumpDir);
// The reason a Designer operation refuses the setting UnsafeCommandSetting named, with a line end:
// the quote of a value, a connection string that cannot be parsed, a switch value out of range.
std::string RefusedSettingMessage(const ProjectSettings& settings, const std::string& strSetting);
// Box 1009 shows the command with the password and the permission code masked.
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

// ---- the dump folder's clearing (ClearDumpFiles.cpp) ----
// True for a name that a dump of modules or Zarnell's own work leaves in a dump folder: a module
// text (ends in ".txt", letter case aside), its backup copy (+ "0") and transient new text (+ "1"),
// a load copy (".LOAD"), and the temporary file of a one-step replacement of any of those (+ ".tmp",
// ".tmp1" ... ".tmp99"). Each with a name before its ending. Nothing else ever is.
bool IsDumpFolderFileName(const std::string& strName);
// Removes the entries of the dump folder that match strMask, each by its exact name. Refuses,
// removing nothing, a dump folder that is a root, or the folder of the infobase file, the start
// folder or the folder of the Designer's program (its own folder part, or where the search path
// finds a bare name), compared by identity whatever the spelling; and one where an entry that
// matches the mask is not a regular file with a name IsDumpFolderFileName takes. A dump folder that
// is not set or does not exist is left alone. A removal that fails ends the clearing. On refusal
// or failure: false, and strRefusal receives the reason, naming the setting, with a line end.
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

// ---- a load waiting for its update (PendingUpdate.cpp) ----
// A load (job 0 or 3) changes the configuration; only the update (job 5) brings the database
// configuration level with it. Between the two a record stands beside the infobase, so that a run
// killed in between is finished by the next one instead of being taken for done.
// The record's name: c_path_1cd + ".zarnell-pending"; empty without an infobase setting.
std::string PendingUpdateRecord(const ProjectSettings& settings);
bool IsUpdatePending(const ProjectSettings& settings);
// Writes the record in one step; false when it cannot be written.
bool RecordPendingUpdate(const JobContext& ctx);
// Removes the record; true when there is none afterwards.
bool ClearPendingUpdate(const ProjectSettings& settings);

// ---- one run at a time (RunLock.cpp) ----
// What a run holds while it works on the infobase and the dump folder: a lock for each folder,
// keyed by its identity (volume and index), so that another run of the program on the same folders
// under any spelling, from any start folder, is kept out.
class CRunLock {
public:
    // Takes the locks of the infobase's folder and of the dump folder. False, holding nothing, when
    // one of them cannot be had: strMessage (with a line end) names the setting whose folder another
    // run uses, or the lock file that could not be made.
    bool Acquire(const JobContext& ctx, std::string& strMessage);

private:
    std::vector<platform::CNamedLock> m_locks;
};
// An operation started by its button (m_bJobOk false) holds the lock while it works: true once it
// is taken; otherwise the message box (error icon) says why and the operation must not go on. In a
// pipeline, which holds it already, true at once.
bool LockForButton(const JobContext& ctx, CRunLock& lock);
// The name of the lock of a folder: its identity, or for a folder that does not exist (yet) the
// identity of its nearest existing parent and the rest of the path.
std::string FolderLockName(const std::string& strFolder);
// The name of the lock of the infobase: of its folder, or for an infobase of a server of its key.
std::string InfobaseLockName(const ProjectSettings& settings);

}  // namespace designer
