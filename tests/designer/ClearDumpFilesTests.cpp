#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "designer/DesignerJobs.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

namespace fs = std::filesystem;

using designertest::JobFunction;
using designertest::CJobStand;

fs::path SystemPath(const std::string& strPath)
{
    return fs::u8path(Utf8(platform::SystemPathForm(strPath)));
}

const char kRefused[] = "Каталог выгрузки (параметр c_path_mod) не очищен, ";

class ClearDumpFilesTest : public designertest::DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        for (const char* pszName : {"Zarnell.ini", "Zarnell.txt", "Модуль.txt", "Модуль.txt0", "ДРУГОЙ.LOAD"})
            WriteBytes(Start(pszName), "start directory file");
    }
    std::vector<std::string> Dumped(const std::string& strMask = "*") const
    {
        std::vector<std::string> aNames = platform::FindFiles(Start("dump\\" + strMask));
        std::sort(aNames.begin(), aNames.end());
        return aNames;
    }
    void ExpectStartFilesKept() const
    {
        for (const char* pszName : {"Zarnell.ini", "Zarnell.txt", "Модуль.txt", "Модуль.txt0", "ДРУГОЙ.LOAD"})
            EXPECT_TRUE(Exists(Start(pszName))) << Utf8(pszName);
        EXPECT_EQ(platform::GetCurrentDirectory(), m_stand.m_strStartDir);
    }
    // Fills the dump folder with files named as given, each holding its own name.
    void Fill(const std::vector<std::string>& aNames) const
    {
        for (const std::string& strName : aNames)
            WriteBytes(Start("dump\\" + strName), "bytes of " + strName);
    }
    void ExpectKept(const std::vector<std::string>& aNames) const
    {
        for (const std::string& strName : aNames)
            EXPECT_EQ(ReadBytes(Start("dump\\" + strName)), "bytes of " + strName) << Utf8(strName);
    }
    // The refusal of the dump folder of the fixture for one entry.
    std::string ForeignEntry(const std::string& strName) const
    {
        return kRefused + std::string("в нём есть посторонний элемент \"") + strName + "\":\n" + Start("dump") + "\n";
    }
};

TEST_F(ClearDumpFilesTest, NoDumpFolderMeansNothingIsRemoved)
{
    for (const std::string& strDump : {std::string(), Start("нет такой папки"), Start("Zarnell.ini")}) {
        m_stand.c_path_mod = strDump;
        for (const char* pszMask : {"*.*", "*.txt*"}) {
            { std::string strRefusal; EXPECT_TRUE(m_stand.ClearDumpFiles(pszMask, strRefusal)); }
            ExpectStartFilesKept();
        }
    }
    // An empty dump folder is cleared as well.
    m_stand.c_path_mod = Start("dump");
    std::string strRefusal;
    EXPECT_TRUE(m_stand.ClearDumpFiles("*.*", strRefusal)) << Utf8(strRefusal);
    EXPECT_EQ(Dumped(), std::vector<std::string>{});
}

TEST_F(ClearDumpFilesTest, RecognisesWhatADumpAndZarnellLeaveByTheName)
{
    for (const char* pszName : {"Документ.Заказ.МодульОбъекта.txt", "ОбщийМодуль.Общий.Модуль.TXT",
                                "CommonModule.Common.Module.Txt", "Конфигурация.МодульПриложения.txt0",
                                "Справочник.Товары.МодульМенеджера.TXT1", "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD",
                                "document.order.objectmodule.load", "ОБЩИЙМОДУЛЬ.ОБЩИЙ.МОДУЛЬ.LOAD.tmp1",
                                "Документ.Заказ.МодульОбъекта.txt.tmp", "Документ.Заказ.МодульОбъекта.txt1.tmp99",
                                "Документ.Заказ.МодульОбъекта.txt0.TMP7", "Обработка.TxtЭкспорт.МодульОбъекта.txt",
                                "Документ.Заказ.Форма.ФормаДокумента.Форма.Модуль.txt", "HTTPСервис.API.Модуль.txt",
                                "httpСЕРВИС.API.Модуль.txt", "Обработка.Ы.txt", "Документ.Заказ.Модуль-1_2.txt"})
        EXPECT_TRUE(designer::IsDumpFolderFileName(pszName)) << Utf8(pszName);
    for (const char* pszName : {"", ".txt", ".LOAD", ".txt0", ".tmp", "Zarnell.ini", "Релиз.cf", ".profile", "без точки",
                                "ConfigDumpInfo.xml", "Модуль.txt2", "Модуль.txt00", "Модуль.txt.bak", "Модуль.txt~",
                                "Модуль.tx", "Модуль.LOADX", "МОДУЛЬ", "Модуль.txt.tmp0", "Модуль.txt.tmp01",
                                "Модуль.txt.tmp100", "Модуль.txt.tmp.tmp", "Модуль.txt.tmpx", "Модуль.ini.tmp", ".txt.tmp",
                                "1Cv8.1CD", "..\\base\\1Cv8.1CD", "Модуль.txt "})
        EXPECT_FALSE(designer::IsDumpFolderFileName(pszName)) << Utf8(pszName);
}

