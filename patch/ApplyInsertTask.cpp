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
    return task.m_pBackedUp != nullptr && task.m_pBackedUp->count(strModule) != 0 &&
           platform::GetFileKind(strModule + "0") == platform::FileKind::Regular;
}

// A name in strFolder as a whole path.
std::string InFolder(const std::string& strFolder, const std::string& strName)
{
    const char chLast = strFolder.empty() ? '\\' : strFolder.back();
    return chLast == '\\' || chLast == '/' ? strFolder + strName : strFolder + "\\" + strName;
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

// The steps from opening the module to the staging of its change in batch. True when a change was
// staged (task.m_staged tells its steps); every other outcome is reported and returns false. Either
// way the caller ends the task the same way on every path.
bool PatchModule(InsertTask& task, const std::string& strNorm1, const std::string& strNorm2,
                 const std::string& strDate, bool bInDumpDir, platform::CReplacementBatch& batch,
                 const Reporter& report)
{
    const std::string& strModule = task.m_strFile;
    CModuleText text;
    // Only a regular file is a module: a folder, a pipe or a device would abort, hang or exhaust
    // the program when read.
    if (!bInDumpDir || !IsBareName(strModule) || platform::GetFileKind(strModule) != platform::FileKind::Regular ||
        !text.Read(strModule)) {
        report(MsgIconError, "Ошибка открытия файла:\n" + strModule);
        return false;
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
            return false;
        }
        report(MsgIconInformation, "Найден хэш " + task.m_strHash + ", но не перед блоком задания: вставка выполняется");
    }
    long long nLine1 = 0;
    if (!strNorm1.empty()) {
        const std::size_t nAt = combined->Find(strNorm1);
        if (nAt == std::string::npos) {
            report(MsgIconError, "Ошибка: не найдена строка 1");
            return false;
        }
        nLine1 = combined->LineMarksBefore(nAt) + CountLineMarks(strNorm1) + 1;
    }
    long long nLine2 = 0;
    if (!strNorm2.empty()) {
        const std::size_t nAt = combined->Find(strNorm2);
        if (nAt == std::string::npos) {
            report(MsgIconError, "Ошибка: не найдена строка 2");
            return false;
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
            return false;
        }
    } else {
        nLine1 = 0;
        nLine2 = -1;
    }

    // The comparison form has served: its memory goes before the new text is written.
    combined.reset();

    // The dump folder, which is current, as a whole path: the names move after the task has left it.
    // A folder whose name code page 1251 cannot hold (reached through a link) gives no path that
    // names it, and the task fails before it writes anything.
    bool bExactHere = false;
    const std::string strHere = platform::GetCurrentDirectory(bExactHere);
    StagedChange& change = task.m_staged;
    change = StagedChange();
    change.strModule = strModule;
    change.strNewText = strModule + "1";
    change.strLoadCopy = LoadCopyName(strModule);
    change.strBackup = strModule + "0";
    change.strModulePath = InFolder(strHere, change.strModule);
    change.strNewTextPath = InFolder(strHere, change.strNewText);
    change.strLoadCopyPath = InFolder(strHere, change.strLoadCopy);
    change.strBackupPath = InFolder(strHere, change.strBackup);
    change.bKeepBackup = HasBackupOfThisRun(task, strModule);
    CModuleWriter writer(text);
    if (!bExactHere || !writer.Create(change.strNewTextPath)) {
        report(MsgIconError, "Ошибка создания файла\n" + change.strNewText);
        return false;
    }
    // The new text and its load copy are written together from the bytes in memory; nothing goes to
    // disk until the batch is committed, then every file of the batch goes to disk, and only then do
    // names move, in this order: the module to its backup copy's name (the module as it was keeps a
    // name throughout), the load copy, the new text to the module's name. So a module that holds
    // its new text always has the load copy of it: a kill between two steps never leaves a module
    // that the next run finds patched with no load copy to load.
    change.nFirstStep = batch.Steps();
    const auto giveUp = [&batch, &change] {
        // What this task staged goes; the steps of other tasks before it stay.
        batch.Truncate(change.nFirstStep);
        platform::DeleteFile(change.strNewTextPath);
    };
    if (!change.bKeepBackup)
        batch.StageMove(change.strModulePath, change.strBackupPath, false);
    change.nLoadStep = batch.Steps();
    std::FILE* pLoadCopy = batch.Stage(change.strLoadCopyPath, platform::NameRule::OwnEntry, change.strModulePath);
    if (pLoadCopy == nullptr) {
        writer.Close();
        giveUp();
        report(MsgIconError, FormatWithText("Ошибка создания копии файла:\n%s\n", change.strLoadCopy));
        return false;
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
    const bool bWritten = writer.Close();
    if (!bWritten || writer.CopyFailed()) {
        giveUp();
        report(MsgIconError, bWritten ? FormatWithText("Ошибка создания копии файла:\n%s\n", change.strLoadCopy)
                                      : "Ошибка создания файла\n" + change.strNewText);
        return false;
    }
    platform::Sleep(100);
    change.nModuleStep = batch.Steps();
    batch.StageMove(change.strNewTextPath, change.strModulePath, true);
    platform::Sleep(100);
    platform::Sleep(100);
    return true;
}

// After the commit of the batch that holds the change: true when the change is in place. Otherwise
// the failure is reported and what was done of the change is undone; a change whose steps never
// came (another file of the batch failed first) is reported as not made.
bool SettleChange(const StagedChange& change, const platform::CReplacementBatch& batch, const Reporter& report)
{
    const std::size_t nDone = batch.Done();
    if (nDone > change.nModuleStep)
        return true;
    const std::size_t nFailed = batch.Failed();
    if (nFailed < change.nFirstStep || nFailed > change.nModuleStep)
        report(MsgIconError, "Ошибка: вставка не сохранена, не удалось сохранить другой файл задания\n" + change.strModule);
    else if (nFailed == change.nModuleStep && nDone < change.nModuleStep)
        report(MsgIconError, "Ошибка создания файла\n" + change.strNewText);  // not on disk
    else if (nFailed == change.nModuleStep)
        report(MsgIconError, FormatWithText("Ошибка: нельзя переименовать файл\n%s", change.strNewText));
    else if (nFailed == change.nLoadStep)
        report(MsgIconError, FormatWithText("Ошибка создания копии файла:\n%s\n", change.strLoadCopy));
    else
        report(MsgIconError, FormatWithText("Ошибка: нельзя переименовать файл\n%s", change.strModule));
    platform::DeleteFile(change.strNewTextPath);
    if (!change.bKeepBackup && nDone > change.nFirstStep &&
        !platform::MoveFile(change.strBackupPath, change.strModulePath)) {
        // The module is then only under the backup copy's name; that it could not be put back is a
        // fault of its own, told with both names.
        report(MsgIconError,
               FormatWithTwoTexts("Ошибка: нельзя переименовать файл\n%s\nв\n%s", change.strBackup, change.strModule));
    }
    if (nDone > change.nLoadStep) {
        // The load copy of a change that did not happen goes: a module put back from its backup copy
        // has none, as after a rollback; one that keeps the job's earlier text (its own rename is
        // what failed, so it is that text still) gets the copy of that text again.
        if (!change.bKeepBackup ||
            !platform::CopyFileReplacing(change.strModulePath, change.strLoadCopyPath, platform::NameRule::OwnEntry))
            platform::DeleteFile(change.strLoadCopyPath);
    }
    return false;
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

namespace {

Reporter TaskReporter(InsertTask& task, IUiServices& ui)
{
    return [&task, &ui](unsigned nIcon, const std::string& strMessage) {
        if (task.m_bHidden)
            task.m_strLog += strMessage + "\n";
        else
            ui.MessageBox(strMessage, nIcon);
    };
}

}  // namespace

void InsertTask::EndTask()
{
    m_strElapsed = FormatElapsed(platform::CalendarSeconds() - m_tStart);
    if (m_bHidden)
        m_strLog += "Завершено (" + m_strElapsed + "), статус: " + m_strStatus + "\n";
}

void InsertTask::EndWithoutApplying()
{
    m_tStart = platform::CalendarSeconds();
    m_strStatus = kStatusFailed;
    m_bHashFound = false;
    m_strHash.clear();
    EndTask();
}

bool InsertTask::StageInsertTask(IUiServices& ui, platform::CReplacementBatch& batch)
{
    // The dump folder must be current: a relative module name resolves there, and a module of the
    // same name elsewhere (in the start directory) must never be patched in its place.
    const bool bInDumpDir = platform::SetCurrentDirectory(m_strDumpDir);
    m_tStart = platform::CalendarSeconds();
    const std::string strDate = platform::FormatLocalTime(m_tStart, "%B %d, %Y");
    CWaitCursor waitCursor(ui);

    const std::string strNorm1 = NormalizeText(m_strSearch1);
    const std::string strNorm2 = NormalizeText(m_strSearch2);
    m_strHash = ModuleFingerprint(m_strCode);
    m_strFile = Trim(m_strFile);
    if (m_strFile.empty())
        m_strFile = kRequiredField;
    m_strStatus = kStatusFailed;
    m_bHashFound = false;

    const bool bStaged = PatchModule(*this, strNorm1, strNorm2, strDate, bInDumpDir, batch, TaskReporter(*this, ui));
    platform::SetCurrentDirectory(m_strStartDir);
    if (!bStaged)
        EndTask();
    return bStaged;
}

void InsertTask::EndStagedTask(IUiServices& ui, const platform::CReplacementBatch& batch)
{
    if (SettleChange(m_staged, batch, TaskReporter(*this, ui))) {
        if (!m_staged.bKeepBackup && m_pBackedUp != nullptr)
            m_pBackedUp->insert(m_staged.strModule);
        m_strStatus = kStatusDone;
    }
    EndTask();
}

void InsertTask::ApplyInsertTask(IUiServices& ui)
{
    platform::CReplacementBatch batch;
    if (StageInsertTask(ui, batch)) {
        CWaitCursor waitCursor(ui);
        batch.Commit();
        EndStagedTask(ui, batch);
    }
}
