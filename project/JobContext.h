// What a job, a rollback or a tool of the main dialog works with, handed to it explicitly: the
// settings, the project store, the state of the run, the channel it reports through, the window
// services, and the infobase the settings name.
//
// Reporting rule: whoever starts an operation says once, in the context's channel, where it reports.
// Started by the pipeline (ReportChannel::RunLog) an operation writes its texts to the run log
// without any message box; started by its own button (ReportChannel::MessageBox) it saves the
// project first and ends with a message box. Either way it returns its outcome (JobOutcome), which
// is what its caller decides by; the pipeline keeps "failed so far" itself.
#pragma once

#include <string>

#include "project/IniFile.h"
#include "project/Infobase.h"
#include "project/JobOutcome.h"
#include "project/ProjectSettings.h"
#include "seam/WindowSeam.h"

// The state of one run of the program that the operations share.
struct RunState {
    std::string m_strCmdLine;       // box 1009 "Командная строка"
    std::string m_strElapsed;       // box 1012
    std::string m_strStartDir;      // current directory at start-up
    std::string m_strProjectFile;   // the project file's name, relative to m_strStartDir
    std::string m_strInfobaseCopy;  // the infobase copy this run made, empty before
    bool m_bBatch = false;          // the unattended run
    int m_nExitCode = 0;
    bool m_bNoChanges = false;      // job 2 changed no module
    // Job 1 succeeded in this pipeline: the dump folder shows what the configuration holds now.
    // Only then does "every block in place" mean that the configuration needs no change.
    bool m_bDumped = false;
    // A Designer job that the configuration rollback answers for (0, 3, 4, 5) has started on the
    // infobase in this pipeline: from then on a failure needs the rollback. Before it, a failed
    // job has changed nothing.
    bool m_bRollbackNeeded = false;
    // The infobase copy of this run was made while a load was waiting for its update (see
    // designer::IsUpdatePending): restoring the copy brings that state back.
    bool m_bCopyPendingUpdate = false;
    // The settings given on the command line for this run ("--set"), in their order.
    SettingOverrides m_overrides;
};

// What an operation asks of the dialog that started it. Implemented by the main dialog; tests of a
// subsystem may implement it themselves.
class IJobReporter {
public:
    virtual ~IJobReporter() = default;
    // A text for the run log (written only while the log is open).
    virtual void WriteLog(const std::string& strText) = 0;
    // Shows the members (settings and boxes) in the window; nothing without one.
    virtual void ShowMembers() = 0;
    // Repaints box 1009 at once, so a text shown before a long step is seen during it.
    virtual void RedrawCommandLine() = 0;
    // The operation was started by its button: the controls' values are taken and the project saved.
    virtual void TakeControlsAndSave() = 0;
};

// Where an operation reports: set by whoever starts it, never inferred from the state of the run.
enum class ReportChannel {
    MessageBox,  // started by its button: the project is saved first, the end is a message box
    RunLog,      // started by the pipeline: texts go to the run log, no message box is shown
};

struct JobContext {
    ProjectSettings& settings;
    CIniFile& store;
    RunState& run;
    IJobReporter& reporter;
    IUiServices& ui;
    // Parsed from settings.c_path_1cd when the operation took its settings; whoever changes the
    // settings during an operation (taking the controls) parses it again.
    const IInfobase& infobase;
    ReportChannel channel = ReportChannel::MessageBox;

    bool InPipeline() const { return channel == ReportChannel::RunLog; }

    // Box 1009 shows strText (redrawn at once outside a pipeline), then a short pause lets the
    // window catch up.
    void ShowCommandText(const std::string& strText) const;
    // The end of an operation by the reporting rule: outcome's text goes to the log, or into a
    // message box with the warning (failure) or information icon. Returns the outcome.
    [[nodiscard]] JobOutcome ReportResult(const JobOutcome& outcome) const;
    // Started by its button: the project is saved first.
    void SaveIfStartedByButton() const;
};