// The user's own texts beside a dump: a ".txt" whose name does not begin with a class of the
// metadata, or has an empty part or a blank, is no module text, nor is a backup, new text, load copy
// or temporary file of one.
TEST_F(ClearDumpFilesTest, ATextWhoseNameIsNoModuleOfTheMetadataIsTheUsers)
{
    for (const char* pszName :
         {"notes.txt", "Список дел.TXT", "Модуль.txt", "Общий.TXT", "a.Txt", "x.load", "Модуль.txt0", "Модуль.TXT1",
          "МОДУЛЬ.LOAD", "МОДУЛЬ.LOAD.tmp1", "Модуль.txt.tmp", "..\\base\\1Cv8.txt", "с пробелом.txt",
          // a class alone, an empty part, a name that only begins with or holds a class
          "Документ.txt", "Документ.LOAD", "Документ..Модуль.txt", "Документ.Заказ..txt", ".Документ.Заказ.txt",
          "Документы.Заказ.txt", "Докумен.Заказ.txt", "ДокументЗаказ.txt", "Мой.Документ.Заказ.txt",
          "Отчёт.Продажи.МодульОбъекта.txt", "CommonModules.Common.Module.txt",
          // a blank anywhere
          " Документ.Заказ.txt", "Документ .Заказ.txt", "Документ.Список дел.txt", "Документ.Заказ .txt",
          "Документ.Заказ.МодульОбъекта .txt0"})
        EXPECT_FALSE(designer::IsDumpFolderFileName(pszName)) << Utf8(pszName);
}

// Every class of the platform's metadata, as the Designer's dump writes it in either language and
// in any letter case, begins the name of a module text; the load copy has it in capitals.
TEST_F(ClearDumpFilesTest, EveryClassOfTheMetadataBeginsAModuleText)
{
    for (const char* pszClass :
         {"Конфигурация", "Configuration", "ОбщийМодуль", "CommonModule", "Справочник", "Catalog", "Документ",
          "Document", "Обработка", "DataProcessor", "Отчет", "Report", "РегистрСведений", "InformationRegister",
          "РегистрНакопления", "AccumulationRegister", "РегистрБухгалтерии", "AccountingRegister", "РегистрРасчета",
          "CalculationRegister", "ПланВидовХарактеристик", "ChartOfCharacteristicTypes", "ПланСчетов",
          "ChartOfAccounts", "ПланВидовРасчета", "ChartOfCalculationTypes", "ПланОбмена", "ExchangePlan",
          "БизнесПроцесс", "BusinessProcess", "Задача", "Task", "Перечисление", "Enum", "ЖурналДокументов",
          "DocumentJournal", "ОбщаяФорма", "CommonForm", "ОбщаяКоманда", "CommonCommand", "HTTPСервис",
          "HTTPService", "WebСервис", "WebService", "ВнешнийИсточникДанных", "ExternalDataSource", "Константа",
          "Constant", "ПараметрСеанса", "SessionParameter", "ПодпискаНаСобытие", "EventSubscription",
          "РегламентноеЗадание", "ScheduledJob", "ОбщийМакет", "CommonTemplate", "ОбщаяКартинка", "CommonPicture",
          "Роль", "Role", "КритерийОтбора", "FilterCriterion", "ГруппаКоманд", "CommandGroup", "Подсистема",
          "Subsystem", "ФункциональнаяОпция", "FunctionalOption", "ХранилищеНастроек", "SettingsStorage",
          "ПоследовательностьДокументов", "Sequence"}) {
        const std::string strClass = pszClass;
        for (const std::string& strName :
             {strClass + ".Объект.Модуль.txt", platform::LowerCase1251(strClass) + ".Объект.txt0",
              platform::UpperCase1251(strClass + ".Объект.Модуль.LOAD"), strClass + ".Объект.txt1.tmp"})
            EXPECT_TRUE(designer::IsDumpFolderFileName(strName)) << Utf8(strName);
        // The class alone, or cut short by a letter, is none.
        for (const std::string& strName : {strClass + ".txt", strClass.substr(0, strClass.size() - 1) + ".Объект.txt"})
            EXPECT_FALSE(designer::IsDumpFolderFileName(strName)) << Utf8(strName);
    }
}

