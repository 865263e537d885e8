// The jobs and the rollback on a configuration extension (c_extension): each command names it last,
// as one argument whatever the name holds; a name that cannot be one is refused; the update asks
// first whether the extension can be applied.
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"

using designertest::kPassword;
using testsupport::Utf8;

namespace {

using designertest::CJobStand;
using designertest::JobFunction;

class ExtensionJobTest : public designertest::DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        Answer("LoadCfg", "Загрузка конфигурации успешно завершена");
        Answer("DumpConfigFiles", "");
        Answer("LoadConfigFiles", "");
        Answer("CheckModules", "Синтаксических ошибок не обнаружено!");
        Answer("UpdateDBCfg", "Обновление конфигурации базы данных успешно завершено");
        Answer("RollbackCfg", "Возврат к конфигурации БД успешно завершен");
        Answer("CheckCanApplyConfigurationExtensions", "");
    }
    std::string Arg(const std::string& strName) const { return platform::SystemPathForm(Start(strName)); }
    std::string ShownBase() const
    {
        return "\"" + m_stand.c_path_exe + "\" DESIGNER /F\"" + Arg("base") + "\" /N\"Администратор\" /P\"****\"";
    }
    std::string CalledBase() const { return "DESIGNER|/F" + Arg("base") + "|/NАдминистратор|/P" + kPassword; }
    std::string CalledCheck(const std::string& strName) const
    {
        return CalledBase() + "|/OutCheckCanApplyCfgExt.txt|/CheckCanApplyConfigurationExtensions|-Extension|" +
               strName + "\n";
    }
};

// Without a name every command is the configuration's as it always was; with one, each names it at
// its end, and the update is preceded by the question whether the extension can be applied.
TEST_F(ExtensionJobTest, EachCommandNamesTheExtensionLastAndWithoutOneStaysAsItWas)
{
    m_stand.c_path_cfg = Start("Исправления.cfe");
    const struct {
        const char* pszName;
        JobFunction job;
        int nTerminate;
        std::string strShownTail;  // without the extension
        std::string strCalledTail;
        bool bAsksFirst;  // the update: the applicability check runs before it
    } aCases[] = {
        {"job 0", &CJobStand::JobLoadCf, 0, " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"" + Arg("Исправления.cfe") + "\"",
         "|/OutLoadCfgFrmCF.txt|/LoadCfg|" + Arg("Исправления.cfe"), false},
        {"job 1", &CJobStand::JobDump, 0, " /Out\"DumpCfgFiles.txt\" /DumpConfigFiles \"" + Arg("dump") + "\" -Module",
         "|/OutDumpCfgFiles.txt|/DumpConfigFiles|" + Arg("dump") + "|-Module", false},
        {"job 3", &CJobStand::JobLoadFiles, 0,
         " /Out\"LoadCfgFiles.txt\" /LoadConfigFiles \"" + Arg("dump") + "\" -Module",
         "|/OutLoadCfgFiles.txt|/LoadConfigFiles|" + Arg("dump") + "|-Module", false},
        {"job 4", &CJobStand::JobCheckModules, 0,
         " /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication",
         "|/OutCheckModules.txt|/CheckModules|-ThickClientOrdinaryApplication", false},
        {"job 5", &CJobStand::JobUpdateDbCfg, 0, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg",
         "|/OutUpdateDBCnfg.txt|/UpdateDBCfg", true},
        {"job 5 ending the sessions", &CJobStand::JobUpdateDbCfg, 1,
         " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -SessionTerminate force",
         "|/OutUpdateDBCnfg.txt|/UpdateDBCfg|-SessionTerminate|force", true},
        {"rollback test", &CJobStand::TestRollbackCfg, 0, " /Out\"RollbackCfg.txt\" /RollbackCfg",
         "|/OutRollbackCfg.txt|/RollbackCfg", false},
        {"rollback", &CJobStand::RollbackConfig, 0, " /Out\"RollbackCfg.txt\" /RollbackCfg",
         "|/OutRollbackCfg.txt|/RollbackCfg", false},
    };
    for (const char* pszExtension : {"", "Исправления"}) {
        const std::string strExtension = pszExtension;
        for (const auto& c : aCases) {
            SCOPED_TRACE(std::string(c.pszName) + " on " + (strExtension.empty() ? "the configuration" : "the extension"));
            m_stand.c_extension = strExtension;
            m_stand.b_terminate = c.nTerminate;
            ClearCalls();
            m_ui.m_aBoxes.clear();
            const JobOutcome outcome = (m_stand.*c.job)();
            EXPECT_TRUE(outcome.Worked()) << Utf8(AllBoxTexts());
            const std::string strTarget = strExtension.empty() ? "" : " -Extension \"" + strExtension + "\"";
            const std::string strCalledTarget = strExtension.empty() ? "" : "|-Extension|" + strExtension;
            EXPECT_EQ(m_stand.m_strCmdLine, ShownBase() + c.strShownTail + strTarget) << Utf8(m_stand.m_strCmdLine);
            const std::string strAsked = c.bAsksFirst && !strExtension.empty() ? CalledCheck(strExtension) : "";
            EXPECT_EQ(Calls(), strAsked + CalledBase() + c.strCalledTail + strCalledTarget + "\n") << Utf8(Calls());
        }
    }
}

