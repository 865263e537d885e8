/*
 * Splits paths by scanning back from the end; every separator test goes through IsPathSeparator.
 */
#include "platform/PathText.h"

#include "platform/Platform.h"

namespace platform {

bool IsPathSeparator(char ch, PathSeparators rule)
{
    if (ch == '\\')
        return true;
    // With ProgramAndSystem on Windows, "D:\a/b.txt" has the folder "D:"; with Any it is "D:\a".
    return ch == '/' && (rule == PathSeparators::Any || SlashBeginsAbsolutePaths());
}

std::size_t LastNameStart(const std::string& strPath)
{
    std::size_t nName = strPath.size();
    while (nName > 0 && !IsPathSeparator(strPath[nName - 1]))
        --nName;
    return nName;
}

std::string LastNameOfPath(const std::string& strPath)
{
    return strPath.substr(LastNameStart(strPath));
}

std::string FolderOfPath(const std::string& strPath, PathSeparators rule)
{
    // nPos stays one past the tested character, so the unsigned counter never wraps.
    for (std::size_t nPos = strPath.size(); nPos > 0; --nPos) {
        if (IsPathSeparator(strPath[nPos - 1], rule))
            return strPath.substr(0, nPos - 1);
    }
    return std::string();
}

bool IsAbsolutePath(const std::string& strName)
{
    // Any second-character colon counts, so "C:x.txt" is absolute too.
    return (!strName.empty() && IsPathSeparator(strName[0])) || (strName.size() > 1 && strName[1] == ':');
}

}  // namespace platform
