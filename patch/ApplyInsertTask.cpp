#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

#include "base/FormatElapsed.h"
#include "patch/Fingerprint.h"
#include "patch/InsertTask.h"
#include "patch/ModuleText.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "base/TextValues.h"

namespace {

const char kStatusFailed[] = "ошибка";
const char kStatusDone[] = "успех";
const char kHashFoundPrefix[] = "Замена не требуется, найден хэш ";

// A task's file is a name inside the dump folder: one with a folder or a drive in it would patch,
// back up and copy a file elsewhere, which no rollback of the dump folder finds.
bool IsBareName(const std::string& strName)
{
    return strName.find_first_of("\\/:") == std::string::npos;
}

bool HasBackupOfThisRun(const InsertTask& task, const std::string& strModule)
{
    return task.m_bKeepFirstBackup &&
           std::find(task.m_aBackedUp.begin(), task.m_aBackedUp.end(), strModule) != task.m_aBackedUp.end() &&
           platform::GetFileKind(strModule + "0") == platform::FileKind::Regular;
}

std::string FormatWithTwoTexts(const char* pszFormat, const std::string& strFirst, const std::string& strSecond)
{
    const int nSize = std::snprintf(nullptr, 0, pszFormat, strFirst.c_str(), strSecond.c_str());
    std::string strResult(static_cast<std::size_t>(nSize > 0 ? nSize : 0), '\0');
    if (nSize > 0)
        std::snprintf(&strResult[0], strResult.size() + 1, pszFormat, strFirst.c_str(), strSecond.c_str());
    return strResult;
}

std::string FormatWithText(const char* pszFormat, const std::string& strText)
{
    const int nSize = std::snprintf(nullptr, 0, pszFormat, strText.c_str());
    std::string strResult(static_cast<std::size_t>(nSize > 0 ? nSize : 0), '\0');
    if (nSize > 0)
        std::snprintf(&strResult[0], strResult.size() + 1, pszFormat, strText.c_str());
    return strResult;
}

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

using Reporter = std::function<void(unsigned nIcon, const std::string& strMessage)>;

// The steps from opening the module to the load copy. Every outcome returns to the caller, which
// ends the operation the same way on every path.
void PatchModule(InsertTask& task, const std::string& strNorm1, const std::string& strNorm2,
                 const std::string& strDate, bool bInDumpDir, const Reporter& report)
{
    const std::string& strModule = task.m_strFile;
    CModuleText text;
    // Only a regular file is a module: a folder, a pipe or a device would abort, hang or exhaust
    // the program when read.
    if (!bInDumpDir || !IsBareName(strModule) || platform::GetFileKind(strModule) != platform::FileKind::Regular ||
        !text.Read(strModule)) {
        report(MsgIconError, "Ошибка открытия файла:\n" + strModule);
        return;
    }

    std::optional<CComparisonText> combined;
    combined.emplace(text);
    // The fingerprint is shared by every block of the same letters, brackets and length ("1.1" and
    // "1.2"): only a marker line followed by this very block means the task is in place.
    if (text.HoldsFingerprint(task.m_strHash)) {
        combined->Complete();
        if (HoldsMarkedBlock(combined->Built(), task.m_strHash, text.ComparisonFormOf(task.m_strCode + "\r\n"))) {
            report(MsgIconInformation, kHashFoundPrefix + task.m_strHash);
            task.m_strStatus = kStatusDone;
            task.m_bHashFound = true;
            return;
        }
        report(MsgIconInformation, "Найден хэш " + task.m_strHash + ", но не перед блоком задания: вставка выполняется");
    }
    long long nLine1 = 0;
    if (!strNorm1.empty()) {
        const std::size_t nAt = combined->Find(strNorm1);
        if (nAt == std::string::npos) {
            report(MsgIconError, "Ошибка: не найдена строка 1");
            return;
        }
        nLine1 = combined->LineMarksBefore(nAt) + CountLineMarks(strNorm1) + 1;
    }
    long long nLine2 = 0;
    if (!strNorm2.empty()) {
        const std::size_t nAt = combined->Find(strNorm2);
        if (nAt == std::string::npos) {
            report(MsgIconError, "Ошибка: не найдена строка 2");
            return;
        }
        nLine2 = combined->LineMarksBefore(nAt) + 1;
    }

    if (!strNorm1.empty() && strNorm2.empty()) {
        nLine2 = nLine1;
    } else if (strNorm1.empty() && !strNorm2.empty()) {
        nLine1 = nLine2 - 1;
    } else if (!strNorm1.empty() && !strNorm2.empty()) {
        if (nLine2 <= nLine1) {
            char szMessage[160];
            std::snprintf(szMessage, sizeof szMessage,
                          "Ошибка: нельзя вставить после строки %d и перед строкой %d",
                          static_cast<int>(nLine1), static_cast<int>(nLine2));
            report(MsgIconError, szMessage);
            return;
        }
    } else {
        nLine1 = 0;
        nLine2 = -1;
    }

    // The comparison form has served: its memory goes before the new text is written.
    combined.reset();

    const std::string strNewText = strModule + "1";
    const std::string strLoadCopy = LoadCopyName(strModule);
    const std::string strBackup = strModule + "0";
    const bool bKeepBackup = HasBackupOfThisRun(task, strModule);
    CModuleWriter writer(text);
    if (!writer.Create(strNewText)) {
        report(MsgIconError, "Ошибка создания файла\n" + strNewText);
        return;
    }
    // The new text and its load copy are written together from the bytes in memory; nothing goes to
    // disk until both are whole, then both go to disk, and only then do names move, in this order:
    // the module to its backup copy's name (the module as it was keeps a name throughout), the load
    // copy, the new text to the module's name. So a module that holds its new text always has the
    // load copy of it: a kill between two steps never leaves a module that the next run finds
    // patched with no load copy to load.
    platform::CReplacementBatch batch;
    const std::size_t nBackupStep = 0;
    if (!bKeepBackup)
        batch.StageMove(strModule, strBackup, false);
    const std::size_t nLoadStep = batch.Steps();
    std::FILE* pLoadCopy = batch.Stage(strLoadCopy, platform::NameRule::OwnEntry, strModule);
    if (pLoadCopy == nullptr) {
        writer.Close();
        platform::DeleteFile(strNewText);
        report(MsgIconError, FormatWithText("Ошибка создания копии файла:\n%s\n", strLoadCopy));
        return;
    }
    writer.CopyTo(pLoadCopy);
    std::size_t nPos = 0;
    ModuleLine line;
    long long nNumber = 0;
    while (nNumber < nLine1 && text.NextLine(nPos, line)) {
        ++nNumber;
        writer.WriteLine(line);
    }
    writer.WriteText(LeadingWhitespace(task.m_strCode) + "//" + task.m_strHash + "  " + strDate + "\r\n");
    writer.WriteText(task.m_strCode + "\r\n");
    if (nLine2 >= 0) {
        while (text.NextLine(nPos, line)) {
            ++nNumber;
            if (nNumber >= nLine2)
                writer.WriteLine(line);
        }
    }
    // A new text that could not be written whole must never take the module's place.
    if (!writer.Close()) {
        platform::DeleteFile(strNewText);
        report(MsgIconError, "Ошибка создания файла\n" + strNewText);
        return;
    }
    if (writer.CopyFailed()) {
        platform::DeleteFile(strNewText);
        report(MsgIconError, FormatWithText("Ошибка создания копии файла:\n%s\n", strLoadCopy));
        return;
    }
    platform::Sleep(100);
    const std::size_t nModuleStep = batch.Steps();
    batch.StageMove(strNewText, strModule, true);
    platform::Sleep(100);
    platform::Sleep(100);

    if (!batch.Commit(!task.m_bFolderSyncByJob)) {
        const std::size_t nFailed = batch.Failed();
        const std::size_t nDone = batch.Done();
        if (nFailed == nModuleStep && nDone < nModuleStep)
            report(MsgIconError, "Ошибка создания файла\n" + strNewText);  // not on disk
        else if (nFailed == nModuleStep)
            report(MsgIconError, FormatWithText("Ошибка: нельзя переименовать файл\n%s", strNewText));
        else if (nFailed == nLoadStep)
            report(MsgIconError, FormatWithText("Ошибка создания копии файла:\n%s\n", strLoadCopy));
        else
            report(MsgIconError, FormatWithText("Ошибка: нельзя переименовать файл\n%s", strModule));
        platform::DeleteFile(strNewText);
        if (!bKeepBackup && nDone > nBackupStep && !platform::MoveFile(strBackup, strModule)) {
            // The module is then only under the backup copy's name; that it could not be put back
            // is a fault of its own, told with both names.
            report(MsgIconError,
                   FormatWithTwoTexts("Ошибка: нельзя переименовать файл\n%s\nв\n%s", strBackup, strModule));
        }
        if (nDone > nLoadStep) {
            // The load copy of a change that did not happen goes: a module put back from its backup
            // copy has none, as after a rollback; one that keeps the job's earlier text gets the
            // copy of that text again.
            if (!bKeepBackup || !platform::WriteFileReplacing(strLoadCopy, text.Bytes(), platform::NameRule::OwnEntry))
                platform::DeleteFile(strLoadCopy);
        }
        return;
    }
    if (!bKeepBackup && task.m_bKeepFirstBackup)
        task.m_aBackedUp.push_back(strModule);
    task.m_strStatus = kStatusDone;
}

}  // namespace

