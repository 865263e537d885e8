// Sequences of runs of the built stand-in on the sample configuration, as Zarnell's jobs make them:
// dump, edit into load copies, load, check, update or roll back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tests/designer-sim/SimTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/designer-sim/SimFiles.h"

namespace {

const char kUser[] = "Администратор";
const char kPassword[] = "demo-pw";
const char kOrder[] = "Документ.Заказ.МодульОбъекта";
// The first line of the order module's procedure, used as the anchor: text inserted after it
// becomes the start of the procedure body.
const char kOnWrite[] = "Процедура ПриЗаписи(Отказ)\r\n";

// Each test starts from an infobase newly made from the sample folder. m_original keeps its state
// from before the first Designer run, as the base for later comparisons.
class DesignerScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(simtest::RunSim("/sim-create-infobase \"" + Base() + "\" \"" + simtest::SampleFolder() +
                                  "\" /user \"" + kUser + "\" /password \"" + kPassword + "\""),
                  0);
        m_original = simtest::ReadInfobase(Base());
        // Pins the size of the sample, so that an empty or incomplete sample folder stops the test
        // here.
        ASSERT_EQ(m_original.m_config.Modules().size(), 7u);
    }

    std::string Base() const { return m_dir.File("База"); }
    // Two folder levels that the fixture itself does not create, so the first dump has to make
    // them.
    std::string Dump() const { return m_dir.File("Выгрузка\\Модули"); }

    int Designer(const std::string& strTail)
    {
        return simtest::RunSim(simtest::DesignerLine(Base(), kUser, kPassword, strTail));
    }

    int DumpFiles()
    {
        return Designer(" /Out\"DumpCfgFiles.txt\" /DumpConfigFiles \"" + Dump() + "\" -Module");
    }
    int LoadFiles()
    {
        return Designer(" /Out\"LoadCfgFiles.txt\" /LoadConfigFiles \"" + Dump() + "\" -Module");
    }
    int CheckModules()
    {
        return Designer(" /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication");
    }

    std::string Result(const char* pszName) const { return testsupport::ReadBytes(m_dir.File(pszName)); }

    // What Zarnell's insertion does to a dumped module: a changed text in its load copy, named as
    // the module file upper-cased with ".TXT" made ".LOAD".
    void WriteLoadCopy(const std::string& strModule, const std::string& strAfter, const std::string& strInsert)
    {
        // Dumped modules are UTF-8 while the literals here are in code page 1251, so anchor and
        // inserted text are converted before they meet the bytes. A module without the anchor
        // fails the test instead of yielding an unchanged copy.
        std::string strBytes = testsupport::ReadBytes(Dump() + "\\" + strModule + ".txt");
        const std::string strAnchor = platform::Cp1251ToUtf8(strAfter);
        const std::size_t nPos = strBytes.find(strAnchor);
        ASSERT_NE(nPos, std::string::npos);
        strBytes.insert(nPos + strAnchor.size(), platform::Cp1251ToUtf8(strInsert));
        // The ".txt" file stays beside the copy. A load that finds both is refused, as one module
        // is then given by several files, so RemoveModuleTexts has to come between this and
        // LoadFiles.
        testsupport::WriteBytes(Dump() + "\\" + platform::UpperCase1251(strModule) + ".LOAD", strBytes);
    }

    // What the load job does before loading: every "*.txt*" of the folder goes.
    void RemoveModuleTexts()
    {
        // The second star also takes names such as "X.txt0", while ".LOAD" files stay.
        for (const std::string& strName : platform::FindFiles(Dump() + "\\*.txt*"))
            ASSERT_TRUE(platform::DeleteFile(Dump() + "\\" + strName));
    }

    std::string KeptText(const designersim::CSimConfiguration& config, const char* pszModule)
    {
        const designersim::CSimModule* pModule = config.Find(pszModule);
        return pModule != nullptr ? testsupport::Utf8(platform::Utf8ToCp1251(pModule->m_strText)) : "<none>";
    }

    testsupport::CTempDir m_dir{"сценарий"};
    testsupport::CCurrentDir m_current{m_dir.Path()};
    designersim::CSimInfobase m_original;
};

