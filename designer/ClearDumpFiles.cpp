// Emptying the dump folder before a dump (job 1) and before a load (job 3).
#include <algorithm>
#include <string>
#include <vector>

#include "designer/DesignerJobs.h"
#include "platform/Platform.h"

namespace designer {

namespace {

bool IsPathSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

// The folder part of a file's path, without its last separator; empty when it has none.
std::string FolderOfFile(const std::string& strFile)
{
    for (std::size_t nPos = strFile.size(); nPos > 0; --nPos) {
        if (IsPathSeparator(strFile[nPos - 1]))
            return strFile.substr(0, nPos - 1);
    }
    return std::string();
}

// The folder of the Designer's program: the folder part of c_path_exe, or, for a bare name such as
// "1cv8", the folder where starting it finds the program.
std::string DesignerFolder(const std::string& strExe)
{
    const std::string strFolder = FolderOfFile(strExe);
    return strFolder.empty() ? FolderOfFile(platform::FindProgramOnSearchPath(strExe)) : strFolder;
}

bool IsSameFolder(const platform::FolderId& dumpId, const std::string& strFolder)
{
    platform::FolderId id;
    return !strFolder.empty() && platform::GetFolderId(strFolder, id) && id == dumpId;
}

char LowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// True when strName[0, nEnd) ends in pszEnding (lower-case ASCII), letter case aside, with at
// least one character before it.
bool HasEnding(const std::string& strName, std::size_t nEnd, const std::string& strEnding)
{
    if (nEnd <= strEnding.size())
        return false;
    const std::size_t nStart = nEnd - strEnding.size();
    for (std::size_t i = 0; i < strEnding.size(); ++i) {
        if (LowerAscii(strName[nStart + i]) != strEnding[i])
            return false;
    }
    return true;
}

// The length of the name without the ending of a one-step replacement's temporary file (".tmp",
// then nothing or a number from 1 to 99, as the platform layer tries them); npos when it has none.
std::size_t LengthBeforeTemporaryEnding(const std::string& strName)
{
    std::size_t nDigits = 0;
    while (nDigits < strName.size() && strName[strName.size() - 1 - nDigits] >= '0' &&
           strName[strName.size() - 1 - nDigits] <= '9')
        ++nDigits;
    if (nDigits > 2 || (nDigits > 0 && strName[strName.size() - nDigits] == '0'))
        return std::string::npos;
    const std::size_t nEnd = strName.size() - nDigits;
    return HasEnding(strName, nEnd, ".tmp") ? nEnd - 4 : std::string::npos;
}

bool IsDumpFileName(const std::string& strName, std::size_t nEnd)
{
    for (const char* pszEnding : {".txt", ".txt0", ".txt1", ".load"}) {
        if (HasEnding(strName, nEnd, pszEnding))
            return true;
    }
    return false;
}

// A name as a message shows it: a control character (a line break in a planted name) would
// make a line of its own in the run log.
std::string ShownName(const std::string& strName)
{
    std::string strShown = strName;
    for (char& ch : strShown) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == '\x7F')
            ch = '?';
    }
    return strShown;
}

}  // namespace

bool IsDumpFolderFileName(const std::string& strName)
{
    if (IsDumpFileName(strName, strName.size()))
        return true;
    const std::size_t nBase = LengthBeforeTemporaryEnding(strName);
    return nBase != std::string::npos && IsDumpFileName(strName, nBase);
}

bool ClearDumpFiles(const JobContext& ctx, const std::string& strMask, std::string& strRefusal)
{
    const ProjectSettings& settings = ctx.settings;
    const std::string& strDumpDir = settings.c_path_mod;
    auto refuse = [&strRefusal, &strDumpDir](const std::string& strReason) {
        strRefusal = "Каталог выгрузки (параметр c_path_mod) не очищен, " + strReason + ":\n" + strDumpDir + "\n";
        return false;
    };
    // Nothing to clear: the start directory, with the project file and the run log in it, never
    // stands in for a dump folder that is not set or does not exist.
    if (strDumpDir.empty())
        return true;

    // These folders hold what no dump may take, whatever files they hold at the moment: the folder
    // of the infobase its file and copy, the start folder the project file and the open run log,
    // the Designer's folder the program and its libraries, a root everything.
    platform::FolderId dumpId;
    if (platform::GetFolderId(strDumpDir, dumpId)) {
        if (platform::IsRootFolder(strDumpDir))
            return refuse("это корневой каталог диска или файловой системы");
        if (IsSameFolder(dumpId, InfobaseDir(settings)))
            return refuse("это каталог файла информационной базы (параметр c_path_1cd)");
        if (IsSameFolder(dumpId, ctx.run.m_strStartDir))
            return refuse("это каталог запуска программы");
        if (IsSameFolder(dumpId, DesignerFolder(settings.c_path_exe)))
            return refuse("это каталог программы конфигуратора (параметр c_path_exe)");
    }

    platform::CFolder folder;
    if (!folder.Open(strDumpDir))
        return true;
    std::vector<platform::FolderEntry> entries;
    if (!folder.ReadEntries(strMask, entries))
        return refuse("его содержимое не удалось прочитать");
    // Sorted, so that the same folder is always refused for the same entry.
    std::sort(entries.begin(), entries.end(), [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
        return a.strExactName < b.strExactName;
    });
    // Any other folder may be one of the user's (a home folder, the folder of the project or of the
    // .cf file): it is emptied only when everything the mask takes is what a dump and Zarnell put
    // there, and otherwise nothing at all goes. The system's own bytes of a name are judged: the
    // endings are ASCII, which no conversion of the rest of the name can make or unmake.
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind != platform::FileKind::Regular || !IsDumpFolderFileName(entry.strExactName))
            return refuse("в нём есть посторонний элемент \"" + ShownName(entry.strName) + "\"");
    }
    // What stays would be taken for this dump's: a load copy of an earlier run loaded by job 3.
    // Job 3's clearing takes the texts so that the load copies are what is left to load: a load copy
    // whose name holds ".txt" before its ending (the module "Обработка.TxtЭкспорт…") stays.
    const bool bKeepLoadCopies = strMask != "*.*";
    for (const platform::FolderEntry& entry : entries) {
        if (bKeepLoadCopies && HasEnding(entry.strExactName, entry.strExactName.size(), ".load"))
            continue;
        if (!folder.DeleteEntry(entry))
            return refuse("не удалось удалить файл \"" + ShownName(entry.strName) + "\"");
        platform::Sleep(1);
    }
    return true;
}

}  // namespace designer
