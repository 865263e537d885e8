// bench_start: the start of an unattended run of a large project, every job off, and job 2's
// lookups of its tasks in the project store.
//
// The project is generated: 100 modules, tasks spread over them in turn, each with its file, both
// anchors, its code and its tick, every job switch 0. The start is what "zarnell /p" does with such
// a project: read the file, fill the task list, save the project, find no job to run, end. It is
// timed twice: as a process of the program (what a scheduler waits for), and in this process by
// phase (load, task list, save with the log, and the teardown of the dialog), the fastest of the
// rounds each. Then job 2's four lookups a task ("file", "str1", "str2", "insert", by the task
// number as job 2 makes it) over every task of a store of the two larger sizes: the time per task
// must not grow with the tasks.
//
// Usage: bench_start [largest number of tasks, default 100000] [rounds, default 3]
// The sizes are the largest, a tenth of it and a hundredth of it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/TextValues.h"
#include "bench/BenchSupport.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "ui/MyZarnellDlg.h"
#include "ui/headless/HeadlessUi.h"

namespace {

constexpr int kModules = 100;
const char* const kProjectName = "bench-start.ini";

std::string ModuleName(int nTask)
{
    return "ОбщийМодуль.Обработка" + std::to_string((nTask - 1) % kModules + 1) + ".Модуль.txt";
}

// The project file as the program saves one: CR LF, the sections in the order they were made.
std::string ProjectBytes(int nTasks, const std::string& strDir)
{
    std::string strFile, strSearch1, strInsert, strSearch2, strCheck;
    for (int nTask = 1; nTask <= nTasks; ++nTask) {
        const std::string strKey = std::to_string(nTask);
        const int nProcedure = (nTask - 1) / kModules % 50 + 1;
        strFile += strKey + "=" + ModuleName(nTask) + "\r\n";
        strSearch1 += strKey + "=" + bench::ProcedureHeader(nProcedure) + "\r\n";
        strInsert += strKey + "=" +
                     EncodeLineMarks("\t// Вставка задания " + strKey +
                                     "\r\n\tПроверитьЗаказ(Параметр, Отказ);\r\nКонецПроцедуры\r\n") +
                     "\r\n";
        strSearch2 += strKey + "=" + bench::ProcedureHeader(nProcedure + 1) + "\r\n";
        strCheck += strKey + "=1\r\n";
    }
    std::string strText = "[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\nc_path_exe=C:\\1cv8\\bin\\1cv8.exe\r\n"
                          "c_path_1cd=" + strDir + "\\base\r\nc_path_mod=" + strDir + "\\dump\r\nc_name=Администратор\r\n"
                          "c_pasw=\r\n";
    for (const char* pszSwitch : {"b_dump", "b_insert", "b_load", "b_check", "b_update", "b_loadcf"})
        strText += std::string(pszSwitch) + "=0\r\n";
    strText += "\r\n[file]\r\n" + strFile + "\r\n[str1]\r\n" + strSearch1 + "\r\n[insert]\r\n" + strInsert +
               "\r\n[str2]\r\n" + strSearch2 + "\r\n[check]\r\n" + strCheck + "\r\n";
    return strText;
}

struct StartFigures {
    int nTasks = 0;
    std::size_t nFileBytes = 0;
    double dProcess = -1;  // -1: no program to start in this build
    double dLoad = 0;
    double dList = 0;
    double dSave = 0;
    double dEnd = 0;
    double InProcess() const { return dLoad + dList + dSave + dEnd; }
};

bool TimeStart(int nTasks, int nRounds, StartFigures& figures)
{
    const std::string strStart = platform::GetCurrentDirectory();
    bench::CBenchDir dir("bench-start");
    const std::string strProject = ProjectBytes(nTasks, dir.Path());
    figures.nTasks = nTasks;
    figures.nFileBytes = strProject.size();

    std::vector<double> aProcess, aLoad, aList, aSave, aEnd;
    if (!platform::SetCurrentDirectory(dir.Path())) {
        std::fprintf(stderr, "bench_start: cannot enter %s\n", platform::Cp1251ToUtf8(dir.Path()).c_str());
        return false;
    }
    // Going back on a failure: the benchmark ends with that failure whether or not this works.
    const auto fail = [&strStart](const char* pszWhy) {
        if (pszWhy)
            std::fprintf(stderr, "bench_start: %s\n", pszWhy);
        static_cast<void>(platform::SetCurrentDirectory(strStart));
        return false;
    };
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        // Each round starts from the generated file: a save adds what the program writes itself.
#ifdef ZARNELL_PROGRAM
        if (!platform::WriteWholeFile(dir.File(kProjectName), strProject))
            return fail("cannot write the project");
        bench::SettleDisk();
        int nExit = -1;
        bool bRan = false;
        aProcess.push_back(bench::Time([&] {
            // --quiet: the benchmark's own output is no place for the run's progress.
            bRan = platform::RunAndWait("\"" ZARNELL_PROGRAM "\" --quiet /p " + std::string(kProjectName), &nExit);
        }));
        std::string strLog;
        // A log that cannot be read lacks the line looked for below.
        static_cast<void>(platform::ReadWholeFile(dir.File("Zarnell.txt"), strLog));
        // Every job is off, so the run ends with its exit code 1 and says why.
        if (!bRan || nExit != 1 || strLog.find("Нет выбранных заданий!") == std::string::npos) {
            std::fprintf(stderr, "bench_start: the program did not end as a run without jobs (exit code %d)\n", nExit);
            return fail(nullptr);
        }
#endif

        if (!platform::WriteWholeFile(dir.File(kProjectName), strProject))
            return fail("cannot write the project");
        bench::SettleDisk();
        auto* pDlg = new CMyZarnellDlg;
        pDlg->m_strProjectFile = kProjectName;
        pDlg->m_bBatch = true;
        bool bLoaded = false;
        aLoad.push_back(bench::Time([&] { bLoaded = pDlg->LoadProject(); }));
        aList.push_back(bench::Time([&] {
            pDlg->SetupTaskList();
            pDlg->LoadTaskList();
        }));
        const int nRows = pDlg->m_listTasks.GetItemCount();
        aSave.push_back(bench::Time([&] { pDlg->RunAll(); }));
        aEnd.push_back(bench::Time([&] { delete pDlg; }));
        if (!bLoaded || nRows != nTasks || LiveItemRecords() != 0) {
            std::fprintf(stderr, "bench_start: %d tasks gave %d rows, %ld row records left\n", nTasks, nRows,
                         LiveItemRecords());
            return fail(nullptr);
        }
    }
    if (!platform::SetCurrentDirectory(strStart)) {
        std::fprintf(stderr, "bench_start: cannot return to %s\n", platform::Cp1251ToUtf8(strStart).c_str());
        return false;
    }
    if (!aProcess.empty())
        figures.dProcess = bench::Fastest(aProcess);
    figures.dLoad = bench::Fastest(aLoad);
    figures.dList = bench::Fastest(aList);
    figures.dSave = bench::Fastest(aSave);
    figures.dEnd = bench::Fastest(aEnd);
    return true;
}

