#include "patch/InsertionPlace.h"

#include <algorithm>
#include <cstddef>

#include "base/TextValues.h"

namespace {

long long CountLineMarks(const std::string& strText)
{
    return std::count(strText.begin(), strText.end(), kLineMark);
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// True where, in the combined text of a module, a marker line of the fingerprint is followed by the
// block: a line whose comparison form begins with "//" and the fingerprint (and no further digit,
// so that the fingerprint of another block that merely begins with these digits does not count),
// then the lines of the block as it was written (strBlock, in the same form, each line with its
// line mark).
bool HoldsMarkedBlock(const std::string& strCombined, const std::string& strHash, const std::string& strBlock)
{
    const std::string strMarker = "//" + strHash;
    for (std::size_t nAt = strCombined.find(strMarker); nAt != std::string::npos;
         nAt = strCombined.find(strMarker, nAt + 1)) {
        if (nAt > 0 && strCombined[nAt - 1] != kLineMark)
            continue;
        const std::size_t nAfter = nAt + strMarker.size();
        if (nAfter < strCombined.size() && IsDigit(strCombined[nAfter]))
            continue;
        const std::size_t nNext = strCombined.find(kLineMark, nAfter);
        if (nNext != std::string::npos && strCombined.compare(nNext + 1, strBlock.size(), strBlock) == 0)
            return true;
    }
    return false;
}

}  // namespace

InsertionPlace FindInsertionPlace(const CModuleText& text, const std::string& strNorm1, const std::string& strNorm2,
                                  const std::string& strHash, const std::string& strCode)
{
    InsertionPlace place;
    CComparisonText combined(text);
    // The fingerprint is shared by every block of the same letters, brackets and length ("1.1" and
    // "1.2"): only a marker line followed by this very block means the task is in place.
    if (text.HoldsFingerprint(strHash)) {
        combined.Complete();
        if (HoldsMarkedBlock(combined.Built(), strHash, text.ComparisonFormOf(strCode + "\r\n"))) {
            place.verdict = InsertionPlace::Verdict::InPlace;
            return place;
        }
        place.bFingerprintElsewhere = true;
    }
    long long nLine1 = 0;
    if (!strNorm1.empty()) {
        const std::size_t nAt = combined.Find(strNorm1);
        if (nAt == std::string::npos) {
            place.verdict = InsertionPlace::Verdict::NoAnchor1;
            return place;
        }
        nLine1 = combined.LineMarksBefore(nAt) + CountLineMarks(strNorm1) + 1;
    }
    long long nLine2 = 0;
    if (!strNorm2.empty()) {
        const std::size_t nAt = combined.Find(strNorm2);
        if (nAt == std::string::npos) {
            place.verdict = InsertionPlace::Verdict::NoAnchor2;
            return place;
        }
        nLine2 = combined.LineMarksBefore(nAt) + 1;
    }

    if (!strNorm1.empty() && strNorm2.empty()) {
        nLine2 = nLine1;
    } else if (strNorm1.empty() && !strNorm2.empty()) {
        nLine1 = nLine2 - 1;
    } else if (!strNorm1.empty() && !strNorm2.empty()) {
        if (nLine2 <= nLine1)
            place.verdict = InsertionPlace::Verdict::AnchorsReversed;
    } else {
        nLine1 = 0;
        nLine2 = -1;
    }
    place.nLine1 = nLine1;
    place.nLine2 = nLine2;
    return place;
}