// What an earlier run leaves (a dump, job 2's backups, transient texts and load copies, temporary
// files of a replacement that was cut short) goes without a refusal; job 3 keeps the load copies.
TEST_F(ClearDumpFilesTest, WhatAnEarlierRunLeftIsCleared)
{
    const std::vector<std::string> aTexts{"Документ.Заказ.МодульОбъекта.txt", "Документ.Заказ.МодульОбъекта.txt0",
                                          "ОбщийМодуль.Общий.Модуль.TXT",  "Справочник.Товары.МодульМенеджера.txt1",
                                          "Справочник.Товары.МодульМенеджера.txt1.tmp", "CommonModule.Common.Module.TXT.tmp3"};
    // The load copy of "Обработка.TxtЭкспорт.МодульОбъекта.txt" matches "*.txt*" and stays all the same.
    const std::vector<std::string> aLoadCopies{"ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD", "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD.tmp",
                                               "ОБЩИЙМОДУЛЬ.ОБЩИЙ.МОДУЛЬ.LOAD.tmp99", "ОБРАБОТКА.TXTЭКСПОРТ.МОДУЛЬОБЪЕКТА.LOAD"};
    Fill(aTexts);
    Fill(aLoadCopies);
    { std::string strRefusal; EXPECT_TRUE(m_stand.ClearDumpFiles("*.txt*", strRefusal)) << Utf8(strRefusal); }
    std::vector<std::string> aLeft = aLoadCopies;
    std::sort(aLeft.begin(), aLeft.end());
    EXPECT_EQ(Dumped(), aLeft);
    ExpectKept(aLoadCopies);

    Fill(aTexts);
    { std::string strRefusal; EXPECT_TRUE(m_stand.ClearDumpFiles("*.*", strRefusal)) << Utf8(strRefusal); }
    EXPECT_EQ(Dumped(), std::vector<std::string>{});
    ExpectStartFilesKept();
}

