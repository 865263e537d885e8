#include "project/JobContext.h"

#include "platform/Platform.h"

void JobContext::ShowCommandText(const std::string& strText) const
{
    run.m_strCmdLine = strText;
    reporter.ShowMembers();
    if (!InPipeline())
        reporter.RedrawCommandLine();
    platform::Sleep(10);
}

JobOutcome JobContext::ReportResult(const JobOutcome& outcome) const
{
    if (InPipeline())
        reporter.WriteLog(outcome.strText);
    else
        ui.MessageBox(outcome.strText, outcome.IsFailed() ? MsgIconWarning : MsgIconInformation);
    return outcome;
}

void JobContext::SaveIfStartedByButton() const
{
    if (!InPipeline())
        reporter.TakeControlsAndSave();
}
