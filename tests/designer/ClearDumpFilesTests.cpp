#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"

using testsupport::Exists;

namespace {

class ClearDumpFilesTest : public designertest::DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        for (const char* pszName : {"Zarnell.ini", "Zarnell.txt", "Модуль.txt", "Модуль.txt0", "ДРУГОЙ.LOAD"})
            testsupport::WriteBytes(Start(pszName), "start directory file");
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
            EXPECT_TRUE(Exists(Start(pszName))) << testsupport::Utf8(pszName);
        EXPECT_EQ(platform::GetCurrentDirectory(), m_dlg.m_strStartDir);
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
}

TEST_F(ClearDumpFilesTest, EveryFileOfTheDumpFolderGoesButNotItsFolders)
{
    ASSERT_TRUE(platform::CreateDirectory(Start("dump\\Формы")));
    for (const char* pszName : {"ConfigDumpInfo.xml", "Документ.Заказ.МодульОбъекта.txt", "без точки"})
        testsupport::WriteBytes(Start("dump\\") + pszName, "x");
    { std::string strRefusal; EXPECT_TRUE(m_dlg.ClearDumpFiles("*.*", strRefusal)); }
    EXPECT_EQ(Dumped(), std::vector<std::string>{"Формы"});
    ExpectStartFilesKept();
}

TEST_F(ClearDumpFilesTest, LoadJobMaskTakesModuleTextsAndBackupsInAnyCase)
{
    for (const char* pszName : {"Документ.Заказ.МодульОбъекта.txt", "Документ.Заказ.МодульОбъекта.txt0",
                                "Общий.TXT", "Справочник.Товары.МодульМенеджера.txt1",
                                "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD", "ConfigDumpInfo.xml", "readme.md"})
        testsupport::WriteBytes(Start("dump\\") + pszName, "x");
    { std::string strRefusal; EXPECT_TRUE(m_dlg.ClearDumpFiles("*.txt*", strRefusal)); }
    EXPECT_EQ(Dumped(), (std::vector<std::string>{"ConfigDumpInfo.xml", "readme.md", "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD"}));
    ExpectStartFilesKept();
}

}  // namespace
