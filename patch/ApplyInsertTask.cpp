#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

#include "base/FormatElapsed.h"
#include "patch/Fingerprint.h"
#include "patch/InsertTask.h"
#include "patch/InsertionPlace.h"
#include "patch/ModuleText.h"
#include "platform/Codepage.h"
#include "platform/ModuleFileNames.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/ReplacementBatch.h"
#include "base/TextValues.h"

namespace {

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
           platform::GetFileKind(platform::BackupCopyName(strModule)) == platform::FileKind::Regular;
}

// A name in strFolder as a whole path.
std::string InFolder(const std::string& strFolder, const std::string& strName)
{
    const bool bEndsInSeparator = strFolder.empty() || platform::IsPathSeparator(strFolder.back());
    return bEndsInSeparator ? strFolder + strName : strFolder + "\\" + strName;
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

using Reporter = std::function<void(unsigned nIcon, const std::string& strMessage)>;
using StepState = platform::CReplacementBatch::StepState;

bool IsFailure(StepState state)
{
    return state == StepState::NotOnDisk || state == StepState::NotMoved;
}

// The module of the task read whole, or false (reported) when it is not one to patch. Only a
// regular file is a module: a folder, a pipe or a device would abort, hang or exhaust the program
// when read.
bool ReadModule(const std::string& strModule, bool bInDumpDir, CModuleText& text, const Reporter& report)
{
    if (!bInDumpDir || !IsBareName(strModule) || platform::GetFileKind(strModule) != platform::FileKind::Regular ||
        !text.Read(strModule)) {
        report(MsgIconError, "Ошибка открытия файла:\n" + strModule);
        return false;
    }
    return true;
}

// The verdict of the place as the task reports it: true when the block is to be inserted.
bool ReportPlace(InsertTask& task, const InsertionPlace& place, const Reporter& report)
{
    if (place.bFingerprintElsewhere)
        report(MsgIconInformation, "Найден хэш " + task.m_strHash + ", но не перед блоком задания: вставка выполняется");
    switch (place.verdict) {
    case InsertionPlace::Verdict::InPlace:
        report(MsgIconInformation, kHashFoundPrefix + task.m_strHash);
        task.SetStatus(project::TaskStatus::Success);
        task.m_bHashFound = true;
        return false;
    case InsertionPlace::Verdict::NoAnchor1:
        report(MsgIconError, "Ошибка: не найдена строка 1");
        return false;
    case InsertionPlace::Verdict::NoAnchor2:
        report(MsgIconError, "Ошибка: не найдена строка 2");
        return false;
    case InsertionPlace::Verdict::AnchorsReversed: {
        char szMessage[160];
        std::snprintf(szMessage, sizeof szMessage, "Ошибка: нельзя вставить после строки %d и перед строкой %d",
                      static_cast<int>(place.nLine1), static_cast<int>(place.nLine2));
        report(MsgIconError, szMessage);
        return false;
    }
    case InsertionPlace::Verdict::Insert:
        break;
    }
    return true;
}

// The new text of the module: its lines before the place, the marker line and the block, its lines
// after the place.
void WriteNewText(const CModuleText& text, const InsertionPlace& place, const std::string& strMarkerLine,
                  const std::string& strCode, CModuleWriter& writer)
{
    std::size_t nPos = 0;
    ModuleLine line;
    long long nNumber = 0;
    while (nNumber < place.nLine1 && text.NextLine(nPos, line)) {
        ++nNumber;
        writer.WriteLine(line);
    }
    writer.WriteText(strMarkerLine + "\r\n");
    writer.WriteText(strCode + "\r\n");
    if (place.nLine2 >= 0) {
        while (text.NextLine(nPos, line)) {
            ++nNumber;
            if (nNumber >= place.nLine2)
                writer.WriteLine(line);
        }
    }
}

// The module's family as the change names it, whole paths in the dump folder strHere.
StagedChange ChangeOf(const InsertTask& task, const std::string& strHere)
{
    StagedChange change;
    const platform::ModuleFamily names = platform::ModuleFamilyOf(task.m_strFile);
    change.strModule = names.strModule;
    change.strNewText = names.strNewText;
    change.strLoadCopy = names.strLoadCopy;
    change.strBackup = names.strBackupCopy;
    change.strModulePath = InFolder(strHere, change.strModule);
    change.strNewTextPath = InFolder(strHere, change.strNewText);
    change.strLoadCopyPath = InFolder(strHere, change.strLoadCopy);
    change.strBackupPath = InFolder(strHere, change.strBackup);
    change.bKeepBackup = HasBackupOfThisRun(task, task.m_strFile);
    return change;
}

// Writes the new text and its load copy and stages the moving of names in batch. The change, or
// nothing (reported, and nothing of it left in the batch or the folder) on a failure.
std::optional<StagedChange> StageChange(const InsertTask& task, const CModuleText& text, const InsertionPlace& place,
                                        const std::string& strDate, platform::CReplacementBatch& batch,
                                        const Reporter& report)
{
    // The dump folder, which is current, as a whole path: the names move after the task has left it.
    // A folder whose name code page 1251 cannot hold (reached through a link) gives no path that
    // names it, and the task fails before it writes anything.
    bool bExactHere = false;
    StagedChange change = ChangeOf(task, platform::GetCurrentDirectory(bExactHere));
    // The new text takes the module's place, so a module its owner may not write is not replaced, and
    // the new text gets the module's permissions before it holds a byte.
    if (!platform::MayReplaceFile(change.strModulePath)) {
        report(MsgIconError, "Ошибка создания файла\n" + task.m_strFile);
        return std::nullopt;
    }
    CModuleWriter writer(text);
    if (!bExactHere || !writer.Create(change.strNewTextPath, change.strModulePath)) {
        report(MsgIconError, "Ошибка создания файла\n" + change.strNewText);
        return std::nullopt;
    }
    // The new text and its load copy are written together from the bytes in memory; nothing goes to
    // disk until the batch is committed, then every file of the batch goes to disk, and only then do
    // names move, in this order: the module to its backup copy's name (the module as it was keeps a
    // name throughout), the load copy, the new text to the module's name. So a module that holds
    // its new text always has the load copy of it: a kill between two steps never leaves a module
    // that the next run finds patched with no load copy to load.
    const auto giveUp = [&batch, &change] {
        // What this task staged goes; the steps of other tasks stay.
        batch.Forget(change.backupStep);
        batch.Forget(change.loadStep);
        // The new text that did not take the module's name is the program's own leftover.
        static_cast<void>(platform::DeleteFile(change.strNewTextPath));
    };
    if (!change.bKeepBackup)
        change.backupStep = batch.StageMove(change.strModulePath, change.strBackupPath, false);
    const platform::CReplacementBatch::StagedFile loadCopy =
        batch.Stage(change.strLoadCopyPath, platform::NameRule::OwnEntry, change.strModulePath);
    change.loadStep = loadCopy.step;
    if (loadCopy.pFile == nullptr) {
        writer.Close();
        giveUp();
        report(MsgIconError, FormatWithText("Ошибка создания копии файла:\n%s\n", change.strLoadCopy));
        return std::nullopt;
    }
    writer.CopyTo(loadCopy.pFile);
    WriteNewText(text, place, LeadingWhitespace(task.m_strCode) + "//" + task.m_strHash + "  " + strDate,
                 task.m_strCode, writer);
    // A new text that could not be written whole must never take the module's place.
    const bool bWritten = writer.Close();
    if (!bWritten || writer.CopyFailed()) {
        giveUp();
        report(MsgIconError, bWritten ? FormatWithText("Ошибка создания копии файла:\n%s\n", change.strLoadCopy)
                                      : "Ошибка создания файла\n" + change.strNewText);
        return std::nullopt;
    }
    // The three pauses of a task are part of how long job 2 is known to take (300 ms a task, which
    // bench_pauses and bench_pipeline measure), and they stay for that alone: no file waits for
    // them. No name moves here any more (the names move at the commit, once every file is on
    // disk), a rename is one step that needs no settling time, and on a file system that keeps
    // whole seconds no pause this short would part two time stamps anyway.
    platform::Sleep(100);  // once the new text and its load copy are closed
    change.moduleStep = batch.StageMove(change.strNewTextPath, change.strModulePath, true);
    platform::Sleep(100);  // where the old backup copy was removed: the commit's move replaces it
    platform::Sleep(100);  // before the names move, which now is at the commit
    return change;
}

// The steps from opening the module to the staging of its change in batch: the change, or nothing
// when the task ended without one (its block in place, or a failure, reported).
std::optional<StagedChange> PatchModule(InsertTask& task, const std::string& strNorm1, const std::string& strNorm2,
                                        const std::string& strDate, bool bInDumpDir,
                                        platform::CReplacementBatch& batch, const Reporter& report)
{
    CModuleText text;
    if (!ReadModule(task.m_strFile, bInDumpDir, text, report))
        return std::nullopt;
    const InsertionPlace place = FindInsertionPlace(text, strNorm1, strNorm2, task.m_strHash, task.m_strCode);
    if (!ReportPlace(task, place, report))
        return std::nullopt;
    return StageChange(task, text, place, strDate, batch, report);
}

// After the commit of the batch that holds the change: true when the change is in place. Otherwise
// the failure is reported and what was done of the change is undone; a change whose steps never
// came (another file of the batch failed first) is reported as not made.
bool SettleChange(const StagedChange& change, const platform::CReplacementBatch& batch, const Reporter& report)
{
    const StepState module = batch.State(change.moduleStep);
    if (module == StepState::Done)
        return true;
    const StepState load = batch.State(change.loadStep);
    const StepState backup = batch.State(change.backupStep);
    if (!IsFailure(module) && !IsFailure(load) && !IsFailure(backup))
        report(MsgIconError, "Ошибка: вставка не сохранена, не удалось сохранить другой файл задания\n" + change.strModule);
    else if (module == StepState::NotOnDisk)
        report(MsgIconError, "Ошибка создания файла\n" + change.strNewText);
    else if (module == StepState::NotMoved)
        report(MsgIconError, FormatWithText("Ошибка: нельзя переименовать файл\n%s", change.strNewText));
    else if (IsFailure(load))
        report(MsgIconError, FormatWithText("Ошибка создания копии файла:\n%s\n", change.strLoadCopy));
    else
        report(MsgIconError, FormatWithText("Ошибка: нельзя переименовать файл\n%s", change.strModule));
    // The new text that did not take the module's name is the program's own leftover.
    static_cast<void>(platform::DeleteFile(change.strNewTextPath));
    if (backup == StepState::Done && !platform::MoveFile(change.strBackupPath, change.strModulePath)) {
        // The module is then only under the backup copy's name; that it could not be put back is a
        // fault of its own, told with both names.
        report(MsgIconError,
               FormatWithTwoTexts("Ошибка: нельзя переименовать файл\n%s\nв\n%s", change.strBackup, change.strModule));
    }
    if (load == StepState::Done) {
        // The load copy of a change that did not happen goes: a module put back from its backup copy
        // has none, as after a rollback; one that keeps the job's earlier text (its own rename is
        // what failed, so it is that text still) gets the copy of that text again.
        if (!change.bKeepBackup ||
            !platform::CopyFileReplacing(change.strModulePath, change.strLoadCopyPath, platform::NameRule::OwnEntry))
            // A load copy that cannot be removed is what the message above already tells.
            static_cast<void>(platform::DeleteFile(change.strLoadCopyPath));
    }
    return false;
}

}  // namespace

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

