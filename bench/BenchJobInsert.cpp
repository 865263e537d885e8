// bench_job_insert: job 2 applying many tasks, one per module, with the pauses off.
//
// The dump folder holds one module per task, each of the same number of procedures; task i
// replaces the body of the middle procedure of module i (both anchors given, as most projects
// have them). Each round writes the modules afresh and runs JobInsert as the pipeline runs it
// (run log open, the run log as the channel). The figures are the fastest rounds: the job's time and the
// time per task, then the same with twice the tasks (and modules), and with modules of twice the
// size; both should grow about twice. The base job runs once more with the syncs off (the test
// seam's switch, which production never touches): "sync cost" is the time with the syncs against
// the time without, what durability adds to the job.
//
// Usage: bench_job_insert [tasks, default 200] [procedures per module, default 100] [rounds, default 7]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/MyZarnellDlg.h"
#include "bench/BenchSupport.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "base/TextValues.h"
#include "ui/headless/HeadlessUi.h"

namespace {

std::string ModuleName(int nTask)
{
    char szName[64];
    std::snprintf(szName, sizeof szName, "%04d", nTask);
    return "ОбщийМодуль.Обработка" + std::string(szName) + ".Модуль.txt";
}

struct Figures {
    double dJob = 0;
    std::size_t nModuleBytes = 0;
};

bool RunJob(int nTasks, int nProcedures, int nRounds, Figures& figures)
{
    const std::string strStart = platform::GetCurrentDirectory();
    bench::CBenchDir dir("bench-job-insert");
    const std::string strDump = dir.File("dump");
    if (!platform::CreateDirectory(strDump)) {
        std::fprintf(stderr, "bench_job_insert: cannot create %s\n", platform::Cp1251ToUtf8(strDump).c_str());
        return false;
    }

    std::vector<std::string> aModules;
    for (int nTask = 1; nTask <= nTasks; ++nTask)
        aModules.push_back(bench::ModuleBytes(nProcedures, nTask));
    figures.nModuleBytes = aModules.front().size();

    const int nMiddle = nProcedures / 2;
    std::vector<double> aTimes;
    for (int nRound = 0; nRound <= nRounds; ++nRound) {
        if (!bench::RemoveFiles(strDump)) {
            std::fprintf(stderr, "bench_job_insert: cannot empty %s\n", platform::Cp1251ToUtf8(strDump).c_str());
            return false;
        }
        for (int nTask = 1; nTask <= nTasks; ++nTask) {
            if (!platform::WriteWholeFile(strDump + "\\" + ModuleName(nTask), aModules[nTask - 1])) {
                std::fprintf(stderr, "bench_job_insert: cannot write module %d in %s\n", nTask,
                             platform::Cp1251ToUtf8(strDump).c_str());
                return false;
            }
        }

        CMyZarnellDlg dlg;
        dlg.m_strStartDir = strStart;
        dlg.c_path_mod = strDump;
        dlg.m_iniProject.SetPath(dir.File("Zarnell.ini"));
        for (int nTask = 1; nTask <= nTasks; ++nTask) {
            const std::string strKey = IntToText(nTask);
            dlg.m_iniProject.SetString("file", strKey, ModuleName(nTask), true);
            dlg.m_iniProject.SetString("str1", strKey, bench::ProcedureHeader(nMiddle), true);
            dlg.m_iniProject.SetString("insert", strKey,
                                       EncodeLineMarks("\t// Вставка задания " + strKey +
                                                       "\r\n\tПроверитьЗаказ(Параметр, Отказ);\r\nКонецПроцедуры\r\n"),
                                       true);
            dlg.m_iniProject.SetString("str2", strKey, bench::ProcedureHeader(nMiddle + 1), true);
            dlg.m_iniProject.SetInt("check", strKey, 1);
        }
        dlg.SetupTaskList();
        dlg.LoadTaskList();
        if (!dlg.m_runLog.Open(dir.File("Zarnell.txt")))
            return false;
        // Job 2 as the pipeline starts it: reporting to the run log.
        JobContext ctx = dlg.Context();
        ctx.channel = ReportChannel::RunLog;
        std::vector<int> aRows;
        const std::vector<project::InsertTaskData> tasks = dlg.TickedTasks(aRows);
        const patch::TaskEnded onEnded = dlg.StatusShower(aRows);

        bench::SettleDisk();
        JobOutcome outcome;
        const double dTime = bench::Time([&] { outcome = patch::JobInsert(ctx, tasks, onEnded).job; });
        dlg.m_runLog.Close();
        if (!outcome.Worked() || dlg.m_bNoChanges) {
            std::fprintf(stderr, "bench_job_insert: job 2 failed, see its log\n");
            return false;
        }
        // Round 0 warms the file cache and the code.
        if (nRound > 0)
            aTimes.push_back(dTime);
    }
    figures.dJob = bench::Fastest(aTimes);
    return true;
}

void Print(const char* pszWhat, int nTasks, const Figures& figures)
{
    std::printf("%-32s %4d tasks, modules of %6.1f KB: %8.1f ms, %.2f ms per task\n", pszWhat, nTasks,
                figures.nModuleBytes / 1024.0, figures.dJob, figures.dJob / nTasks);
}

}  // namespace

int main(int argc, char** argv)
{
    const int nTasks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int nProcedures = argc > 2 ? std::max(4, std::atoi(argv[2])) : 100;
    const int nRounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;

    CHeadlessUi ui;
    SetUi(&ui);
    platform::faults::SetPausesEnabled(false);

    Figures base;
    Figures moreTasks;
    Figures largerModules;
    Figures noSyncs;
    if (!RunJob(nTasks, nProcedures, nRounds, base) || !RunJob(2 * nTasks, nProcedures, nRounds, moreTasks) ||
        !RunJob(nTasks, 2 * nProcedures, nRounds, largerModules))
        return 1;
    platform::faults::SetSyncsEnabled(false);
    const bool bNoSyncs = RunJob(nTasks, nProcedures, nRounds, noSyncs);
    platform::faults::SetSyncsEnabled(true);
    if (!bNoSyncs)
        return 1;

    std::printf("job 2 (JobInsert), pauses off, fastest of %d rounds:\n", nRounds);
    Print("  base:", nTasks, base);
    Print("  twice the tasks and modules:", 2 * nTasks, moreTasks);
    Print("  modules of twice the size:", nTasks, largerModules);
    Print("  base, syncs off:", nTasks, noSyncs);
    std::printf("  growth with twice the tasks:       %s\n", bench::Growth(base.dJob, moreTasks.dJob).c_str());
    std::printf("  growth with twice the module size: %s\n", bench::Growth(base.dJob, largerModules.dJob).c_str());
    std::printf("  sync cost: %.2f (time with syncs / time without; aim: at most 2)\n", base.dJob / noSyncs.dJob);
    std::printf("  pauses a user gets on top: 3 x 100 ms per task, %.1f s for %d tasks\n", 0.3 * nTasks, nTasks);
    return 0;
}
