#include <gtest/gtest.h>

#include <string>

#include "platform/Codepage.h"
#include "platform/ModuleFileNames.h"

namespace {

TEST(ModuleFileNames, AModuleFamily)
{
    const platform::ModuleFamily family = platform::ModuleFamilyOf("Документ.Заказ.МодульОбъекта.txt");
    EXPECT_EQ(family.strModule, "Документ.Заказ.МодульОбъекта.txt");
    EXPECT_EQ(family.strBackupCopy, "Документ.Заказ.МодульОбъекта.txt0");
    EXPECT_EQ(family.strNewText, "Документ.Заказ.МодульОбъекта.txt1");
    EXPECT_EQ(family.strLoadCopy, "ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD");
    EXPECT_EQ(platform::BackupCopyName(family.strModule), family.strBackupCopy);
    EXPECT_EQ(platform::NewTextName(family.strModule), family.strNewText);
    EXPECT_EQ(platform::ModuleOfBackupCopy(family.strBackupCopy), family.strModule);
    EXPECT_EQ(platform::ModuleOfBackupCopy(family.strNewText), "");
    EXPECT_EQ(platform::ModuleOfBackupCopy(""), "");
}

TEST(ModuleFileNames, TheEndingsOfAFamily)
{
    const struct {
        const char* pszName;
        std::size_t nBefore;
    } aCases[] = {
        {"a.txt", 1},  {"A.TXT0", 1},  {"a.Txt1", 1},  {"A.LOAD", 1}, {"МОДУЛЬ.load", 6},
        {".txt", std::string::npos},  {".load", std::string::npos}, {"a.txt2", std::string::npos},
        {"a.txt01", std::string::npos}, {"a.bsl", std::string::npos}, {"", std::string::npos},
    };
    for (const auto& c : aCases) {
        const std::string strName = c.pszName;
        EXPECT_EQ(platform::LengthBeforeFamilyEnding(strName, strName.size()), c.nBefore)
            << platform::Cp1251ToUtf8(strName);
    }
    // Only the part of the name before nEnd counts.
    EXPECT_EQ(platform::LengthBeforeFamilyEnding("a.txt.tmp", 5), 1u);
    EXPECT_EQ(platform::LengthBeforeFamilyEnding("a.txt.tmp", 9), std::string::npos);
    EXPECT_TRUE(platform::IsLoadCopyName("A.LOAD"));
    EXPECT_TRUE(platform::IsLoadCopyName("a.load"));
    EXPECT_FALSE(platform::IsLoadCopyName(".LOAD"));
    EXPECT_FALSE(platform::IsLoadCopyName("A.LOAD1"));
    EXPECT_FALSE(platform::IsLoadCopyName("A_LOAD"));
}

TEST(ModuleFileNames, TemporaryNamesAreTriedFromTmpToTmp99)
{
    EXPECT_EQ(platform::TemporaryName("x.ini", 0), "x.ini.tmp");
    EXPECT_EQ(platform::TemporaryName("x.ini", 1), "x.ini.tmp1");
    EXPECT_EQ(platform::TemporaryName("x.ini", platform::kTemporaryNames - 1), "x.ini.tmp99");
    for (int nTry = 0; nTry < platform::kTemporaryNames; ++nTry) {
        const std::string strName = platform::TemporaryName("a.txt", nTry);
        EXPECT_EQ(platform::LengthBeforeTemporaryEnding(strName), 5u) << strName;
    }
    for (const char* pszName : {"a.txt.tmp100", "a.txt.tmp0", "a.txt.tmp01", "a.txt", ".tmp", ".tmp1", "a.tmpx", ""})
        EXPECT_EQ(platform::LengthBeforeTemporaryEnding(pszName), std::string::npos) << pszName;
    EXPECT_EQ(platform::LengthBeforeTemporaryEnding("A.TXT.TMP7"), 5u);
}

}  // namespace
