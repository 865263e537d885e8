// An infobase of a server through the answering stub: how it is addressed, its secrets masked, its
// copy made and restored by the Designer, and the settings that only a server infobase needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"

using designertest::kPassword;
using testsupport::Exists;
using testsupport::Utf8;

namespace {


class ServerInfobaseTest : public designertest::DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        // An infobase of its own for each test folder: the run lock of a server infobase is shared by
        // every process on the machine, and the tests of several processes run at once.
        const std::string strStart = m_dlg.m_strStartDir;
        m_strBase = "trade-" + strStart.substr(strStart.find_last_of("\\/") + 1);
        m_strServer = "Srvr=\"app01:1541\";Ref=\"" + m_strBase + "\";";
        m_dlg.c_path_1cd = m_strServer;
    }
    std::string DtCopy() const { return m_dlg.m_strStartDir + "\\app01_1541_" + m_strBase + ".dt"; }
    std::string DtArg() const { return platform::SystemPathForm(DtCopy()); }
    std::string ShownBase(const std::string& strCode = "") const
    {
        return "\"" + m_dlg.c_path_exe + "\" DESIGNER /S\"app01:1541\\" + m_strBase + "\" /N\"Администратор\" /P\"****\"" +
               (strCode.empty() ? "" : " /UC\"****\"");
    }

    std::string m_strBase;
    std::string m_strServer;
};

TEST_F(ServerInfobaseTest, JobsAddressTheServerAndMaskThePermissionCode)
{
    m_dlg.c_uc = "код-123";
    m_dlg.JobCheckModules();
    // The copy comes first (the stub writes no answer, so it fails and the job never runs).
    EXPECT_EQ(Calls(), "DESIGNER|/Sapp01:1541\\" + m_strBase + "|/NАдминистратор|/P" + std::string(kPassword) +
                           "|/UCкод-123|/OutDumpIB.txt|/DumpIB|" + DtArg() + "\n")
        << Utf8(Calls());
    const std::string strBoxes = AllBoxTexts();
    EXPECT_EQ(strBoxes.find("код-123"), std::string::npos) << Utf8(strBoxes);
    EXPECT_EQ(m_dlg.m_strCmdLine.find("код-123"), std::string::npos);
    EXPECT_EQ(m_dlg.m_strCmdLine, ShownBase("x") + " /Out\"DumpIB.txt\" /DumpIB \"" + DtArg() + "\"")
        << Utf8(m_dlg.m_strCmdLine);
}

TEST_F(ServerInfobaseTest, TheCopyIsADumpOfTheInfobaseMadeOnceAndRestoredFromTheSameFile)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    Answer("RestoreIB", "Загрузка информационной базы успешно завершена\r\n");
    std::string strError;
    ASSERT_TRUE(m_dlg.InfobaseBackup(true, strError)) << Utf8(strError);
    EXPECT_EQ(m_dlg.m_strInfobaseCopy, DtCopy());
    ClearCalls();
    // The stub writes no .dt: the copy counts only while its file is there, so make it.
    testsupport::WriteBytes(DtCopy(), "dump");
    EXPECT_TRUE(m_dlg.InfobaseBackup(true, strError));
    EXPECT_EQ(Calls(), "") << "made once in a run";

    EXPECT_TRUE(m_dlg.InfobaseBackup(false, strError)) << Utf8(strError);
    EXPECT_NE(Calls().find("|/OutRestoreIB.txt|/RestoreIB|" + DtArg() + "\n"), std::string::npos) << Utf8(Calls());

    // Another infobase's copy is never restored over this one.
    m_dlg.c_path_1cd = "Srvr=app02;Ref=trade;";
    ClearCalls();
    EXPECT_FALSE(m_dlg.InfobaseBackup(false, strError));
    EXPECT_EQ(Calls(), "");
    EXPECT_NE(strError.find("еще НЕ создана"), std::string::npos) << Utf8(strError);
}

