#include "bench/BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/Codepage.h"
#include "platform/Platform.h"

namespace bench {

double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> aValues)
{
    if (aValues.empty())
        return 0;
    std::sort(aValues.begin(), aValues.end());
    // An even count gives the upper of the two middle values, not their mean: 1, 2, 3, 4 takes
    // index 2, which is 3.
    return aValues[aValues.size() / 2];
}

double Fastest(const std::vector<double>& aValues)
{
    return aValues.empty() ? 0 : *std::min_element(aValues.begin(), aValues.end());
}

std::string ProcedureHeader(int n)
{
    return "Процедура Обработка" + std::to_string(n) + "(Параметр, Отказ)";
}

std::string ModuleBytes(int nProcedures, int nSalt)
{
    std::string strText;
    for (int n = 1; n <= nProcedures; ++n) {
        const std::string strN = std::to_string(n);
        strText += ProcedureHeader(n) + "\r\n"
                   "\t// Обработка строки табличной части номер " + strN + " модуля " + std::to_string(nSalt) + "\r\n"
                   "\tЕсли Параметр.Количество = " + strN + " Тогда\r\n"
                   "\t\tСумма = Сумма + Параметр.Цена * Параметр.Количество;\r\n"
                   "\t\tСообщить(\"Итог по строке: \" + Строка(Сумма));\r\n"
                   "\tКонецЕсли;\r\n"
                   "КонецПроцедуры\r\n"
                   "\r\n";
    }
    // The mark goes on after the conversion, which would otherwise take its three bytes for code
    // page 1251 characters.
    return "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(strText);
}

namespace {

std::filesystem::path NativePath(const std::string& strCp1251)
{
    std::string strUtf8 = platform::Cp1251ToUtf8(strCp1251);
#ifndef _WIN32
    std::replace(strUtf8.begin(), strUtf8.end(), '\\', '/');
#endif
    return std::filesystem::u8path(strUtf8);
}

}  // namespace

void SettleDisk()
{
#ifndef _WIN32
    if (std::system("sync") != 0)
        std::fprintf(stderr, "bench: sync failed\n");
#endif
}

std::string ShellPath(const std::string& strPath)
{
    return NativePath(strPath).u8string();
}

// The current directory is read once, here, so a later change of it does not move the folder. Two
// live objects of one name would share a folder, and the second would wipe the first's files.
CBenchDir::CBenchDir(const std::string& strName) : m_strPath(platform::GetCurrentDirectory() + "\\" + strName)
{
    // A run that was killed never reached the destructor, so its files may still be here.
    RemoveTree(m_strPath);
    std::error_code error;
    std::filesystem::create_directories(NativePath(m_strPath), error);
    if (error)
        std::fprintf(stderr, "bench: cannot create %s\n", platform::Cp1251ToUtf8(m_strPath).c_str());
}

CBenchDir::~CBenchDir()
{
    RemoveTree(m_strPath);
}

bool RemoveFiles(const std::string& strDir)
{
    bool bRemoved = true;
    for (const std::string& strName : platform::FindFiles(strDir + "\\*"))
        bRemoved = platform::DeleteFile(strDir + "\\" + strName) && bRemoved;
    return bRemoved;
}

void RemoveTree(const std::string& strDir)
{
    std::error_code error;
    std::filesystem::remove_all(NativePath(strDir), error);
}

std::string Growth(double dBase, double dDoubled)
{
    char szText[64];
    // A base of 0 prints 0.00x instead of dividing by it; 200 growing to 500 prints 2.50x.
    std::snprintf(szText, sizeof szText, "%.2fx (linear growth: 2.00x)", dBase > 0 ? dDoubled / dBase : 0.0);
    return szText;
}

}  // namespace bench
