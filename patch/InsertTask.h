// InsertTask: one insertion task and the state of its last application.
//
// Job 2 applies each task on an object of its own, without a window: m_bHidden stays set and the
// task's messages collect in its m_strLog, which the job adds to its log. The task editor
// (CInsertDlg) is an InsertTask with a window, which clears m_bHidden so that the task reports in
// message boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "platform/Platform.h"
#include "seam/WindowSeam.h"

// What a task staged for the names to move: its steps in the batch, in the order they move (the
// module to its backup copy's name unless the backup copy of the run is kept, the load copy, the
// new text to the module's name). Paths are whole, so that the commit and what follows it do not
// depend on the current directory; the names are as the task's messages give them.
struct StagedChange {
    std::string strModule, strNewText, strLoadCopy, strBackup;                  // names
    std::string strModulePath, strNewTextPath, strLoadCopyPath, strBackupPath;  // whole paths
    bool bKeepBackup = false;
    std::size_t nFirstStep = 0;
    std::size_t nLoadStep = 0;
    std::size_t nModuleStep = 0;
};

struct InsertTask {
    // Applies the task to its module file in the dump folder m_strDumpDir: the fingerprint test,
    // the anchors, the new text, the backup copy (name + "0") and the load copy (".LOAD"). Sets
    // m_strHash, m_bHashFound, m_strStatus ("успех" or "ошибка") and m_strElapsed.
    void ApplyInsertTask(IUiServices& ui);
    // Job 2's way of applying, in two halves, so that the files of many tasks go to disk together.
    // StageInsertTask does all that ApplyInsertTask does up to the moving of names, which it stages
    // in batch, and returns true; the task is then ended by EndStagedTask once the batch has been
    // committed. False when the task ended without a change to stage (its block found in place, or
    // a failure), ended as ApplyInsertTask ends it.
    bool StageInsertTask(IUiServices& ui, platform::CReplacementBatch& batch);
    void EndStagedTask(IUiServices& ui, const platform::CReplacementBatch& batch);
    // Ends a task that could not be applied at all (job 2: an entry of it missing from the project),
    // as a failure, with the summary line in its log.
    void EndWithoutApplying();
    // Puts the module file back from its backup copy in the dump folder.
    void RollbackModuleFile(IUiServices& ui);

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
    std::string m_strStatus;
    std::string m_strElapsed;

    // Set by job 2 for the whole of its run: the modules whose backup copy this run made. The first
    // application to a module makes its backup copy, later ones in the same run keep it, so that a
    // rollback gives back the module as it was before the job. Null outside job 2: every
    // application makes a backup copy of its own.
    std::unordered_set<std::string>* m_pBackedUp = nullptr;

    // Between StageInsertTask and EndStagedTask.
    StagedChange m_staged;
    std::int64_t m_tStart = 0;

private:
    // The elapsed time and, for a hidden task, the summary line of its log.
    void EndTask();
};

// The load copy of a module: its name upper-cased by the code page 1251 rules, with the final ".TXT"
// made ".LOAD" (a ".TXT" elsewhere in the name stays). A name without a final ".TXT" gets "_LOAD"
// appended instead, a name no module's ".LOAD" copy can have.
std::string LoadCopyName(const std::string& strModule);
