// What a job, a rollback or a tool of the main dialog works with, handed to it explicitly: the
// settings, the project store, the state of the run, the channel it reports through and the
// window services.
//
// Reporting rule: while a pipeline runs and no job has failed, m_bJobOk is true and an operation
// writes its texts to the run log without any message box, and a failure clears m_bJobOk; started
// by its own button (m_bJobOk false) an operation saves the project first and ends with a message
// box.
#pragma once

#include <string>

#include "project/IniFile.h"
#include "project/ProjectSettings.h"
#include "seam/WindowSeam.h"

// The state of one run of the program that the operations share.
struct RunState {
    std::string m_strCmdLine;       // box 1009 "Командная строка"
    std::string m_strElapsed;       // box 1012
    std::string m_strStartDir;      // current directory at start-up
    std::string m_strProjectFile;   // the project file's name, relative to m_strStartDir
    std::string m_strInfobaseCopy;  // the infobase copy this run made, empty before
    bool m_bJobOk = false;          // a pipeline runs and no job has failed yet
    bool m_bBatch = false;          // the unattended run
    int m_nExitCode = 0;
    bool m_bNoChanges = false;      // job 2 changed no module
    // A Designer job that the configuration rollback answers for (0, 3, 4, 5) has started on the
    // infobase in this pipeline: from then on a failure needs the rollback. Before it, a failed
    // job has changed nothing.
    bool m_bRollbackNeeded = false;
    // The infobase copy of this run was made while a load was waiting for its update (see
    // designer::IsUpdatePending): restoring the copy brings that state back.
    bool m_bCopyPendingUpdate = false;
};

// What an operation asks of the dialog that started it. Implemented by the main dialog; tests of a
// subsystem may implement it themselves.
class IJobReporter {
public:
    virtual ~IJobReporter() = default;
    // A text for the run log (only written while a pipeline runs).
    virtual void WriteLog(const std::string& strText) = 0;
    // Shows the members (settings and boxes) in the window; nothing without one.
    virtual void ShowMembers() = 0;
    // Repaints box 1009 at once, so a text shown before a long step is seen during it.
    virtual void RedrawCommandLine() = 0;
    // The operation was started by its button: the controls' values are taken and the project saved.
    virtual void TakeControlsAndSave() = 0;
};

struct JobContext {
    ProjectSettings& settings;
    CIniFile& store;
    RunState& run;
    IJobReporter& reporter;
    IUiServices& ui;

    // Box 1009 shows strText (redrawn at once outside a pipeline), then a short pause lets the
    // window catch up.
    void ShowCommandText(const std::string& strText) const;
    // The end of an operation by the reporting rule: the log (a failure clears m_bJobOk) or a
    // message box with the warning (failure) or information icon.
    void ReportResult(bool bFailed, const std::string& strText) const;
    // Started by its button: the project is saved first.
    void SaveIfStartedByButton() const;
};
