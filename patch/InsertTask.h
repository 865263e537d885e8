// InsertTask: one insertion task and the state of its last application.
//
// Job 2 applies each task on an object of its own, without a window: m_bHidden stays set and the
// task's messages collect in its m_strLog, which the job adds to its log. The task editor
// (CInsertDlg) is an InsertTask with a window, which clears m_bHidden so that the task reports in
// message boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "patch/StagedChange.h"
#include "platform/ReplacementBatch.h"
#include "project/InsertTaskData.h"
#include "seam/WindowSeam.h"

struct InsertTask {
    // Applies the task to its module file in the dump folder m_strDumpDir: the fingerprint test,
    // the anchors, the new text, the backup copy (name + "0") and the load copy (".LOAD"). Sets
    // m_strHash, m_bHashFound, the status (success or error) and m_strElapsed.
    void ApplyInsertTask(IUiServices& ui);
    // Job 2's way of applying, in two halves, so that the files of many tasks go to disk together.
    // StageInsertTask does all that ApplyInsertTask does up to the moving of names, which it stages
    // in batch, and hands back the change; whoever commits the batch keeps it and then ends the task
    // with EndStagedTask. Nothing when the task ended without a change to stage (its block found in
    // place, or a failure), ended as ApplyInsertTask ends it.
    std::optional<StagedChange> StageInsertTask(IUiServices& ui, platform::CReplacementBatch& batch);
    void EndStagedTask(IUiServices& ui, const StagedChange& change, const platform::CReplacementBatch& batch);
    // Ends a task that could not be applied at all (job 2: an entry of it missing from the project),
    // as a failure, with the summary line in its log.
    void EndWithoutApplying();
    // Puts the module file back from its backup copy in the dump folder; the status is none again.
    void RollbackModuleFile(IUiServices& ui);
    // Sets m_status and m_strStatus, its text as the editor's box shows it.
    void SetStatus(project::TaskStatus status);

    std::string m_strStartDir;
    std::string m_strDumpDir;
    std::string m_strFile;
    std::string m_strSearch1;
    std::string m_strSearch2;
    std::string m_strCode;
    int m_bActive = 0;  // int: exchanged with check box 1015
    std::string m_strLog;
    bool m_bHidden = true;
    bool m_bHashFound = false;
    std::string m_strHash;
    project::TaskStatus m_status = project::TaskStatus::None;
    std::string m_strStatus;  // project::StatusText(m_status), exchanged with the editor's status box
    std::string m_strElapsed;

    // Set by job 2 for the whole of its run: the modules whose backup copy this run made. The first
    // application to a module makes its backup copy, later ones in the same run keep it, so that a
    // rollback gives back the module as it was before the job. Null outside job 2: every
    // application makes a backup copy of its own.
    std::unordered_set<std::string>* m_pBackedUp = nullptr;

private:
    // The elapsed time since tStart and, for a hidden task, the summary line of its log.
    void EndTask(std::int64_t tStart);
};