std::string LoadCopyName(const std::string& strModule)
{
    const std::string strUpper = platform::UpperCase1251(strModule);
    const std::size_t nStem = strUpper.size() >= 4 ? strUpper.size() - 4 : 0;
    if (strUpper.size() >= 4 && strUpper.compare(nStem, 4, ".TXT") == 0)
        return strUpper.substr(0, nStem) + ".LOAD";
    // Every name that ends in ".LOAD" is the load copy of some "X.txt"; a name that is no "X.txt"
    // gets one that none of them can have.
    return strUpper + "_LOAD";
}

void InsertTask::ApplyInsertTask(IUiServices& ui)
{
    // The dump folder must be current: a relative module name resolves there, and a module of the
    // same name elsewhere (in the start directory) must never be patched in its place.
    const bool bInDumpDir = platform::SetCurrentDirectory(m_strDumpDir);
    const std::int64_t tStart = platform::CalendarSeconds();
    const std::string strDate = platform::FormatLocalTime(tStart, "%B %d, %Y");
    CWaitCursor waitCursor(ui);

    const std::string strNorm1 = NormalizeText(m_strSearch1);
    const std::string strNorm2 = NormalizeText(m_strSearch2);
    m_strHash = ModuleFingerprint(m_strCode);
    m_strFile = Trim(m_strFile);
    if (m_strFile.empty())
        m_strFile = kRequiredField;
    m_strStatus = kStatusFailed;
    m_bHashFound = false;

    const Reporter report = [this, &ui](unsigned nIcon, const std::string& strMessage) {
        if (m_bHidden)
            m_strLog += strMessage + "\n";
        else
            ui.MessageBox(strMessage, nIcon);
    };
    PatchModule(*this, strNorm1, strNorm2, strDate, bInDumpDir, report);

    m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    if (m_bHidden)
        m_strLog += "Завершено (" + m_strElapsed + "), статус: " + m_strStatus + "\n";
    platform::SetCurrentDirectory(m_strStartDir);
}
