#include "platform/ModuleFileNames.h"

#include <string_view>

#include "platform/Codepage.h"

namespace platform {

const char kModuleTextEnding[] = ".txt";
const char kBackupCopyMask[] = "*.txt0";

namespace {

// True when strName[0, nEnd) ends in strEnding, letter case aside, with a character before it.
bool HasEnding(const std::string& strName, std::size_t nEnd, std::string_view strEnding)
{
    return nEnd > strEnding.size() && EndsWithNoCase(std::string_view(strName).substr(0, nEnd), strEnding);
}

}  // namespace

std::string BackupCopyName(const std::string& strFile)
{
    return strFile + "0";
}

std::string NewTextName(const std::string& strModule)
{
    return strModule + "1";
}

std::string ModuleOfBackupCopy(const std::string& strBackup)
{
    if (strBackup.empty() || strBackup.back() != '0')
        return std::string();
    return strBackup.substr(0, strBackup.size() - 1);
}

std::string LoadCopyName(const std::string& strModule)
{
    const std::string strUpper = UpperCase1251(strModule);
    if (EndsWithNoCase(strUpper, kModuleTextEnding))
        return strUpper.substr(0, strUpper.size() - 4) + ".LOAD";
    // Every name that ends in ".LOAD" is the load copy of some "X.txt"; a name that is no "X.txt"
    // gets one that none of them can have.
    return strUpper + "_LOAD";
}

bool IsLoadCopyName(const std::string& strName)
{
    return HasEnding(strName, strName.size(), ".load");
}

ModuleFamily ModuleFamilyOf(const std::string& strModule)
{
    return {strModule, BackupCopyName(strModule), NewTextName(strModule), LoadCopyName(strModule)};
}

std::size_t LengthBeforeFamilyEnding(const std::string& strName, std::size_t nEnd)
{
    for (std::string_view strEnding : {".txt", ".txt0", ".txt1", ".load"}) {
        if (HasEnding(strName, nEnd, strEnding))
            return nEnd - strEnding.size();
    }
    return std::string::npos;
}

std::string TemporaryEnding(int nTry)
{
    return ".tmp" + (nTry == 0 ? std::string() : std::to_string(nTry));
}

std::string TemporaryName(const std::string& strTarget, int nTry)
{
    return strTarget + TemporaryEnding(nTry);
}

std::size_t LengthBeforeTemporaryEnding(const std::string& strName)
{
    // Nothing or a number from 1 to 99 after ".tmp", as TemporaryEnding writes them.
    std::size_t nDigits = 0;
    while (nDigits < strName.size() && strName[strName.size() - 1 - nDigits] >= '0' &&
           strName[strName.size() - 1 - nDigits] <= '9')
        ++nDigits;
    if (nDigits > 2 || (nDigits > 0 && strName[strName.size() - nDigits] == '0'))
        return std::string::npos;
    const std::size_t nEnd = strName.size() - nDigits;
    return HasEnding(strName, nEnd, ".tmp") ? nEnd - 4 : std::string::npos;
}

}  // namespace platform