TEST_F(ServerInfobaseTest, AFailedDumpIsAFailedCopyWithTheDesignersWords)
{
    Answer("DumpIB", "Ошибка исключительной блокировки информационной базы.\r\nСеанс 3: Иванов\r\n");
    std::string strError;
    EXPECT_FALSE(m_dlg.InfobaseBackup(true, strError));
    EXPECT_EQ(m_dlg.m_strInfobaseCopy, "");
    // The Designer's lines as every verdict shows them, in lower case.
    EXPECT_EQ(strError, "Ошибка создания резервной копии базы:\napp01:1541\\" + m_strBase + "\n"
                        "ошибка исключительной блокировки информационной базы.\nсеанс 3: иванов\n")
        << Utf8(strError);
}

// An old answer that cannot be removed would be read as this copy's: the copy, and its restore,
// fail before the Designer starts. A folder of the answer's name: no system removes it as a file.
TEST_F(ServerInfobaseTest, AnOldAnswerThatCannotBeRemovedFailsTheCopyBeforeTheDesigner)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    Answer("RestoreIB", "Загрузка информационной базы успешно завершена\r\n");
    auto RemoveFolder = [this](const char* pszName) {
        std::error_code error;
        std::filesystem::remove(std::filesystem::u8path(Utf8(platform::SystemPathForm(Start(pszName)))), error);
        ASSERT_FALSE(error);
    };
    std::string strError;
    ASSERT_TRUE(platform::CreateDirectory(Start("DumpIB.txt")));
    EXPECT_FALSE(m_dlg.InfobaseBackup(true, strError));
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(m_dlg.m_strInfobaseCopy, "");
    EXPECT_EQ(strError.rfind("Ошибка создания резервной копии базы:\napp01:1541\\" + m_strBase + "\nОшибка выполнения команды:\n", 0), 0u)
        << Utf8(strError);
    RemoveFolder("DumpIB.txt");

    ASSERT_TRUE(m_dlg.InfobaseBackup(true, strError)) << Utf8(strError);
    testsupport::WriteBytes(DtCopy(), "dump");
    ASSERT_TRUE(platform::CreateDirectory(Start("RestoreIB.txt")));
    ClearCalls();
    strError.clear();
    EXPECT_FALSE(m_dlg.InfobaseBackup(false, strError));
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(strError.rfind("Ошибка восстановления резервной копии базы:\napp01:1541\\" + m_strBase + "\nОшибка выполнения команды:\n", 0), 0u)
        << Utf8(strError);
    RemoveFolder("RestoreIB.txt");
}

// In a pipeline box 1009 shows the job's command again once the copy is made, since the job's
// verdicts quote it; the copy's answer does not stay behind.
TEST_F(ServerInfobaseTest, InAPipelineTheJobsCommandIsShownAgainAfterTheCopy)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    Answer("CheckModules", "Ошибок не обнаружено\r\n");
    BeginPipeline();
    m_dlg.JobCheckModules();
    EndPipeline();
    EXPECT_NE(Calls().find("|/DumpIB|"), std::string::npos) << Utf8(Calls());
    EXPECT_NE(Calls().find("|/CheckModules"), std::string::npos) << Utf8(Calls());
    EXPECT_EQ(m_dlg.m_strCmdLine.find("/DumpIB"), std::string::npos) << Utf8(m_dlg.m_strCmdLine);
    EXPECT_NE(m_dlg.m_strCmdLine.find("/CheckModules"), std::string::npos) << Utf8(m_dlg.m_strCmdLine);
    EXPECT_FALSE(Exists(Start("DumpIB.txt")));
}

