#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace {

// The directory as the system gives it back: on POSIX the separators are '/'.
std::string AsReported(std::string strPath)
{
#ifndef _WIN32
    for (char& ch : strPath) {
        if (ch == '\\')
            ch = '/';
    }
#endif
    return strPath;
}

TEST(CurrentDirectory, SetAndReadBack)
{
    testsupport::CTempDir dir("cwd");
    ASSERT_TRUE(platform::CreateDirectory(dir.File("Выгрузка")));
    testsupport::CCurrentDir current(dir.File("Выгрузка"));
    EXPECT_EQ(platform::GetCurrentDirectory(), AsReported(dir.File("Выгрузка")));
    EXPECT_FALSE(platform::SetCurrentDirectory(dir.File("missing")));
    EXPECT_EQ(platform::GetCurrentDirectory(), AsReported(dir.File("Выгрузка")));
}

// A directory deeper than the old 260-character limit, reached one level at a time.
TEST(CurrentDirectory, LongerThan260Characters)
{
    testsupport::CTempDir dir("long");
    testsupport::CCurrentDir current(dir.Path());
    const std::string strLevel = "Очень_длинное_имя_папки_выгрузки_конфигурации";
    std::string strExpected = dir.Path();
    while (strExpected.size() <= 400) {
        ASSERT_TRUE(platform::CreateDirectory(strLevel)) << strExpected.size();
        ASSERT_TRUE(platform::SetCurrentDirectory(strLevel)) << strExpected.size();
        strExpected += "\\" + strLevel;
    }
    ASSERT_TRUE(platform::WriteWholeFile("Модуль.txt", "deep"));
    const std::string strRead = platform::GetCurrentDirectory();
    strExpected = AsReported(strExpected);
    EXPECT_EQ(strRead, strExpected);
    EXPECT_EQ(testsupport::ReadBytes("Модуль.txt"), "deep");
    EXPECT_TRUE(platform::SetCurrentDirectory(strRead));
    EXPECT_EQ(platform::GetCurrentDirectory(), strExpected);
}

// A folder whose name code page 1251 holds reads back exactly; one with a letter 1251 lacks (the
// Kazakh "Қ") reads with "?" in its place and is said to be so, since that name is another folder.
TEST(CurrentDirectory, TellsWhetherCodePage1251HoldsItsName)
{
    testsupport::CTempDir dir("cwd1251");
    const struct {
        const char* pszUtf8Name;
        const char* pszRead;  // the last part of the path as read, 1251
        bool bExact;
    } aCases[] = {
        {"\xD0\x92\xD1\x8B\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB0", "Выгрузка", true},
        {"\xD2\x9A\xD0\xB0\xD0\xB7\xD1\x8B\xD0\xBD\xD0\xB0", "?азына", false},
        {"a\xE2\x98\xBA" "b", "a?b", false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszRead);
        testsupport::CCurrentUtf8Dir current(dir.Path(), c.pszUtf8Name);
        bool bExact = !c.bExact;
        const std::string strRead = platform::GetCurrentDirectory(bExact);
        EXPECT_EQ(bExact, c.bExact);
        EXPECT_EQ(strRead, AsReported(dir.File(c.pszRead)));
        EXPECT_EQ(platform::GetCurrentDirectory(), strRead);
    }
}

// Each argument says whether code page 1251 holds it: a project name with the Kazakh "Қ" does not.
TEST(ProcessArguments, TellWhichArgumentsCodePage1251Holds)
{
#ifndef _WIN32
    std::string aTexts[] = {"zarnell", "/p", "\xD0\x91\xD0\xB0\xD0\xB7\xD0\xB0.ini",
                            "\xD2\x9A\xD0\xB0\xD0\xB7\xD1\x8B\xD0\xBD\xD0\xB0.ini", "a\xFF"};
    std::vector<char*> argv;
    for (std::string& strText : aTexts)
        argv.push_back(strText.data());
    EXPECT_EQ(platform::ArgumentsInCodePage(static_cast<int>(argv.size()), argv.data()),
              (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(platform::ProcessArguments(static_cast<int>(argv.size()), argv.data())[3], "?азына.ini");
#else
    // This test program's own command line: its name and options, all of them held.
    const std::vector<bool> aInCodePage = platform::ArgumentsInCodePage(0, nullptr);
    EXPECT_EQ(aInCodePage.size(), platform::ProcessArguments(0, nullptr).size());
    EXPECT_EQ(aInCodePage, std::vector<bool>(aInCodePage.size(), true));
#endif
}

}  // namespace