TEST_F(DesignerScenario, DumpEditLoadCheckAndUpdatePutTheChangedModuleIntoTheDatabaseConfiguration)
{
    ASSERT_EQ(DumpFiles(), 0);
    EXPECT_EQ(Result("DumpCfgFiles.txt"), "");
    // The dump holds every module of the sample, byte for byte as the sample holds it: mark, CR LF.
    std::vector<std::string> dumped = platform::FindFiles(Dump() + "\\*");
    std::vector<std::string> sample = platform::FindFiles(simtest::SampleFolder() + "\\*.txt");
    // Sorted, so that the order in which the files are found does not matter. The dump is listed
    // with "*" and the sample with "*.txt", so a stray file of another kind in the dump fails the
    // comparison.
    std::sort(dumped.begin(), dumped.end());
    std::sort(sample.begin(), sample.end());
    ASSERT_EQ(dumped, sample);
    for (const std::string& strName : sample) {
        EXPECT_EQ(testsupport::ReadBytes(Dump() + "\\" + strName),
                  testsupport::ReadBytes(simtest::SampleFolder() + "\\" + strName))
            << testsupport::Utf8(strName);
    }

    const std::string strInsert = "\tЗаписьЖурналаРегистрации(\"Заказ.ПриЗаписи\", УровеньЖурналаРегистрации.Информация);\r\n";
    // The copy is made from the dumped ".txt" file, so it has to be written before those files are
    // removed.
    WriteLoadCopy(kOrder, kOnWrite, strInsert);
    RemoveModuleTexts();
    ASSERT_EQ(LoadFiles(), 0);
    EXPECT_EQ(Result("LoadCfgFiles.txt"), "");

    const designersim::CSimInfobase loaded = simtest::ReadInfobase(Base());
    std::string strExpected = KeptText(m_original.m_config, kOrder);
    strExpected.insert(strExpected.find(testsupport::Utf8(kOnWrite)) + testsupport::Utf8(kOnWrite).size(),
                       testsupport::Utf8(strInsert));
    EXPECT_EQ(KeptText(loaded.m_config, kOrder), strExpected);
    EXPECT_EQ(loaded.m_dbConfig, m_original.m_dbConfig);
    // The folder held a single load copy, so the modules without a file must keep their old text
    // instead of being dropped.
    for (const designersim::CSimModule& module : m_original.m_config.Modules()) {
        if (module.m_strName != kOrder) {
            EXPECT_EQ(*loaded.m_config.Find(module.m_strName), module) << testsupport::Utf8(module.m_strName);
        }
    }

    ASSERT_EQ(CheckModules(), 0);
    EXPECT_EQ(testsupport::Utf8(Result("CheckModules.txt")), testsupport::Utf8("Синтаксических ошибок не обнаружено!\r\n"));

    ASSERT_EQ(Designer(" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg"), 0);
    EXPECT_EQ(testsupport::Utf8(Result("UpdateDBCnfg.txt")),
              testsupport::Utf8("Обновление конфигурации базы данных успешно завершено\r\n"));
    const designersim::CSimInfobase updated = simtest::ReadInfobase(Base());
    EXPECT_EQ(KeptText(updated.m_dbConfig, kOrder), strExpected);
    EXPECT_EQ(updated.m_dbConfig, loaded.m_config);
}

TEST_F(DesignerScenario, AnUnbalancedBlockFailsTheCheckAndTheRollbackReturnsToTheDatabaseConfiguration)
{
    ASSERT_EQ(DumpFiles(), 0);
    // Opens an Если block with no КонецЕсли. The load is still expected to succeed; the fault
    // comes out in CheckModules.
    WriteLoadCopy(kOrder, kOnWrite, "\tЕсли Отказ Тогда\r\n");
    RemoveModuleTexts();
    ASSERT_EQ(LoadFiles(), 0);

    EXPECT_EQ(CheckModules(), 1);
    // The position in the message depends on the sample module with the inserted line, so an edit
    // to that sample may call for new numbers here.
    EXPECT_EQ(testsupport::Utf8(Result("CheckModules.txt")),
              testsupport::Utf8("{Документ.Заказ.МодульОбъекта(33,1)}: Ожидается ключевое слово 'КонецЕсли' ('EndIf')\r\n"));

    ASSERT_EQ(Designer(" /Out\"RollbackCfg.txt\" /RollbackCfg"), 0);
    EXPECT_EQ(testsupport::Utf8(Result("RollbackCfg.txt")), testsupport::Utf8("Возврат к конфигурации БД успешно завершен\r\n"));
    const designersim::CSimInfobase rolledBack = simtest::ReadInfobase(Base());
    EXPECT_EQ(rolledBack.m_config, rolledBack.m_dbConfig);
    // This is what proves the rollback: the two configurations would also be equal after an
    // update, but then both would hold the unbalanced block.
    EXPECT_EQ(rolledBack.m_config, m_original.m_config);
    ASSERT_EQ(CheckModules(), 0);
}