// A folder of the user's as the dump folder (the folder of the project file, of the .cf, a home
// folder) loses nothing: one entry that no dump leaves and the clearing takes nothing at all.
TEST_F(ClearDumpFilesTest, AFolderWithAnythingElseInItLosesNothing)
{
    const struct {
        std::vector<std::string> aNames;
        const char* pszMask;
        const char* pszFirstForeign;
    } aCases[] = {
        {{"Документ.Заказ.МодульОбъекта.txt", "x.ini", "Релиз.cf", ".profile", "Отчёт.docx"}, "*.*", ".profile"},
        {{"ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD", "Релиз.cf"}, "*.*", "Релиз.cf"},
        {{"Документ.Заказ.МодульОбъекта.txt", "ConfigDumpInfo.xml"}, "*.*", "ConfigDumpInfo.xml"},
        {{"Документ.Заказ.МодульОбъекта.txt", "без точки"}, "*.*", "без точки"},
        {{"Документ.Заказ.МодульОбъекта.txt", "Документ.Заказ.МодульОбъекта.txt.tmp100"}, "*.*",
         "Документ.Заказ.МодульОбъекта.txt.tmp100"},
        {{"Документ.Заказ.МодульОбъекта.txt", "Документ.Заказ.МодульОбъекта.txt0", "Документ.Заказ.МодульОбъекта.txt.bak"},
         "*.txt*", "Документ.Заказ.МодульОбъекта.txt.bak"},
        {{"Документ.Заказ.МодульОбъекта.txt", "notes.txt~", "Отчёт.docx"}, "*.txt*", "notes.txt~"},
        {{"Документ.Заказ.МодульОбъекта.txt", ".txt"}, "*.txt*", ".txt"},
        // Texts of the user's own, alone or beside a dump, by either mask.
        {{"notes.txt", "Список дел.TXT"}, "*.*", "notes.txt"},
        {{"notes.txt", "Список дел.TXT"}, "*.txt*", "notes.txt"},
        {{"Документ.Заказ.МодульОбъекта.txt", "Список дел.TXT"}, "*.txt*", "Список дел.TXT"},
        {{"Документ.Заказ.МодульОбъекта.txt", "Отчёт.Продажи.МодульОбъекта.txt"}, "*.*", "Отчёт.Продажи.МодульОбъекта.txt"},
        {{"Документ.Заказ.МодульОбъекта.txt", "Модуль.txt0"}, "*.txt*", "Модуль.txt0"},
        {{"ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD", "МОДУЛЬ.LOAD"}, "*.*", "МОДУЛЬ.LOAD"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(Utf8(c.pszFirstForeign));
        Fill(c.aNames);
        std::string strRefusal;
        EXPECT_FALSE(m_stand.ClearDumpFiles(c.pszMask, strRefusal));
        EXPECT_EQ(Utf8(strRefusal), Utf8(ForeignEntry(c.pszFirstForeign)));
        ExpectKept(c.aNames);
        ExpectStartFilesKept();
        std::error_code error;
        for (const std::string& strName : c.aNames)
            fs::remove(SystemPath(Start("dump\\" + strName)), error);
    }
}

// Only regular files go, whatever their names: a folder, a link (to a file outside or not), a pipe.
TEST_F(ClearDumpFilesTest, EntriesThatAreNoFilesAreRefusedWhateverTheirNames)
{
    Fill({"Документ.А.txt"});
    WriteBytes(Start("outside.txt"), "outside");
    std::vector<std::string> aPlanted;
    // Names a dump could leave, so that only the kind of the entry refuses it.
    ASSERT_TRUE(platform::CreateDirectory(Start("dump\\Документ.Формы.txt")));
    aPlanted.push_back("Документ.Формы.txt");
    std::error_code error;
    fs::create_symlink(SystemPath(Start("outside.txt")), SystemPath(Start("dump\\Документ.Ссылка.txt")), error);
    if (!error)
        aPlanted.push_back("Документ.Ссылка.txt");
    fs::create_symlink(SystemPath(Start("нет такого.txt")), SystemPath(Start("dump\\ДОКУМЕНТ.ВИСЯЧАЯ.LOAD")), error);
    if (!error)
        aPlanted.push_back("ДОКУМЕНТ.ВИСЯЧАЯ.LOAD");
#ifndef _WIN32
    ASSERT_EQ(mkfifo(SystemPath(Start("dump\\Документ.Канал.txt0")).c_str(), 0600), 0);
    aPlanted.push_back("Документ.Канал.txt0");
#endif
    for (const std::string& strPlanted : aPlanted) {
        SCOPED_TRACE(Utf8(strPlanted));
        // Each one alone beside the module text: that name comes first in the folder's order.
        const std::string strAside = Start("aside");
        ASSERT_TRUE(platform::CreateDirectory(strAside));
        for (const std::string& strOther : aPlanted) {
            if (strOther != strPlanted)
                fs::rename(SystemPath(Start("dump\\" + strOther)), SystemPath(strAside + "\\" + strOther), error);
        }
        for (const char* pszMask : {"*.*", "*.txt*"}) {
            if (!platform::MatchesMask(strPlanted, pszMask))
                continue;
            std::string strRefusal;
            EXPECT_FALSE(m_stand.ClearDumpFiles(pszMask, strRefusal));
            EXPECT_EQ(Utf8(strRefusal), Utf8(ForeignEntry(strPlanted)));
            ExpectKept({"Документ.А.txt"});
            EXPECT_TRUE(fs::exists(fs::symlink_status(SystemPath(Start("dump\\" + strPlanted)))));
        }
        for (const std::string& strOther : aPlanted) {
            if (strOther != strPlanted)
                fs::rename(SystemPath(strAside + "\\" + strOther), SystemPath(Start("dump\\" + strOther)), error);
        }
        fs::remove(SystemPath(strAside), error);
    }
    EXPECT_EQ(ReadBytes(Start("outside.txt")), "outside");
    ExpectStartFilesKept();
}

#ifndef _WIN32
// On POSIX a name may hold "\", which the program's own paths read as "/". A name read from the
// folder is never a path: a file planted as "..\base\1Cv8.1CD" or "..\base\Модуль.txt" is refused
// and the file of that path stays, and one that a dump could leave, "Документ.Заказ\Модуль.txt", goes
// from the dump folder by its name, which as a path would name a file in a folder that is not there.
TEST_F(ClearDumpFilesTest, ANameWithBackslashesIsANameOfTheDumpFolder)
{
    const std::string strDump = Utf8(platform::SystemPathForm(Start("dump")));
    WriteBytes(Start("base\\Модуль.txt"), "outside the dump folder");
    for (const char* pszPlanted : {"..\\base\\1Cv8.1CD", "..\\base\\Модуль.txt"}) {
        SCOPED_TRACE(Utf8(pszPlanted));
        const fs::path planted = fs::u8path(strDump + "/" + Utf8(pszPlanted));
        std::ofstream(planted, std::ios::binary) << "planted";
        std::string strRefusal;
        EXPECT_FALSE(m_stand.ClearDumpFiles("*.*", strRefusal));
        EXPECT_EQ(Utf8(strRefusal), Utf8(ForeignEntry(pszPlanted)));
        EXPECT_TRUE(fs::exists(planted));
        EXPECT_EQ(ReadBytes(Start("base\\1Cv8.1CD")), "infobase as it was");
        EXPECT_EQ(ReadBytes(Start("base\\Модуль.txt")), "outside the dump folder");
        fs::remove(planted);
    }

    const fs::path planted = fs::u8path(strDump + "/" + Utf8("Документ.Заказ\\Модуль.txt"));
    std::ofstream(planted, std::ios::binary) << "planted";
    for (const char* pszMask : {"*.txt*", "*.*"}) {
        std::string strRefusal;
        EXPECT_TRUE(m_stand.ClearDumpFiles(pszMask, strRefusal)) << Utf8(strRefusal);
        EXPECT_EQ(Dumped(), std::vector<std::string>{});
        EXPECT_EQ(ReadBytes(Start("base\\Модуль.txt")), "outside the dump folder");
        std::ofstream(planted, std::ios::binary) << "planted";
    }
}
#endif

#ifndef _WIN32
// A name that would break a line of the run log is shown with every control character as "?"
// (POSIX names may hold control characters; Windows names cannot).
TEST_F(ClearDumpFilesTest, TheRefusalShowsAPlantedNameOnOneLine)
{
    const std::string strDump = Utf8(platform::SystemPathForm(Start("dump")));
    // Both ends of the control characters (0x01 to 0x1F, and DEL), and the printable ones beside them
    // (space, "~"), which stay as they are.
    const struct {
        const char* pszName;
        const char* pszShown;
    } aCases[] = {
        {"x\nЗадание выполнено успешно.\t", "x?Задание выполнено успешно.?"},
        {"a\rb\x01" "c\x1F" "d", "a?b?c?d"},
        {"del\x7F" "end", "del?end"},
        {"space ~tilde", "space ~tilde"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszShown);
        const fs::path planted = fs::u8path(strDump + "/" + Utf8(c.pszName));
        std::ofstream(planted, std::ios::binary) << "planted";
        std::string strRefusal;
        EXPECT_FALSE(m_stand.ClearDumpFiles("*.*", strRefusal));
        EXPECT_EQ(Utf8(strRefusal), Utf8(ForeignEntry(c.pszShown)));
        EXPECT_TRUE(fs::exists(planted));
        fs::remove(planted);
    }
}
#endif

// A removal that fails leaves a file that the next job would take for this run's (an old load copy
// loaded by job 3): the clearing stops there and says which file stayed.
TEST_F(ClearDumpFilesTest, ARemovalThatFailsEndsTheClearing)
{
    Fill({"Документ.А.txt", "Документ.Б.txt0", "Документ.В.LOAD"});
    platform::faults::FailNthCall(platform::Operation::Delete, 2);
    std::string strRefusal;
    EXPECT_FALSE(m_stand.ClearDumpFiles("*.*", strRefusal));
    EXPECT_TRUE(platform::faults::Fired());
    platform::faults::Reset();
    EXPECT_EQ(Utf8(strRefusal),
              Utf8(kRefused + std::string("не удалось удалить файл \"Документ.Б.txt0\":\n") + Start("dump") + "\n"));
    EXPECT_FALSE(Exists(Start("dump\\Документ.А.txt")));
    ExpectKept({"Документ.Б.txt0", "Документ.В.LOAD"});
    ExpectStartFilesKept();
}

// A folder whose listing fails may hold anything: nothing goes, and the refusal says why.
TEST_F(ClearDumpFilesTest, AFolderThatCannotBeReadLosesNothing)
{
    Fill({"Документ.А.txt", "Документ.Б.txt0", "Документ.В.LOAD"});
    for (int nStep : {1, 3}) {
        SCOPED_TRACE(nStep);
        platform::faults::Reset();
        platform::faults::FailNthCall(platform::Operation::ReadFolder, nStep);
        std::string strRefusal;
        EXPECT_FALSE(m_stand.ClearDumpFiles("*.*", strRefusal));
        EXPECT_TRUE(platform::faults::Fired());
        EXPECT_EQ(Utf8(strRefusal), Utf8(kRefused + std::string("его содержимое не удалось прочитать:\n") + Start("dump") + "\n"));
        ExpectKept({"Документ.А.txt", "Документ.Б.txt0", "Документ.В.LOAD"});
    }
    platform::faults::Reset();
}

// A value of backslashes only: on POSIX ("\" reads as "/") the root of the file system, however
// many; on Windows "\" is the root of the current drive and more of them name no folder at all.
// Either way nothing is removed anywhere.
TEST_F(ClearDumpFilesTest, ADumpFolderOfBackslashesOnlyRemovesNothing)
{
    const struct {
        const char* pszDump;
        bool bRoot;
    } aCases[] = {
        {"\\", true},
#ifdef _WIN32
        {"\\\\\\", false},
#else
        {"\\\\\\", true},
#endif
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszDump);
        m_stand.c_path_mod = c.pszDump;
        for (const char* pszMask : {"*.*", "*.txt*"}) {
            std::string strRefusal;
            EXPECT_EQ(m_stand.ClearDumpFiles(pszMask, strRefusal), !c.bRoot);
            const std::string strExpected =
                c.bRoot ? kRefused + std::string("это корневой каталог диска или файловой системы:\n") + c.pszDump + "\n"
                        : std::string();
            EXPECT_EQ(Utf8(strRefusal), Utf8(strExpected));
            ExpectStartFilesKept();
        }
    }
}