struct LookupFigures {
    double dByName = -1;      // ns per task: job 2's four lookups
    double dByPosition = -1;  // ns per task: the same four values read by their places
};

// Job 2's four lookups a task, over every task of a store of nTasks tasks, in the order of the
// rows; beside them the same values read by their places in the sections, which is what reading
// them costs at all at that size (the memory they take grows with the tasks).
LookupFigures TimeLookups(int nTasks, int nRounds)
{
    LookupFigures figures;
    const std::string strStart = platform::GetCurrentDirectory();
    bench::CBenchDir dir("bench-start-lookups");
    if (!platform::WriteWholeFile(dir.File(kProjectName), ProjectBytes(nTasks, dir.Path()))) {
        std::fprintf(stderr, "bench_start: cannot write the project of the lookups\n");
        return figures;
    }
    CIniFile store(dir.File(kProjectName));
    if (!store.Load()) {
        std::fprintf(stderr, "bench_start: the generated project does not load\n");
        return figures;
    }
    std::vector<double> aTimes;
    std::size_t nFound = 0;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        nFound = 0;
        aTimes.push_back(bench::Time([&] {
            for (int nTask = 1; nTask <= nTasks; ++nTask) {
                const std::string strKey = IntToText(nTask);
                nFound += store.GetString("file", strKey, std::string()).empty() ? 0 : 1;
                nFound += store.GetString("str1", strKey, std::string()).empty() ? 0 : 1;
                nFound += store.GetString("str2", strKey, std::string()).empty() ? 0 : 1;
                nFound += store.GetString("insert", strKey, std::string()).empty() ? 0 : 1;
            }
        }));
    }
    if (nFound != 4 * static_cast<std::size_t>(nTasks)) {
        std::fprintf(stderr, "bench_start: %zu of %d lookups found their value\n", nFound, 4 * nTasks);
        return figures;
    }
    figures.dByName = bench::Fastest(aTimes) * 1e6 / nTasks;

    unsigned aSections[4];
    const char* const aNames[] = {"file", "str1", "str2", "insert"};
    for (int i = 0; i < 4; ++i)
        aSections[i] = static_cast<unsigned>(store.FindSection(aNames[i]));
    aTimes.clear();
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        nFound = 0;
        aTimes.push_back(bench::Time([&] {
            for (int nTask = 1; nTask <= nTasks; ++nTask) {
                const std::string strKey = IntToText(nTask);
                for (unsigned iSection : aSections)
                    nFound += store.GetEntryValue(iSection, static_cast<unsigned>(nTask - 1), std::string()).empty() ? 0 : 1;
            }
        }));
    }
    if (nFound != 4 * static_cast<std::size_t>(nTasks))
        return figures;
    figures.dByPosition = bench::Fastest(aTimes) * 1e6 / nTasks;
    return figures;
}

