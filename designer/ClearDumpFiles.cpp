// Emptying the dump folder before a dump (job 1) and before a load (job 3).
#include <algorithm>
#include <string>
#include <vector>

#include "designer/DesignerJobs.h"
#include "platform/Codepage.h"
#include "platform/ModuleFileNames.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace designer {

namespace {

// The folder of the Designer's program: the folder part of c_path_exe, or, for a bare name such as
// "1cv8", the folder where starting it finds the program.
std::string DesignerFolder(const std::string& strExe)
{
    const std::string strFolder = platform::FolderOfPath(strExe);
    return strFolder.empty() ? platform::FolderOfPath(platform::FindProgramOnSearchPath(strExe)) : strFolder;
}

bool IsSameFolder(const platform::FolderId& dumpId, const std::string& strFolder)
{
    platform::FolderId id;
    return !strFolder.empty() && platform::GetFolderId(strFolder, id) && id == dumpId;
}

// The classes of the platform's metadata, in Russian and in English, as the first part of the name
// of every module text the Designer dumps ("Документ.Заказ.МодульОбъекта.txt",
// "CommonModule.Common.Module.txt"). A name that begins with anything else is no dump's.
const char* const kMetadataClasses[] = {
    "Конфигурация",           "Configuration",
    "ОбщийМодуль",            "CommonModule",
    "Справочник",             "Catalog",
    "Документ",               "Document",
    "Обработка",              "DataProcessor",
    "Отчет",                  "Report",
    "РегистрСведений",        "InformationRegister",
    "РегистрНакопления",      "AccumulationRegister",
    "РегистрБухгалтерии",     "AccountingRegister",
    "РегистрРасчета",         "CalculationRegister",
    "ПланВидовХарактеристик", "ChartOfCharacteristicTypes",
    "ПланСчетов",             "ChartOfAccounts",
    "ПланВидовРасчета",       "ChartOfCalculationTypes",
    "ПланОбмена",             "ExchangePlan",
    "БизнесПроцесс",          "BusinessProcess",
    "Задача",                 "Task",
    "Перечисление",           "Enum",
    "ЖурналДокументов",       "DocumentJournal",
    "ОбщаяФорма",             "CommonForm",
    "ОбщаяКоманда",           "CommonCommand",
    "HTTPСервис",             "HTTPService",
    "WebСервис",              "WebService",
    "ВнешнийИсточникДанных",  "ExternalDataSource",
    "Константа",              "Constant",
    "ПараметрСеанса",         "SessionParameter",
    "ПодпискаНаСобытие",      "EventSubscription",
    "РегламентноеЗадание",    "ScheduledJob",
    "ОбщийМакет",             "CommonTemplate",
    "ОбщаяКартинка",          "CommonPicture",
    "Роль",                   "Role",
    "КритерийОтбора",         "FilterCriterion",
    "ГруппаКоманд",           "CommandGroup",
    "Подсистема",             "Subsystem",
    "ФункциональнаяОпция",    "FunctionalOption",
    "ХранилищеНастроек",      "SettingsStorage",
    "ПоследовательностьДокументов", "Sequence",
};

// Letter case aside, as the file systems the build runs on compare names (a load copy is the module's
// name in capitals).
bool IsMetadataClass(const std::string& strPart)
{
    const std::string strUpper = platform::UpperCase1251(strPart);
    for (const char* pszClass : kMetadataClasses) {
        if (strUpper == platform::UpperCase1251(pszClass))
            return true;
    }
    return false;
}

// strName[0, nEnd) as the name of a module text before its ".txt" (or of its load copy before
// ".LOAD"): a class of the metadata, then the object's name and any further parts, each after a dot
// and none empty, and no blank anywhere.
bool IsModuleNameBeforeEnding(const std::string& strName, std::size_t nEnd)
{
    const std::string strBase = strName.substr(0, nEnd);
    if (strBase.find(' ') != std::string::npos)
        return false;
    const std::size_t nDot = strBase.find('.');
    if (nDot == std::string::npos || !IsMetadataClass(strBase.substr(0, nDot)))
        return false;
    for (std::size_t nStart = nDot + 1;; ) {
        const std::size_t nNext = strBase.find('.', nStart);
        if (nNext == nStart || nStart == strBase.size())
            return false;
        if (nNext == std::string::npos)
            return true;
        nStart = nNext + 1;
    }
}

// The length of the name before the ending of a file a dump or Zarnell leaves: one of a module's
// family, maybe followed by the ending of a one-step replacement's temporary file; npos when it has
// none.
std::size_t LengthBeforeDumpEnding(const std::string& strName)
{
    const std::size_t nBase = platform::LengthBeforeFamilyEnding(strName, strName.size());
    if (nBase != std::string::npos)
        return nBase;
    const std::size_t nTemporary = platform::LengthBeforeTemporaryEnding(strName);
    return nTemporary == std::string::npos ? nTemporary : platform::LengthBeforeFamilyEnding(strName, nTemporary);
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
    const std::size_t nBase = LengthBeforeDumpEnding(strName);
    return nBase != std::string::npos && IsModuleNameBeforeEnding(strName, nBase);
}

bool HoldsLoadCopies(const ProjectSettings& settings)
{
    platform::CFolder folder;
    if (settings.c_path_mod.empty() || !folder.Open(settings.c_path_mod))
        return false;
    std::vector<platform::FolderEntry> entries;
    if (!folder.ReadEntries("*", entries))
        return true;
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind == platform::FileKind::Regular && platform::IsLoadCopyName(entry.strExactName))
            return true;
    }
    return false;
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
        if (IsSameFolder(dumpId, InfobaseDir(ctx)))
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
    // there, and otherwise nothing at all goes. The names of the metadata are judged in code page
    // 1251, where the class list is; the endings in the system's own bytes of a name as well, since
    // they are ASCII, which no conversion of the rest of the name can make or unmake.
    for (const platform::FolderEntry& entry : entries) {
        if (entry.kind != platform::FileKind::Regular || !IsDumpFolderFileName(entry.strName) ||
            LengthBeforeDumpEnding(entry.strExactName) == std::string::npos)
            return refuse("в нём есть посторонний элемент \"" + ShownName(entry.strName) + "\"");
    }
    // What stays would be taken for this dump's: a load copy of an earlier run loaded by job 3.
    // Job 3's clearing takes the texts so that the load copies are what is left to load: a load copy
    // whose name holds ".txt" before its ending (the module "Обработка.TxtЭкспорт…") stays.
    const bool bKeepLoadCopies = strMask != "*.*";
    for (const platform::FolderEntry& entry : entries) {
        if (bKeepLoadCopies && platform::IsLoadCopyName(entry.strExactName))
            continue;
        if (!folder.DeleteEntry(entry))
            return refuse("не удалось удалить файл \"" + ShownName(entry.strName) + "\"");
        platform::Sleep(1);
    }
    return true;
}

}  // namespace designer
