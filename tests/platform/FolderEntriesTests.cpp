// Reading a folder's entries and removing them by their exact names; the program a bare name starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using platform::FileKind;
using platform::FolderEntry;
using testsupport::CScopedVariable;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

// A path of the program (code page 1251, "\" as a separator) as the system names it.
fs::path SystemPath(const std::string& strPath)
{
    return fs::u8path(Utf8(platform::SystemPathForm(strPath)));
}

#ifndef _WIN32
// A file whose name is taken as it is: on POSIX a "\" in it stays part of the name.
void WriteEntry(const std::string& strFolder, const std::string& strUtf8Name, const std::string& strBytes)
{
    std::ofstream(SystemPath(strFolder) / fs::u8path(strUtf8Name), std::ios::binary) << strBytes;
}
#endif

bool EntryExists(const std::string& strFolder, const std::string& strUtf8Name)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(SystemPath(strFolder) / fs::u8path(strUtf8Name), error));
}

class FolderEntriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::faults::Reset();
        ASSERT_TRUE(platform::CreateDirectory(m_dir.File("dump")));
    }
    void TearDown() override { platform::faults::Reset(); }
    std::string Dump() const { return m_dir.File("dump"); }
    // The entries of the dump folder that match the mask, sorted by name.
    std::vector<FolderEntry> Entries(const std::string& strMask = "*.*") const
    {
        platform::CFolder folder;
        EXPECT_TRUE(folder.Open(Dump()));
        std::vector<FolderEntry> entries;
        EXPECT_TRUE(folder.ReadEntries(strMask, entries));
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.strName < b.strName; });
        return entries;
    }
    testsupport::CTempDir m_dir{"entries"};
};

TEST_F(FolderEntriesTest, EntriesComeWithTheirOwnKindAndOnlyWhereTheMaskMatches)
{
    WriteBytes(m_dir.File("dump\\Модуль.txt"), "module");
    WriteBytes(m_dir.File("dump\\МОДУЛЬ.LOAD"), "load copy");
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("dump\\Формы")));
    WriteBytes(m_dir.File("outside.txt"), "outside");
    std::error_code error;
    fs::create_symlink(SystemPath(m_dir.File("outside.txt")), SystemPath(m_dir.File("dump\\Ссылка.txt")), error);
    const bool bLink = !error;

    const std::vector<FolderEntry> entries = Entries();
    std::vector<std::string> aNames;
    for (const FolderEntry& entry : entries)
        aNames.push_back(entry.strName);
    std::vector<std::string> aExpected{"Модуль.txt", "МОДУЛЬ.LOAD", "Формы"};
    if (bLink)
        aExpected.push_back("Ссылка.txt");
    std::sort(aExpected.begin(), aExpected.end());
    ASSERT_EQ(aNames, aExpected);
    for (const FolderEntry& entry : entries) {
        SCOPED_TRACE(Utf8(entry.strName));
        EXPECT_EQ(entry.strExactName, platform::Cp1251ToUtf8(entry.strName));
        if (entry.strName == "Формы")
            EXPECT_EQ(entry.kind, FileKind::Directory);
        else if (entry.strName == "Ссылка.txt")
            EXPECT_EQ(entry.kind, FileKind::Other) << "a link is no file of the folder, whatever it leads to";
        else
            EXPECT_EQ(entry.kind, FileKind::Regular);
    }

    // The mask is the program's own: case aside, and "*.txt*" takes the backups too.
    WriteBytes(m_dir.File("dump\\Модуль.TXT0"), "backup");
    std::vector<std::string> aTexts;
    for (const FolderEntry& entry : Entries("*.txt*"))
        aTexts.push_back(entry.strName);
    std::vector<std::string> aExpectedTexts{"Модуль.txt", "Модуль.TXT0"};
    if (bLink)
        aExpectedTexts.push_back("Ссылка.txt");
    std::sort(aExpectedTexts.begin(), aExpectedTexts.end());
    EXPECT_EQ(aTexts, aExpectedTexts);

