// The Designer's operations of the main dialog: its command lines, running it and judging what it
// leaves, the five Designer jobs, and the copy and rollback of the infobase.
//
// Every operation takes the context of whoever started it and reports through the context's channel
// (see project/JobContext.h): to the run log when the pipeline started it, otherwise in message
// boxes. Each job and rollback returns its outcome; every bool result here is true for "worked".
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
std::string InfobaseDir(const JobContext& ctx);
// The start of every command: the program, DESIGNER, the infobase folder, the user and password.
std::string DesignerBaseCommand(const JobContext& ctx);
// " -Extension \"<name>\"" that every command of the jobs and the configuration rollback ends with
// when c_extension names an extension; empty for the configuration itself, so that its commands
// stay as they were. The name is one quoted argument whatever it holds (QuotedArgument).
std::string ExtensionArgument(const ProjectSettings& settings);
// The setting whose value would break out of its quoted argument (holds a double quote), names no
// infobase that can be addressed, or is out of its range, as "c_name"; empty when every setting that
// goes into the command line is safe. bWithExtension: the command names c_extension, which is also
// refused when it begins with "-" or "/" (the Designer would take it for a switch).
std::string UnsafeCommandSetting(const JobContext& ctx, bool bWithCfg, bool bWithDumpDir, bool bWithExtension);
// The reason a Designer operation refuses the setting UnsafeCommandSetting named, with a line end:
// the quote of a value, a connection string that cannot be parsed, a switch value out of range.
std::string RefusedSettingMessage(const JobContext& ctx, const std::string& strSetting);
// Box 1009 shows the command with the password and the permission code masked.
void ShowCommand(const JobContext& ctx, const std::string& strCommand);

// ---- the runner (JobRunner.cpp) ----
// Runs the command and waits for the Designer to end, under the limit of n_timeout (bLimited; the
// Designer opened for the user to look at is not limited); box 1012 shows the time it took. Tells
// how the Designer's process ended. A limited Designer (every job's) and what it starts end with it,
// at the limit, and with this program (platform::RunAndWaitLimited); the one opened for the user
// lives on its own.
[[nodiscard]] platform::ProcessEnd RunDesigner(const JobContext& ctx, const std::string& strCommand, bool bLimited = true);
// The result file's non-empty lines, trimmed, each with LF; false (and the failure text) when the
// file cannot be read.
[[nodiscard]] bool ReadResultFile(const JobContext& ctx, const std::string& strName, std::string& strText);
enum class ResultTest { Marker, Emptiness };
// What the end of the Designer's process says against its result file, as a verdict without its
// prefix ("...:\n" + the command as shown); empty when it says nothing. A process ended by the limit
// or abnormally always fails, whatever its result file says; for the jobs judged by an empty result
// file a non-zero exit code fails a result file that passed (bResultFailed false).
std::string DesignerEndFailure(const JobContext& ctx, const platform::ProcessEnd& end, ResultTest test,
                               bool bResultFailed);
// Reads and judges a result file: true when it says the command worked. strVerdict receives the
// verdict either way.
[[nodiscard]] bool JudgeResultFile(const JobContext& ctx, const std::string& strName, ResultTest test, const std::string& strMarker,
                     const std::string& strSuccess, const std::string& strFailurePrefix, std::string& strVerdict);
// The verdict by the reporting rule (succeeded when bWorked, failed otherwise), returned as the
// outcome; in a pipeline the result file is removed.
[[nodiscard]] JobOutcome ReportJobResult(const JobContext& ctx, const std::string& strResultFile, bool bWorked,
                                         const std::string& strVerdict, std::int64_t tStart);

// ---- the dump folder's clearing (ClearDumpFiles.cpp) ----
// True for a name (code page 1251) that a dump of modules or Zarnell's own work leaves in a dump
// folder: a module text "<class>.<name>[.<part>...].txt" whose class is one of the platform's
// metadata in Russian or English ("Документ", "CommonModule"), with no part empty and no blank, its
// backup copy (+ "0") and transient new text (+ "1"), its load copy (the same name ending in ".LOAD"),
// and the temporary file of a one-step replacement of any of those (+ ".tmp", ".tmp1" ... ".tmp99").
// Classes and endings count whatever their letter case. Nothing else ever is: "notes.txt" is the
// user's.
bool IsDumpFolderFileName(const std::string& strName);
// Removes the entries of the dump folder that match strMask, each by its exact name. Refuses,
// removing nothing, a dump folder that is a root, or the folder of the infobase file, the start
// folder or the folder of the Designer's program (its own folder part, or where the search path
// finds a bare name), compared by identity whatever the spelling; and one where an entry that
// matches the mask is not a regular file with a name IsDumpFolderFileName takes. A dump folder that
// is not set or does not exist is left alone. A removal that fails ends the clearing. On refusal
// or failure: false, and strRefusal receives the reason, naming the setting, with a line end.
[[nodiscard]] bool ClearDumpFiles(const JobContext& ctx, const std::string& strMask, std::string& strRefusal);
// True when the dump folder holds a load copy for job 3 to load: a regular file whose name ends in
// ".LOAD" (letter case aside) after at least one character. Also true when the folder's entries
// cannot be read, so that the load's clearing, which reads them too, says why. False for a dump
// folder that is not set, does not exist or holds none.
bool HoldsLoadCopies(const ProjectSettings& settings);

