// fuzz_apply_insert: ApplyInsertTask on arbitrary module bytes, anchors and code.
//
// The input gives anchor 1, anchor 2 and the code block (code page 1251 texts, each ended as
// FuzzedDataProvider ends a string: a backslash and one more byte), then the bytes of the module
// file. Besides not crashing:
//   - a failed application leaves the module as it was and makes no backup or load copy;
//   - a successful one leaves the module as it was in the backup copy, the new text in the load
//     copy, and the new text is the module's first lines, the block, and its last lines, every
//     one of those lines byte for byte as it was with CR LF after it;
//   - a second application of the same task finds its fingerprint and changes nothing, whenever
//     the new text reads back as single bytes or as UTF-16 as the module did, and in step with its
//     units. Two kinds of bytes that no program writes as a module break that, and are left out of
//     this one check: code page 1251 bytes with zero bytes in them, whose size can turn even on
//     patching and which then read as UTF-16; and UTF-16 of odd size, after whose odd last byte
//     everything written stands one byte out of step with the units.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "patch/Fingerprint.h"
#include "ui/InsertDlg.h"
#include "patch/ModuleText.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "ui/headless/HeadlessUi.h"

namespace {

const char kModule[] = "Модуль.txt";
const char kLoadCopy[] = "МОДУЛЬ.LOAD";
const char kMissing[] = "<missing>";

struct Folders {
    std::string strStart;
    std::string strDump;
    CHeadlessUi ui;
    Folders() : strStart(platform::GetCurrentDirectory()), strDump(strStart + "\\fuzz-apply-dump")
    {
        platform::CreateDirectory(strDump);
        SetUi(&ui);
        platform::faults::SetPausesEnabled(false);
    }
    std::string File(const std::string& strName) const { return strDump + "\\" + strName; }
    std::string Read(const std::string& strName) const
    {
        std::string strBytes;
        return platform::ReadWholeFile(File(strName), strBytes) ? strBytes : std::string(kMissing);
    }
};

[[noreturn]] void Fail(const char* pszWhat, const CInsertDlg& task)
{
    std::fprintf(stderr, "fuzz_apply_insert: %s\nstatus %s, log:\n%s\n", pszWhat,
                 platform::Cp1251ToUtf8(task.m_strStatus).c_str(), platform::Cp1251ToUtf8(task.m_strLog).c_str());
    std::abort();
}

// The bytes of every line of the module followed by CR LF in the module's form. Checks on the way
// that the lines and their line ends cover the bytes after the mark exactly.
std::vector<std::string> LinesWithCrLf(const CModuleText& text)
{
    const std::string& strBytes = text.Bytes();
    const std::string strCrLf = text.Encode("\r\n");
    std::vector<std::string> aLines;
    std::size_t nPos = 0;
    std::size_t nCovered = text.ReadMark().size();
    ModuleLine line;
    while (text.NextLine(nPos, line)) {
        if (line.nStart != nCovered || line.nStart + line.nLength + line.nEndSize > strBytes.size())
            std::abort();
        nCovered = line.nStart + line.nLength + line.nEndSize;
        aLines.push_back(strBytes.substr(line.nStart, line.nLength) + strCrLf);
    }
    if (nCovered != strBytes.size())
        std::abort();
    return aLines;
}

bool IsWide(ModuleForm form)
{
    return form == ModuleForm::Utf16Le || form == ModuleForm::Utf16Be;
}

// True when strNew is the mark, lines 1..k of the module, the block, and lines j..n with k < j.
bool IsPrefixBlockSuffix(const std::string& strNew, const std::string& strMark,
                         const std::vector<std::string>& aLines, const std::string& strBlock)
{
    if (strNew.compare(0, strMark.size(), strMark) != 0)
        return false;
    const std::size_t nLines = aLines.size();
    std::vector<std::size_t> aSuffixSize(nLines + 1, 0);
    for (std::size_t i = nLines; i > 0; --i)
        aSuffixSize[i - 1] = aSuffixSize[i] + aLines[i - 1].size();

    std::size_t nAt = strMark.size();
    for (std::size_t k = 0; k <= nLines; ++k) {
        if (k > 0) {
            if (strNew.compare(nAt, aLines[k - 1].size(), aLines[k - 1]) != 0)
                return false;
            nAt += aLines[k - 1].size();
        }
        if (strNew.compare(nAt, strBlock.size(), strBlock) != 0)
            continue;
        const std::size_t nTail = strNew.size() - nAt - strBlock.size();
        for (std::size_t j = k; j <= nLines; ++j) {
            if (aSuffixSize[j] != nTail)
                continue;
            std::size_t nTailAt = nAt + strBlock.size();
            bool bSame = true;
            for (std::size_t i = j; i < nLines && bSame; ++i) {
                bSame = strNew.compare(nTailAt, aLines[i].size(), aLines[i]) == 0;
                nTailAt += aLines[i].size();
            }
            if (bSame)
                return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static Folders s_folders;
    FuzzedDataProvider input(pData, nSize);
    CInsertDlg task;
    task.m_strSearch1 = input.ConsumeRandomLengthString(256);
    task.m_strSearch2 = input.ConsumeRandomLengthString(256);
    task.m_strCode = input.ConsumeRandomLengthString(256);
    const std::string strModule = input.ConsumeRemainingBytesAsString();
    task.m_strStartDir = s_folders.strStart;
    task.m_strDumpDir = s_folders.strDump;
    task.m_strFile = kModule;

    for (const char* pszName : {"Модуль.txt0", "Модуль.txt1", kLoadCopy})
        platform::DeleteFile(s_folders.File(pszName));
    if (!platform::WriteWholeFile(s_folders.File(kModule), strModule))
        std::abort();

    const std::int64_t tBefore = platform::CalendarSeconds();
    task.ApplyInsertTask();
    const std::int64_t tAfter = platform::CalendarSeconds();
    const std::string strNew = s_folders.Read(kModule);

    if (task.m_strStatus != "успех") {
        if (task.m_strStatus != "ошибка")
            Fail("a status that is neither text", task);
        if (strNew != strModule || s_folders.Read("Модуль.txt0") != kMissing || s_folders.Read(kLoadCopy) != kMissing)
            Fail("a failed application changed the folder", task);
        return 0;
    }
    if (task.m_bHashFound) {
        if (strNew != strModule || s_folders.Read(kLoadCopy) != kMissing)
            Fail("a module found patched was changed", task);
        return 0;
    }

    if (s_folders.Read("Модуль.txt0") != strModule)
        Fail("the backup copy is not the module as it was", task);
    if (s_folders.Read(kLoadCopy) != strNew)
        Fail("the load copy is not the new text", task);
    if (s_folders.Read("Модуль.txt1") != kMissing)
        Fail("the new text is still there under its own name", task);

    CModuleText original;
    original.SetBytes(strModule);
    const std::vector<std::string> aLines = LinesWithCrLf(original);
    bool bShaped = false;
    for (const std::int64_t tTime : {tBefore, tAfter}) {
        const std::string strBlock = original.Encode(LeadingWhitespace(task.m_strCode) + "//" + task.m_strHash + "  " +
                                                     platform::FormatLocalTime(tTime, "%B %d, %Y") + "\r\n" +
                                                     task.m_strCode + "\r\n");
        bShaped = bShaped || IsPrefixBlockSuffix(strNew, original.WrittenMark(), aLines, strBlock);
    }
    if (!bShaped)
        Fail("the new text is not the first lines, the block and the last lines of the module", task);

    CModuleText patched;
    patched.SetBytes(strNew);
    const bool bWasWide = IsWide(original.Form());
    // A module read in another form once rewritten (code page 1251 bytes that now happen to be
    // valid UTF-8) no longer shows its block as it was written: the block test compares texts.
    if ((!bWasWide && IsWide(patched.Form())) || (bWasWide && strModule.size() % 2 != 0) ||
        patched.Form() != original.Form())
        return 0;
    task.m_strLog.clear();
    task.ApplyInsertTask();
    if (task.m_strStatus != "успех" || !task.m_bHashFound)
        Fail("a second application does not find its fingerprint", task);
    if (s_folders.Read(kModule) != strNew || s_folders.Read("Модуль.txt0") != strModule ||
        s_folders.Read(kLoadCopy) != strNew)
        Fail("a second application changed the folder", task);
    return 0;
}
