#include <gtest/gtest.h>

#include <string>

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

}  // namespace
