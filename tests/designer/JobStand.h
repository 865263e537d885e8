// What the Designer tests start the jobs with instead of the main dialog: the settings, the project
// store, the state of the run, a reporter that keeps what it is told, and the window services of
// the test. Each operation is handed a context whose channel is the one the test chose (the run
// log after BeginPipeline, the message box otherwise), as the pipeline or a button would hand it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "project/IniFile.h"
#include "project/JobContext.h"
#include "project/ProjectFile.h"
#include "project/ProjectSettings.h"

namespace designertest {

// Keeps the log's text as the run log writes its file (every LF as CR LF) while the log is open,
// the command line box as it was last shown, and what was asked of the window.
class CTestReporter : public IJobReporter {
public:
    CTestReporter(ProjectSettings& settings, RunState& run, CIniFile& store)
        : m_settings(settings), m_run(run), m_store(store)
    {
    }

    void WriteLog(const std::string& strText) override;
    void ShowMembers() override { m_strShownCmdLine = m_run.m_strCmdLine; }
    void RedrawCommandLine() override { m_aRedrawn.push_back(m_strShownCmdLine); }
    // No controls to take: the project is saved from the members, as the dialog saves it.
    void TakeControlsAndSave() override;

    bool m_bLogOpen = false;
    std::string m_strLog;           // the log's bytes since it was opened
    std::string m_strShownCmdLine;  // box 1009 as ShowMembers left it
    std::vector<std::string> m_aRedrawn;  // box 1009's text at each redraw at once
    int m_nSaves = 0;

private:
    ProjectSettings& m_settings;
    RunState& m_run;
    CIniFile& m_store;
};

class CJobStand : public ProjectSettings, public RunState {
public:
    explicit CJobStand(IUiServices& ui) : m_ui(ui) {}

    // The context of an operation started the way the stand is set (m_channel), with the infobase
    // of c_path_1cd parsed as the operation starts.
    JobContext Context();

    JobOutcome Keep(const JobOutcome& outcome)
    {
        m_last = outcome;
        return outcome;
    }

    // The operations, as the pipeline or a button starts them; each returns its outcome and keeps
    // it in m_last.
    JobOutcome JobLoadCf() { return Keep(designer::JobLoadCf(Context())); }
    JobOutcome JobDump() { return Keep(designer::JobDump(Context())); }
    JobOutcome JobLoadFiles() { return Keep(designer::JobLoadFiles(Context())); }
    JobOutcome JobCheckModules() { return Keep(designer::JobCheckModules(Context())); }
    JobOutcome JobUpdateDbCfg() { return Keep(designer::JobUpdateDbCfg(Context())); }
    void OpenConfigForCheck() { designer::OpenConfigForCheck(Context()); }
    JobOutcome CopyInfobase() { return Keep(designer::CopyInfobase(Context())); }
    JobOutcome RestoreInfobaseCopy() { return Keep(designer::RestoreInfobaseCopy(Context())); }
    JobOutcome RollbackConfig() { return Keep(designer::RollbackConfig(Context())); }
    JobOutcome TestRollbackCfg() { return Keep(designer::TestRollbackCfg(Context())); }
    // bMake: makes the copy (once per run); otherwise restores it.
    bool InfobaseBackup(bool bMake, std::string& strError);

    // The steps, for the tests of one step.
    std::string DesignerBaseCommand() { return designer::DesignerBaseCommand(Context()); }
    std::string InfobaseDir() { return designer::InfobaseDir(Context()); }
    std::string UnsafeCommandSetting(bool bWithCfg, bool bWithDumpDir, bool bWithExtension)
    {
        return designer::UnsafeCommandSetting(Context(), bWithCfg, bWithDumpDir, bWithExtension);
    }
    void ShowCommand(const std::string& strCommand) { designer::ShowCommand(Context(), strCommand); }
    bool ReadResultFile(const std::string& strName, std::string& strText)
    {
        return designer::ReadResultFile(Context(), strName, strText);
    }
    bool JudgeResultFile(const std::string& strName, designer::ResultTest test, const std::string& strMarker,
                         const std::string& strSuccess, const std::string& strFailurePrefix, std::string& strVerdict)
    {
        return designer::JudgeResultFile(Context(), strName, test, strMarker, strSuccess, strFailurePrefix, strVerdict);
    }
    JobOutcome ReportJobResult(const std::string& strResultFile, bool bWorked, const std::string& strVerdict,
                               std::int64_t tStart)
    {
        return Keep(designer::ReportJobResult(Context(), strResultFile, bWorked, strVerdict, tStart));
    }
    bool ClearDumpFiles(const std::string& strMask, std::string& strRefusal)
    {
        return designer::ClearDumpFiles(Context(), strMask, strRefusal);
    }

    // What the last operation returned, for the tables of cases that start it through a member
    // pointer.
    JobOutcome m_last;

    IUiServices& m_ui;
    CIniFile m_iniProject;
    CTestReporter m_reporter{*this, *this, m_iniProject};
    ReportChannel m_channel = ReportChannel::MessageBox;
    designer::CInfobase m_infobase;
};

using JobFunction = JobOutcome (CJobStand::*)();

}  // namespace designertest
