// bench_pipeline: the unattended run of jobs 1 to 5 on an infobase of the stand-in Designer, and
// where its time goes: the stand-in Designer, the pauses, and Zarnell itself.
//
// The infobase holds the given number of modules of a few procedures each; the project has one
// task per module for the first modules, each replacing the body of a procedure. Every run starts
// from the same infobase and an empty dump folder and goes as "Zarnell.exe /p" goes (RunAll in
// the unattended mode), once with the pauses on, as users get it, and once with them off. The
// Designer is started through bench_designer_clock, which times every start of the stand-in. So:
//   Designer = the time the stand-in ran (the wrapper's own start counts with it, about 1 ms),
//   pauses   = what the run with the pauses on took longer outside the Designer,
//   Zarnell  = the rest: everything Zarnell does itself,
// and Zarnell's part of the run with the pauses off by where it falls: before each Designer
// command (from the end of the one before, or from the start of the run), and after the last.
// Then the same with twice the modules, twice the tasks, and modules of twice the size.
//
// Usage: bench_pipeline [modules, default 5000] [tasks, default 20] [procedures per module, default 6]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/MyZarnellDlg.h"
#include "bench/BenchSupport.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "base/TextValues.h"
#include "ui/headless/HeadlessUi.h"

namespace {

std::string ModuleName(int n)
{
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%05d", n);
    return "ОбщийМодуль.Обработка" + std::string(szNumber) + ".Модуль";
}

struct Scenario {
    const char* pszName;
    int nModules;
    int nTasks;
    int nProcedures;
};

struct RunFigures {
    double dTotal = 0;
    double dDesigner = 0;
    std::map<std::string, double> designerByCommand;
    // Zarnell's own time before each Designer command, in the order run, then after the last.
    std::vector<std::pair<std::string, double>> zarnellBefore;
    double dZarnellAfter = 0;
};

struct Figures {
    double dInfobaseMb = 0;
    RunFigures on;
    RunFigures off;
    double Pauses() const { return std::max(0.0, (on.dTotal - on.dDesigner) - (off.dTotal - off.dDesigner)); }
    double Zarnell() const { return off.dTotal - off.dDesigner; }
};

// The times bench_designer_clock wrote, in milliseconds; nRunStart and nRunEnd: the run's own start
// and end on the same clock, in nanoseconds. False when there are none to read.
bool ReadDesignerTimes(const std::string& strFile, long long nRunStart, long long nRunEnd, RunFigures& figures)
{
    std::string strTimes;
    if (!platform::ReadWholeFile(strFile, strTimes)) {
        std::fprintf(stderr, "bench_pipeline: the Designer's times cannot be read from %s\n",
                     platform::Cp1251ToUtf8(strFile).c_str());
        return false;
    }
    std::size_t nStart = 0;
    long long nLastEnd = nRunStart;
    while (nStart < strTimes.size()) {
        std::size_t nEnd = strTimes.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strTimes.size();
        long long nDesignerStart = 0;
        long long nDesignerEnd = 0;
        char szCommand[64] = {};
        if (std::sscanf(strTimes.substr(nStart, nEnd - nStart).c_str(), "%lld %lld %63s", &nDesignerStart,
                        &nDesignerEnd, szCommand) == 3) {
            const double dMs = (nDesignerEnd - nDesignerStart) / 1e6;
            figures.dDesigner += dMs;
            figures.designerByCommand[szCommand] += dMs;
            figures.zarnellBefore.emplace_back(szCommand, (nDesignerStart - nLastEnd) / 1e6);
            nLastEnd = nDesignerEnd;
        }
        nStart = nEnd + 1;
    }
    figures.dZarnellAfter = (nRunEnd - nLastEnd) / 1e6;
    return true;
}

long long SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(bench::Clock::now().time_since_epoch()).count();
}

