// CReplacementBatch: several files replaced together, durability paid once.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform {

namespace staging {
class CStep;
}

// Each staged file is written as WriteFileReplacing writes it (a temporary file created exclusively
// beside the target, owner-only and locked until it takes the name, the same NameRule), but nothing
// is put on disk while it is staged. Commit then puts every staged file on disk, gives each its name
// in the order staged, and syncs each folder once. So whoever opens a target sees the old file or
// the new one whole, and a kill or a power loss at any point leaves every target old or new, never
// cut short.
//  - Every step staged is handed back as a CStepId, and State() tells what the commit made of it.
//    A caller asks about its own steps; their places in the batch are no business of its.
//  - A failure before the first name moves (a sync, a close, the first rename) removes every
//    staged temporary file and changes no target. A failure part way leaves the steps before it
//    done; nothing after it is done.
//  - Moves are names the caller has written itself (a module's new text) or an existing file given
//    a new name (a backup copy); they replace a file of the new name as an entry (POSIX rename;
//    Win32 MoveFileExW with replace and write-through). A move's source is synced first when asked.
//  - Staging a target that is staged already replaces what was staged for it, in its place, and
//    hands back the same step.
//  - Names are taken as they stand when staged: a relative name resolves in the current directory
//    of that moment, whatever the current directory is at the commit.
//  - A folder that cannot be synced after every name moved leaves every file whole, but the moves
//    may not outlast a power loss: Commit is then false with every step Done.
// For the test seam of Faults.h: Stage counts as Create and its writes as Write; Commit counts, for
// each staged file and each synced move in turn, Sync and Close (Sync alone for a move), then each
// step's Rename, in the order staged, then SyncFolder once for each folder of a target. A staged
// file's calls are named by its target, a move's by its new name (its Sync by its source).
class CReplacementBatch {
public:
    // One step of one batch. A default one names no step (what a failed Stage hands back).
    class CStepId {
    public:
        CStepId() = default;
        explicit operator bool() const { return m_nId != 0; }
        bool operator==(const CStepId& other) const { return m_nId == other.m_nId; }
        bool operator!=(const CStepId& other) const { return m_nId != other.m_nId; }

    private:
        friend class CReplacementBatch;
        explicit CStepId(std::size_t nId) : m_nId(nId) {}
        std::size_t m_nId = 0;
    };

    enum class StepState {
        Waiting,     // not committed yet, or no step of this batch (forgotten, or never staged)
        Done,        // took its name
        NotOnDisk,   // failed: its file could not be put on disk, so no name of the batch moved
        NotMoved,    // failed: it could not take its name; the steps before it are done
        NotReached,  // did not take its name because another step failed before its turn
    };

    // A staged file: its stream, which the caller writes through WriteChunk and never closes, and
    // its step. Both null when the temporary file cannot be created (the batch is then as before).
    struct StagedFile {
        std::FILE* pFile = nullptr;
        CStepId step;
    };

    CReplacementBatch();
    ~CReplacementBatch();  // removes every staged temporary file whose name did not move
    CReplacementBatch(const CReplacementBatch&) = delete;
    CReplacementBatch& operator=(const CReplacementBatch&) = delete;

    // Starts the temporary file of strTarget. strPermissionsOf: the file this one is a copy of,
    // whose permissions it takes as a copy by CopyFileReplacing does; empty for a file of its own.
    [[nodiscard]] StagedFile Stage(const std::string& strTarget, NameRule rule = NameRule::OwnEntry,
                     const std::string& strPermissionsOf = std::string());
    // Stage, then the bytes. No step when either fails; the target is then not staged.
    [[nodiscard]] CStepId StageBytes(const std::string& strTarget, const std::string& strBytes, NameRule rule = NameRule::OwnEntry);
    // Forgets a staged target and removes its temporary file.
    void Unstage(const std::string& strTarget);
    // strFrom takes the name strTo at the commit, synced first when bSync.
    CStepId StageMove(const std::string& strFrom, const std::string& strTo, bool bSync);
    // Forgets a step (a caller that gave up part way through staging forgets the steps it staged),
    // removing its temporary file; the other steps keep their order. Nothing for a step the batch
    // does not hold.
    void Forget(CStepId step);

    // bSyncFolders false leaves the folders to the caller (SyncFolder), for a caller that commits
    // many batches in one folder. False when a step failed (State tells which) or, every name
    // moved, a folder could not be synced.
    [[nodiscard]] bool Commit(bool bSyncFolders = true);
    std::size_t Steps() const { return m_aSteps.size(); }
    // The steps that took their names in the last commit.
    std::size_t Done() const { return m_nDone; }
    StepState State(CStepId step) const;
    // The target (the new name) of a step, as the caller gave it.
    const std::string& Target(CStepId step) const;

private:
    struct Step;
    Step* Find(CStepId step) const;
    CStepId NewStep(const std::string& strTarget, bool bFile, std::unique_ptr<staging::CStep> pStep);

    std::vector<std::unique_ptr<Step>> m_aSteps;
    std::size_t m_nDone = 0;
    std::size_t m_nLastId = 0;
};

}  // namespace platform