#ifndef _WIN32
    ASSERT_EQ(mkfifo(SystemPath(m_dir.File("dump\\Канал.txt")).c_str(), 0600), 0);
    const std::vector<FolderEntry> fifo = Entries("Канал*");
    ASSERT_EQ(fifo.size(), 1u);
    EXPECT_EQ(fifo[0].kind, FileKind::Other);
#endif
}

TEST_F(FolderEntriesTest, AFolderThatCannotBeOpenedIsSaidToBeSo)
{
    WriteBytes(m_dir.File("file"), "x");
    for (const std::string& strPath : {std::string(), m_dir.File("missing"), m_dir.File("file")}) {
        SCOPED_TRACE(Utf8(strPath));
        platform::CFolder folder;
        EXPECT_FALSE(folder.Open(strPath));
        std::vector<FolderEntry> entries{{"stale", "stale", FileKind::Regular}};
        EXPECT_FALSE(folder.ReadEntries("*.*", entries));
        EXPECT_TRUE(entries.empty());
    }
    platform::CFolder folder;
    ASSERT_TRUE(folder.Open(Dump()));
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(folder.ReadEntries("*.*", entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(FolderEntriesTest, AnEntryIsRemovedFromItsFolderAndNothingElse)
{
    WriteBytes(m_dir.File("dump\\Модуль.txt"), "module");
    WriteBytes(m_dir.File("dump\\Другой.txt"), "other");
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("dump\\Формы.txt")));
    WriteBytes(m_dir.File("dump\\Формы.txt\\Вложенный.txt"), "inside");
    platform::CFolder folder;
    ASSERT_TRUE(folder.Open(Dump()));
    // Reading twice gives the same entries: the listing starts from the beginning each time.
    std::vector<FolderEntry> first;
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(folder.ReadEntries("*.txt", first));
    ASSERT_TRUE(folder.ReadEntries("*.txt", entries));
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_EQ(first.size(), 3u);
    for (const FolderEntry& entry : entries) {
        SCOPED_TRACE(Utf8(entry.strName));
        EXPECT_EQ(folder.DeleteEntry(entry), entry.kind == FileKind::Regular);
        EXPECT_FALSE(folder.DeleteEntry(entry)) << "gone already, or a folder";
    }
    EXPECT_FALSE(Exists(m_dir.File("dump\\Модуль.txt")));
    EXPECT_FALSE(Exists(m_dir.File("dump\\Другой.txt")));
    EXPECT_EQ(ReadBytes(m_dir.File("dump\\Формы.txt\\Вложенный.txt")), "inside");
    EXPECT_FALSE(platform::CFolder().DeleteEntry(first[0])) << "a folder that is not open removes nothing";
}

TEST_F(FolderEntriesTest, ALinkGoesAsALinkAndWhatItLeadsToStays)
{
    WriteBytes(m_dir.File("outside.txt"), "outside");
    std::error_code error;
    fs::create_symlink(SystemPath(m_dir.File("outside.txt")), SystemPath(m_dir.File("dump\\Ссылка.txt")), error);
#ifdef _WIN32
    if (error)
        GTEST_SKIP() << "this system makes no links for the test";
#endif
    ASSERT_FALSE(error) << error.message();
    const std::vector<FolderEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    platform::CFolder folder;
    ASSERT_TRUE(folder.Open(Dump()));
    EXPECT_TRUE(folder.DeleteEntry(entries[0]));
    EXPECT_FALSE(EntryExists(Dump(), Utf8("Ссылка.txt")));
    EXPECT_EQ(ReadBytes(m_dir.File("outside.txt")), "outside");
}

#ifndef _WIN32
// The program's paths read "\" as "/"; a name read from a folder is never read so. A file planted as
// "..\base\1Cv8.1CD" is that file of the folder, and the infobase beside the folder stays.
TEST_F(FolderEntriesTest, ANameWithBackslashesIsANameOfTheFolder)
{
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("base")));
    WriteBytes(m_dir.File("base\\1Cv8.1CD"), "infobase");
    WriteEntry(Dump(), "..\\base\\1Cv8.1CD", "planted");
    const std::vector<FolderEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].strName, "..\\base\\1Cv8.1CD");
    EXPECT_EQ(entries[0].kind, FileKind::Regular);
    platform::CFolder folder;
    ASSERT_TRUE(folder.Open(Dump()));
    EXPECT_TRUE(folder.DeleteEntry(entries[0]));
    EXPECT_FALSE(EntryExists(Dump(), "..\\base\\1Cv8.1CD"));
    EXPECT_EQ(ReadBytes(m_dir.File("base\\1Cv8.1CD")), "infobase");
}