bool Run(const Scenario& scenario, bool bPauses, Figures& figures)
{
    const std::string strStart = platform::GetCurrentDirectory();
    bench::CBenchDir dir("bench-pipeline");
    const std::string strModules = dir.File("modules");
    const std::string strMaster = dir.File("master");
    const std::string strBase = dir.File("base");
    if (!platform::CreateDirectory(strModules)) {
        std::fprintf(stderr, "bench_pipeline: cannot create %s\n", platform::Cp1251ToUtf8(strModules).c_str());
        return false;
    }
    for (int n = 1; n <= scenario.nModules; ++n) {
        if (!platform::WriteWholeFile(strModules + "\\" + ModuleName(n) + ".txt", bench::ModuleBytes(scenario.nProcedures, n))) {
            std::fprintf(stderr, "bench_pipeline: cannot write module %d in %s\n", n, platform::Cp1251ToUtf8(strModules).c_str());
            return false;
        }
    }
    if (!platform::RunAndWait("\"" ZARNELL_SIM "\" /sim-create-infobase \"" + bench::ShellPath(strMaster) + "\" \"" +
                              bench::ShellPath(strModules) + "\"") ||
        !platform::FileExists(strMaster + "\\1Cv8.1CD")) {
        std::fprintf(stderr, "bench_pipeline: the stand-in Designer made no infobase\n");
        return false;
    }
    std::string strInfobase;
    if (!platform::CreateDirectory(strBase) || !platform::CopyFile(strMaster + "\\1Cv8.1CD", strBase + "\\1Cv8.1CD") ||
        !platform::ReadWholeFile(strBase + "\\1Cv8.1CD", strInfobase)) {
        std::fprintf(stderr, "bench_pipeline: cannot copy the infobase to %s\n", platform::Cp1251ToUtf8(strBase).c_str());
        return false;
    }
    figures.dInfobaseMb = strInfobase.size() / 1048576.0;
    if (!platform::WriteWholeFile(dir.File("bench-designer-clock.cfg"), ZARNELL_SIM)) {
        std::fprintf(stderr, "bench_pipeline: cannot write bench-designer-clock.cfg\n");
        return false;
    }

    CMyZarnellDlg dlg;
    dlg.m_strStartDir = dir.Path();
    dlg.m_strProjectFile = "Zarnell.ini";
    dlg.m_iniProject.SetPath(dir.File("Zarnell.ini"));
    dlg.c_path_exe = ZARNELL_DESIGNER_CLOCK;
    dlg.c_path_1cd = strBase + "\\1Cv8.1CD";
    dlg.c_path_mod = dir.File("dump");
    dlg.b_dump = dlg.b_insert = dlg.b_load = dlg.b_check = dlg.b_update = 1;
    const int nMiddle = std::max(1, scenario.nProcedures / 2);
    for (int nTask = 1; nTask <= scenario.nTasks; ++nTask) {
        const std::string strKey = IntToText(nTask);
        dlg.m_iniProject.SetString("file", strKey, ModuleName(nTask) + ".txt", true);
        dlg.m_iniProject.SetString("str1", strKey, bench::ProcedureHeader(nMiddle), true);
        dlg.m_iniProject.SetString("insert", strKey,
                                   EncodeLineMarks("\tСообщить(\"Задание " + strKey + "\");\r\nКонецПроцедуры\r\n"), true);
        dlg.m_iniProject.SetString("str2", strKey, bench::ProcedureHeader(nMiddle + 1), true);
        dlg.m_iniProject.SetInt("check", strKey, 1);
    }
    dlg.SetupTaskList();
    dlg.LoadTaskList();
    dlg.m_bBatch = true;

    platform::faults::SetPausesEnabled(bPauses);
    if (!platform::SetCurrentDirectory(dir.Path())) {
        std::fprintf(stderr, "bench_pipeline: cannot enter %s\n", platform::Cp1251ToUtf8(dir.Path()).c_str());
        return false;
    }
    RunFigures& run = bPauses ? figures.on : figures.off;
    const long long nRunStart = SteadyNanoseconds();
    run.dTotal = bench::Time([&dlg] { dlg.RunAll(); });
    const long long nRunEnd = SteadyNanoseconds();
    platform::faults::SetPausesEnabled(false);
    if (!platform::SetCurrentDirectory(strStart)) {
        std::fprintf(stderr, "bench_pipeline: cannot return to %s\n", platform::Cp1251ToUtf8(strStart).c_str());
        return false;
    }

    if (dlg.m_nExitCode != 0) {
        std::string strLog;
        // Only for the message: a run that wrote no log shows an empty one.
        static_cast<void>(platform::ReadWholeFile(dir.File("Zarnell.txt"), strLog));
        std::fprintf(stderr, "bench_pipeline: the run failed:\n%s\n", platform::Cp1251ToUtf8(strLog).c_str());
        return false;
    }
    return ReadDesignerTimes(dir.File("bench-designer-clock.txt"), nRunStart, nRunEnd, run);
}

