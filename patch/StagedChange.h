// What a task staged in a replacement batch, kept by whoever commits the batch (job 2's waiting
// tasks, or the editor's one-task apply) until the task is ended after the commit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ReplacementBatch.h"

// Its steps move in this order: the module to its backup copy's name (unless the backup copy of
// the run is kept), the load copy, the new text to the module's name. Paths are whole, so that the
// commit and what follows it do not depend on the current directory; the names are as the task's
// messages give them.
struct StagedChange {
    std::string strModule, strNewText, strLoadCopy, strBackup;                  // names
    std::string strModulePath, strNewTextPath, strLoadCopyPath, strBackupPath;  // whole paths
    bool bKeepBackup = false;
    platform::CReplacementBatch::CStepId backupStep;  // none when the backup copy is kept
    platform::CReplacementBatch::CStepId loadStep;
    platform::CReplacementBatch::CStepId moduleStep;
    std::int64_t tTaskStart = 0;  // when the task began, for its elapsed time
};