// A name that code page 1251 cannot hold reads as "?" in the program's texts; it is still removed by
// its own bytes, and a file whose name really is the "?" form stays.
TEST_F(FolderEntriesTest, ANameOutsideTheCodePageIsRemovedByItsOwnBytes)
{
    WriteEntry(Dump(), "\xE6\x97\xA5\xE6\x9C\xAC.txt", "japanese");  // 日本.txt
    WriteEntry(Dump(), "??.txt", "question marks");
    WriteEntry(Dump(), "\xFF\xFE.txt", "not UTF-8 at all");
    std::vector<FolderEntry> entries = Entries("*.txt");
    ASSERT_EQ(entries.size(), 3u);
    platform::CFolder folder;
    ASSERT_TRUE(folder.Open(Dump()));
    for (const FolderEntry& entry : entries) {
        if (entry.strExactName != "??.txt") {
            EXPECT_EQ(entry.strName.substr(entry.strName.size() - 4), ".txt");
            EXPECT_TRUE(folder.DeleteEntry(entry)) << entry.strExactName;
        }
    }
    EXPECT_FALSE(EntryExists(Dump(), "\xE6\x97\xA5\xE6\x9C\xAC.txt"));
    EXPECT_FALSE(EntryExists(Dump(), "\xFF\xFE.txt"));
    EXPECT_EQ(ReadBytes(m_dir.File("dump\\??.txt")), "question marks");
}

// Removing through the folder held open: when its path is given to another folder meanwhile, the
// entries go from the folder that was read.
TEST_F(FolderEntriesTest, TheFolderReadIsTheFolderEmptied)
{
    WriteBytes(m_dir.File("dump\\Модуль.txt"), "read");
    platform::CFolder folder;
    ASSERT_TRUE(folder.Open(Dump()));
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(folder.ReadEntries("*.*", entries));
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(platform::MoveFile(Dump(), m_dir.File("moved")));
    ASSERT_TRUE(platform::CreateDirectory(Dump()));
    WriteBytes(m_dir.File("dump\\Модуль.txt"), "put in its place");
    EXPECT_TRUE(folder.DeleteEntry(entries[0]));
    EXPECT_FALSE(Exists(m_dir.File("moved\\Модуль.txt")));
    EXPECT_EQ(ReadBytes(m_dir.File("dump\\Модуль.txt")), "put in its place");
}
#endif

// A listing that fails, at its first step or part way, is no listing of a folder with fewer entries.
TEST_F(FolderEntriesTest, AListingThatFailsIsSaidToFailWhereverItStops)
{
    for (const char* pszName : {"А.txt", "Б.txt", "В.txt"})
        WriteBytes(m_dir.File(std::string("dump\\") + pszName), "module");
    platform::CFolder folder;
    ASSERT_TRUE(folder.Open(Dump()));
    for (int nStep : {1, 3}) {
        SCOPED_TRACE(nStep);
        platform::faults::Reset();
        platform::faults::FailNthCall(platform::Operation::ReadFolder, nStep);
        std::vector<FolderEntry> entries;
        EXPECT_FALSE(folder.ReadEntries("*.*", entries));
        EXPECT_TRUE(platform::faults::Fired());
    }
    platform::faults::Reset();
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(folder.ReadEntries("*.*", entries));
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_GE(platform::faults::CallCount(platform::Operation::ReadFolder), 4) << "each entry and the end";
}

