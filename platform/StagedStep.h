// The steps of a CReplacementBatch (ReplacementBatch.h) as each system makes them. The batch itself
// (ReplacementBatch.cpp) keeps their order and what follows a failure; a step knows only how its
// system writes, syncs and moves one file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform {
namespace staging {

class CStep {
public:
    CStep() = default;
    CStep(const CStep&) = delete;
    CStep& operator=(const CStep&) = delete;
    // A staged file's temporary file goes with the step, unless it took the target's name.
    virtual ~CStep() = default;

    // A staged file's stream, open until Sync; null for a move.
    virtual std::FILE* File() const = 0;
    // Starts putting the step's file (a staged file, a move's source that is to be synced) on disk
    // without waiting for it, where the system can be asked to.
    virtual void StartWriteback() = 0;
    // Puts the step's file on disk: a staged file is synced and closed (Sync, then Close for the
    // test seam), a move's source synced when the move asks for it (Sync).
    virtual bool Sync() = 0;
    // Gives the file the target's name (Rename for the test seam).
    virtual bool Move() = 0;
    // The target's folder as SyncFolders takes it; empty where the moves need no folder sync.
    virtual std::string Folder() const = 0;
};

// A temporary file beside strTarget, created as WriteFileReplacing creates it; null when it cannot
// be (Create for the test seam).
std::unique_ptr<CStep> StageFile(const std::string& strTarget, NameRule rule, const std::string& strPermissionsOf);
// strFrom to take the name strTo, synced first when bSync. Both names are taken as they stand now.
std::unique_ptr<CStep> StageMove(const std::string& strFrom, const std::string& strTo, bool bSync);
// Puts the entries of each folder on disk (SyncFolder for the test seam, once a folder). False when
// one could not be: every file is whole, but a rename may not outlast a power loss.
[[nodiscard]] bool SyncFolders(const std::vector<std::string>& aFolders);

}  // namespace staging
}  // namespace platform