// The name reaches the Designer as one argument, byte for byte: blanks, tabs, letters of code page
// 1251, a backslash inside and at its end (doubled on the line so that it does not escape the
// closing quote).
TEST_F(ExtensionJobTest, TheNameIsOneArgumentWhateverItHolds)
{
    const struct {
        const char* pszName;
        const char* pszQuoted;  // as the command line holds it
    } aCases[] = {
        {"Мои исправления", "\"Мои исправления\""},
        {"два  пробела", "\"два  пробела\""},
        {"Ёлка\tёж_1", "\"Ёлка\tёж_1\""},
        {"Имя\\", "\"Имя\\\\\""},
        {"Путь\\\\Имя", "\"Путь\\\\Имя\""},
        {"ЯЮЭЬ-ыъщшч", "\"ЯЮЭЬ-ыъщшч\""},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(Utf8(c.pszName));
        m_stand.c_extension = c.pszName;
        ClearCalls();
        EXPECT_TRUE(m_stand.JobCheckModules().Worked()) << Utf8(AllBoxTexts());
        EXPECT_EQ(m_stand.m_strCmdLine, ShownBase() +
                                            " /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication "
                                            "-Extension " +
                                            c.pszQuoted)
            << Utf8(m_stand.m_strCmdLine);
        EXPECT_EQ(Calls(), CalledBase() + "|/OutCheckModules.txt|/CheckModules|-ThickClientOrdinaryApplication|-Extension|" +
                               c.pszName + "\n")
            << Utf8(Calls());
    }
}

// A quote would end the name's argument and let the rest speak as switches; a name that begins as a
// switch would be read as one. Every command that names the extension refuses it before anything
// starts; the Designer opened for the user and the copy of the infobase name none, and go on.
TEST_F(ExtensionJobTest, ANameThatCannotBeOneArgumentIsRefusedByEveryCommandThatNamesIt)
{
    const char kSwitchLike[] =
        "Недопустимое имя расширения конфигурации в параметре c_extension (начинается с \"-\" или \"/\")\n";
    const struct {
        const char* pszName;
        const char* pszReason;
    } aNames[] = {
        {"Исправ\"ления", "Недопустимый символ \" в параметре c_extension\n"},
        {"x\" /RollbackCfg \"", "Недопустимый символ \" в параметре c_extension\n"},
        {"-AllExtensions", kSwitchLike},
        {"/UpdateDBCfg", kSwitchLike},
    };
    const struct {
        const char* pszJob;
        JobFunction job;
        const char* pszPrefix;
    } aJobs[] = {
        {"job 0", &CJobStand::JobLoadCf, "Задание не выполнено:\n"},
        {"job 1", &CJobStand::JobDump, "Задание не выполнено:\n"},
        {"job 3", &CJobStand::JobLoadFiles, "Задание не выполнено:\n"},
        {"job 4", &CJobStand::JobCheckModules, "Задание не выполнено:\n"},
        {"job 5", &CJobStand::JobUpdateDbCfg, "Задание не выполнено:\n"},
        {"rollback test", &CJobStand::TestRollbackCfg, "Восстановление (Rollback) не выполнено:\n"},
    };
    for (const auto& name : aNames) {
        for (const auto& job : aJobs) {
            SCOPED_TRACE(std::string(job.pszJob) + " with " + Utf8(name.pszName));
            m_stand.c_extension = name.pszName;
            ClearCalls();
            m_ui.m_aBoxes.clear();
            m_stand.m_strInfobaseCopy.clear();
            static_cast<void>(platform::DeleteFile(Start("base\\1Cv8.1CD0")));
            EXPECT_TRUE((m_stand.*job.job)().IsFailed());
            EXPECT_EQ(Calls(), "");
            ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
            EXPECT_EQ(m_ui.m_aBoxes[0].strText, std::string(job.pszPrefix) + name.pszReason)
                << Utf8(m_ui.m_aBoxes[0].strText);
            EXPECT_FALSE(testsupport::Exists(Start("base\\1Cv8.1CD0")));
        }
        SCOPED_TRACE(Utf8(name.pszName));
        // The configuration rollback: the Designer's is refused, the copy of the file infobase is
        // put back all the same.
        m_ui.m_aBoxes.clear();
        ASSERT_TRUE(m_stand.CopyInfobase().Worked());
        ClearCalls();
        EXPECT_TRUE(m_stand.RollbackConfig().Worked());
        EXPECT_EQ(Calls(), "");
        ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
        EXPECT_EQ(m_ui.m_aBoxes[1].strText, std::string("Восстановление (Rollback) не выполнено:\n") + name.pszReason +
                                                "\nВыполняю откат базы данных (1cd) ...\n"
                                                "Откат базы данных (1cd) выполнен успешно.\n")
            << Utf8(m_ui.m_aBoxes[1].strText);
        // The Designer opened for the user opens the infobase, named by no extension.
        ClearCalls();
        m_stand.OpenConfigForCheck();
        EXPECT_EQ(Calls(), CalledBase() + "\n");
        EXPECT_EQ(m_stand.m_strCmdLine, ShownBase());
    }
}

