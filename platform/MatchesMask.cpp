#include "platform/Codepage.h"
#include "platform/Platform.h"

namespace platform {

namespace {

bool SameLetter(char chA, char chB)
{
    return ToLower1251(static_cast<unsigned char>(chA)) == ToLower1251(static_cast<unsigned char>(chB));
}

// '*' takes any run of characters (also none), '?' exactly one. On a mismatch after a '*', the star
// takes one more character and the match goes on from there: linear in practice, never recursive.
bool MatchesWildcards(const std::string& strName, const std::string& strMask)
{
    std::size_t nName = 0;
    std::size_t nMask = 0;
    std::size_t nStar = std::string::npos;
    std::size_t nStarName = 0;
    while (nName < strName.size()) {
        if (nMask < strMask.size() && strMask[nMask] == '*') {
            nStar = nMask++;
            nStarName = nName;
        } else if (nMask < strMask.size() &&
                   (strMask[nMask] == '?' || SameLetter(strMask[nMask], strName[nName]))) {
            ++nMask;
            ++nName;
        } else if (nStar != std::string::npos) {
            nMask = nStar + 1;
            nName = ++nStarName;
        } else {
            return false;
        }
    }
    while (nMask < strMask.size() && strMask[nMask] == '*')
        ++nMask;
    return nMask == strMask.size();
}

}  // namespace

bool MatchesMask(const std::string& strName, const std::string& strMask)
{
    if (MatchesWildcards(strName, strMask))
        return true;
    // As in the Windows search, a final ".*" also admits names without any extension: "*.*" is
    // every name, "Отчёт.*" takes "Отчёт" too.
    const bool bEndsInDotStar = strMask.size() >= 2 && strMask.compare(strMask.size() - 2, 2, ".*") == 0;
    if (bEndsInDotStar && strName.find('.') == std::string::npos)
        return MatchesWildcards(strName, strMask.substr(0, strMask.size() - 2));
    return false;
}

}  // namespace platform
