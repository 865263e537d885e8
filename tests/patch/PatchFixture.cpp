#include "tests/patch/PatchFixture.h"

#include "patch/Fingerprint.h"
#include "patch/InsertJob.h"
#include "seam/TaskCell.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "base/TextValues.h"

namespace patchtest {

const std::string kUtf8Mark = "\xEF\xBB\xBF";

std::string DesignerModule(const std::string& strCp1251)
{
    return kUtf8Mark + platform::Cp1251ToUtf8(strCp1251);
}

patch::TaskEnded CPatchHost::StatusShower(const std::vector<int>& aRows)
{
    return [this, &aRows](std::size_t nIndex, const patch::TaskOutcome& outcome) {
        SetTaskCell(m_listTasks, aRows[nIndex], 4, project::StatusText(outcome.status), outcome.nTask);
    };
}

JobOutcome CPatchHost::JobInsert()
{
    std::vector<int> aRows;
    const std::vector<project::InsertTaskData> tasks = TickedTasks(aRows);
    return patch::JobInsert(Context(), tasks, StatusShower(aRows)).job;
}

JobOutcome CPatchHost::RollbackInsertions()
{
    return patch::RollbackInsertions(Context());
}

void PatchTest::SetUp()
{
    HeadlessTest::SetUp();
    m_strStartDir = platform::GetCurrentDirectory();
    m_pDump = std::make_unique<testsupport::CTempDir>("dump");
    m_task.m_strStartDir = m_strStartDir;
    m_task.m_strDumpDir = m_pDump->Path();
}

void PatchTest::TearDown()
{
    EXPECT_TRUE(platform::SetCurrentDirectory(m_strStartDir));
    m_pDump.reset();
    HeadlessTest::TearDown();
}

void PatchTest::WriteModule(const std::string& strName, const std::string& strBytes) const
{
    testsupport::WriteBytes(DumpFile(strName), strBytes);
}

std::string PatchTest::ReadModule(const std::string& strName) const
{
    return testsupport::ReadBytes(DumpFile(strName));
}

bool PatchTest::InDump(const std::string& strName) const
{
    return testsupport::Exists(DumpFile(strName));
}

void PatchTest::SetTask(const std::string& strFile, const std::string& strSearch1, const std::string& strSearch2,
                        const std::string& strCode)
{
    m_task.m_strFile = strFile;
    m_task.m_strSearch1 = strSearch1;
    m_task.m_strSearch2 = strSearch2;
    m_task.m_strCode = strCode;
}

void PatchTest::Apply()
{
    // Midnight can fall between the two readings, for example 23:59:59 and 00:00:00. The marker
    // may then hold either date.
    m_tBefore = platform::CalendarSeconds();
    m_task.ApplyInsertTask();
    m_tAfter = platform::CalendarSeconds();
    EXPECT_EQ(platform::GetCurrentDirectory(), m_strStartDir) << "the start directory is current again";
}

std::string PatchTest::MarkerFor(const std::string& strCode, bool bLaterDay) const
{
    // The marker takes the indentation of the code it stands above: for code starting with a tab
    // the line is a tab, "//", the fingerprint, two spaces and a date such as "May 01, 2024".
    return LeadingWhitespace(strCode) + "//" + ModuleFingerprint(strCode) + "  " +
           platform::FormatLocalTime(bLaterDay ? m_tAfter : m_tBefore, "%B %d, %Y");
}

std::string PatchTest::Expected(const std::string& strActual,
                                const std::function<std::string(const std::string& strMarker)>& build,
                                const std::string& strCode) const
{
    const std::string strLater = build(MarkerFor(strCode, true));
    // The later day is used only when it matches exactly. Otherwise the text of the earlier day is
    // returned, so a real mismatch still fails and is shown against that one.
    return strActual == strLater ? strLater : build(MarkerFor(strCode, false));
}


void MainDialogTest::SetUp()
{
    PatchTest::SetUp();
    m_pProjectDir = std::make_unique<testsupport::CTempDir>("project");
    m_dlg.m_strStartDir = m_strStartDir;
    m_dlg.c_path_mod = Dump();
    m_dlg.m_strProjectFile = "Zarnell.ini";
    m_dlg.m_iniProject.SetPath(m_pProjectDir->File("Zarnell.ini"));
    m_dlg.m_iniProject.SetString("header", "ver", "1.0.0.1", true);
    m_dlg.SetupTaskList();
}

void MainDialogTest::TearDown()
{
    m_dlg.CloseLog();
    m_pProjectDir.reset();
    PatchTest::TearDown();
}

void MainDialogTest::AddTask(int nTask, const std::string& strFile, const std::string& strSearch1,
                             const std::string& strCode, const std::string& strSearch2, bool bActive)
{
    // A task is spread over five sections under one key: task 3 is the key "3" in "file", "str1",
    // "str2", "insert" and "check".
    const std::string strKey = IntToText(nTask);
    CIniFile& ini = m_dlg.m_iniProject;
    ini.SetString("file", strKey, strFile, true);
    ini.SetString("str1", strKey, EncodeLineMarks(strSearch1), true);
    ini.SetString("str2", strKey, EncodeLineMarks(strSearch2), true);
    ini.SetString("insert", strKey, EncodeLineMarks(strCode), true);
    ini.SetInt("check", strKey, bActive ? 1 : 0);
}

void MainDialogTest::OpenLog()
{
    m_dlg.OpenLog();
}

JobContext MainDialogTest::PipelineContext()
{
    JobContext ctx = m_dlg.Context();
    ctx.channel = ReportChannel::RunLog;
    return ctx;
}

JobOutcome MainDialogTest::InsertInPipeline()
{
    std::vector<int> aRows;
    const std::vector<project::InsertTaskData> tasks = m_dlg.TickedTasks(aRows);
    m_last = patch::JobInsert(PipelineContext(), tasks, m_dlg.StatusShower(aRows)).job;
    return m_last;
}

JobOutcome MainDialogTest::RollbackInPipeline()
{
    m_last = patch::RollbackInsertions(PipelineContext());
    return m_last;
}

std::string MainDialogTest::CloseAndReadLog()
{
    return m_dlg.CloseLog();
}

std::string MainDialogTest::ProjectFileBytes() const
{
    return testsupport::ReadBytes(m_pProjectDir->File("Zarnell.ini"));
}

std::string MaskShortElapsed(std::string strText)
{
    for (const char* pszShort : {"hours: 00, mins: 00, secs: 00", "hours: 00, mins: 00, secs: 01"}) {
        const std::string strShort = pszShort;
        // The search goes on from the same position, which ends because "<elapsed>" does not
        // contain the text sought. Times of two seconds or more stay as they are.
        for (std::size_t nAt = strText.find(strShort); nAt != std::string::npos; nAt = strText.find(strShort, nAt))
            strText.replace(nAt, strShort.size(), "<elapsed>");
    }
    return strText;
}

std::string AsLogBytes(const std::string& strText)
{
    std::string strBytes;
    for (char ch : strText) {
        // The CR is added without looking at the character before, so the text passed in must have
        // bare LF ends; "a\r\n" would become "a\r\r\n".
        if (ch == '\n')
            strBytes += '\r';
        strBytes += ch;
    }
    return strBytes;
}

}  // namespace patchtest
