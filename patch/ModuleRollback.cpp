#include <cstdio>

#include "patch/InsertTask.h"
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
        if (platform::FileExists(strBackup)) {
            platform::DeleteFile(m_strFile);
            platform::Sleep(100);
            int nCause = 0;
            if (!platform::MoveFile(strBackup, m_strFile, &nCause)) {
                char szCause[32];
                std::snprintf(szCause, sizeof szCause, "%d", nCause);
                ui.MessageBox("Не могу переименовать файл\n" + strBackup + "\n ошибка = " + szCause + "\n", MsgOk);
            }
        }
    }
    platform::SetCurrentDirectory(m_strStartDir);
}