// A bare c_path_exe ("1cv8") is found through the search path as the process start finds it, and
// that folder holds the Designer and its libraries: never a dump folder, whatever files it holds.
TEST_F(ClearDumpFilesTest, TheFolderWhereTheSearchPathFindsTheDesignerIsRefused)
{
    ASSERT_TRUE(platform::CreateDirectory(Start("bin")));
    // A program whose name a dump could leave, so that only the folder's identity refuses it.
    WriteBytes(Start("bin\\Обработка.1cv8.txt"), "the Designer");
    std::error_code error;
    fs::permissions(SystemPath(Start("bin\\Обработка.1cv8.txt")), fs::perms::owner_all, fs::perm_options::replace, error);
    ASSERT_FALSE(error);
    const testsupport::CScopedVariable path("PATH", platform::SystemPathForm(Start("bin")));
    m_stand.c_path_mod = Start("bin");
    m_stand.c_path_exe = "Обработка.1cv8.txt";
    for (const char* pszMask : {"*.*", "*.txt*"}) {
        std::string strRefusal;
        EXPECT_FALSE(m_stand.ClearDumpFiles(pszMask, strRefusal));
        EXPECT_EQ(Utf8(strRefusal), Utf8(kRefused + std::string("это каталог программы конфигуратора (параметр c_path_exe):\n") +
                                         Start("bin") + "\n"));
        EXPECT_EQ(ReadBytes(Start("bin\\Обработка.1cv8.txt")), "the Designer");
    }
    // A bare name that is found nowhere guards no folder.
    m_stand.c_path_exe = "нет-такой-программы";
    std::string strRefusal;
    EXPECT_TRUE(m_stand.ClearDumpFiles("*.*", strRefusal)) << Utf8(strRefusal);
    EXPECT_FALSE(Exists(Start("bin\\Обработка.1cv8.txt")));
}