TEST_F(DesignerScenario, AFileThatNamesNoModuleFailsTheWholeLoad)
{
    ASSERT_EQ(DumpFiles(), 0);
    // RemoveModuleTexts is not called in this test, so the order module has both its ".txt" and
    // its ".LOAD" file, which gives the first message. The renamed file gives the second, so one
    // load reports both faults.
    WriteLoadCopy(kOrder, kOnWrite, "\tА = 1;\r\n");
    // A backup copy that was left behind: «...txt0» names no module.
    ASSERT_TRUE(platform::MoveFile(Dump() + "\\ОбщийМодуль.ОбщегоНазначения.Модуль.txt",
                                   Dump() + "\\ОбщийМодуль.ОбщегоНазначения.Модуль.txt0"));
    const std::string strBefore = testsupport::ReadBytes(Base() + "\\1Cv8.1CD");

    EXPECT_EQ(LoadFiles(), 1);
    EXPECT_EQ(testsupport::Utf8(Result("LoadCfgFiles.txt")),
              testsupport::Utf8("Модуль Документ.Заказ.МодульОбъекта задан несколькими файлами: ДОКУМЕНТ.ЗАКАЗ.МОДУЛЬОБЪЕКТА.LOAD, "
                                "Документ.Заказ.МодульОбъекта.txt\r\n"
                                "Файл не соответствует ни одному модулю конфигурации: ОбщийМодуль.ОбщегоНазначения.Модуль.txt0\r\n"));
    // The other dumped files name valid modules, yet nothing may be stored once one file is
    // refused.
    EXPECT_EQ(testsupport::ReadBytes(Base() + "\\1Cv8.1CD"), strBefore);
}

TEST_F(DesignerScenario, LoadCopiesMatchWithoutRegardToLetterCaseAndMayBeOfAnyTextForm)
{
    ASSERT_EQ(DumpFiles(), 0);
    RemoveModuleTexts();
    // No byte-order mark, LF line ends, a name in mixed case and with ".load".
    testsupport::WriteBytes(Dump() + "\\ДОКУМЕНТ.заказ.МодульОбъекта.load",
                            platform::Cp1251ToUtf8("Процедура ПриЗаписи(Отказ)\nКонецПроцедуры\n"));
    ASSERT_EQ(LoadFiles(), 0);
    // Dumping again shows what was stored: the text comes back with a byte-order mark and CR LF,
    // under the module's own spelling and not that of the load copy.
    ASSERT_EQ(DumpFiles(), 0);
    EXPECT_EQ(testsupport::ReadBytes(Dump() + "\\Документ.Заказ.МодульОбъекта.txt"),
              simtest::ModuleFileBytes("Процедура ПриЗаписи(Отказ)\r\nКонецПроцедуры\r\n"));
}

TEST_F(DesignerScenario, LoadingAMissingFolderFails)
{
    EXPECT_EQ(Designer(" /Out\"LoadCfgFiles.txt\" /LoadConfigFiles \"" + m_dir.File("Нет") + "\" -Module"), 1);
    EXPECT_EQ(testsupport::Utf8(Result("LoadCfgFiles.txt")),
              testsupport::Utf8("Каталог не обнаружен: " + m_dir.File("Нет") + "\r\n"));
}

