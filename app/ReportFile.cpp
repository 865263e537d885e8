#include "app/ReportFile.h"

#include <vector>

#include "app/Pipeline.h"
#include "app/Preview.h"
#include "base/TextValues.h"
#include "designer/DesignerJobs.h"
#include "designer/ResultFiles.h"
#include "platform/Codepage.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace app {
namespace {

// A name as the comparison takes it: an existing file by its identity; a name that does not exist
// by the folder it would be made in (named as a run lock names a folder: by its identity, or by the
// nearest one above it that exists and the names below) and its own name in one letter case.
struct NameKey {
    bool bExists = false;
    platform::FolderId id;
    std::string strPlace;
};

NameKey KeyOf(const std::string& strPath)
{
    NameKey key;
    key.bExists = platform::GetFileId(strPath, key.id);
    if (!key.bExists) {
        const std::size_t nName = platform::LastNameStart(strPath);
        const std::string strFolder = designer::FolderLockName(strPath.substr(0, nName));
        key.strPlace = (strFolder.empty() ? platform::LowerCase1251(strPath.substr(0, nName)) : strFolder) + "|" +
                       platform::LowerCase1251(strPath.substr(nName));
    }
    return key;
}

bool IsSameFile(const NameKey& report, const std::string& strOther)
{
    if (strOther.empty())
        return false;
    const NameKey other = KeyOf(strOther);
    if (report.bExists != other.bExists)
        return false;
    return report.bExists ? report.id == other.id : report.strPlace == other.strPlace;
}

// True when the report would lie in strFolder or in a folder below it. The folders above the report
// that do not exist are named as a run lock names them; from the first that exists, the way up is
// that of the file system (".." of a folder reached through a link is its target's parent on POSIX).
bool IsInsideFolder(const std::string& strReport, const std::string& strFolder)
{
    if (strFolder.empty())
        return false;
    const std::string strFolderName = designer::FolderLockName(strFolder);
    std::string strAbove = strReport.substr(0, platform::LastNameStart(strReport));
    platform::FolderId id;
    while (!platform::GetFolderId(strAbove.empty() ? std::string(".") : strAbove, id)) {
        if (!strFolderName.empty() && designer::FolderLockName(strAbove) == strFolderName)
            return true;
        std::size_t nEnd = strAbove.size();
        while (nEnd > 0 && platform::IsPathSeparator(strAbove[nEnd - 1]))
            --nEnd;
        if (nEnd == 0)
            return false;
        strAbove.resize(platform::LastNameStart(strAbove.substr(0, nEnd)));
    }
    // A folder that does not exist holds no folder that does.
    platform::FolderId folderId;
    if (!platform::GetFolderId(strFolder, folderId))
        return false;
    std::string strUp = strAbove.empty() ? std::string(".") : strAbove;
    // Only a root is its own parent; the bound is for a file system that says otherwise.
    for (int nDepth = 0; nDepth < 4096; ++nDepth) {
        if (id == folderId)
            return true;
        strUp += platform::IsPathSeparator(strUp.back()) ? ".." : "/..";
        platform::FolderId parent;
        if (!platform::GetFolderId(strUp, parent) || parent == id)
            return false;
        id = parent;
    }
    return false;
}

}  // namespace

std::string ReportPath(const JobContext& ctx)
{
    const std::string& strName = ctx.settings.c_report;
    return platform::IsAbsolutePath(strName) ? strName : ctx.run.m_strStartDir + "\\" + strName;
}

std::string ReportRefusal(const JobContext& ctx, const std::string& strLogFile)
{
    const ProjectSettings& settings = ctx.settings;
    const std::string strReport = ReportPath(ctx);
    const std::string strRefused = "Отчет \"" + strReport + "\" (параметр c_report) указывает на ";
    if (platform::GetFileKind(strReport) == platform::FileKind::Directory)
        return strRefused + "каталог: задания не выполнены, каталог оставлен без изменений.";

    const IInfobase& infobase = ctx.infobase;
    struct Other {
        const char* pszWhat;
        std::string strName;
    };
    std::vector<Other> others = {
        {"файл проекта", ctx.store.GetPath()},
        {"лог файл", strLogFile},
        {"файл информационной базы (параметр c_path_1cd)", infobase.DatabaseFile()},
        {"резервная копия базы", infobase.CopyName(ctx.run.m_strStartDir)},
        {"резервная копия базы", infobase.FormerCopyName(ctx.run.m_strStartDir)},
        {"отметка о загрузке", designer::PendingUpdateRecord(ctx)},
        {"отметка о загрузке", infobase.FormerPendingRecordName()},
        {"командный файл", BatchFileName(ctx.run)},
        {"файл изменений предварительного просмотра", kPreviewDiffFile},
        {"программа Конфигуратора (параметр c_path_exe)", settings.c_path_exe},
        {"программа Конфигуратора (параметр c_path_exe)", platform::FindProgramOnSearchPath(settings.c_path_exe)},
        {"файл конфигурации (параметр c_path_cfg)", settings.c_path_cfg},
    };
    for (const char* pszResult : designer::kResultFiles)
        others.push_back({"файл результата Конфигуратора", pszResult});

    const std::string strTail = ": задания не выполнены, файл оставлен без изменений.";
    const std::string strOtherFile = strRefused + "файл, который программа читает или пишет для другой цели: ";
    const NameKey report = KeyOf(strReport);
    for (const Other& other : others) {
        if (IsSameFile(report, other.strName))
            return strOtherFile + other.pszWhat + " \"" + other.strName + "\"" + strTail;
    }
    if (IsInsideFolder(strReport, settings.c_path_mod))
        return strOtherFile + "файл в каталоге выгрузки (параметр c_path_mod) \"" + settings.c_path_mod + "\"" + strTail;
    return std::string();
}

bool WriteReport(const JobContext& ctx, RunLog& log, const RunReport& report)
{
    const std::string strPath = ReportPath(ctx);
    // The report is the program's own file: a link of its name is replaced, never written through.
    if (platform::WriteFileReplacing(strPath, JunitXml(report, {ctx.settings.c_pasw, ctx.settings.c_uc}),
                                     platform::NameRule::OwnEntry))
        return true;
    log.Write("\nОшибка записи отчета \"" + strPath + "\" (параметр c_report)!\n");
    return false;
}

ReportCase JobCase(const std::string& strName, const JobOutcome& outcome, const std::string& strText,
                   std::int64_t nSeconds)
{
    ReportCase jobCase{"jobs", strName, nSeconds, outcome.IsFailed(), "", ""};
    if (outcome.IsFailed()) {
        const std::string strBody = Trim(strText);
        jobCase.strMessage = strBody.substr(0, strBody.find('\n'));
        jobCase.strText = strBody;
    }
    return jobCase;
}

std::vector<ReportCase> TaskCases(const std::vector<patch::TaskOutcome>& tasks)
{
    std::vector<ReportCase> cases;
    for (const patch::TaskOutcome& task : tasks) {
        const bool bTaskFailed = task.status == project::TaskStatus::Error;
        cases.push_back({"tasks", task.strFile + ", задача " + IntToText(task.nTask), 0, bTaskFailed,
                         bTaskFailed ? project::StatusText(task.status) : "", bTaskFailed ? Trim(task.strLog) : ""});
    }
    return cases;
}

}  // namespace app
