/*
 * Hosts the program's operations in tests without a window or an infobase. The project is loaded
 * into m_iniProject, LoadTaskList turns its tasks into rows, and TaskTicks reads the rows back for
 * saving or for picking the ticked tasks. SetupTaskList creates the columns those rows fill. The
 * log is kept in memory between OpenLog and CloseLog, and any question to the infobase fails the
 * test.
 */
#include "tests/support/JobHost.h"

#include <gtest/gtest.h>

#include "project/ProjectFile.h"
#include "seam/TaskCell.h"

namespace testsupport {

// The failure is not fatal, so the operation runs on and needs a usable answer. The reference is
// to a member, which stays valid as long as this object does.
const std::string& CNoInfobase::Unexpected(const char* pszWhat) const
{
    ADD_FAILURE() << "the operation asked the infobase for " << pszWhat;
    return m_strNone;
}

const std::string& CNoInfobase::Error() const { return Unexpected("its error"); }
std::string CNoInfobase::DesignerAddress() const { return Unexpected("its address"); }
const std::string& CNoInfobase::Folder() const { return Unexpected("its folder"); }
const std::string& CNoInfobase::DatabaseFile() const { return Unexpected("its file"); }
std::string CNoInfobase::Shown() const { return Unexpected("its shown name"); }
std::string CNoInfobase::LockName() const { return Unexpected("its lock"); }
std::string CNoInfobase::PendingRecord(bool& bWritable) const
{
    // Set before returning so that the caller never reads an undefined flag.
    bWritable = false;
    return Unexpected("its record");
}
std::string CNoInfobase::FormerPendingRecordName() const { return Unexpected("its former record"); }
std::string CNoInfobase::CopyName(const std::string&) const { return Unexpected("its copy"); }
std::string CNoInfobase::FormerCopyName(const std::string&) const { return Unexpected("its former copy"); }
std::string CNoInfobase::CopiedWhat() const { return Unexpected("what is copied"); }
bool CNoInfobase::MakeCopy(const JobContext&, std::string&) const
{
    Unexpected("a copy");
    return false;
}
bool CNoInfobase::RestoreCopy(const JobContext&, std::string&) const
{
    Unexpected("a restore");
    return false;
}

JobContext CJobHost::Context()
{
    // The host itself fills three of the context's roles, so an operation's calls come back to
    // this object.
    return JobContext{*this, m_iniProject, *this, *this, m_ui, m_infobase};
}

void CJobHost::OpenLog()
{
    m_bLogOpen = true;
    m_strLog.clear();
}

// Returns the log as file bytes, each LF preceded by a CR: "a\nb" becomes "a\r\nb". The text is
// then dropped, so closing again gives an empty string.
std::string CJobHost::CloseLog()
{
    m_bLogOpen = false;
    std::string strBytes;
    for (char ch : m_strLog) {
        if (ch == '\n')
            strBytes += '\r';
        strBytes += ch;
    }
    m_strLog.clear();
    return strBytes;
}

void CJobHost::WriteLog(const std::string& strText)
{
    // Text that arrives while the log is closed is discarded.
    if (m_bLogOpen)
        m_strLog += strText;
}

bool CJobHost::LoadProject()
{
    // Loading is tried only when the project was located.
    return project::LocateProject(*this, m_ui) && project::LoadProject(*this, *this, m_iniProject, m_ui);
}

void CJobHost::SaveProject()
{
    project::SaveProject(*this, m_iniProject, TaskTicks(), m_overrides);
}

void CJobHost::SetupTaskList()
{
    const char* const aHeadings[] = {"  Файл ", "  Строка 1 ", "  Вставка  ", "  Строка 2 ", "Статус", ""};
    int nColumn = 0;
    for (const char* pszHeading : aHeadings) {
        m_listTasks.InsertColumn(nColumn, pszHeading, 100);
        ++nColumn;
    }
}

void CJobHost::LoadTaskList()
{
    while (m_listTasks.GetItemCount() > 0) {
        // Without this exit a refused deletion would repeat forever.
        if (!m_listTasks.DeleteItem(0))
            break;
    }
    int nRow = 0;
    project::ForEachTaskListing(m_iniProject, [&](const project::TaskListing& task) {
        // Each cell is given the task's number, and TaskTicks later reads it back as the row's
        // tag. The row index counts listings separately, so the two need not agree.
        SetTaskCell(m_listTasks, nRow, 0, task.strFile, task.nTask);
        SetTaskCell(m_listTasks, nRow, 1, task.strSearch1, task.nTask);
        SetTaskCell(m_listTasks, nRow, 2, task.strCode, task.nTask);
        SetTaskCell(m_listTasks, nRow, 3, task.strSearch2, task.nTask);
        // Ticked only after the cells are set, when the row exists.
        if (task.bTicked)
            m_listTasks.SetCheck(nRow, true);
        ++nRow;
    });
}

// Pairs each row's tag, not its index, with its check mark, so a tick stays tied to its task.
std::vector<project::TaskTick> CJobHost::TaskTicks() const
{
    std::vector<project::TaskTick> ticks;
    for (int nRow = 0; nRow < m_listTasks.GetItemCount(); ++nRow)
        ticks.push_back({m_listTasks.GetItemTag(nRow), m_listTasks.GetCheck(nRow)});
    return ticks;
}

std::vector<project::InsertTaskData> CJobHost::TickedTasks(std::vector<int>& aRows) const
{
    return project::LoadTickedTasks(m_iniProject, TaskTicks(), aRows);
}

}  // namespace testsupport