TEST_F(DesignerScenario, ResultFilesInUtf8WithAByteOrderMarkOnRequest)
{
    // A named object, so that it lives to the end of the test and spans the three runs below.
    const simtest::CEnvironmentVariable utf8("ZARNELL_SIM_OUT_UTF8", "1");
    ASSERT_EQ(CheckModules(), 0);
    EXPECT_EQ(Result("CheckModules.txt"), "\xEF\xBB\xBF" + platform::Cp1251ToUtf8("Синтаксических ошибок не обнаружено!\r\n"));
    // A run without messages leaves the mark alone.
    ASSERT_EQ(DumpFiles(), 0);
    EXPECT_EQ(Result("DumpCfgFiles.txt"), "\xEF\xBB\xBF");
    // Calls RunSim directly because Designer passes the right password. The message of a refused
    // login must be in UTF-8 too.
    EXPECT_EQ(simtest::RunSim(simtest::DesignerLine(Base(), kUser, "нет", " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg")), 1);
    EXPECT_EQ(Result("UpdateDBCnfg.txt"), "\xEF\xBB\xBF" + platform::Cp1251ToUtf8("Идентификация пользователя не выполнена\r\n"));
}

TEST_F(DesignerScenario, TheResultFileIsEmptiedUnlessNoTruncateFollowsIt)
{
    testsupport::WriteBytes(m_dir.File("CheckModules.txt"), "stale\r\n");
    ASSERT_EQ(CheckModules(), 0);
    const std::string strLine = "Синтаксических ошибок не обнаружено!\r\n";
    EXPECT_EQ(testsupport::Utf8(Result("CheckModules.txt")), testsupport::Utf8(strLine));
    // With -NoTruncate after the /Out name, the line of the run above is kept and the new one
    // appended, so the same line stands there twice.
    ASSERT_EQ(Designer(" /Out\"CheckModules.txt\" -NoTruncate /CheckModules -Server"), 0);
    EXPECT_EQ(testsupport::Utf8(Result("CheckModules.txt")), testsupport::Utf8(strLine + strLine));
}

TEST_F(DesignerScenario, ASampleNeverReplacesAnInfobase)
{
    const std::string strBefore = testsupport::ReadBytes(Base() + "\\1Cv8.1CD");
    // SetUp has already made an infobase in this folder, so the second creation must fail and
    // leave its bytes alone.
    EXPECT_EQ(simtest::RunSim("/sim-create-infobase \"" + Base() + "\" \"" + simtest::SampleFolder() + "\""), 1);
    EXPECT_EQ(testsupport::ReadBytes(Base() + "\\1Cv8.1CD"), strBefore);
}

// The letter ё is the hard case: in code page 1251 it is 0xB8 and Ё is 0xA8, 16 apart, whereas а
// to я and А to Я lie 32 apart. Folding by a fixed step of 32 would not match СЧЁТ with Счёт.
TEST(DesignerModuleNames, ALoadCopyNameFoldsCyrillicLettersByCodePage1251)
{
    testsupport::CTempDir dir("имена");
    const testsupport::CCurrentDir current(dir.Path());
    ASSERT_TRUE(designersim::CreateDirectories(dir.File("src")));
    testsupport::WriteBytes(dir.File("src\\Справочник.Счёт.МодульМенеджера.txt"), simtest::ModuleFileBytes("А = 1;\r\n"));
    ASSERT_EQ(simtest::RunSim("/sim-create-infobase \"" + dir.File("base") + "\" \"" + dir.File("src") + "\""), 0);
    ASSERT_TRUE(designersim::CreateDirectories(dir.File("load")));
    testsupport::WriteBytes(dir.File("load\\СПРАВОЧНИК.СЧЁТ.МОДУЛЬМЕНЕДЖЕРА.LOAD"), simtest::ModuleFileBytes("Б = 2;\r\n"));
    // An infobase without users: the name and password of the line are not asked for.
    ASSERT_EQ(simtest::RunSim(simtest::DesignerLine(dir.File("base"), "", "",
                                                    " /Out\"LoadCfgFiles.txt\" /LoadConfigFiles \"" + dir.File("load") +
                                                        "\" -Module")),
              0);
    EXPECT_EQ(testsupport::ReadBytes(dir.File("LoadCfgFiles.txt")), "");
    const designersim::CSimInfobase infobase = simtest::ReadInfobase(dir.File("base"));
    // Stops the test on null, as the next line dereferences the result. The lookup uses the
    // original spelling, so the module must still be found by it after a load from an upper-case
    // file name.
    ASSERT_NE(infobase.m_config.Find("Справочник.Счёт.МодульМенеджера"), nullptr);
    EXPECT_EQ(infobase.m_config.Find("Справочник.Счёт.МодульМенеджера")->m_strText, simtest::KeptText("Б = 2;\r\n"));
}

}  // namespace