TEST_F(FolderEntriesTest, ARemovalFailsThroughTheTestSeamAsADelete)
{
    WriteBytes(m_dir.File("dump\\Модуль.txt"), "module");
    const std::vector<FolderEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    platform::CFolder folder;
    ASSERT_TRUE(folder.Open(Dump()));
    platform::faults::Reset();
    platform::faults::FailNthCall(platform::Operation::Delete, 1);
    EXPECT_FALSE(folder.DeleteEntry(entries[0]));
    EXPECT_TRUE(platform::faults::Fired());
    EXPECT_EQ(ReadBytes(m_dir.File("dump\\Модуль.txt")), "module");
    EXPECT_TRUE(folder.DeleteEntry(entries[0]));
    EXPECT_EQ(platform::faults::CallCount(platform::Operation::Delete), 2);
    EXPECT_FALSE(Exists(m_dir.File("dump\\Модуль.txt")));
}

// ---- the search path ----

// A program file for the search: on POSIX it has to be one that may be executed.
void MakeProgram(const std::string& strPath, bool bExecutable = true)
{
    WriteBytes(strPath, "#!/bin/sh\n");
    std::error_code error;
    fs::permissions(SystemPath(strPath),
                    bExecutable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, error);
    ASSERT_FALSE(error) << error.message();
}

// A file's identity is the same through every name of it, and only through those.
TEST(FileId, NamesOfOneFileShareTheIdentityAndNoOtherDoes)
{
    testsupport::CTempDir dir("file-id");
    ASSERT_TRUE(platform::CreateDirectory(dir.File("sub")));
    WriteBytes(dir.File("sub\\Файл.txt"), "one");
    WriteBytes(dir.File("sub\\Другой.txt"), "two");
    platform::FolderId file;
    ASSERT_TRUE(platform::GetFileId(dir.File("sub\\Файл.txt"), file));
    std::vector<std::string> aSame = {dir.File("sub\\..\\sub\\.\\Файл.txt"), dir.File("sub//Файл.txt")};
    std::error_code error;
    fs::create_hard_link(SystemPath(dir.File("sub\\Файл.txt")), SystemPath(dir.File("Жесткая.txt")), error);
    ASSERT_FALSE(error) << error.message();
    aSame.push_back(dir.File("Жесткая.txt"));
#ifndef _WIN32
    fs::create_symlink(SystemPath(dir.File("sub\\Файл.txt")), SystemPath(dir.File("Ссылка.txt")), error);
    ASSERT_FALSE(error) << error.message();
    aSame.push_back(dir.File("Ссылка.txt"));
#else
    aSame.push_back(platform::UpperCase1251(dir.File("SUB\\файл.TXT")));
#endif
    for (const std::string& strName : aSame) {
        platform::FolderId same;
        ASSERT_TRUE(platform::GetFileId(strName, same)) << Utf8(strName);
        EXPECT_TRUE(same == file) << Utf8(strName);
    }
    platform::FolderId other;
    ASSERT_TRUE(platform::GetFileId(dir.File("sub\\Другой.txt"), other));
    EXPECT_FALSE(other == file);
    // A folder has one too, the one GetFolderId gives.
    platform::FolderId folder;
    platform::FolderId folderAsFile;
    ASSERT_TRUE(platform::GetFolderId(dir.File("sub"), folder));
    ASSERT_TRUE(platform::GetFileId(dir.File("sub\\"), folderAsFile));
    EXPECT_TRUE(folder == folderAsFile);
    EXPECT_FALSE(folder == file);
    EXPECT_FALSE(platform::GetFileId(dir.File("sub\\Нет.txt"), other));
    EXPECT_FALSE(platform::GetFileId("", other));
    // A file held open without sharing still answers.
    platform::FilePtr held = platform::OpenFile(dir.File("sub\\Другой.txt"), "ab", platform::ShareMode::Exclusive);
    ASSERT_NE(held, nullptr);
    platform::FolderId heldId;
    EXPECT_TRUE(platform::GetFileId(dir.File("sub\\Другой.txt"), heldId));
    EXPECT_TRUE(heldId == other);
}

