// bench_apply: one insertion task on a large module, against copying the same file twice.
//
// A module of about 10 MB and 200,000 lines, in the Designer's form, is generated in a folder
// below the current directory. Each round applies one task to a fresh copy of it, with the pauses
// off, and in the same round copies the module twice. The figures are the medians of the rounds;
// the ratio is the one to watch (aim: at most 2), measured with the syncs off (the test seam's
// switch): the work of the task against plain copies. Then the same rounds with the syncs on: the
// whole one-task job, its files and its folder put on disk, against two copies that are each
// written and put on disk as the program replaces a file (CopyFileReplacing), "ratio to durable
// copies" (aim: at most 1.3). Two scenarios: the block anchored on the last
// lines, so that the whole module is compared, and the block replacing a procedure in the middle.
// Peak memory is read from the process status where the system keeps it, with the peak reset just
// before one application of the first scenario, and set against the module size (aim: at most
// about 2).
//
// Usage: bench_apply [megabytes of module, default 10] [rounds, default 7]
// The files go into the folder "bench-apply-dump" of the current directory and are removed at the
// end; the empty folder stays.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ui/InsertDlg.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "ui/headless/HeadlessUi.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> aValues)
{
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

// One procedure of a module, 8 lines, as the Designer dumps them (UTF-8, CR LF).
std::string Procedure(int n)
{
    const std::string strN = std::to_string(n);
    const std::string strText =
        "Процедура Обработка" + strN + "(Параметр, Отказ)\r\n"
        "\t// Обработка строки табличной части номер " + strN + "\r\n"
        "\tЕсли Параметр.Количество = " + strN + " Тогда\r\n"
        "\t\tСумма = Сумма + Параметр.Цена * Параметр.Количество;\r\n"
        "\t\tСообщить(\"Итог по строке: \" + Строка(Сумма));\r\n"
        "\tКонецЕсли;\r\n"
        "КонецПроцедуры\r\n"
        "\r\n";
    return platform::Cp1251ToUtf8(strText);
}

constexpr long kLinesPerProcedure = 8;

// Writes the module in pieces (so that generating it does not weigh on the memory figure) and
// returns the number of procedures; nWritten receives the size.
int GenerateModule(const std::string& strPath, std::size_t nBytes, std::size_t& nWritten)
{
    nWritten = 0;
    platform::FilePtr file = platform::OpenFile(strPath, "wb");
    if (!file)
        return 0;
    std::string strChunk = "\xEF\xBB\xBF";
    int n = 0;
    while (nWritten + strChunk.size() < nBytes) {
        strChunk += Procedure(++n);
        if (strChunk.size() > (1u << 16)) {
            if (!platform::WriteChunk(strChunk, file.get()))
                return 0;
            nWritten += strChunk.size();
            strChunk.clear();
        }
    }
    if (!platform::WriteChunk(strChunk, file.get()))
        return 0;
    nWritten += strChunk.size();
    return n;
}

// A figure of /proc/self/status in kB, -1 where there is none.
long StatusKilobytes(const char* pszKey)
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    const std::string strKey = std::string(pszKey) + ":";
    while (std::getline(status, strLine)) {
        if (strLine.compare(0, strKey.size(), strKey) == 0)
            return std::atol(strLine.c_str() + strKey.size());
    }
    return -1;
}

// Resets the peak resident size (Linux 4.0 and later); false where that is not possible.
bool ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    if (!clear)
        return false;
    clear << "5";
    return static_cast<bool>(clear);
}

struct Scenario {
    const char* pszName;
    std::string strSearch1;
    std::string strSearch2;
};

struct Figures {
    double dApply = 0;
    double dCopy = 0;
    double dDurableApply = 0;
    double dDurableCopy = 0;
    long nBaseKb = -1;
    long nPeakKb = -1;
};