std::string Ratio(double dLarger, double dSmaller, double dLinear)
{
    char szText[64];
    std::snprintf(szText, sizeof szText, "%.2fx (linear: %.2fx)", dSmaller > 0 ? dLarger / dSmaller : 0.0, dLinear);
    return szText;
}

}  // namespace

int main(int argc, char** argv)
{
    const int nLargest = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const int nRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int aSizes[] = {nLargest / 100, nLargest / 10, nLargest};

    CHeadlessUi ui;
    SetUi(&ui);
    platform::faults::SetPausesEnabled(false);

    std::vector<StartFigures> aFigures;
    for (int nTasks : aSizes) {
        StartFigures figures;
        if (!TimeStart(nTasks, nRounds, figures))
            return 1;
        aFigures.push_back(figures);
    }
    std::printf("start of an unattended run (load, task list, save, end), every job off, %d modules, fastest of %d rounds:\n",
                kModules, nRounds);
    for (const StartFigures& figures : aFigures) {
        std::printf("  %6d tasks (file of %5.1f MB):", figures.nTasks, figures.nFileBytes / 1048576.0);
        if (figures.dProcess >= 0)
            std::printf(" zarnell /p %9.1f ms;", figures.dProcess);
        std::printf(" in this process %9.1f ms = load %8.1f + list %8.1f + save %8.1f + end %8.1f\n",
                    figures.InProcess(), figures.dLoad, figures.dList, figures.dSave, figures.dEnd);
    }
    for (std::size_t i = 1; i < aFigures.size(); ++i) {
        const StartFigures& smaller = aFigures[i - 1];
        const StartFigures& larger = aFigures[i];
        const double dLinear = static_cast<double>(larger.nTasks) / smaller.nTasks;
        if (larger.dProcess >= 0)
            std::printf("start %d/%d: %s\n", larger.nTasks, smaller.nTasks,
                        Ratio(larger.dProcess, smaller.dProcess, dLinear).c_str());
        std::printf("start in this process %d/%d: %s; load %s, list %s, save %s, end %s\n", larger.nTasks,
                    smaller.nTasks, Ratio(larger.InProcess(), smaller.InProcess(), dLinear).c_str(),
                    Ratio(larger.dLoad, smaller.dLoad, dLinear).c_str(), Ratio(larger.dList, smaller.dList, dLinear).c_str(),
                    Ratio(larger.dSave, smaller.dSave, dLinear).c_str(), Ratio(larger.dEnd, smaller.dEnd, dLinear).c_str());
    }

    const LookupFigures smaller = TimeLookups(aSizes[1], nRounds);
    const LookupFigures larger = TimeLookups(aSizes[2], nRounds);
    if (smaller.dByName < 0 || smaller.dByPosition < 0 || larger.dByName < 0 || larger.dByPosition < 0)
        return 1;
    std::printf("job 2's four lookups per task, fastest of %d rounds (the same values read by their places):\n", nRounds);
    std::printf("  %6d tasks: %6.0f ns (%4.0f ns)\n", aSizes[1], smaller.dByName, smaller.dByPosition);
    std::printf("  %6d tasks: %6.0f ns (%4.0f ns)\n", aSizes[2], larger.dByName, larger.dByPosition);
    std::printf("lookups per task %d/%d: %s; the values read by their places: %s\n", aSizes[2], aSizes[1],
                Ratio(larger.dByName, smaller.dByName, 1.0).c_str(),
                Ratio(larger.dByPosition, smaller.dByPosition, 1.0).c_str());
    return 0;
}
