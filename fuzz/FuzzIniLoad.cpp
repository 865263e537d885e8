// fuzz_ini_load: CIniFile::Load on arbitrary file bytes.
//
// Besides not crashing: whatever a load leaves in the store, saved and loaded again, gives the same
// store. Sections without entries and comments are not written, so they are left out of the
// comparison. The file format itself makes one exception: a line ends in CR LF, and one more CR
// before that is taken away on reading, so a text read with a CR of its own at its end (the line
// "k=v\r\r\r\n" gives the value "v\r") comes back with that one CR fewer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "project/IniFile.h"

namespace {

std::string WithoutOneEndingCr(const std::string& strText, bool bDrop)
{
    if (bDrop && !strText.empty() && strText.back() == '\r')
        return strText.substr(0, strText.size() - 1);
    return strText;
}

// The store as the file would hold it, one item a line, lengths first so that no byte of a text
// can pass for a separator.
std::string Describe(const CIniFile& ini, bool bAsReadBack)
{
    auto item = [](const char* pszKind, const std::string& strText) {
        return std::string(pszKind) + " " + std::to_string(strText.size()) + " " + strText + "\n";
    };
    std::string strText;
    for (const std::string& strComment : ini.GetFileComments())
        strText += item("file comment", WithoutOneEndingCr(strComment, bAsReadBack));
    for (unsigned i = 0; i < ini.GetSectionCount(); ++i) {
        const IniSection* pSection = ini.GetSection(i);
        if (pSection->aNames.empty() && pSection->aComments.empty())
            continue;
        strText += item("section", ini.GetSectionName(i));
        for (const std::string& strComment : pSection->aComments)
            strText += item("comment", WithoutOneEndingCr(strComment, bAsReadBack));
        for (std::size_t j = 0; j < pSection->aNames.size(); ++j) {
            strText += item("name", pSection->aNames[j]);
            strText += item("value", WithoutOneEndingCr(pSection->aValues[j], bAsReadBack));
        }
    }
    return strText;
}

[[noreturn]] void Fail(const char* pszWhat, const std::string& strFirst, const std::string& strSecond)
{
    std::fprintf(stderr, "fuzz_ini_load: %s\n--- first load\n%s--- saved and loaded again\n%s", pszWhat,
                 platform::Cp1251ToUtf8(strFirst).c_str(), platform::Cp1251ToUtf8(strSecond).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const std::string s_strIn = platform::GetCurrentDirectory() + "\\fuzz-ini-in.ini";
    static const std::string s_strOut = platform::GetCurrentDirectory() + "\\fuzz-ini-out.ini";
    if (!platform::WriteWholeFile(s_strIn, std::string(reinterpret_cast<const char*>(pData), nSize)))
        std::abort();

    CIniFile first(s_strIn);
    // False also after a rejected line, with what was read before it in the store.
    if (first.Load() && first.GetSectionCount() == 0)
        Fail("Load() is true for a store without a section", Describe(first, false), "");

    CIniFile saved = first;
    saved.SetPath(s_strOut);
    if (!saved.Save())
        std::abort();
    CIniFile second(s_strOut);
    const bool bSecondRead = second.Load();

    const std::string strExpected = Describe(first, true);
    const std::string strSecond = Describe(second, false);
    if (strExpected != strSecond)
        Fail("the store read back differs", strExpected, strSecond);
    // A saved file always reads to its end: every line it holds begins with a printable byte.
    bool bAnyWritten = false;
    for (unsigned i = 0; i < first.GetSectionCount(); ++i)
        bAnyWritten = bAnyWritten || !first.GetSection(i)->aNames.empty() || !first.GetSection(i)->aComments.empty();
    if (bSecondRead != bAnyWritten)
        Fail("Load() of the saved file does not tell whether it holds a section", strExpected, strSecond);
    return 0;
}