// Rounds of one application on a fresh copy of the module and two copies of the module. Round 0
// warms the file cache and the code and is not counted; with bMeasureMemory it measures the
// memory, which has to happen before the process ever held a large block (a freed one stays
// resident for reuse and would hide the growth).
bool RunScenario(const std::string& strStart, const std::string& strDir, const std::string& strMaster,
                 const std::string& strModule, const Scenario& scenario, int nRounds, bool bMeasureMemory,
                 Figures& figures)
{
    const std::string strPath = strDir + "\\" + strModule;
    CInsertDlg task;
    task.m_strStartDir = strStart;
    task.m_strDumpDir = strDir;
    std::vector<double> aApply;
    std::vector<double> aCopy;
    for (int nRound = 0; nRound <= nRounds; ++nRound) {
        // The backup copy of the round before; the first round has none.
        static_cast<void>(platform::DeleteFile(strPath + "0"));
        if (!platform::CopyFile(strMaster, strPath)) {
            std::fprintf(stderr, "bench_apply: cannot copy the module to %s\n", platform::Cp1251ToUtf8(strPath).c_str());
            return false;
        }
        task.m_strFile = strModule;
        task.m_strSearch1 = scenario.strSearch1;
        task.m_strSearch2 = scenario.strSearch2;
        task.m_strCode = "\t// Заменено\r\n\tСообщить(\"Раунд " + std::to_string(nRound) + "\");";
        task.m_strLog.clear();

        const bool bMemoryRound = bMeasureMemory && nRound == 0;
        if (bMemoryRound && ResetPeakMemory())
            figures.nBaseKb = StatusKilobytes("VmRSS");
        const Clock::time_point tApply = Clock::now();
        task.ApplyInsertTask();
        const Clock::duration spanApply = Clock::now() - tApply;
        if (bMemoryRound && figures.nBaseKb >= 0)
            figures.nPeakKb = StatusKilobytes("VmHWM");
        if (task.m_strStatus != "успех") {
            std::fprintf(stderr, "bench_apply: the task failed:\n%s\n", platform::Cp1251ToUtf8(task.m_strLog).c_str());
            return false;
        }

        const Clock::time_point tCopy = Clock::now();
        bool bCopied = false;
        if (platform::faults::SyncsEnabled()) {
            bCopied = platform::CopyFileReplacing(strMaster, strDir + "\\copy1.txt");
            bCopied = platform::CopyFileReplacing(strMaster, strDir + "\\copy2.txt") && bCopied;
        } else {
            bCopied = platform::CopyFile(strMaster, strDir + "\\copy1.txt");
            bCopied = platform::CopyFile(strMaster, strDir + "\\copy2.txt") && bCopied;
        }
        const Clock::duration spanCopy = Clock::now() - tCopy;
        if (!bCopied) {
            std::fprintf(stderr, "bench_apply: cannot copy the module in %s\n", platform::Cp1251ToUtf8(strDir).c_str());
            return false;
        }
        if (nRound > 0) {
            aApply.push_back(Milliseconds(spanApply));
            aCopy.push_back(Milliseconds(spanCopy));
        }
    }
    figures.dApply = Median(aApply);
    figures.dCopy = Median(aCopy);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t nMegabytes = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 10;
    const int nRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    CHeadlessUi ui;
    SetUi(&ui);
    platform::faults::SetPausesEnabled(false);

    const std::string strStart = platform::GetCurrentDirectory();
    const std::string strDir = strStart + "\\bench-apply-dump";
    // The folder stays from an earlier run; only a folder that is neither there nor made ends it.
    if (!platform::CreateDirectory(strDir) && !platform::FileExists(strDir)) {
        std::fprintf(stderr, "bench_apply: cannot create %s\n", platform::Cp1251ToUtf8(strDir).c_str());
        return 1;
    }
    const std::string strMaster = strDir + "\\master.txt";
    const std::string strModule = "Обработка.Бенч.МодульОбъекта.txt";
    std::size_t nSize = 0;
    const int nProcedures = GenerateModule(strMaster, nMegabytes << 20, nSize);
    const long nLines = nProcedures * kLinesPerProcedure;
    if (nProcedures == 0 || nSize == 0) {
        std::fprintf(stderr, "bench_apply: cannot write the module in %s\n", platform::Cp1251ToUtf8(strDir).c_str());
        return 1;
    }

    auto anchor = [](int n) { return "Процедура Обработка" + std::to_string(n) + "(Параметр, Отказ)"; };
    // The harder case puts the block after the last procedure's first line, so that the whole
    // module is compared (its memory is the figure shown); the usual one replaces a procedure in
    // the middle of the module.
    const Scenario aScenarios[] = {
        {"anchor on the last lines", anchor(nProcedures), ""},
        {"anchors in the middle", anchor(nProcedures / 2), anchor(nProcedures / 2 + 1)},
    };
    std::vector<Figures> aFigures;
    bool bOk = true;
    for (const Scenario& scenario : aScenarios) {
        Figures figures;
        platform::faults::SetSyncsEnabled(false);
        bOk = bOk && RunScenario(strStart, strDir, strMaster, strModule, scenario, nRounds,
                                 aFigures.empty(), figures);
        platform::faults::SetSyncsEnabled(true);
        Figures durable;
        bOk = bOk && RunScenario(strStart, strDir, strMaster, strModule, scenario, nRounds, false, durable);
        figures.dDurableApply = durable.dApply;
        figures.dDurableCopy = durable.dCopy;
        aFigures.push_back(figures);
    }

    // Cleanup: a file that will not go stays for the next run to replace.
    for (const std::string& strName : platform::FindFiles(strDir + "\\*"))
        static_cast<void>(platform::DeleteFile(strDir + "\\" + strName));
    if (!platform::SetCurrentDirectory(strStart)) {
        std::fprintf(stderr, "bench_apply: cannot return to %s\n", platform::Cp1251ToUtf8(strStart).c_str());
        return 1;
    }
    if (!bOk)
        return 1;

    std::printf("module:          %.1f MB, %ld lines\n", nSize / 1048576.0, nLines);
    for (std::size_t i = 0; i < aFigures.size(); ++i) {
        const Figures& figures = aFigures[i];
        std::printf("%s:\n", aScenarios[i].pszName);
        std::printf("  apply one task:  %.1f ms (median of %d, syncs off)\n", figures.dApply, nRounds);
        std::printf("  copy file twice: %.1f ms (median of %d)\n", figures.dCopy, nRounds);
        std::printf("  ratio:           %.2f (aim: at most 2)\n", figures.dApply / figures.dCopy);
        std::printf("  apply one task, synced:       %.1f ms (median of %d)\n", figures.dDurableApply, nRounds);
        std::printf("  two durable copies:           %.1f ms (median of %d)\n", figures.dDurableCopy, nRounds);
        std::printf("  ratio to durable copies: %.2f (aim: at most 1.3)\n", figures.dDurableApply / figures.dDurableCopy);
    }
    const Figures& first = aFigures.front();
    // A peak that did not rise above the resident size before the application was not reset
    // (emulators may show the figures without honouring the reset): no figure then.
    if (first.nPeakKb > first.nBaseKb && first.nBaseKb >= 0) {
        const double dModuleKb = nSize / 1024.0;
        std::printf("memory (%s): peak %ld kB during the application, %ld kB before it\n", aScenarios[0].pszName,
                    first.nPeakKb, first.nBaseKb);
        std::printf("  growth %.2f x module size, peak %.2f x module size (aim: at most about 2)\n",
                    (first.nPeakKb - first.nBaseKb) / dModuleKb, first.nPeakKb / dModuleKb);
    } else {
        std::printf("memory: not measured on this system\n");
    }
    return 0;
}
