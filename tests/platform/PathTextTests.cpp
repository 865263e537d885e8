/*
 * Checks how path text is cut and classified, using literal strings and creating no files. The
 * separator rule comes first because the cuts depend on it: by default both slashes separate,
 * while ProgramAndSystem makes "/" depend on the running system. Folder, last name and its start
 * offset are then checked against one table, so the three must agree on the same cut. Table texts
 * count as code page 1251 bytes and are turned into UTF-8 only for failure messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Codepage.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace {

using platform::PathSeparators;

TEST(PathText, BothSlashesSeparateOnEverySystem)
{
    for (char ch : {'\\', '/'})
        EXPECT_TRUE(platform::IsPathSeparator(ch)) << ch;
    // The zero character matters: a strchr search through a separator list would also match the
    // list's terminator.
    for (char ch : {':', '.', ' ', 'a', '\0', '|'})
        EXPECT_FALSE(platform::IsPathSeparator(ch)) << ch;
}

// The rule of a path handed to the Designer: the backslash everywhere, "/" only where the system's
// own paths use it.
TEST(PathText, TheProgramAndSystemRuleTakesSlashOnlyWhereTheSystemUsesIt)
{
    EXPECT_TRUE(platform::IsPathSeparator('\\', PathSeparators::ProgramAndSystem));
    EXPECT_EQ(platform::IsPathSeparator('/', PathSeparators::ProgramAndSystem), platform::SlashBeginsAbsolutePaths());
    EXPECT_FALSE(platform::IsPathSeparator(':', PathSeparators::ProgramAndSystem));
    // Where "/" does not separate, this path has no separator at all, so its folder is empty.
    EXPECT_EQ(platform::FolderOfPath("/srv/ib/1Cv8.1CD", PathSeparators::ProgramAndSystem),
              platform::SlashBeginsAbsolutePaths() ? "/srv/ib" : "");
    // The last separator is a backslash under either system's rule, so the earlier "/" stays
    // inside the folder.
    EXPECT_EQ(platform::FolderOfPath("C:\\ib/x\\1Cv8.1CD", PathSeparators::ProgramAndSystem), "C:\\ib/x");
}

TEST(PathText, TheFolderAndTheLastNameOfAPath)
{
    // The separator at the cut belongs to neither part. An empty folder therefore means either no
    // separator or one only at the start, as in "\\1Cv8.1CD". A drive colon does not cut.
    const struct {
        const char* pszPath;
        const char* pszFolder;
        const char* pszName;
    } aCases[] = {
        {"D:\\Выгрузка\\Документ.Заказ.txt", "D:\\Выгрузка", "Документ.Заказ.txt"},
        {"/srv/dump/Модуль.txt", "/srv/dump", "Модуль.txt"},
        {"a\\b/c", "a\\b", "c"},
        {"C:\\1Cv8.1CD", "C:", "1Cv8.1CD"},
        {"\\1Cv8.1CD", "", "1Cv8.1CD"},
        {"/", "", ""},
        {"D:\\base\\", "D:\\base", ""},
        {"1Cv8.1CD", "", "1Cv8.1CD"},
        {"C:report.xml", "", "C:report.xml"},
        {"", "", ""},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(platform::FolderOfPath(c.pszPath), c.pszFolder) << platform::Cp1251ToUtf8(c.pszPath);
        EXPECT_EQ(platform::LastNameOfPath(c.pszPath), c.pszName) << platform::Cp1251ToUtf8(c.pszPath);
        // For "a\\b/c" the sizes are 5 and 1, so the name starts at 4; a path ending in a
        // separator gives its full length.
        EXPECT_EQ(platform::LastNameStart(c.pszPath), std::string(c.pszPath).size() - std::string(c.pszName).size())
            << platform::Cp1251ToUtf8(c.pszPath);
    }
}

TEST(PathText, ANameStandsOnItsOwnAfterASeparatorOrADrive)
{
    // "C:report.xml" counts although no separator follows the drive.
    for (const char* pszName : {"\\report.xml", "/srv/report.xml", "C:\\report.xml", "C:report.xml", "\\", "/", "C:"})
        EXPECT_TRUE(platform::IsAbsolutePath(pszName)) << pszName;
    // A colon marks a drive only after a single leading character, so "ab:c" stays relative.
    for (const char* pszName : {"report.xml", "reports\\r.xml", "r/x.xml", "", "C", "ab:c", ".\\r.xml"})
        EXPECT_FALSE(platform::IsAbsolutePath(pszName)) << pszName;
}

TEST(PathText, EndsWithIgnoresLetterCaseByCodePage1251)
{
    // In code page 1251 Ё and ё lie outside the main alphabet's run and differ by 16, not 32, so
    // they need their own case folding; е and ё remain different letters.
    const struct {
        const char* pszText;
        const char* pszEnding;
        bool bEnds;
    } aCases[] = {
        {"Модуль.TXT", ".txt", true},
        {"Модуль.txt", ".TXT", true},
        {"ОТЧЁТ", "чёт", true},
        {"отчёт", "ЧЁТ", true},
        {"отчет", "ЧЁТ", false},
        {".cf", ".CF", true},
        {"cf", ".CF", false},
        {"", ".CF", false},
        {"x.cf", "", true},
        {"", "", true},
        {"Модуль.txt0", ".txt", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(platform::EndsWithNoCase(c.pszText, c.pszEnding), c.bEnds)
            << platform::Cp1251ToUtf8(c.pszText) << " / " << platform::Cp1251ToUtf8(c.pszEnding);
}

}  // namespace
