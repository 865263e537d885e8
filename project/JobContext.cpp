/*
 * The shared flag m_bJobOk decides in each method between quiet pipeline work and direct
 * interaction with the user.
 */
#include "project/JobContext.h"

#include "platform/Platform.h"

void JobContext::ShowCommandText(const std::string& strText) const
{
    run.m_strCmdLine = strText;
    reporter.ShowMembers();
    if (!run.m_bJobOk)
        reporter.RedrawCommandLine();
    platform::Sleep(10);
}

void JobContext::ReportResult(bool bFailed, const std::string& strText) const
{
    if (run.m_bJobOk) {
        // run is a reference, so this const method can clear the flag; reports after that open
        // message boxes.
        if (bFailed)
            run.m_bJobOk = false;
        reporter.WriteLog(strText);
    } else {
        ui.MessageBox(strText, bFailed ? MsgIconWarning : MsgIconInformation);
    }
}

void JobContext::SaveIfStartedByButton() const
{
    if (!run.m_bJobOk)
        reporter.TakeControlsAndSave();
}