// The jobs report a refusal as their failure and never start the Designer; the folder keeps
// everything.
TEST_F(ClearDumpFilesTest, JobsOnAFolderWithForeignEntriesFailWithoutStartingTheDesigner)
{
    // With a load copy waiting, job 3 of a run without a dump goes on to its clearing.
    Fill({"Документ.Заказ.МодульОбъекта.txt", "Отчёт.txt.docx", "Релиз.cf", "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD"});
    for (JobFunction job : {&CJobStand::JobDump, &CJobStand::JobLoadFiles}) {
        ClearCalls();
        BeginPipeline();
        (m_stand.*job)();
        const bool bOk = m_stand.m_last.Worked();
        const std::string strLog = EndPipeline();
        EXPECT_FALSE(bOk);
        EXPECT_EQ(Utf8(strLog), Utf8("Задание не выполнено:\r\n" + std::string(kRefused) +
                                     "в нём есть посторонний элемент \"Отчёт.txt.docx\":\r\n" + Start("dump") + "\r\n"));
        EXPECT_EQ(Calls(), "");
        ExpectKept({"Документ.Заказ.МодульОбъекта.txt", "Отчёт.txt.docx", "Релиз.cf", "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD"});
        EXPECT_EQ(ReadBytes(Start("base\\1Cv8.1CD")), "infobase as it was");
        EXPECT_FALSE(Exists(Start("base\\1Cv8.1CD0"))) << "job 3 made no copy of the infobase";
    }
}

