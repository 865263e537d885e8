// bench_clear_dump: ClearDumpFiles emptying a dump folder of many files, with the pauses off,
// against "rm" removing the same files.
//
// The folder holds module texts, backup copies and load copies under the Designer's names. Each
// round fills it, empties it with ClearDumpFiles("*.*") (what job 1 does), fills it again and
// removes it with "rm -rf" (which reads the folder and removes every file, as ClearDumpFiles does).
// The figures are the fastest rounds, then the same for twice the files. With the pauses on
// ClearDumpFiles waits 1 ms after every file; what one such pause costs on this machine is measured
// too, and the wait for the whole folder is given from it.
//
// Usage: bench_clear_dump [files, default 20000] [rounds, default 3]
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
#include "ui/headless/HeadlessUi.h"

namespace {

const char* const kEndings[] = {".txt", ".txt0", ".LOAD", ".txt1"};

bool Fill(const std::string& strDump, int nFiles)
{
    const std::string strBytes = bench::ModuleBytes(1, 0);
    for (int n = 0; n < nFiles; ++n) {
        char szNumber[16];
        std::snprintf(szNumber, sizeof szNumber, "%05d", n / 4);
        const std::string strFile = strDump + "\\Справочник.Номенклатура" + szNumber + ".МодульОбъекта" + kEndings[n % 4];
        if (!platform::WriteWholeFile(strFile, strBytes)) {
            std::fprintf(stderr, "bench_clear_dump: cannot write %s\n", platform::Cp1251ToUtf8(strFile).c_str());
            return false;
        }
    }
    return true;
}

bool IsEmpty(const std::string& strDump)
{
    return platform::FindFiles(strDump + "\\*").empty();
}

struct Figures {
    double dClear = 0;
    double dRm = 0;
};

bool Measure(int nFiles, int nRounds, Figures& figures)
{
    const std::string strStart = platform::GetCurrentDirectory();
    bench::CBenchDir dir("bench-clear-dump");
    const std::string strDump = dir.File("dump");
    const std::string strRm = "rm -rf -- '" + bench::ShellPath(strDump) + "'";
    CMyZarnellDlg dlg;
    dlg.m_strStartDir = strStart;
    dlg.c_path_mod = strDump;

    std::vector<double> aClear;
    std::vector<double> aRm;
    for (int nRound = 0; nRound <= nRounds; ++nRound) {
        if (!platform::CreateDirectory(strDump)) {
            std::fprintf(stderr, "bench_clear_dump: cannot create %s\n", platform::Cp1251ToUtf8(strDump).c_str());
            return false;
        }
        if (!Fill(strDump, nFiles))
            return false;
        bench::SettleDisk();
        std::string strRefusal;
        const double dClear = bench::Time([&dlg, &strRefusal] { dlg.ClearDumpFiles("*.*", strRefusal); });
        if (!IsEmpty(strDump)) {
            std::fprintf(stderr, "bench_clear_dump: ClearDumpFiles left files behind\n");
            return false;
        }
        if (!Fill(strDump, nFiles))
            return false;
        bench::SettleDisk();
        int nStatus = 0;
        const double dRm = bench::Time([&] { nStatus = std::system(strRm.c_str()); });
        if (nStatus != 0 || platform::FileExists(strDump)) {
            std::fprintf(stderr, "bench_clear_dump: rm failed\n");
            return false;
        }
        if (nRound > 0) {
            aClear.push_back(dClear);
            aRm.push_back(dRm);
        }
    }
    figures.dClear = bench::Fastest(aClear);
    figures.dRm = bench::Fastest(aRm);
    return true;
}

// The mean time one Sleep(1) takes here: what each file costs ClearDumpFiles with the pauses on.
double PauseMilliseconds()
{
    platform::faults::SetPausesEnabled(true);
    constexpr int kPauses = 200;
    const double dTime = bench::Time([] {
        for (int i = 0; i < kPauses; ++i)
            platform::Sleep(1);
    });
    platform::faults::SetPausesEnabled(false);
    return dTime / kPauses;
}

void Print(int nFiles, const Figures& figures)
{
    std::printf("  %6d files: ClearDumpFiles %8.1f ms (%5.2f us per file), rm -rf %8.1f ms, ratio %.2f\n", nFiles,
                figures.dClear, 1000.0 * figures.dClear / nFiles, figures.dRm, figures.dClear / figures.dRm);
}

}  // namespace

int main(int argc, char** argv)
{
    const int nFiles = argc > 1 ? std::max(4, std::atoi(argv[1])) : 20000;
    const int nRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    CHeadlessUi ui;
    SetUi(&ui);
    platform::faults::SetPausesEnabled(false);

    Figures base;
    Figures doubled;
    if (!Measure(nFiles, nRounds, base) || !Measure(2 * nFiles, nRounds, doubled))
        return 1;
    const double dPause = PauseMilliseconds();

    std::printf("ClearDumpFiles(\"*.*\"), pauses off, against rm -rf of the same files, fastest of %d rounds:\n",
                nRounds);
    Print(nFiles, base);
    Print(2 * nFiles, doubled);
    std::printf("  growth with twice the files: ClearDumpFiles %s, rm %s\n",
                bench::Growth(base.dClear, doubled.dClear).c_str(), bench::Growth(base.dRm, doubled.dRm).c_str());
    std::printf("  with the pauses on: one Sleep(1) takes %.3f ms here, so %d files wait %.1f s more\n", dPause,
                nFiles, dPause * nFiles / 1000.0);
    return 0;
}
