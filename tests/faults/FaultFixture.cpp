/*
 * Builds the scratch world a fault run works in and the checks its Judge() makes afterwards.
 * Constructing a run makes the dump folder, swaps in a headless UI, writes a project file and
 * loads the dialog from it. The operation then reports through message boxes or the run log, which
 * are read back here as text and compared with the files on disk.
 */
#include "tests/faults/FaultFixture.h"

#include "patch/Fingerprint.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "project/IniFile.h"

namespace faulttest {

std::string DesignerModule(const std::string& strCp1251)
{
    return "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(strCp1251);
}

std::string MarkerLine(const std::string& strCode, std::int64_t tTime)
{
    // The marker takes the code's own indent: "\tX();" gives a tab, "//", the fingerprint, two
    // spaces and the date. Only the day of tTime shows, so two times differ only across midnight.
    return LeadingWhitespace(strCode) + "//" + ModuleFingerprint(strCode) + "  " +
           platform::FormatLocalTime(tTime, "%B %d, %Y") + "\r\n";
}

std::string Bytes(const std::string& strPath)
{
    return testsupport::ReadBytes(strPath);
}

void Promise(bool bHolds, const std::string& strWhat, std::string& strBroken)
{
    // An empty strBroken means every promise held; two broken ones read "a; b".
    if (!bHolds)
        strBroken += (strBroken.empty() ? "" : "; ") + strWhat;
}

CFolderRun::CFolderRun() : m_strDump(m_start.File("dump"))
{
    EXPECT_TRUE(platform::CreateDirectory(m_strDump));
    m_pPreviousUi = HasUi() ? &Ui() : nullptr;
    SetUi(&m_ui);
}

CFolderRun::~CFolderRun()
{
    // m_ui dies after this body, so the previous services must be back first.
    SetUi(m_pPreviousUi);
}

std::string CFolderRun::ShownBoxes() const
{
    std::string strText;
    for (const CHeadlessUi::ShownBox& box : m_ui.m_aBoxes)
        strText += "[box] " + testsupport::Utf8(box.strText) + " ";
    return strText;
}

bool CFolderRun::LastBoxIs(const std::string& strText, unsigned nIcon) const
{
    if (m_ui.m_aBoxes.empty())
        return false;
    const CHeadlessUi::ShownBox& box = m_ui.m_aBoxes.back();
    // The mask keeps only the icon bits, so flags 0x41 match icon 0x40.
    return box.strText == strText && (box.nFlags & 0xF0u) == nIcon;
}

CDialogRun::CDialogRun(bool bPipeline, const std::string& strExtraProject) : m_bPipeline(bPipeline)
{
    EXPECT_TRUE(platform::CreateDirectory(Start("base")));
    // Written by hand, not in the form the store writes, so that a save always changes the bytes.
    m_strProjectBefore = "#Проект обновления\n[header]\nver=1.0.0.1\n[values]\nc_path_exe=" + Start("1cv8") +
                         "\nc_path_1cd=" + Infobase() + "\nc_path_mod=" + DumpDir() +
                         "\nc_name=Администратор\nc_pasw=\n" + strExtraProject;
    // strExtraProject comes last: its lines before a section header still belong to [values].
    testsupport::WriteBytes(Start("Zarnell.ini"), m_strProjectBefore);
    m_dlg.m_strProjectFile = "Zarnell.ini";
    m_dlg.LoadProject();
    m_dlg.SetupTaskList();
    m_dlg.LoadTaskList();
    if (bPipeline) {
        EXPECT_TRUE(m_dlg.m_runLog.Open(Start("Zarnell.txt")));
    }
}

JobContext CDialogRun::Context()
{
    JobContext ctx = m_dlg.Context();
    ctx.channel = m_bPipeline ? ReportChannel::RunLog : ReportChannel::MessageBox;
    return ctx;
}

JobOutcome CDialogRun::JobInsert()
{
    std::vector<int> aRows;
    const std::vector<project::InsertTaskData> tasks = m_dlg.TickedTasks(aRows);
    return patch::JobInsert(Context(), tasks, m_dlg.StatusShower(aRows)).job;
}

std::string CDialogRun::LogText()
{
    // The text is kept, so Judge() may ask repeatedly; lines logged after the first call are not
    // seen.
    if (!m_bLogRead) {
        m_dlg.m_runLog.Close();
        for (char ch : Bytes(Start("Zarnell.txt"))) {
            if (ch != '\r')
                m_strLog += ch;
        }
        m_bLogRead = true;
    }
    return m_strLog;
}

void CDialogRun::ProjectPromise(Outcome& outcome) const
{
    const std::string strBytes = Bytes(Start("Zarnell.ini"));
    if (strBytes == m_strProjectBefore)
        return;
    // Works on a copy, so the dialog's own store keeps its path.
    CIniFile store = m_dlg.m_iniProject;
    store.SetPath(Start("expected.ini"));
    const bool bSaved = store.Save();
    Promise(bSaved && strBytes == Bytes(Start("expected.ini")),
            "the project file is neither what it was nor what the store holds", outcome.strBroken);
    // Tidying: the next check writes it anew.
    static_cast<void>(platform::DeleteFile(Start("expected.ini")));
}

}  // namespace faulttest