TEST_F(ExtensionJobTest, TheDesignerOpenedForTheUserNamesNoExtension)
{
    m_stand.c_extension = "Исправления";
    m_stand.OpenConfigForCheck();
    EXPECT_EQ(m_stand.m_strCmdLine, ShownBase());
    EXPECT_EQ(Calls(), CalledBase() + "\n");
}

// Any line of the check's result file, an exit code that is not 0, or no result file at all fail
// the update before it starts, with the Designer's own words; the check changed nothing, so the
// pipeline has nothing of this job's to roll back. The check's result file goes with the verdict.
TEST_F(ExtensionJobTest, AnExtensionThatCannotBeAppliedFailsTheUpdateBeforeItStarts)
{
    const std::string strCheckShown = ShownBase() +
                                      " /Out\"CheckCanApplyCfgExt.txt\" /CheckCanApplyConfigurationExtensions "
                                      "-Extension \"Исправления\"";
    const struct {
        const char* pszCase;
        const char* pszAnswer;  // nullptr: no result file
        const char* pszEnd;     // how the check ends, nullptr for exit code 0
        std::string strVerdict;
    } aCases[] = {
        {"marked", "Расширение конфигурации \"Исправления\" не может быть применено\r\n", "1",
         "Задание не выполнено:\r\nРасширение конфигурации \"Исправления\" не может быть применено\r\n"},
        {"a line and exit code 0", "  Нарушены ограничения расширения  \r\n\r\n", nullptr,
         "Задание не выполнено:\r\nНарушены ограничения расширения\r\n"},
        {"no line, exit code 1", "", "1",
         "Задание не выполнено:\r\nКонфигуратор завершился с кодом 1:\r\n" + strCheckShown},
        {"no result file", nullptr, nullptr,
         "Задание не выполнено:\r\nОшибка выполнения команды:\r\n" + strCheckShown},
    };
    m_stand.c_extension = "Исправления";
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszCase);
        static_cast<void>(platform::DeleteFile(Start("stub-CheckCanApplyConfigurationExtensions.txt")));
        static_cast<void>(platform::DeleteFile(Start("stub-end-CheckCanApplyConfigurationExtensions.txt")));
        if (c.pszAnswer != nullptr)
            Answer("CheckCanApplyConfigurationExtensions", c.pszAnswer);
        if (c.pszEnd != nullptr)
            testsupport::WriteBytes(Start("stub-end-CheckCanApplyConfigurationExtensions.txt"), c.pszEnd);
        ClearCalls();
        BeginPipeline();
        m_stand.m_bRollbackNeeded = false;
        EXPECT_TRUE(m_stand.JobUpdateDbCfg().IsFailed());
        const std::string strLog = EndPipeline();
        EXPECT_EQ(Calls(), CalledCheck("Исправления")) << "the update never starts";
        EXPECT_NE(strLog.find(c.strVerdict), std::string::npos) << Utf8(strLog);
        EXPECT_EQ(strLog.find("успешно"), std::string::npos) << Utf8(strLog);
        EXPECT_FALSE(m_stand.m_bRollbackNeeded);
        EXPECT_FALSE(testsupport::Exists(Start("CheckCanApplyCfgExt.txt")));
    }

    // One that can be applied: the update follows, and the check's answer does not stay behind.
    static_cast<void>(platform::DeleteFile(Start("stub-end-CheckCanApplyConfigurationExtensions.txt")));
    Answer("CheckCanApplyConfigurationExtensions", "");
    ClearCalls();
    BeginPipeline();
    EXPECT_TRUE(m_stand.JobUpdateDbCfg().Worked());
    const std::string strLog = EndPipeline();
    EXPECT_NE(strLog.find("Задание выполнено успешно."), std::string::npos) << Utf8(strLog);
    EXPECT_EQ(Calls(), CalledCheck("Исправления") + CalledBase() +
                           "|/OutUpdateDBCnfg.txt|/UpdateDBCfg|-Extension|Исправления\n");
    EXPECT_FALSE(testsupport::Exists(Start("CheckCanApplyCfgExt.txt")));
    EXPECT_TRUE(m_stand.m_bRollbackNeeded);
}

}  // namespace
