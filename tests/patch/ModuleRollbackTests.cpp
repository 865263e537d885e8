#include <gtest/gtest.h>

#include <string>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/patch/PatchFixture.h"

using patchtest::DesignerModule;
using testsupport::Utf8;

namespace {

using RollbackModuleFile = patchtest::PatchTest;

const std::string kModuleName = "Справочник.Валюты.МодульОбъекта.txt";

TEST_F(RollbackModuleFile, RestoresOriginalBytesAfterApplication)
{
    const std::string strOriginal = DesignerModule("Процедура А()\nКонецПроцедуры");
    WriteModule(kModuleName, strOriginal);
    SetTask(kModuleName, "Процедура А()", "", "Б();");
    Apply();
    // Without this check, a patch that changed nothing would let the comparison after the rollback
    // pass for no reason.
    ASSERT_NE(ReadModule(kModuleName), strOriginal);
    // Set to a known non-empty value, so that the empty status below can only come from the
    // rollback.
    m_task.m_strStatus = "успех";

    m_task.RollbackModuleFile();
    EXPECT_EQ(ReadModule(kModuleName), strOriginal);
    EXPECT_FALSE(InDump(kModuleName + "0")) << "the backup copy became the module again";
    EXPECT_TRUE(m_task.m_strStatus.empty());
    EXPECT_TRUE(m_ui.m_aBoxes.empty()) << "a successful rollback shows nothing";
    EXPECT_EQ(platform::GetCurrentDirectory(), m_strStartDir);

    // Nothing left to restore: the second rollback does nothing.
    m_task.RollbackModuleFile();
    // A rollback that deleted the module before looking for a backup would lose it here.
    EXPECT_EQ(ReadModule(kModuleName), strOriginal);
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
    EXPECT_EQ(platform::GetCurrentDirectory(), m_strStartDir);
}

TEST_F(RollbackModuleFile, RecreatesMissingModuleAndAnyName)
{
    for (const std::string& strName : {kModuleName, std::string("Модуль.bsl")}) {
        // Only the backup is written, so deleting the absent module must not count as a failure.
        // The "0" follows the whole name, extension included: "Модуль.bsl0" becomes "Модуль.bsl".
        WriteModule(strName + "0", "backup of " + strName);
        m_task.m_strFile = strName;
        m_task.RollbackModuleFile();
        EXPECT_EQ(ReadModule(strName), "backup of " + strName) << Utf8(strName);
        EXPECT_FALSE(InDump(strName + "0"));
    }
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
}

TEST_F(RollbackModuleFile, FailedRenameShowsModuleNameAndCause)
{
    WriteModule(kModuleName, "patched");
    WriteModule(kModuleName + "0", "original");
    m_task.m_strFile = kModuleName;
    // The module is deleted, then the rename fails: an injected rename failure reports the cause
    // code of a denied access, 5.
    platform::faults::FailNthCall(platform::Operation::Rename, 1);
    m_task.RollbackModuleFile();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText),
              Utf8("Не могу переименовать файл:\n" + kModuleName + "\n ошибка = 5\n"));
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgOk));
    EXPECT_EQ(ReadModule(kModuleName + "0"), "original") << "the backup copy is still there";
    EXPECT_EQ(platform::GetCurrentDirectory(), m_strStartDir);
}

// A module that cannot be deleted (here: a folder of that name) makes the rename fail for real.
TEST_F(RollbackModuleFile, ModuleInTheWayFailsWithItsCause)
{
    ASSERT_TRUE(platform::CreateDirectory(DumpFile(kModuleName)));
    WriteModule(kModuleName + "0", "original");
    m_task.m_strFile = kModuleName;
    m_task.RollbackModuleFile();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    const std::string strText = m_ui.m_aBoxes[0].strText;
    const std::string strPrefix = "Не могу переименовать файл:\n" + kModuleName + "\n ошибка = ";
    ASSERT_EQ(strText.compare(0, strPrefix.size(), strPrefix), 0) << Utf8(strText);
    const std::string strCause = strText.substr(strPrefix.size());
    ASSERT_GE(strCause.size(), 2u);
    EXPECT_EQ(strCause.back(), '\n');
    EXPECT_NE(strCause, "0\n") << "a failure carries a cause";
    EXPECT_EQ(ReadModule(kModuleName + "0"), "original");
}

TEST_F(RollbackModuleFile, MissingDumpFolderRestoresNothingElsewhere)
{
    testsupport::CTempDir elsewhere("elsewhere");
    // Both the current directory and m_strStartDir point at a folder holding a matching pair, so a
    // rollback that carried on with bare file names after failing to enter the dump folder would
    // overwrite "module" with "backup".
    testsupport::CCurrentDir current(elsewhere.Path());
    testsupport::WriteBytes(elsewhere.File(kModuleName), "module");
    testsupport::WriteBytes(elsewhere.File(kModuleName + "0"), "backup");
    m_task.m_strStartDir = elsewhere.Path();
    m_task.m_strDumpDir = Dump() + "\\нет";
    m_task.m_strFile = kModuleName;
    m_task.RollbackModuleFile();
    EXPECT_EQ(testsupport::ReadBytes(elsewhere.File(kModuleName)), "module");
    EXPECT_EQ(testsupport::ReadBytes(elsewhere.File(kModuleName + "0")), "backup");
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u) << "a rollback that could not look must not read as done";
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText), Utf8("Не могу открыть папку:\n" + Dump() + "\\нет\n"));
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgOk));
}

}  // namespace