// A dump that failed leaves no copy of this run, whatever file of its name it left behind: that file
// is never restored over the infobase, even where an earlier dump of the run succeeded.
TEST_F(ServerInfobaseTest, AFileLeftByAFailedDumpIsNeverRestored)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    std::string strError;
    ASSERT_TRUE(m_dlg.InfobaseBackup(true, strError)) << Utf8(strError);
    ASSERT_EQ(m_dlg.m_strInfobaseCopy, DtCopy());
    // The stub writes no .dt, so the copy of this run is not there and the next call dumps again.
    Answer("DumpIB", "Ошибка записи файла\r\n");
    EXPECT_FALSE(m_dlg.InfobaseBackup(true, strError));
    EXPECT_EQ(m_dlg.m_strInfobaseCopy, "");
    testsupport::WriteBytes(DtCopy(), "half a dump");
    ClearCalls();
    strError.clear();
    EXPECT_FALSE(m_dlg.InfobaseBackup(false, strError));
    EXPECT_EQ(Calls(), "");
    EXPECT_NE(strError.find("еще НЕ создана"), std::string::npos) << Utf8(strError);
}

// The buttons that copy and restore start the Designer with nothing checked before them: the copy
// refuses what would break its command line itself.
TEST_F(ServerInfobaseTest, TheCopyButtonsRefuseASettingThatWouldBreakTheCommand)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    m_dlg.c_uc = "a\"b";
    m_dlg.CopyInfobase();
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(m_dlg.m_strInfobaseCopy, "");
    EXPECT_NE(AllBoxTexts().find("Недопустимый символ \" в параметре c_uc\n"), std::string::npos) << Utf8(AllBoxTexts());
}

// A Designer that crashed or was ended made no copy, whatever answer it had written by then.
TEST_F(ServerInfobaseTest, ADumpWhoseDesignerCrashedIsNoCopy)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    testsupport::WriteBytes(Start("stub-end-DumpIB.txt"), "crash");
    std::string strError;
    EXPECT_FALSE(m_dlg.InfobaseBackup(true, strError));
    EXPECT_EQ(m_dlg.m_strInfobaseCopy, "");
    EXPECT_NE(strError.find("Ошибка создания резервной копии базы:\n"), std::string::npos) << Utf8(strError);
    platform::DeleteFile(Start("stub-end-DumpIB.txt"));
}

TEST_F(ServerInfobaseTest, TheUpdateEndsTheSessionsOnlyWhereAsked)
{
    Answer("DumpIB", "Выгрузка информационной базы успешно завершена\r\n");
    testsupport::WriteBytes(DtCopy(), "dump");
    for (int nTerminate : {0, 1}) {
        m_dlg.b_terminate = nTerminate;
        ClearCalls();
        m_dlg.JobUpdateDbCfg();
        const std::string strCalls = Calls();
        EXPECT_EQ(strCalls.find("|/UpdateDBCfg|-SessionTerminate|force\n") != std::string::npos, nTerminate == 1)
            << Utf8(strCalls);
        EXPECT_NE(strCalls.find("|/UpdateDBCfg"), std::string::npos) << Utf8(strCalls);
    }
}

// Refused before the Designer starts, naming the setting.
TEST_F(ServerInfobaseTest, SettingsThatCannotReachTheDesignerWholeAreRefused)
{
    const struct {
        std::string strInfobase;
        const char* pszCode;
        int nTerminate;
        const char* pszMessage;
    } aCases[] = {
        {"Srvr=app01;", "", 0, "Неверная строка соединения в параметре c_path_1cd: нет ключа Ref\n"},
        {"Srvr=\"a\"\"b\";Ref=c;", "", 0, "Неверная строка соединения в параметре c_path_1cd: недопустимый символ в значении srvr\n"},
        {m_strServer, "a\"b", 0, "Недопустимый символ \" в параметре c_uc\n"},
        {m_strServer, "", -1, "Недопустимое значение параметра b_terminate (допустимы 0 и 1)\n"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszMessage);
        m_dlg.c_path_1cd = c.strInfobase;
        m_dlg.c_uc = c.pszCode;
        m_dlg.b_terminate = c.nTerminate;
        ClearCalls();
        m_ui.m_aBoxes.clear();
        m_dlg.JobDump();
        EXPECT_EQ(Calls(), "");
        ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
        EXPECT_EQ(m_ui.m_aBoxes[0].strText, std::string("Задание не выполнено:\n") + c.pszMessage)
            << Utf8(m_ui.m_aBoxes[0].strText);
    }
}

}  // namespace
