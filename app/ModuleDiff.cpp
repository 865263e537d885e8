#include "app/ModuleDiff.h"

#include <dtl/dtl.hpp>

#include <vector>

#include "patch/ModuleText.h"
#include "platform/Codepage.h"

namespace app {
namespace {

// A line of the diff: its UTF-8 text, with "\n" where the module's line had a line end, so that a
// last line that gains or loses its line end differs from what it was.
using DiffLine = std::string;

std::vector<DiffLine> DiffLines(const std::string& strBytes)
{
    CModuleText text;
    text.SetBytes(strBytes);
    std::vector<DiffLine> lines;
    std::size_t nPos = 0;
    ModuleLine line;
    while (text.NextLine(nPos, line))
        lines.push_back(text.LineInUtf8(line) + (line.nEndSize > 0 ? "\n" : ""));
    return lines;
}

// "l,s" of a hunk's range; a range of one line is "l" alone, and an empty one names the line before it.
std::string Range(long long nFirst, long long nCount)
{
    if (nCount == 1)
        return std::to_string(nFirst);
    return std::to_string(nCount == 0 ? nFirst - 1 : nFirst) + "," + std::to_string(nCount);
}

// One hunk: its ranges and its lines, each with its mark. With three lines of context a side has
// no line in a hunk only when it has none at all: its range is then "0,0".
struct Hunk {
    long long nOldFirst = 1, nOldCount = 0, nNewFirst = 1, nNewCount = 0;
    std::string strLines;
};

}  // namespace

std::string ModuleDiffSection(const std::string& strName, const std::string& strBefore, const std::string& strAfter)
{
    const std::vector<DiffLine> before = DiffLines(strBefore);
    const std::vector<DiffLine> after = DiffLines(strAfter);
    if (before == after)
        return std::string();

    using Diff = dtl::Diff<DiffLine, std::vector<DiffLine>>;
    Diff diff(before, after);
    // Large modules: dtl bounds the memory of its search, the script stays a valid one.
    diff.onHuge();
    diff.compose();
    diff.composeUnifiedHunks();

    // dtl ends a hunk after three lines of context and starts the next with three more, so
    // changes six lines apart give two hunks that touch; they are one hunk, as other diff tools
    // write it.
    std::vector<Hunk> hunks;
    for (const auto& uniHunk : diff.getUniHunks()) {
        std::vector<std::pair<DiffLine, dtl::elemInfo>> elements = uniHunk.common[0];
        elements.insert(elements.end(), uniHunk.change.begin(), uniHunk.change.end());
        elements.insert(elements.end(), uniHunk.common[1].begin(), uniHunk.common[1].end());
        Hunk hunk;
        for (const auto& element : elements) {
            const dtl::elemInfo& info = element.second;
            const char* pszMark = info.type == dtl::SES_ADD ? "+" : info.type == dtl::SES_DELETE ? "-" : " ";
            if (info.type != dtl::SES_ADD && hunk.nOldCount++ == 0)
                hunk.nOldFirst = info.beforeIdx;
            if (info.type != dtl::SES_DELETE && hunk.nNewCount++ == 0)
                hunk.nNewFirst = info.afterIdx;
            const std::string& strLine = element.first;
            hunk.strLines += pszMark + strLine;
            if (strLine.empty() || strLine.back() != '\n')
                hunk.strLines += "\n\\ No newline at end of file\n";
        }
        if (!hunks.empty() && hunk.nOldCount > 0 &&
            hunk.nOldFirst <= hunks.back().nOldFirst + hunks.back().nOldCount) {
            hunks.back().nOldCount += hunk.nOldCount;
            hunks.back().nNewCount += hunk.nNewCount;
            hunks.back().strLines += hunk.strLines;
        } else {
            hunks.push_back(hunk);
        }
    }

    const std::string strUtf8Name = platform::Cp1251ToUtf8(strName);
    std::string strSection = "--- a/" + strUtf8Name + "\n+++ b/" + strUtf8Name + "\n";
    for (const Hunk& hunk : hunks)
        strSection += "@@ -" + Range(hunk.nOldFirst, hunk.nOldCount) + " +" + Range(hunk.nNewFirst, hunk.nNewCount) +
                      " @@\n" + hunk.strLines;
    return strSection;
}

}  // namespace app