// What counts as a load copy waiting for job 3: a regular file named "X.LOAD" in any letter case,
// nothing else the dump folder may hold.
TEST_F(ClearDumpFilesTest, ALoadCopyWaitsOnlyAsARegularFileNamedForIt)
{
    const struct {
        const char* pszName;
        std::vector<std::string> aFiles;
        bool bFolder;  // a folder of the first name instead of a file
        bool bWaits;
    } aCases[] = {
        {"an empty folder", {}, false, false},
        {"texts and their backups only", {"Модуль.txt", "Модуль.txt0", "Модуль.txt1"}, false, false},
        {"a load copy", {"Модуль.txt", "МОДУЛЬ.LOAD"}, false, true},
        {"a load copy in lower case", {"модуль.load"}, false, true},
        {"the temporary file of a load copy", {"МОДУЛЬ.LOAD.tmp", "МОДУЛЬ.LOAD.tmp1"}, false, false},
        {"an ending without a name", {".LOAD"}, false, false},
        {"a name that only holds it", {"МОДУЛЬ.LOADED", "МОДУЛЬ_LOAD"}, false, false},
        {"a folder named as a load copy", {"МОДУЛЬ.LOAD"}, true, false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        std::error_code error;
        fs::remove_all(SystemPath(Start("dump")), error);
        ASSERT_TRUE(platform::CreateDirectory(Start("dump")));
        if (c.bFolder)
            ASSERT_TRUE(platform::CreateDirectory(Start("dump\\" + c.aFiles.front())));
        else
            Fill(c.aFiles);
        EXPECT_EQ(designer::HoldsLoadCopies(m_stand), c.bWaits);
    }
    // No dump folder: nothing waits.
    m_stand.c_path_mod = Start("нет");
    EXPECT_FALSE(designer::HoldsLoadCopies(m_stand));
    m_stand.c_path_mod.clear();
    EXPECT_FALSE(designer::HoldsLoadCopies(m_stand));
}

// A folder whose entries cannot be read may hold load copies: job 3 of a run without a dump goes on
// to its clearing, which reads the folder too and says why it cannot, instead of a verdict that
// nothing waits.
TEST_F(ClearDumpFilesTest, AnUnreadableFolderIsNeverTakenForOneWithoutLoadCopies)
{
    Fill({"Модуль.txt"});
    platform::faults::Reset();
    platform::faults::FailNthCall(platform::Operation::ReadFolder, 1);
    EXPECT_TRUE(designer::HoldsLoadCopies(m_stand));
    EXPECT_TRUE(platform::faults::Fired());

    platform::faults::Reset();
    platform::faults::FailNthCall(platform::Operation::ReadFolder, 1, 1000);
    BeginPipeline();
    m_stand.JobLoadFiles();
    const bool bOk = m_stand.m_last.Worked();
    const std::string strLog = EndPipeline();
    platform::faults::Reset();
    EXPECT_FALSE(bOk);
    EXPECT_EQ(Utf8(strLog), Utf8("Задание не выполнено:\r\n" + std::string(kRefused) +
                                 "его содержимое не удалось прочитать:\r\n" + Start("dump") + "\r\n"));
    EXPECT_EQ(Calls(), "");
    ExpectKept({"Модуль.txt"});
}

}  // namespace