// The same file by identity: its folder and its name (the search may spell the folder its own way).
void ExpectSameFile(const std::string& strFound, const std::string& strExpected)
{
    ASSERT_FALSE(strFound.empty()) << "not found: " << Utf8(strExpected);
    const std::size_t nFound = strFound.find_last_of("\\/");
    const std::size_t nExpected = strExpected.find_last_of("\\/");
    ASSERT_NE(nFound, std::string::npos) << Utf8(strFound);
    EXPECT_EQ(platform::LowerCase1251(strFound.substr(nFound + 1)), platform::LowerCase1251(strExpected.substr(nExpected + 1)));
    platform::FolderId found;
    platform::FolderId expected;
    ASSERT_TRUE(platform::GetFolderId(strFound.substr(0, nFound), found)) << Utf8(strFound);
    ASSERT_TRUE(platform::GetFolderId(strExpected.substr(0, nExpected), expected)) << Utf8(strExpected);
    EXPECT_TRUE(found == expected) << Utf8(strFound) << " is not " << Utf8(strExpected);
}

class SearchPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* pszFolder : {"first", "second", "current"})
            ASSERT_TRUE(platform::CreateDirectory(m_dir.File(pszFolder)));
    }
    // The search path of the system: folders separated as it separates them.
    std::string SearchPath(const std::vector<std::string>& folders) const
    {
#ifdef _WIN32
        const char chSeparator = ';';
#else
        const char chSeparator = ':';
#endif
        std::string strPath;
        for (const std::string& strFolder : folders) {
            if (!strPath.empty() || &strFolder != &folders.front())
                strPath += chSeparator;
            strPath += strFolder.empty() ? strFolder : platform::SystemPathForm(m_dir.File(strFolder));
        }
        return strPath;
    }
    testsupport::CTempDir m_dir{"search"};
};

TEST_F(SearchPathTest, ABareNameIsFoundInTheFoldersOfThePathInTurn)
{
#ifdef _WIN32
    const std::string strExe = ".exe";
#else
    const std::string strExe;
#endif
    MakeProgram(m_dir.File("second\\1cv8" + strExe));
    const CScopedVariable path("PATH", SearchPath({"first", "second"}));
    ExpectSameFile(platform::FindProgramOnSearchPath("1cv8"), m_dir.File("second\\1cv8" + strExe));
    // An earlier folder of the path wins.
    MakeProgram(m_dir.File("first\\1cv8" + strExe));
    ExpectSameFile(platform::FindProgramOnSearchPath("1cv8"), m_dir.File("first\\1cv8" + strExe));
    // A name with an extension is looked up as it is.
    MakeProgram(m_dir.File("second\\конфигуратор.txt"));
    ExpectSameFile(platform::FindProgramOnSearchPath("конфигуратор.txt"), m_dir.File("second\\конфигуратор.txt"));
    // Not found anywhere, or not a bare name: nothing.
    EXPECT_EQ(platform::FindProgramOnSearchPath("нет-такой-программы"), "");
    EXPECT_EQ(platform::FindProgramOnSearchPath(""), "");
    EXPECT_EQ(platform::FindProgramOnSearchPath("second\\1cv8"), "");
    EXPECT_EQ(platform::FindProgramOnSearchPath("second/1cv8"), "");
    EXPECT_EQ(platform::FindProgramOnSearchPath(m_dir.File("second\\1cv8" + strExe)), "");
    // Not even where the name with its folder part lies below a folder of the path: the process start
    // takes such a name as it is, from the current directory.
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("first\\bin")));
    MakeProgram(m_dir.File("first\\bin\\1cv8" + strExe));
    for (const char* pszName : {"bin\\1cv8", "bin/1cv8"})
        EXPECT_EQ(platform::FindProgramOnSearchPath(pszName), "") << pszName;
}

