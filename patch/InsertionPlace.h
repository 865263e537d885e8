// Where a task's block goes in a module, found from the module's text alone: no file is read or
// written here, so every answer the anchors can give is seen in memory.
#pragma once

#include <string>

#include "patch/ModuleText.h"

struct InsertionPlace {
    enum class Verdict {
        InPlace,          // the marker line of the block stands right before the block: nothing to do
        Insert,           // the block goes between nLine1 and nLine2
        NoAnchor1,        // anchor 1 is in no line
        NoAnchor2,        // anchor 2 is in no line
        AnchorsReversed,  // anchor 2 does not come after anchor 1
    };
    Verdict verdict = Verdict::Insert;
    // The fingerprint stands in the module, but not as the marker of this very block (another block
    // of the same letters, brackets and length): the block is inserted all the same.
    bool bFingerprintElsewhere = false;
    // The lines of the module kept before the block: the first nLine1.
    long long nLine1 = 0;
    // The lines kept after it: from the nLine2-th on (counted from 1); -1 keeps none, so that a task
    // without anchors replaces the module. For AnchorsReversed both are the anchors' lines as the
    // message tells them.
    long long nLine2 = -1;
};

// strNorm1, strNorm2: the anchors in comparison form (NormalizeText), empty for none; strHash the
// block's fingerprint, strCode the block.
InsertionPlace FindInsertionPlace(const CModuleText& text, const std::string& strNorm1, const std::string& strNorm2,
                                  const std::string& strHash, const std::string& strCode);