std::string Share(double dPart, double dTotal)
{
    char szText[48];
    std::snprintf(szText, sizeof szText, "%7.2f s (%4.1f%%)", dPart / 1000, dTotal > 0 ? 100 * dPart / dTotal : 0.0);
    return szText;
}

void Print(const Scenario& scenario, const Figures& figures)
{
    std::printf("%s: %d modules of %d procedures (infobase %.1f MB), %d tasks\n", scenario.pszName, scenario.nModules,
                scenario.nProcedures, figures.dInfobaseMb, scenario.nTasks);
    std::printf("  pauses on:  total %7.2f s = Designer %s + pauses %s + Zarnell %s\n", figures.on.dTotal / 1000,
                Share(figures.on.dDesigner, figures.on.dTotal).c_str(), Share(figures.Pauses(), figures.on.dTotal).c_str(),
                Share(figures.on.dTotal - figures.on.dDesigner - figures.Pauses(), figures.on.dTotal).c_str());
    std::printf("  pauses off: total %7.2f s = Designer %7.2f s + Zarnell %7.2f s\n", figures.off.dTotal / 1000,
                figures.off.dDesigner / 1000, figures.Zarnell() / 1000);
    std::printf("  Designer by command (pauses on):");
    for (const auto& command : figures.on.designerByCommand)
        std::printf(" %s %.2f s", command.first.c_str(), command.second / 1000);
    std::printf("\n");
    std::printf("  Zarnell by where it falls (pauses off):");
    for (const auto& before : figures.off.zarnellBefore)
        std::printf(" before %s %.2f s", before.first.c_str(), before.second / 1000);
    std::printf(" after the last %.2f s\n", figures.off.dZarnellAfter / 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    const int nModules = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int nTasks = argc > 2 ? std::max(1, std::min(nModules, std::atoi(argv[2]))) : std::min(nModules, 20);
    const int nProcedures = argc > 3 ? std::max(2, std::atoi(argv[3])) : 6;

    CHeadlessUi ui;
    SetUi(&ui);
    platform::faults::SetPausesEnabled(false);

    const Scenario aScenarios[] = {
        {"base", nModules, nTasks, nProcedures},
        {"twice the modules", 2 * nModules, nTasks, nProcedures},
        {"twice the tasks", nModules, std::min(2 * nModules, 2 * nTasks), nProcedures},
        {"modules of twice the size", nModules, nTasks, 2 * nProcedures},
    };
    std::vector<Figures> aFigures;
    for (const Scenario& scenario : aScenarios) {
        Figures figures;
        if (!Run(scenario, true, figures) || !Run(scenario, false, figures))
            return 1;
        aFigures.push_back(figures);
    }

    std::printf("pipeline of jobs 1 to 5, unattended, on the stand-in Designer:\n");
    for (std::size_t i = 0; i < aFigures.size(); ++i)
        Print(aScenarios[i], aFigures[i]);
    const Figures& base = aFigures[0];
    for (std::size_t i = 1; i < aFigures.size(); ++i) {
        const Figures& other = aFigures[i];
        std::printf("growth with %s: total %s, Designer %s, pauses %s, Zarnell %s\n", aScenarios[i].pszName,
                    bench::Growth(base.on.dTotal, other.on.dTotal).c_str(),
                    bench::Growth(base.on.dDesigner, other.on.dDesigner).c_str(),
                    bench::Growth(base.Pauses(), other.Pauses()).c_str(),
                    bench::Growth(base.Zarnell(), other.Zarnell()).c_str());
    }
    return 0;
}
