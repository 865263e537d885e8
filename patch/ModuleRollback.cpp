#include <cstdio>

#include "patch/InsertTask.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"

void InsertTask::RollbackModuleFile(IUiServices& ui)
{
    m_strStatus.clear();

    // Without the dump folder current, a backup copy of the same name in another folder would be
    // put back in its place: nothing is restored then, and the user is told so, since a rollback
    // that shows nothing reads as done.
    if (!platform::SetCurrentDirectory(m_strDumpDir)) {
        ui.MessageBox("Не могу открыть папку:\n" + m_strDumpDir + "\n", MsgOk);
    } else {
        const std::string strBackup = m_strFile + "0";
        const platform::FileKind kind = platform::GetFileKind(strBackup);
        if (kind != platform::FileKind::Missing) {
            int nCause = platform::causeAccessDenied;
            // Only a regular file is a backup copy: a folder of that name never replaces the module.
            bool bRestored = false;
            if (kind == platform::FileKind::Regular) {
                platform::DeleteFile(m_strFile);
                platform::Sleep(100);
                bRestored = platform::MoveFile(strBackup, m_strFile, &nCause);
            }
            if (!bRestored) {
                char szCause[32];
                std::snprintf(szCause, sizeof szCause, "%d", nCause);
                ui.MessageBox("Не могу переименовать файл\n" + strBackup + "\n ошибка = " + szCause + "\n", MsgOk);
            } else {
                // The load copy holds the change just undone; left in place, job 3 would load it. A
                // name without ".txt" may be its own load copy name, and then the module stays.
                const std::string strLoadCopy = LoadCopyName(m_strFile);
                const bool bOwnName = platform::UpperCase1251(m_strFile) == strLoadCopy;
                if (!bOwnName && !platform::DeleteFile(strLoadCopy) &&
                    platform::GetFileKind(strLoadCopy) != platform::FileKind::Missing)
                    ui.MessageBox("Не могу удалить файл:\n" + strLoadCopy + "\n", MsgOk);
            }
        }
    }
    platform::SetCurrentDirectory(m_strStartDir);
}
