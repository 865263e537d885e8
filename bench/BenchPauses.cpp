// bench_pauses: how long the program's pauses last, with and without the 1 ms timer that every run
// and every button holds (CFineTimer), and what that means for ClearDumpFiles on a full dump folder.
//
// On Windows a Sleep lasts whole ticks of the system timer: 15.6 ms by default, 1 ms while a
// process holds timeBeginPeriod(1). Built for Windows it measures that system (or Wine, which has
// no ticks: its sleeps are the host's); built natively it gives the POSIX figures, where nothing
// changes. A pause's figure is the mean of one series of pauses, so short stalls of the machine
// count; a clearing's figure is the fastest of its rounds, as the disk only ever makes one slower.
// The clearing with the pauses off tells the pauses from the removals.
//
// Usage: bench_pauses [files, default 2000] [pauses per series, default 200] [rounds, default 3]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/MyZarnellDlg.h"
#include "bench/BenchSupport.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "ui/headless/HeadlessUi.h"

namespace {

double MeanPause(unsigned nMilliseconds, int nPauses)
{
    return bench::Time([&] {
        for (int i = 0; i < nPauses; ++i)
            platform::Sleep(nMilliseconds);
    }) / nPauses;
}

bool Fill(const std::string& strDump, int nFiles)
{
    for (int n = 0; n < nFiles; ++n) {
        if (!platform::WriteWholeFile(strDump + "\\Справочник.Номенклатура" + std::to_string(n) + ".МодульОбъекта.txt", "x")) {
            std::fprintf(stderr, "bench_pauses: cannot write file %d of the dump\n", n);
            return false;
        }
    }
    return true;
}

// ClearDumpFiles("*.*") of nFiles files: dTime receives the milliseconds; false when the dump
// could not be made.
bool ClearOnce(int nFiles, bool bFineTimer, double& dTime)
{
    bench::CBenchDir dir("bench-pauses");
    const std::string strDump = dir.File("dump");
    if (!platform::CreateDirectory(strDump)) {
        std::fprintf(stderr, "bench_pauses: cannot create the dump folder\n");
        return false;
    }
    if (!Fill(strDump, nFiles))
        return false;
    bench::SettleDisk();
    CMyZarnellDlg dlg;
    dlg.m_strStartDir = platform::GetCurrentDirectory();
    dlg.c_path_mod = strDump;
    std::string strRefusal;
    if (!bFineTimer) {
        dTime = bench::Time([&dlg, &strRefusal] { dlg.ClearDumpFiles("*.*", strRefusal); });
        return true;
    }
    const platform::CFineTimer fineTimer;
    dTime = bench::Time([&dlg, &strRefusal] { dlg.ClearDumpFiles("*.*", strRefusal); });
    return true;
}

// The fastest of nRounds clearings in dFastest; false when a round could not be set up.
bool Clear(int nFiles, int nRounds, bool bFineTimer, double& dFastest)
{
    std::vector<double> aTimes;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        double dTime = 0;
        if (!ClearOnce(nFiles, bFineTimer, dTime))
            return false;
        aTimes.push_back(dTime);
    }
    dFastest = bench::Fastest(aTimes);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int nFiles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int nPauses = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const int nRounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    CHeadlessUi ui;
    SetUi(&ui);
    platform::faults::SetPausesEnabled(true);

    std::printf("mean length of one pause, %d pauses each (ms):\n", nPauses);
    std::printf("  %-10s %14s %14s\n", "pause", "default timer", "CFineTimer");
    for (unsigned nMilliseconds : {1u, 10u, 100u}) {
        const int nCount = nMilliseconds == 100 ? std::max(1, nPauses / 10) : nPauses;
        const double dDefault = MeanPause(nMilliseconds, nCount);
        double dFine = 0;
        {
            const platform::CFineTimer fineTimer;
            dFine = MeanPause(nMilliseconds, nCount);
        }
        std::printf("  Sleep(%-3u) %14.3f %14.3f\n", nMilliseconds, dDefault, dFine);
    }

    double dDefault = 0;
    double dFine = 0;
    double dNoPauses = 0;
    if (!Clear(nFiles, nRounds, false, dDefault) || !Clear(nFiles, nRounds, true, dFine))
        return 1;
    platform::faults::SetPausesEnabled(false);
    if (!Clear(nFiles, nRounds, false, dNoPauses))
        return 1;
    std::printf("ClearDumpFiles(\"*.*\") of %d files, fastest of %d rounds (the pauses would be %d ms):\n", nFiles,
                nRounds, nFiles);
    std::printf("  %-14s %10s %14s %12s\n", "", "total ms", "pauses ms", "ms per pause");
    std::printf("  %-14s %10.1f %14.1f %12.3f\n", "default timer", dDefault, dDefault - dNoPauses,
                (dDefault - dNoPauses) / nFiles);
    std::printf("  %-14s %10.1f %14.1f %12.3f\n", "CFineTimer", dFine, dFine - dNoPauses, (dFine - dNoPauses) / nFiles);
    std::printf("  %-14s %10.1f\n", "pauses off", dNoPauses);
    return 0;
}
