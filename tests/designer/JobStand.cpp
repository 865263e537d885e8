#include "tests/designer/JobStand.h"

namespace designertest {

void CTestReporter::WriteLog(const std::string& strText)
{
    if (!m_bLogOpen)
        return;
    for (char ch : strText) {
        if (ch == '\n')
            m_strLog += '\r';
        m_strLog += ch;
    }
}

void CTestReporter::TakeControlsAndSave()
{
    ++m_nSaves;
    project::SaveProject(m_settings, m_store, {});
}

JobContext CJobStand::Context()
{
    m_infobase = designer::CInfobase::Parse(c_path_1cd);
    return JobContext{*this, m_iniProject, *this, m_reporter, m_ui, m_infobase, m_channel};
}

bool CJobStand::InfobaseBackup(bool bMake, std::string& strError)
{
    const JobContext ctx = Context();
    return bMake ? designer::MakeInfobaseCopy(ctx, strError) : designer::RestoreInfobaseFromCopy(ctx, strError);
}

}  // namespace designertest