TEST_F(SearchPathTest, WhatCannotBeStartedIsPassedBy)
{
#ifdef _WIN32
    const std::string strExe = ".exe";
#else
    const std::string strExe;
    // A file that may not be executed is no program; for root too, without any execute bit.
    MakeProgram(m_dir.File("first\\1cv8"), false);
#endif
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("first\\1cv8" + strExe + "x")));
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("current\\1cv8" + strExe)));
    MakeProgram(m_dir.File("second\\1cv8" + strExe));
    MakeProgram(m_dir.File("second\\1cv8" + strExe + "x"));
    const CScopedVariable path("PATH", SearchPath({"first", "current", "second"}));
    ExpectSameFile(platform::FindProgramOnSearchPath("1cv8"), m_dir.File("second\\1cv8" + strExe));
    ExpectSameFile(platform::FindProgramOnSearchPath("1cv8" + strExe + "x"), m_dir.File("second\\1cv8" + strExe + "x"));
}

#ifdef _WIN32
// CreateProcess looks in the folder of the running program and in the current directory before PATH,
// and appends ".exe" to a name without an extension.
TEST_F(SearchPathTest, WindowsLooksInTheProgramsFolderAndTheCurrentDirectoryFirst)
{
    MakeProgram(m_dir.File("current\\1cv8.exe"));
    MakeProgram(m_dir.File("first\\1cv8.exe"));
    const CScopedVariable path("PATH", SearchPath({"first"}));
    {
        testsupport::CCurrentDir current(m_dir.File("current"));
        ExpectSameFile(platform::FindProgramOnSearchPath("1cv8"), m_dir.File("current\\1cv8.exe"));
    }
    ExpectSameFile(platform::FindProgramOnSearchPath("1cv8"), m_dir.File("first\\1cv8.exe"));
    const std::string strChild = testsupport::BuildPath(ZARNELL_TEST_CHILD);
    const std::string strChildName = strChild.substr(strChild.find_last_of("\\/") + 1);
    ExpectSameFile(platform::FindProgramOnSearchPath(strChildName.substr(0, strChildName.size() - 4)), strChild);
    // The system's own programs are found where it keeps them.
    EXPECT_NE(platform::FindProgramOnSearchPath("cmd"), "");
    EXPECT_EQ(platform::FindProgramOnSearchPath("C:1cv8"), "");
}
#else
// execvp takes an empty folder of PATH for the current directory, and without PATH it searches the
// system's default path.
TEST_F(SearchPathTest, PosixTakesAnEmptyFolderForTheCurrentOneAndHasADefaultPath)
{
    MakeProgram(m_dir.File("current\\1cv8"));
    {
        const CScopedVariable path("PATH", SearchPath({"first", ""}));
        testsupport::CCurrentDir current(m_dir.File("current"));
        ExpectSameFile(platform::FindProgramOnSearchPath("1cv8"), m_dir.File("current\\1cv8"));
    }
    {
        CScopedVariable path("PATH", "");
        path.Unset();
        const std::string strShell = platform::FindProgramOnSearchPath("sh");
        EXPECT_TRUE(strShell == "/bin/sh" || strShell == "/usr/bin/sh") << strShell;
        EXPECT_EQ(platform::FindProgramOnSearchPath("1cv8"), "");
    }
}
#endif

}  // namespace