// ---- the jobs (Jobs.cpp) ----
// Job 3 stops early (every block in place in this run's own dump, nothing waiting) with a
// StoppedEarly outcome whose line is the one the log shows, and switches off the jobs after it.
[[nodiscard]] JobOutcome JobLoadCf(const JobContext& ctx);
[[nodiscard]] JobOutcome JobDump(const JobContext& ctx);
[[nodiscard]] JobOutcome JobLoadFiles(const JobContext& ctx);
[[nodiscard]] JobOutcome JobCheckModules(const JobContext& ctx);
[[nodiscard]] JobOutcome JobUpdateDbCfg(const JobContext& ctx);
// The Designer opened for the user to look: the user closes it, and nothing is judged.
void OpenConfigForCheck(const JobContext& ctx);

// ---- the infobase copy and rollback (InfobaseBackup.cpp) ----
// Makes the copy of the infobase (once per run), or puts the copy this run made back over the
// infobase. False on failure: strError holds the message (with its line end), which in a pipeline
// has gone to the log already.
[[nodiscard]] bool MakeInfobaseCopy(const JobContext& ctx, std::string& strError);
[[nodiscard]] bool RestoreInfobaseFromCopy(const JobContext& ctx, std::string& strError);
// The buttons of the copy and its restore, which end with a message box; their outcome is what the
// box said.
[[nodiscard]] JobOutcome CopyInfobase(const JobContext& ctx);
[[nodiscard]] JobOutcome RestoreInfobaseCopy(const JobContext& ctx);
// The configuration rollback: the Designer's /RollbackCfg, and where that fails the infobase put back
// from this run's copy. Succeeded when either brought the infobase back.
[[nodiscard]] JobOutcome RollbackConfig(const JobContext& ctx);
// The Designer's /RollbackCfg alone, from its button.
[[nodiscard]] JobOutcome TestRollbackCfg(const JobContext& ctx);

// ---- a load waiting for its update (PendingUpdate.cpp) ----
// A load (job 0 or 3) changes the configuration; only the update (job 5) brings the database
// configuration level with it. Between the two a record stands beside the infobase (for a server
// infobase in Zarnell's state folder, see CInfobase::PendingRecordName), so that a run killed in
// between is finished by the next one instead of being taken for done.
// The name a record is written under; empty without an infobase setting.
std::string PendingUpdateRecord(const JobContext& ctx);
// The record that says a load waits, as a log names it: the one under today's name, or the one an
// earlier version left under its former name where only that is there.
std::string WaitingUpdateRecord(const JobContext& ctx);
// True when a record stands under today's name or the former one.
bool IsUpdatePending(const JobContext& ctx);
// Writes the record in one step; false when it cannot be written (for a server infobase also when
// the state folder is refused).
[[nodiscard]] bool RecordPendingUpdate(const JobContext& ctx);
// Removes the record under both names; true when there is none afterwards.
[[nodiscard]] bool ClearPendingUpdate(const JobContext& ctx);

// ---- one run at a time (RunLock.cpp) ----
// What a run holds while it works on the infobase and the dump folder: a lock for each folder,
// keyed by its identity (volume and index), so that another run of the program on the same folders
// under any spelling, from any start folder, is kept out.
class CRunLock {
public:
    // Takes the locks of the infobase's folder and of the dump folder. False, holding nothing, when
    // one of them cannot be had: strMessage (with a line end) names the setting whose folder another
    // run uses, or the lock file that could not be made.
    [[nodiscard]] bool Acquire(const JobContext& ctx, std::string& strMessage);

private:
    std::vector<platform::CNamedLock> m_locks;
};
// An operation started by its button (the message-box channel) holds the lock while it works: true
// once it is taken; otherwise the message box (error icon) says why, strMessage holds it, and the
// operation must not go on. In a pipeline, which holds it already, true at once.
[[nodiscard]] bool LockForButton(const JobContext& ctx, CRunLock& lock, std::string& strMessage);
// The name of the lock of a folder: its identity, or for a folder that does not exist (yet) the
// identity of its nearest existing parent and the rest of the path.
std::string FolderLockName(const std::string& strFolder);

}  // namespace designer
