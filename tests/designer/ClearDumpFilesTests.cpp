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
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

namespace fs = std::filesystem;

using JobFunction = void (CMyZarnellDlg::*)();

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
        EXPECT_EQ(platform::GetCurrentDirectory(), m_dlg.m_strStartDir);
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
        m_dlg.c_path_mod = strDump;
        for (const char* pszMask : {"*.*", "*.txt*"}) {
            { std::string strRefusal; EXPECT_TRUE(m_dlg.ClearDumpFiles(pszMask, strRefusal)); }
            ExpectStartFilesKept();
        }
    }
    // An empty dump folder is cleared as well.
    m_dlg.c_path_mod = Start("dump");
    std::string strRefusal;
    EXPECT_TRUE(m_dlg.ClearDumpFiles("*.*", strRefusal)) << Utf8(strRefusal);
    EXPECT_EQ(Dumped(), std::vector<std::string>{});
}

TEST_F(ClearDumpFilesTest, RecognisesWhatADumpAndZarnellLeaveByTheName)
{
    for (const char* pszName : {"Документ.Заказ.МодульОбъекта.txt", "Общий.TXT", "a.Txt", "Модуль.txt0", "Модуль.TXT1",
                                "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD", "x.load", "Модуль.txt.tmp", "МОДУЛЬ.LOAD.tmp1",
                                "Модуль.txt1.tmp99", "Модуль.txt0.TMP7", "..\\base\\1Cv8.txt", "с пробелом.txt"})
        EXPECT_TRUE(designer::IsDumpFolderFileName(pszName)) << Utf8(pszName);
    for (const char* pszName : {"", ".txt", ".LOAD", ".txt0", ".tmp", "Zarnell.ini", "Релиз.cf", ".profile", "без точки",
                                "ConfigDumpInfo.xml", "Модуль.txt2", "Модуль.txt00", "Модуль.txt.bak", "Модуль.txt~",
                                "Модуль.tx", "Модуль.LOADX", "МОДУЛЬ", "Модуль.txt.tmp0", "Модуль.txt.tmp01",
                                "Модуль.txt.tmp100", "Модуль.txt.tmp.tmp", "Модуль.txt.tmpx", "Модуль.ini.tmp", ".txt.tmp",
                                "1Cv8.1CD", "..\\base\\1Cv8.1CD", "Модуль.txt "})
        EXPECT_FALSE(designer::IsDumpFolderFileName(pszName)) << Utf8(pszName);
}

