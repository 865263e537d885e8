// InsertTask: one insertion task and the state of its last application.
//
// Job 2 applies one task after another on the same object, without a window: m_bHidden stays set
// and the messages collect in m_strLog. The task editor (CInsertDlg) is an InsertTask with a window,
// which clears m_bHidden so that the task reports in message boxes.
#pragma once

#include <string>
#include <vector>

#include "seam/WindowSeam.h"

struct InsertTask {
    // Applies the task to its module file in the dump folder m_strDumpDir: the fingerprint test,
    // the anchors, the new text, the backup copy (name + "0") and the load copy (".LOAD"). Sets
    // m_strHash, m_bHashFound, m_strStatus ("успех" or "ошибка") and m_strElapsed.
    void ApplyInsertTask(IUiServices& ui);
    // Puts the module file back from its backup copy in the dump folder.
    void RollbackModuleFile(IUiServices& ui);

    std::string m_strStartDir;
    std::string m_strDumpDir;
    std::string m_strFile;
    std::string m_strSearch1;
    std::string m_strSearch2;
    std::string m_strCode;
    int m_bActive = 0;  // int: exchanged with check box 1015
    std::string m_strLog;
    bool m_bHidden = true;
    bool m_bHashFound = false;
    std::string m_strHash;
    std::string m_strStatus;
    std::string m_strElapsed;

    // Set by job 2 for the whole of its run: the first application to a module makes its backup
    // copy, later ones in the same run keep it, so a rollback gives back the module as it was before
    // the job. m_aBackedUp names the modules whose backup copy this run made.
    bool m_bKeepFirstBackup = false;
    std::vector<std::string> m_aBackedUp;
    // Set by job 2 too: the folder's sync after the renames is left to the job, which makes it once
    // for all its tasks (each task's files are on disk before their names move all the same).
    bool m_bFolderSyncByJob = false;
};

// The load copy of a module: its name upper-cased by the code page 1251 rules, with the final ".TXT"
// made ".LOAD" (a ".TXT" elsewhere in the name stays). A name without a final ".TXT" gets "_LOAD"
// appended instead, a name no module's ".LOAD" copy can have.
std::string LoadCopyName(const std::string& strModule);
