/*
 * Works on single bytes and keeps nothing between calls; counting and comparison ignore letter
 * case, while the indent comes back exactly as written.
 */
#include "patch/Fingerprint.h"

#include <array>
#include <cstddef>

#include "platform/Codepage.h"
#include "base/TextValues.h"

namespace {

// Lower case only, since the counts are taken after folding: a capital here would always count
// zero.
const char kFingerprintAlphabet[] = "абвгдежзиклмнопрстуфцшя()=;";

}  // namespace

std::string ModuleFingerprint(const std::string& strText)
{
    std::array<std::size_t, 256> aCounts{};
    for (char ch : strText)
        ++aCounts[platform::ToLower1251(static_cast<unsigned char>(ch))];

    std::string strResult;
    for (const char* p = kFingerprintAlphabet; *p != '\0'; ++p)
        strResult += std::to_string(aCounts[static_cast<unsigned char>(*p)]);
    // Bytes outside the alphabet, such as Latin letters, affect the fingerprint only through this
    // length.
    strResult += std::to_string(strText.size());
    return strResult;
}

std::string NormalizeText(const std::string& strText)
{
    const std::string strFolded = platform::LowerCase1251(Trim(strText));
    std::string strResult;
    strResult.reserve(strFolded.size());
    for (std::size_t i = 0; i < strFolded.size(); ++i) {
        const char ch = strFolded[i];
        // A CR or LF standing alone falls through and is kept as it is. "A =\r\n\tB" gives "a=",
        // the line mark, then "b".
        if (ch == '\r' && i + 1 < strFolded.size() && strFolded[i + 1] == '\n') {
            strResult += kLineMark;
            ++i;
        } else if (ch != '\t' && ch != ' ') {
            strResult += ch;
        }
    }
    return strResult;
}

std::string LeadingWhitespace(const std::string& strText)
{
    std::size_t nEnd = 0;
    while (nEnd < strText.size() && IsBlank(strText[nEnd]))
        ++nEnd;
    // A blank text has no first other byte, so nothing comes before it.
    return nEnd == strText.size() ? std::string() : strText.substr(0, nEnd);
}