// What an earlier run leaves (a dump, job 2's backups, transient texts and load copies, temporary
// files of a replacement that was cut short) goes without a refusal; job 3 keeps the load copies.
TEST_F(ClearDumpFilesTest, WhatAnEarlierRunLeftIsCleared)
{
    const std::vector<std::string> aTexts{"Документ.Заказ.МодульОбъекта.txt", "Документ.Заказ.МодульОбъекта.txt0",
                                          "Общий.TXT",  "Справочник.Товары.МодульМенеджера.txt1",
                                          "Справочник.Товары.МодульМенеджера.txt1.tmp", "Общий.TXT.tmp3"};
    // The load copy of "Обработка.TxtЭкспорт.МодульОбъекта.txt" matches "*.txt*" and stays all the same.
    const std::vector<std::string> aLoadCopies{"ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD", "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD.tmp",
                                               "ОБЩИЙ.LOAD.tmp99", "ОБРАБОТКА.TXTЭКСПОРТ.МОДУЛЬОБЪЕКТА.LOAD"};
    Fill(aTexts);
    Fill(aLoadCopies);
    { std::string strRefusal; EXPECT_TRUE(m_dlg.ClearDumpFiles("*.txt*", strRefusal)) << Utf8(strRefusal); }
    std::vector<std::string> aLeft = aLoadCopies;
    std::sort(aLeft.begin(), aLeft.end());
    EXPECT_EQ(Dumped(), aLeft);
    ExpectKept(aLoadCopies);

    Fill(aTexts);
    { std::string strRefusal; EXPECT_TRUE(m_dlg.ClearDumpFiles("*.*", strRefusal)) << Utf8(strRefusal); }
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
        {{"Модуль.txt", "x.ini", "Релиз.cf", ".profile", "Отчёт.docx"}, "*.*", ".profile"},
        {{"МОДУЛЬ.LOAD", "Релиз.cf"}, "*.*", "Релиз.cf"},
        {{"Модуль.txt", "ConfigDumpInfo.xml"}, "*.*", "ConfigDumpInfo.xml"},
        {{"Модуль.txt", "без точки"}, "*.*", "без точки"},
        {{"Модуль.txt", "Модуль.txt.tmp100"}, "*.*", "Модуль.txt.tmp100"},
        {{"Модуль.txt", "Модуль.txt0", "Модуль.txt.bak"}, "*.txt*", "Модуль.txt.bak"},
        {{"Модуль.txt", "notes.txt~", "Отчёт.docx"}, "*.txt*", "notes.txt~"},
        {{"Модуль.txt", ".txt"}, "*.txt*", ".txt"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(Utf8(c.pszFirstForeign));
        Fill(c.aNames);
        std::string strRefusal;
        EXPECT_FALSE(m_dlg.ClearDumpFiles(c.pszMask, strRefusal));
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
    Fill({"А.txt"});
    WriteBytes(Start("outside.txt"), "outside");
    std::vector<std::string> aPlanted;
    ASSERT_TRUE(platform::CreateDirectory(Start("dump\\Формы.txt")));
    aPlanted.push_back("Формы.txt");
    std::error_code error;
    fs::create_symlink(SystemPath(Start("outside.txt")), SystemPath(Start("dump\\Ссылка.txt")), error);
    if (!error)
        aPlanted.push_back("Ссылка.txt");
    fs::create_symlink(SystemPath(Start("нет такого.txt")), SystemPath(Start("dump\\Висячая.LOAD")), error);
    if (!error)
        aPlanted.push_back("Висячая.LOAD");
#ifndef _WIN32
    ASSERT_EQ(mkfifo(SystemPath(Start("dump\\Канал.txt0")).c_str(), 0600), 0);
    aPlanted.push_back("Канал.txt0");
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
            EXPECT_FALSE(m_dlg.ClearDumpFiles(pszMask, strRefusal));
            EXPECT_EQ(Utf8(strRefusal), Utf8(ForeignEntry(strPlanted)));
            ExpectKept({"А.txt"});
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
// folder is never a path: a file planted as "..\base\1Cv8.1CD" is refused, and one planted as
// "..\base\Модуль.txt" goes from the dump folder while the file of that path stays.
TEST_F(ClearDumpFilesTest, ANameWithBackslashesIsANameOfTheDumpFolder)
{
    const std::string strDump = Utf8(platform::SystemPathForm(Start("dump")));
    std::ofstream(fs::u8path(strDump + "/..\\base\\1Cv8.1CD"), std::ios::binary) << "planted";
    std::string strRefusal;
    EXPECT_FALSE(m_dlg.ClearDumpFiles("*.*", strRefusal));
    EXPECT_EQ(Utf8(strRefusal), Utf8(ForeignEntry("..\\base\\1Cv8.1CD")));
    EXPECT_EQ(ReadBytes(Start("base\\1Cv8.1CD")), "infobase as it was");
    fs::remove(fs::u8path(strDump + "/..\\base\\1Cv8.1CD"));

    WriteBytes(Start("base\\Модуль.txt"), "outside the dump folder");
    std::ofstream(fs::u8path(strDump + "/..\\base\\" + Utf8("Модуль.txt")), std::ios::binary) << "planted";
    for (const char* pszMask : {"*.txt*", "*.*"}) {
        EXPECT_TRUE(m_dlg.ClearDumpFiles(pszMask, strRefusal)) << Utf8(strRefusal);
        EXPECT_EQ(Dumped(), std::vector<std::string>{});
        EXPECT_EQ(ReadBytes(Start("base\\Модуль.txt")), "outside the dump folder");
        EXPECT_EQ(ReadBytes(Start("base\\1Cv8.1CD")), "infobase as it was");
        std::ofstream(fs::u8path(strDump + "/..\\base\\" + Utf8("Модуль.txt")), std::ios::binary) << "planted";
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
        EXPECT_FALSE(m_dlg.ClearDumpFiles("*.*", strRefusal));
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
    Fill({"А.txt", "Б.txt0", "В.LOAD"});
    platform::faults::FailNthCall(platform::Operation::Delete, 2);
    std::string strRefusal;
    EXPECT_FALSE(m_dlg.ClearDumpFiles("*.*", strRefusal));
    EXPECT_TRUE(platform::faults::Fired());
    platform::faults::Reset();
    EXPECT_EQ(Utf8(strRefusal),
              Utf8(kRefused + std::string("не удалось удалить файл \"Б.txt0\":\n") + Start("dump") + "\n"));
    EXPECT_FALSE(Exists(Start("dump\\А.txt")));
    ExpectKept({"Б.txt0", "В.LOAD"});
    ExpectStartFilesKept();
}

// A folder whose listing fails may hold anything: nothing goes, and the refusal says why.
TEST_F(ClearDumpFilesTest, AFolderThatCannotBeReadLosesNothing)
{
    Fill({"А.txt", "Б.txt0", "В.LOAD"});
    for (int nStep : {1, 3}) {
        SCOPED_TRACE(nStep);
        platform::faults::Reset();
        platform::faults::FailNthCall(platform::Operation::ReadFolder, nStep);
        std::string strRefusal;
        EXPECT_FALSE(m_dlg.ClearDumpFiles("*.*", strRefusal));
        EXPECT_TRUE(platform::faults::Fired());
        EXPECT_EQ(Utf8(strRefusal), Utf8(kRefused + std::string("его содержимое не удалось прочитать:\n") + Start("dump") + "\n"));
        ExpectKept({"А.txt", "Б.txt0", "В.LOAD"});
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
        m_dlg.c_path_mod = c.pszDump;
        for (const char* pszMask : {"*.*", "*.txt*"}) {
            std::string strRefusal;
            EXPECT_EQ(m_dlg.ClearDumpFiles(pszMask, strRefusal), !c.bRoot);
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
    WriteBytes(Start("bin\\1cv8.txt"), "the Designer");
    std::error_code error;
    fs::permissions(SystemPath(Start("bin\\1cv8.txt")), fs::perms::owner_all, fs::perm_options::replace, error);
    ASSERT_FALSE(error);
    const testsupport::CScopedVariable path("PATH", platform::SystemPathForm(Start("bin")));
    m_dlg.c_path_mod = Start("bin");
    m_dlg.c_path_exe = "1cv8.txt";
    for (const char* pszMask : {"*.*", "*.txt*"}) {
        std::string strRefusal;
        EXPECT_FALSE(m_dlg.ClearDumpFiles(pszMask, strRefusal));
        EXPECT_EQ(Utf8(strRefusal), Utf8(kRefused + std::string("это каталог программы конфигуратора (параметр c_path_exe):\n") +
                                         Start("bin") + "\n"));
        EXPECT_EQ(ReadBytes(Start("bin\\1cv8.txt")), "the Designer");
    }
    // A bare name that is found nowhere guards no folder.
    m_dlg.c_path_exe = "нет-такой-программы";
    std::string strRefusal;
    EXPECT_TRUE(m_dlg.ClearDumpFiles("*.*", strRefusal)) << Utf8(strRefusal);
    EXPECT_FALSE(Exists(Start("bin\\1cv8.txt")));
}

// The jobs report a refusal as their failure and never start the Designer; the folder keeps
// everything.
TEST_F(ClearDumpFilesTest, JobsOnAFolderWithForeignEntriesFailWithoutStartingTheDesigner)
{
    Fill({"Модуль.txt", "Отчёт.txt.docx", "Релиз.cf"});
    for (JobFunction job : {&CMyZarnellDlg::JobDump, &CMyZarnellDlg::JobLoadFiles}) {
        ClearCalls();
        BeginPipeline();
        (m_dlg.*job)();
        const bool bOk = m_dlg.m_bJobOk;
        const std::string strLog = EndPipeline();
        EXPECT_FALSE(bOk);
        EXPECT_EQ(Utf8(strLog), Utf8("Задание не выполнено:\r\n" + std::string(kRefused) +
                                     "в нём есть посторонний элемент \"Отчёт.txt.docx\":\r\n" + Start("dump") + "\r\n"));
        EXPECT_EQ(Calls(), "");
        ExpectKept({"Модуль.txt", "Отчёт.txt.docx", "Релиз.cf"});
        EXPECT_EQ(ReadBytes(Start("base\\1Cv8.1CD")), "infobase as it was");
        EXPECT_FALSE(Exists(Start("base\\1Cv8.1CD0"))) << "job 3 made no copy of the infobase";
    }
}

}  // namespace
