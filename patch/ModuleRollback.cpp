#include "patch/ModuleRollback.h"

#include <cstdio>

#include "patch/InsertTask.h"
#include "platform/Codepage.h"
#include "platform/ModuleFileNames.h"
#include "platform/Platform.h"

namespace patch {

bool RestoreModuleFromBackup(const std::string& strModule, std::string& strError)
{
    const std::string strBackup = platform::BackupCopyName(strModule);
    int nCause = platform::causeAccessDenied;
    // Only a regular file is a backup copy: a folder of that name would otherwise take the place of
    // the module, which is removed first.
    bool bRestored = false;
    if (platform::GetFileKind(strBackup) == platform::FileKind::Regular) {
        // What the move below finds tells whether the module went.
        static_cast<void>(platform::DeleteFile(strModule));
        platform::Sleep(100);
        bRestored = platform::MoveFile(strBackup, strModule, &nCause);
    }
    if (!bRestored) {
        char szCause[32];
        std::snprintf(szCause, sizeof szCause, "%d", nCause);
        strError = "Не могу переименовать файл:\n" + strModule + "\n ошибка = " + szCause + "\n";
        return false;
    }
    // The load copy holds the change just undone; left in place, job 3 would load it. A name
    // without ".txt" may be its own load copy name, and then the module stays.
    const std::string strLoadCopy = platform::LoadCopyName(strModule);
    const bool bOwnName = platform::UpperCase1251(strModule) == strLoadCopy;
    if (!bOwnName && !platform::DeleteFile(strLoadCopy) &&
        platform::GetFileKind(strLoadCopy) != platform::FileKind::Missing) {
        strError = "Не могу удалить файл:\n" + strLoadCopy + "\n";
        return false;
    }
    return true;
}

}  // namespace patch

void InsertTask::RollbackModuleFile(IUiServices& ui)
{
    SetStatus(project::TaskStatus::None);

    // Without the dump folder current, a backup copy of the same name in another folder would be
    // put back in its place: nothing is restored then, and the user is told so, since a rollback
    // that shows nothing reads as done.
    if (!platform::SetCurrentDirectory(m_strDumpDir)) {
        ui.MessageBox("Не могу открыть папку:\n" + m_strDumpDir + "\n", MsgOk);
    } else if (platform::GetFileKind(platform::BackupCopyName(m_strFile)) != platform::FileKind::Missing) {
        // A module that was never patched has no backup copy, and nothing to put back.
        std::string strError;
        if (!patch::RestoreModuleFromBackup(m_strFile, strError))
            ui.MessageBox(strError, MsgOk);
    }
    // Back to the start folder as far as it goes; the files were named in full.
    static_cast<void>(platform::SetCurrentDirectory(m_strStartDir));
}
