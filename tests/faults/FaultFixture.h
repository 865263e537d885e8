// What the runs of the fault campaigns share: a start directory made current with a dump folder in
// it, headless services of their own, and the texts of the module files they patch.
#pragma once

#include <cstdint>
#include <string>

#include "ui/MyZarnellDlg.h"
#include "tests/faults/FaultCampaign.h"
#include "tests/support/TestSupport.h"
#include "ui/headless/HeadlessUi.h"

namespace faulttest {

// A 1251 text as a module file in the Designer's form: UTF-8 with the byte-order mark.
std::string DesignerModule(const std::string& strCp1251);

// The marker line of a code block as an application at tTime writes it, with its line end.
std::string MarkerLine(const std::string& strCode, std::int64_t tTime);

// A file's bytes, "<missing>" when it does not exist.
std::string Bytes(const std::string& strPath);

// Appends a broken promise to strBroken when bHolds is false.
void Promise(bool bHolds, const std::string& strWhat, std::string& strBroken);

class CFolderRun : public CFaultRun {
protected:
    CFolderRun();
    ~CFolderRun() override;

    std::string Start(const std::string& strName) const { return m_start.File(strName); }
    std::string Dump(const std::string& strName) const { return m_strDump + "\\" + strName; }
    const std::string& DumpDir() const { return m_strDump; }
    const std::string& StartDir() const { return m_start.Path(); }

    // The message boxes shown during the run, for Outcome::strSeen.
    std::string ShownBoxes() const;
    // True when the last message box shown holds exactly strText with the icon nIcon.
    bool LastBoxIs(const std::string& strText, unsigned nIcon) const;

    CHeadlessUi m_ui;

private:
    testsupport::CTempDir m_start{"faults"};
    testsupport::CCurrentDir m_current{m_start.Path()};
    std::string m_strDump;
    IUiServices* m_pPreviousUi = nullptr;
};

// The main dialog object without a window, started in the start directory from a project file
// "Zarnell.ini" there whose dump folder is the run's and whose infobase is "base\1Cv8.1CD" of the
// start directory. In a pipeline (bPipeline) the run log "Zarnell.txt" is open and the operations
// get the run log as their channel, as RunAll has them; otherwise the operation runs as from its
// button.
class CDialogRun : public CFolderRun {
protected:
    explicit CDialogRun(bool bPipeline, const std::string& strExtraProject = std::string());

    // Closes the run log and gives its text (1251, CR LF as LF).
    std::string LogText();
    // The project file is whole: as it was before the run, or exactly what the store holds now.
    void ProjectPromise(Outcome& outcome) const;
    std::string Infobase() const { return Start("base\\1Cv8.1CD"); }
    // The dialog's context, with the channel of the run (the run log in a pipeline).
    JobContext Context();
    // Job 2 on the ticked tasks, as the run starts it.
    JobOutcome JobInsert();

    const bool m_bPipeline;
    CMyZarnellDlg m_dlg;
    // What the operation of the run returned.
    JobOutcome m_last;
    std::string m_strProjectBefore;

private:
    std::string m_strLog;
    bool m_bLogRead = false;
};

}  // namespace faulttest
