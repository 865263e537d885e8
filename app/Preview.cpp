// The preview of a run: jobs 1 and 2 in a folder of its own, the diff of what job 2 changed there,
// and nothing changed anywhere else.
#include "app/Preview.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ModuleDiff.h"
#include "app/ReportFile.h"
#include "app/RunEnds.h"
#include "app/RunReport.h"
#include "base/TextValues.h"
#include "designer/DesignerJobs.h"
#include "patch/InsertJob.h"
#include "platform/ModuleFileNames.h"
#include "platform/Platform.h"

namespace app {
namespace {

const char kDumpHeader[] = " Выгрузить файлы конфигурации...\n";
const char kInsertHeader[] = " Изменить файлы конфигурации...\n";

// Makes the preview's folder in the start folder, exclusively and for this user alone: the first
// of "Zarnell.preview", "Zarnell.preview1" ... "Zarnell.preview99" that no entry takes. A name
// that is taken (a folder a killed preview left, a file, somebody's link) is never used. False
// when none could be made.
bool MakeOwnFolder(const std::string& strStartDir, std::string& strFolder)
{
    for (int nTry = 0; nTry < 100; ++nTry) {
        const std::string strName = kPreviewFolderName + (nTry == 0 ? std::string() : IntToText(nTry));
        strFolder = strStartDir + "\\" + strName;
        if (platform::CreateOwnFolder(strFolder))
            return true;
        if (!platform::FileExists(strFolder))
            return false;  // not taken, yet not made: the start folder refuses it
    }
    strFolder.clear();
    return false;
}

// The diff of every module job 2 changed in the folder: each changed module's original is its
// backup copy. Sections in the order of the names. False (and strError) when a file cannot be
// read.
bool ChangedModulesDiff(const std::string& strFolder, std::string& strDiff, int& nModules, std::string& strError)
{
    std::vector<std::string> backups = platform::FindFiles(strFolder + "\\" + platform::kBackupCopyMask);
    std::sort(backups.begin(), backups.end());
    for (const std::string& strBackup : backups) {
        const std::string strModule = platform::ModuleOfBackupCopy(strBackup);
        std::string strBefore;
        std::string strAfter;
        // Both are what the dump and job 2 made in the preview's own folder: a link there is none
        // of theirs.
        if (!platform::ReadWholeFile(strFolder + "\\" + strBackup, strBefore, platform::NameRule::OwnEntry) ||
            !platform::ReadWholeFile(strFolder + "\\" + strModule, strAfter, platform::NameRule::OwnEntry)) {
            strError = "Ошибка чтения модуля в каталоге предварительного просмотра:\n" +
                       platform::SystemPathForm(strFolder + "\\" + strModule) + "\n";
            return false;
        }
        const std::string strSection = ModuleDiffSection(strModule, strBefore, strAfter);
        if (!strSection.empty()) {
            strDiff += strSection;
            ++nModules;
        }
    }
    return true;
}

// Removes what the dump and job 2 put into the preview's folder (the dump folder's clearing rules),
// then the folder. False (and strError) when anything stays.
bool RemoveOwnFolder(const JobContext& preview, std::string& strError)
{
    const std::string& strFolder = preview.settings.c_path_mod;
    std::string strRefusal;
    if (designer::ClearDumpFiles(preview, "*.*", strRefusal) && platform::RemoveEmptyFolder(strFolder))
        return true;
    strError = "Каталог предварительного просмотра не удален:\n" + platform::SystemPathForm(strFolder) + "\n" +
               strRefusal;
    return false;
}

}  // namespace

void RunPreview(const JobContext& windowCtx, const std::vector<project::InsertTaskData>& tasks,
                const patch::TaskEnded& onEnded, RunLog& log, const std::string& strLogFile)
{
    // Jobs 1 and 2 report to the log as in a real run.
    JobContext ctx = windowCtx;
    ctx.channel = ReportChannel::RunLog;
    RunState& run = ctx.run;
    const platform::CFineTimer fineTimer;
    // Nothing is saved: the project file and its copy stay as they are. A report that would
    // replace a file the program uses for something else is refused as in a real run.
    if (RefusesTheReport(ctx, strLogFile) || !OpenRunLog(ctx, log, strLogFile))
        return;
    log.Write(kPreviewHeader);
    WriteRunHeader(ctx, log);
    run.m_nExitCode = 0;
    const std::int64_t tStart = platform::CalendarSeconds();
    CWaitCursor waitCursor(ctx.ui);
    const bool bReport = !ctx.settings.c_report.empty();
    RunReport report = NewRunReport(ctx, tStart);
    report.bDryRun = true;
    bool bFailed = false;
    bool bDiffWritten = false;
    const auto fail = [&](const std::string& strText) {
        log.Write(strText);
        bFailed = true;
        if (bReport)
            report.cases.push_back({"jobs", "Предварительный просмотр", 0, true, strText.substr(0, strText.find('\n')),
                                    Trim(strText)});
    };

    // The jobs work on a copy of the settings whose dump folder is the preview's own.
    ProjectSettings settings = ctx.settings;
    std::string strFolder;
    const bool bFolder = MakeOwnFolder(run.m_strStartDir, strFolder);
    settings.c_path_mod = strFolder;
    const JobContext preview{settings, ctx.store, run, ctx.reporter, ctx.ui, ctx.infobase, ReportChannel::RunLog};
    if (!bFolder) {
        fail("\nНе удалось создать каталог предварительного просмотра в каталоге:\n" +
             platform::SystemPathForm(run.m_strStartDir) + "\nЗадания не выполнены.\n");
    } else {
        // The dump runs the Designer on the infobase: one run at a time on it, as in a real run.
        designer::CRunLock runLock;
        std::string strInUse;
        if (!runLock.Acquire(preview, strInUse))
            fail(strInUse + "Задания не выполнены.\n");
        else if (bReport && !WriteReport(ctx, log, UnfinishedReport(report.strSuite, report.strTimestamp, report.strExtension)))
            bFailed = true;
        run.m_bRollbackNeeded = false;
        run.m_bDumped = false;
        run.m_bNoChanges = false;

        JobOutcome dump = JobOutcome::NotRun();
        if (!bFailed) {
            log.Write(std::string("\n1) ") + TimeOfDay() + kDumpHeader);
            const std::size_t nJobText = log.Written().size();
            const std::int64_t tJob = platform::CalendarSeconds();
            dump = designer::JobDump(preview);
            bFailed = dump.IsFailed();
            if (bReport)
                report.cases.push_back(JobCase("1)" + TrimRight(kDumpHeader), dump, log.Written().substr(nJobText),
                                               platform::CalendarSeconds() - tJob));
        }
        if (dump.Worked()) {
            log.Write(std::string("\n2) ") + TimeOfDay() + kInsertHeader);
            const std::size_t nJobText = log.Written().size();
            const std::int64_t tJob = platform::CalendarSeconds();
            const patch::InsertOutcome insert = patch::JobInsert(preview, tasks, onEnded);
            // A task that would fail fails the preview; the others' changes are in the diff all the
            // same. Nothing is rolled back: the folder goes as a whole.
            bFailed = insert.job.IsFailed();
            if (bReport) {
                report.cases.push_back(JobCase("2)" + TrimRight(kInsertHeader), insert.job,
                                               log.Written().substr(nJobText), platform::CalendarSeconds() - tJob));
                const std::vector<ReportCase> taskCases = TaskCases(insert.tasks);
                report.cases.insert(report.cases.end(), taskCases.begin(), taskCases.end());
            }
            std::string strDiff;
            std::string strError;
            int nModules = 0;
            if (!ChangedModulesDiff(strFolder, strDiff, nModules, strError)) {
                fail("\n" + strError);
            } else if (!platform::WriteFileReplacing(kPreviewDiffFile, strDiff, platform::NameRule::OwnEntry)) {
                fail(std::string("\nОшибка записи файла изменений \"") + kPreviewDiffFile + "\"!\n");
            } else {
                bDiffWritten = true;
                log.Write(nModules == 0 ? std::string("\nЗадачи не изменяют ни одного модуля: файл \"") +
                                              kPreviewDiffFile + "\" пуст.\n"
                                        : std::string("\nИзменения модулей (") + IntToText(nModules) +
                                              ") записаны в файл \"" + kPreviewDiffFile + "\".\n");
            }
        }
        std::string strError;
        if (!RemoveOwnFolder(preview, strError))
            fail("\n" + strError);
    }
    // A diff an earlier preview left would read as this one's.
    if (!bDiffWritten && platform::GetFileKind(kPreviewDiffFile) != platform::FileKind::Missing &&
        !platform::DeleteFile(kPreviewDiffFile))
        fail(std::string("\nНе удалось удалить файл изменений прежнего просмотра \"") + kPreviewDiffFile + "\"!\n");

    EndRun(ctx, log, bReport ? &report : nullptr, bFailed, tStart,
           {"Предварительный просмотр выполнен, изменения не вносились.",
            std::string("Предварительный просмотр выполнен. Изменения в файле \"") + kPreviewDiffFile +
                "\", лог файл \"Zarnell.txt\""});
}

}  // namespace app
