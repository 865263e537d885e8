// What the benchmarks of the whole run share: the clock, medians, generated modules, and a folder
// of their own below the current directory.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span);
double Median(std::vector<double> aValues);
// The fastest of the rounds: other programs on the machine only ever make a round slower.
double Fastest(const std::vector<double>& aValues);

// Milliseconds of a call.
template <class Call>
double Time(Call call)
{
    const Clock::time_point tStart = Clock::now();
    call();
    return Milliseconds(Clock::now() - tStart);
}

// A module in the Designer's form (UTF-8 with the byte-order mark, CR LF) of nProcedures procedures
// "Процедура Обработка<n>(Параметр, Отказ)" of 8 lines each, which the stand-in Designer's syntax
// check passes; nSalt makes the modules of one benchmark differ.
std::string ModuleBytes(int nProcedures, int nSalt);
// The header line of procedure n of such a module (code page 1251, without line end).
std::string ProcedureHeader(int n);

// A folder below the current directory, emptied when made and removed with its files at the end.
class CBenchDir {
public:
    explicit CBenchDir(const std::string& strName);
    ~CBenchDir();
    CBenchDir(const CBenchDir&) = delete;
    CBenchDir& operator=(const CBenchDir&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::string File(const std::string& strName) const { return m_strPath + "\\" + strName; }

private:
    std::string m_strPath;
};

// Writes what the system still holds of earlier rounds to the disk, so that a round does not pay
// for the writes of the one before (the "sync" command; where there is none, nothing happens).
void SettleDisk();

// A path of the program (code page 1251, "\" joins) as the system's shell takes it.
std::string ShellPath(const std::string& strPath);

// Removes every file (not the sub-folders) of a folder; false when one would not go.
[[nodiscard]] bool RemoveFiles(const std::string& strDir);
// Removes a folder with everything in it.
void RemoveTree(const std::string& strDir);

// "1.23x"-style growth of a figure, with the linear expectation beside it.
std::string Growth(double dBase, double dDoubled);

}  // namespace bench