void InsertTask::EndTask(std::int64_t tStart)
{
    m_strElapsed = FormatElapsed(platform::CalendarSeconds() - tStart);
    if (m_bHidden)
        m_strLog += "Завершено (" + m_strElapsed + "), статус: " + m_strStatus + "\n";
}

void InsertTask::SetStatus(project::TaskStatus status)
{
    m_status = status;
    m_strStatus = project::StatusText(status);
}

void InsertTask::EndWithoutApplying()
{
    const std::int64_t tStart = platform::CalendarSeconds();
    SetStatus(project::TaskStatus::Error);
    m_bHashFound = false;
    m_strHash.clear();
    EndTask(tStart);
}

std::optional<StagedChange> InsertTask::StageInsertTask(IUiServices& ui, platform::CReplacementBatch& batch)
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
    SetStatus(project::TaskStatus::Error);
    m_bHashFound = false;

    std::optional<StagedChange> change =
        PatchModule(*this, strNorm1, strNorm2, strDate, bInDumpDir, batch, TaskReporter(*this, ui));
    // Back to the start folder as far as it goes; the task's files were named in full.
    static_cast<void>(platform::SetCurrentDirectory(m_strStartDir));
    if (change)
        change->tTaskStart = tStart;
    else
        EndTask(tStart);
    return change;
}

void InsertTask::EndStagedTask(IUiServices& ui, const StagedChange& change, const platform::CReplacementBatch& batch)
{
    if (SettleChange(change, batch, TaskReporter(*this, ui))) {
        if (!change.bKeepBackup && m_pBackedUp != nullptr)
            m_pBackedUp->insert(change.strModule);
        SetStatus(project::TaskStatus::Success);
    }
    EndTask(change.tTaskStart);
}

void InsertTask::ApplyInsertTask(IUiServices& ui)
{
    platform::CReplacementBatch batch;
    if (const std::optional<StagedChange> change = StageInsertTask(ui, batch)) {
        CWaitCursor waitCursor(ui);
        // What the task's steps came to is read from their states. False with every step done is
        // a folder not synced: every file is whole, and there is no message for it.
        static_cast<void>(batch.Commit());
        EndStagedTask(ui, *change, batch);
    }
}
