// The unattended pipeline against the stand-in Designer: a real infobase, real dumps, loads, checks
// and rollbacks, judged by what a user sees afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ui/MyZarnellDlg.h"
#include "patch/Fingerprint.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tests/app/AppFixture.h"
#include "tests/app/PipelineText.h"
#include "tests/support/Golden.h"
#include "tests/support/TestSupport.h"

using pipelinetest::EveryLineBreakIsCrLf;
using pipelinetest::WithoutTimes;
using testsupport::Exists;
using testsupport::MatchesGolden;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

const char kOrderModule[] = "Документ.Заказ.МодульОбъекта";
const char kLogModule[] = "ОбщийМодуль.Журнал.Модуль";
const char kUser[] = "Администратор";
const char kPassword[] = "Пароль-42";

const std::string kOrderText =
    "Процедура ПриЗаписи(Отказ)\r\n"
    "\tЕсли Отказ Тогда\r\n"
    "\t\tВозврат;\r\n"
    "\tКонецЕсли;\r\n"
    "КонецПроцедуры\r\n"
    "\r\n"
    "Процедура ПередЗаписью(Отказ, РежимЗаписи, РежимПроведения)\r\n"
    "\tОтказ = Ложь;\r\n"
    "КонецПроцедуры\r\n";
const std::string kLogText =
    "Процедура Записать(Текст) Экспорт\r\n"
    "\tСообщить(Текст);\r\n"
    "КонецПроцедуры\r\n";

// The two tasks of a working project: a log line at the start of the order's ПриЗаписи, and the
// common module's message replaced by an event log entry.
const char kOrderCode[] = "\tЖурнал.Записать(\"Запись заказа \" + Номер);";
const char kLogCode[] = "\tЗаписьЖурналаРегистрации(\"Zarnell\", , , , Текст);";
// A block left open: the module no longer compiles.
const char kBrokenCode[] = "\tЕсли Номер = \"\" Тогда";

struct Task {
    std::string strFile;
    std::string strSearch1;
    std::string strCode;
    std::string strSearch2;
};

Task OrderTask(const std::string& strCode = kOrderCode)
{
    return {std::string(kOrderModule) + ".txt", "Процедура ПриЗаписи(Отказ)", strCode, ""};
}

Task LogTask()
{
    return {std::string(kLogModule) + ".txt", "Процедура Записать(Текст) Экспорт", kLogCode, "КонецПроцедуры"};
}

// ZARNELL_SIM_OUT_UTF8 for the stand-in started during a scope: its result files are then UTF-8 with
// the byte-order mark, as newer platform versions write them.
class CResultFilesInUtf8 {
public:
    explicit CResultFilesInUtf8(bool bOn) { Set(bOn ? "1" : ""); }
    ~CResultFilesInUtf8() { Set(""); }
    CResultFilesInUtf8(const CResultFilesInUtf8&) = delete;
    CResultFilesInUtf8& operator=(const CResultFilesInUtf8&) = delete;

private:
    static void Set(const char* pszValue)
    {
#ifdef _WIN32
        _putenv_s("ZARNELL_SIM_OUT_UTF8", pszValue);
#else
        if (*pszValue != '\0')
            setenv("ZARNELL_SIM_OUT_UTF8", pszValue, 1);
        else
            unsetenv("ZARNELL_SIM_OUT_UTF8");
#endif
    }
};

// The headless services with a hook into the wait cursor, which every Designer run shows: the
// test's way to change the world while the pipeline runs.
class CHookedUi : public CHeadlessUi {
public:
    void BeginWaitCursor() override
    {
        CHeadlessUi::BeginWaitCursor();
        if (m_onWait)
            m_onWait();
    }
    std::function<void()> m_onWait;
};

class SimPipelineTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ASSERT_TRUE(platform::CreateDirectory(Start("modules")));
        WriteBytes(Start("modules\\") + kOrderModule + ".txt", Module(kOrderText));
        WriteBytes(Start("modules\\") + kLogModule + ".txt", Module(kLogText));
        int nExitCode = -1;
        ASSERT_TRUE(platform::RunAndWait("\"" + m_strSim + "\" /sim-create-infobase \"" + Start("base") + "\" \"" +
                                             Start("modules") + "\" /user \"" + kUser + "\" /password \"" +
                                             kPassword + "\"",
                                         &nExitCode));
        ASSERT_EQ(nExitCode, 0);
        m_strInfobaseBefore = ReadBytes(Infobase());
        ASSERT_NE(m_strInfobaseBefore, "<missing>");
    }

    std::string Start(const std::string& strName) const { return m_start.File(strName); }
    std::string Infobase() const { return Start("base\\1Cv8.1CD"); }
    std::string Dump(const std::string& strName) const { return Start("dump\\" + strName); }
    static std::string Module(const std::string& strText) { return "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(strText); }

    // The project "x.ini" as a user leaves it: settings, the switches of jobs 1 to 5 given, tasks.
    void WriteProject(const std::vector<Task>& aTasks, const std::string& strSwitches = "11111",
                      const std::string& strPassword = kPassword, const std::string& strInfobase = std::string())
    {
        std::string strFile = "[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\n";
        strFile += "c_path_exe=" + m_strSim + "\r\n";
        strFile += "c_path_1cd=" + (strInfobase.empty() ? Infobase() : strInfobase) + "\r\n";
        strFile += "c_path_mod=" + Start("dump") + "\r\n";
        strFile += "c_path_cfg=\r\n";
        strFile += std::string("c_name=") + kUser + "\r\n";
        strFile += "c_pasw=" + strPassword + "\r\n";
        const char* apSwitches[] = {"b_dump", "b_insert", "b_load", "b_check", "b_update"};
        for (int i = 0; i < 5; ++i)
            strFile += std::string(apSwitches[i]) + "=" + strSwitches[i] + "\r\n";
        strFile += "b_loadcf=0\r\n";
        const char* apSections[] = {"file", "str1", "insert", "str2", "check"};
        for (const char* pszSection : apSections) {
            strFile += std::string("\r\n[") + pszSection + "]\r\n";
            for (std::size_t i = 0; i < aTasks.size(); ++i) {
                const Task& task = aTasks[i];
                const std::string strSection = pszSection;
                const std::string strValue = strSection == "file"     ? task.strFile
                                             : strSection == "str1"   ? task.strSearch1
                                             : strSection == "insert" ? task.strCode
                                             : strSection == "str2"   ? task.strSearch2
                                                                      : "1";
                strFile += std::to_string(i + 1) + "=" + strValue + "\r\n";
            }
        }
        WriteBytes(Start("x.ini"), strFile);
    }

    // The unattended start-up on "x.ini": project loaded, task list filled, pipeline run.
    int RunUnattended()
    {
        CMyZarnellDlg dlg;
        dlg.m_strProjectFile = "x.ini";
        dlg.m_bBatch = true;
        dlg.OnInitDialog();
        EXPECT_EQ(platform::GetCurrentDirectory(), dlg.m_strStartDir);
        return dlg.m_nExitCode;
    }

    std::string Log() const { return ReadBytes(Start("Zarnell.txt")); }

    // The configuration (bDatabase false) or the database configuration of the infobase, in 1251.
    std::string InfobaseSection(bool bDatabase) const
    {
        const std::string strText = platform::Utf8ToCp1251(ReadBytes(Infobase()));
        const std::size_t nConfig = strText.find("\r\nCONFIGURATION ");
        const std::size_t nDatabase = strText.find("\r\nDBCONFIGURATION ");
        const std::size_t nEnd = strText.rfind("\r\nEND");
        if (nConfig == std::string::npos || nDatabase == std::string::npos || nEnd == std::string::npos)
            return "<not an infobase>";
        return bDatabase ? strText.substr(nDatabase, nEnd - nDatabase) : strText.substr(nConfig, nDatabase - nConfig);
    }

    // The head line of a job in a log without times; the whole logs are golden files in data/.
    static std::string Header(int nJob, const char* pszTitle)
    {
        return "\r\n" + std::to_string(nJob) + ") hh:mm:ss" + pszTitle + "\r\n";
    }

    testsupport::CTempDir m_start{"pipeline"};
    testsupport::CCurrentDir m_current{m_start.Path()};
    const std::string m_strSim = testsupport::BuildPath(ZARNELL_SIM);
    std::string m_strInfobaseBefore;
};

const char kLoadTitle[] = " Загрузить файлы конфигурации...";
const char kCheckTitle[] = " Синтаксическая проверка модулей";
const char kUpdateTitle[] = " Обновить конфигурацию базы данных";
const char kFailed[] = "\r\nПрограмма завершилась с кодом 1 (ошибка) --- hh:mm:ss ---\r\n";

// Both forms of result files that platform versions write.
class SimPipelineEncodingTest : public SimPipelineTest, public ::testing::WithParamInterface<bool> {
protected:
    CResultFilesInUtf8 m_encoding{GetParam()};
};

TEST_P(SimPipelineEncodingTest, JobsOneToFiveChangeTheDatabaseConfiguration)
{
    WriteProject({OrderTask(), LogTask()});
    EXPECT_EQ(RunUnattended(), 0);

    const std::string strLog = Log();
    EXPECT_TRUE(MatchesGolden(WithoutTimes(strLog), "app/data/log-sim-jobs-1-to-5.txt", {{"INFOBASE", platform::SystemPathForm(Infobase())}}));
    EXPECT_TRUE(EveryLineBreakIsCrLf(strLog));
    EXPECT_EQ(strLog.find(kPassword), std::string::npos);

    // The change is in the database configuration, with the marker line in front of each block.
    const std::string strDatabase = InfobaseSection(true);
    for (const char* pszCode : {kOrderCode, kLogCode}) {
        EXPECT_NE(strDatabase.find(std::string(pszCode) + "\r\n"), std::string::npos) << Utf8(strDatabase);
        EXPECT_NE(strDatabase.find("//" + ModuleFingerprint(pszCode) + "  "), std::string::npos);
    }
    EXPECT_EQ(strDatabase.find("Сообщить(Текст);"), std::string::npos);
    EXPECT_NE(strDatabase.find("Процедура ПриЗаписи(Отказ)\r\n\t//"), std::string::npos) << Utf8(strDatabase);
    EXPECT_EQ(InfobaseSection(false), "\r\nCONFIGURATION" + strDatabase.substr(std::string("\r\nDBCONFIGURATION").size()));

    // The copy holds the infobase as it was before the run; the result files are gone.
    EXPECT_EQ(ReadBytes(Infobase() + "0"), m_strInfobaseBefore);
    for (const char* pszResult : {"DumpCfgFiles.txt", "LoadCfgFiles.txt", "CheckModules.txt", "UpdateDBCnfg.txt"})
        EXPECT_FALSE(Exists(Start(pszResult))) << pszResult;
    // The project file still holds the tasks and switches as the run found them.
    const std::string strProject = ReadBytes(Start("x.ini"));
    for (const char* pszLine : {"b_load=1\r\n", "b_update=1\r\n", "[check]\r\n1=1\r\n2=1\r\n"})
        EXPECT_NE(strProject.find(pszLine), std::string::npos) << pszLine;
}

TEST_P(SimPipelineEncodingTest, SyntaxErrorFailsTheCheckAndTheConfigurationIsRolledBack)
{
    WriteProject({OrderTask(kBrokenCode)});
    EXPECT_EQ(RunUnattended(), 1);

    const std::string strLog = WithoutTimes(Log());
    const std::string strCheck = Header(4, kCheckTitle) + "Задание не выполнено:\r\n{" +
                                 platform::LowerCase1251(kOrderModule) + "(";
    const std::size_t nCheck = strLog.find(strCheck);
    ASSERT_NE(nCheck, std::string::npos) << Utf8(strLog);
    const std::string strRollback = "\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n"
                                    "Восстановление (Rollback) выполнено успешно.\r\n";
    EXPECT_EQ(strLog.substr(strLog.size() - strRollback.size() - std::string(kFailed).size()),
              strRollback + kFailed)
        << Utf8(strLog);
    EXPECT_EQ(strLog.find(Header(5, kUpdateTitle)), std::string::npos);
    EXPECT_TRUE(EveryLineBreakIsCrLf(Log()));

    // Nothing of the broken block is left in the infobase: configuration and database configuration
    // are as before the run.
    EXPECT_EQ(InfobaseSection(false).find(kBrokenCode), std::string::npos);
    EXPECT_EQ(InfobaseSection(true).find(kBrokenCode), std::string::npos);
    EXPECT_EQ(ReadBytes(Infobase()), m_strInfobaseBefore);
}

TEST_P(SimPipelineEncodingTest, WrongPasswordFailsTheDumpWithoutRollback)
{
    WriteProject({OrderTask()}, "11111", "не тот");
    EXPECT_EQ(RunUnattended(), 1);
    EXPECT_TRUE(MatchesGolden(WithoutTimes(Log()), "app/data/log-sim-wrong-password.txt"));
    EXPECT_FALSE(Exists(Infobase() + "0"));
    EXPECT_EQ(ReadBytes(Infobase()), m_strInfobaseBefore);
}

INSTANTIATE_TEST_SUITE_P(ResultFiles, SimPipelineEncodingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Utf8" : "Cp1251"; });

TEST_F(SimPipelineTest, ModulesThatHoldEveryBlockStopTheRunAfterJobTwo)
{
    WriteProject({OrderTask(), LogTask()});
    ASSERT_EQ(RunUnattended(), 0);
    const std::string strInfobase = ReadBytes(Infobase());

    EXPECT_EQ(RunUnattended(), 0);
    const std::string strLog = Log();
    EXPECT_TRUE(MatchesGolden(WithoutTimes(strLog), "app/data/log-sim-blocks-in-place.txt",
                              {{"ORDER_HASH", ModuleFingerprint(kOrderCode)}, {"LOG_HASH", ModuleFingerprint(kLogCode)}}));
    EXPECT_EQ(ReadBytes(Infobase()), strInfobase);
    // The unattended run does not save again: the switches stay on in the project file.
    EXPECT_NE(ReadBytes(Start("x.ini")).find("b_load=1\r\nb_check=1\r\nb_update=1\r\n"), std::string::npos);
}

// An earlier run that inserted the blocks but never loaded them (b_load=0) leaves the load copies:
// a run without a dump finds every block in the texts, yet loads those copies instead of stopping
// early, and the database configuration holds the blocks afterwards.
TEST_F(SimPipelineTest, ARunWithoutADumpLoadsTheLoadCopiesAnEarlierRunLeft)
{
    WriteProject({OrderTask(), LogTask()}, "11000");
    ASSERT_EQ(RunUnattended(), 0);
    ASSERT_EQ(InfobaseSection(false).find(kOrderCode), std::string::npos) << "nothing was loaded yet";
    ASSERT_TRUE(Exists(Dump(platform::UpperCase1251(kOrderModule) + ".LOAD")));

    WriteProject({OrderTask(), LogTask()}, "01111");
    EXPECT_EQ(RunUnattended(), 0);
    const std::string strLog = WithoutTimes(Log());
    EXPECT_NE(strLog.find("Замена не требуется, найден хэш " + ModuleFingerprint(kOrderCode)), std::string::npos)
        << Utf8(strLog);
    EXPECT_EQ(strLog.find("Изменение конфигурации не требуется"), std::string::npos) << Utf8(strLog);
    EXPECT_NE(strLog.find(Header(3, kLoadTitle) + "Создана резервная копия базы:\r\n" + platform::SystemPathForm(Infobase() + "0") + "\r\n" +
                          "Задание выполнено успешно."),
              std::string::npos)
        << Utf8(strLog);
    EXPECT_NE(strLog.find(Header(5, kUpdateTitle) + "Задание выполнено успешно."), std::string::npos) << Utf8(strLog);
    for (const char* pszCode : {kOrderCode, kLogCode})
        EXPECT_NE(InfobaseSection(true).find(std::string(pszCode) + "\r\n"), std::string::npos) << Utf8(pszCode);
}

// A run that loaded without the update (b_update=0) leaves its load waiting. The next run, with
// the check switched off and the update on, finds every block in place in its own dump, yet goes on
// to the update instead of stopping early: the database configuration holds the blocks afterwards,
// and nothing waits any more.
TEST_F(SimPipelineTest, ALoadWaitingForItsUpdateIsUpdatedWithTheCheckSwitchedOff)
{
    WriteProject({OrderTask(), LogTask()}, "11100");
    ASSERT_EQ(RunUnattended(), 0);
    ASSERT_NE(InfobaseSection(false).find(kOrderCode), std::string::npos) << "job 3 loaded the blocks";
    ASSERT_EQ(InfobaseSection(true).find(kOrderCode), std::string::npos) << "no update ran";
    ASSERT_TRUE(Exists(Infobase() + ".zarnell-pending"));

    WriteProject({OrderTask(), LogTask()}, "11101");
    EXPECT_EQ(RunUnattended(), 0);
    const std::string strLog = WithoutTimes(Log());
    EXPECT_NE(strLog.find(Header(3, kLoadTitle) +
                          "Изменение конфигурации не требуется, но загруженная ранее конфигурация еще не перенесена в "
                          "базу данных:\r\n" +
                          platform::SystemPathForm(Infobase() + ".zarnell-pending") +
                          "\r\nЗагрузка не нужна, программа продолжает работу.\r\n" + Header(5, kUpdateTitle) +
                          "Создана резервная копия базы:\r\n" + platform::SystemPathForm(Infobase() + "0") +
                          "\r\nЗадание выполнено успешно.\r\nПрограмма завершилась с кодом 0 (успех)"),
              std::string::npos)
        << Utf8(strLog);
    EXPECT_EQ(strLog.find(Header(4, kCheckTitle)), std::string::npos) << Utf8(strLog);
    for (const char* pszCode : {kOrderCode, kLogCode})
        EXPECT_NE(InfobaseSection(true).find(std::string(pszCode) + "\r\n"), std::string::npos) << Utf8(pszCode);
    EXPECT_FALSE(Exists(Infobase() + ".zarnell-pending"));
}

// The same run where no load copy waits (the folder was tidied by hand): every block is in the
// texts, but nothing shows that the configuration holds them. Job 3 fails before any Designer
// starts; nothing is rolled back, and the infobase and the dump folder's texts stay as they were.
TEST_F(SimPipelineTest, ARunWithoutADumpWithNothingToLoadFailsAndChangesNothing)
{
    WriteProject({OrderTask(), LogTask()}, "11000");
    ASSERT_EQ(RunUnattended(), 0);
    for (const char* pszModule : {kOrderModule, kLogModule})
        ASSERT_TRUE(platform::DeleteFile(Dump(platform::UpperCase1251(pszModule) + ".LOAD")));
    const std::string strText = ReadBytes(Dump(std::string(kOrderModule) + ".txt"));

    WriteProject({OrderTask(), LogTask()}, "01111");
    EXPECT_EQ(RunUnattended(), 1);
    const std::string strLog = WithoutTimes(Log());
    const std::string strEnd = Header(3, kLoadTitle) +
                               "Задание не выполнено:\r\nФайлы конфигурации в этом запуске не выгружались (параметр "
                               "b_dump), состояние конфигурации неизвестно: загружать нечего.\r\nВ каталоге выгрузки "
                               "(параметр c_path_mod) нет копий модулей для загрузки (*.LOAD):\r\n" +
                               platform::SystemPathForm(Start("dump")) + "\r\n" +
                               "\r\nИнформационная база не изменена, восстановление конфигурации не требуется.\r\n" +
                               kFailed;
    ASSERT_GE(strLog.size(), strEnd.size());
    EXPECT_EQ(strLog.substr(strLog.size() - strEnd.size()), strEnd) << Utf8(strLog);
    EXPECT_EQ(ReadBytes(Infobase()), m_strInfobaseBefore);
    EXPECT_FALSE(Exists(Infobase() + "0"));
    EXPECT_FALSE(Exists(Infobase() + ".zarnell-pending"));
    EXPECT_EQ(ReadBytes(Dump(std::string(kOrderModule) + ".txt")), strText);
}

// A window that ran the pipeline before keeps what that run saw. The next run, with the dump and
// job 2 switched off, judges by its own: with nothing to load it fails instead of stopping early on
// the earlier run's dump.
TEST_F(SimPipelineTest, WhatAnEarlierRunOfTheWindowSawNeverStopsTheNextEarly)
{
    WriteProject({OrderTask()});
    ASSERT_EQ(RunUnattended(), 0);

    CMyZarnellDlg dlg;
    dlg.m_strProjectFile = "x.ini";
    dlg.OnInitDialog();
    dlg.RunAll();
    ASSERT_EQ(dlg.m_nExitCode, 0);
    ASSERT_NE(Log().find("Изменение конфигурации не требуется, программа остановлена."), std::string::npos);
    ASSERT_FALSE(Exists(Dump(platform::UpperCase1251(kOrderModule) + ".LOAD"))) << "the dump took the load copies";

    dlg.b_dump = dlg.b_insert = 0;
    dlg.b_load = dlg.b_check = dlg.b_update = 1;
    dlg.RunAll();
    EXPECT_EQ(dlg.m_nExitCode, 1);
    const std::string strLog = Log();
    EXPECT_EQ(strLog.find("Изменение конфигурации не требуется"), std::string::npos) << Utf8(strLog);
    EXPECT_NE(strLog.find("Файлы конфигурации в этом запуске не выгружались (параметр b_dump)"), std::string::npos)
        << Utf8(strLog);
    EXPECT_EQ(dlg.m_strCmdLine, "Ошибка выполнения задания, смотреть лог файл!");
}

TEST_F(SimPipelineTest, InteractiveEarlyStopIsStoredByTheNextSave)
{
    WriteProject({OrderTask()});
    ASSERT_EQ(RunUnattended(), 0);

    CMyZarnellDlg dlg;
    dlg.m_strProjectFile = "x.ini";
    dlg.OnInitDialog();
    dlg.RunAll();
    EXPECT_EQ(dlg.m_nExitCode, 0);
    EXPECT_EQ(dlg.b_load + dlg.b_check + dlg.b_update, 0);
    EXPECT_EQ(dlg.m_strCmdLine, "Задание выполнено успешно. Лог файл \"Zarnell.txt\"");
    // Interactive: the end line follows the last text directly.
    const std::string strLog = WithoutTimes(Log());
    const std::string strEnd = "Изменение конфигурации не требуется, программа остановлена.\r\n --- hh:mm:ss ---\r\n";
    ASSERT_GE(strLog.size(), strEnd.size());
    EXPECT_EQ(strLog.substr(strLog.size() - strEnd.size()), strEnd) << Utf8(strLog);
    dlg.SaveProject(true);
    EXPECT_NE(ReadBytes(Start("x.ini")).find("b_load=0\r\nb_check=0\r\nb_update=0\r\n"), std::string::npos);
    EXPECT_TRUE(m_ui.m_aBoxes.empty());
}

TEST_F(SimPipelineTest, FailedInsertionPutsTheModuleBackupsBack)
{
    Task missing = LogTask();
    missing.strSearch1 = "Процедура НетТакой()";
    WriteProject({OrderTask(), missing});
    EXPECT_EQ(RunUnattended(), 1);

    const std::string strLog = Log();
    EXPECT_TRUE(MatchesGolden(WithoutTimes(strLog), "app/data/log-sim-failed-insertion.txt"));
    // The changed module is as the Designer dumped it, and no backup is left.
    EXPECT_EQ(ReadBytes(Dump(std::string(kOrderModule) + ".txt")), Module(kOrderText));
    EXPECT_FALSE(Exists(Dump(std::string(kOrderModule) + ".txt0")));
    EXPECT_EQ(ReadBytes(Dump(std::string(kLogModule) + ".txt")), Module(kLogText));
    // Job 2 never touches the infobase, so no copy was needed.
    EXPECT_FALSE(Exists(Infobase() + "0"));
    EXPECT_EQ(ReadBytes(Infobase()), m_strInfobaseBefore);
}

TEST_F(SimPipelineTest, NoSwitchOn)
{
    WriteProject({OrderTask()}, "00000");
    EXPECT_EQ(RunUnattended(), 1);
    EXPECT_EQ(Log(), "Нет выбранных заданий!");
}

// The infobase is damaged just before the Designer's rollback runs: the rollback fails for that
// real reason, and the file copy made before job 3 brings back the infobase as it was.
TEST_F(SimPipelineTest, FailedDesignerRollbackIsMadeGoodByTheFileCopy)
{
    WriteProject({OrderTask(kBrokenCode)});
    CHookedUi ui;
    bool bDamaged = false;
    std::string* pstrCmdLine = nullptr;
    ui.m_onWait = [&] {
        if (!bDamaged && pstrCmdLine != nullptr && pstrCmdLine->find("/RollbackCfg") != std::string::npos) {
            WriteBytes(Infobase(), "1CV8-SIM INFOBASE 1\r\nUSERS 7\r\n");
            bDamaged = true;
        }
    };
    SetUi(&ui);
    CMyZarnellDlg dlg;
    pstrCmdLine = &dlg.m_strCmdLine;
    dlg.m_strProjectFile = "x.ini";
    dlg.m_bBatch = true;
    dlg.OnInitDialog();
    SetUi(&m_ui);

    EXPECT_TRUE(bDamaged);
    EXPECT_EQ(dlg.m_nExitCode, 1);
    const std::string strLog = WithoutTimes(Log());
    const std::string strEnd = "\r\nВыполняю откат базы данных (1cd) ...\r\nОткат базы данных (1cd) выполнен успешно.\r\n" +
                               std::string(kFailed);
    ASSERT_GE(strLog.size(), strEnd.size());
    EXPECT_EQ(strLog.substr(strLog.size() - strEnd.size()), strEnd) << Utf8(strLog);
    EXPECT_NE(strLog.find("\r\nВосстановление конфигурации базы данных (Rollback) ...\r\n"
                          "Восстановление (Rollback) не выполнено:\r\n"),
              std::string::npos)
        << Utf8(strLog);
    EXPECT_EQ(ReadBytes(Infobase()), m_strInfobaseBefore);
}

// A copy left beside a missing infobase by an earlier run is never put back: the copy of this run
// could not be made, so job 3 ends before the Designer starts, with the infobase as it was and
// nothing to roll back.
TEST_F(SimPipelineTest, AJobThatCannotCopyTheInfobaseChangedNothingAndRollsNothingBack)
{
    ASSERT_TRUE(platform::CreateDirectory(Start("gone")));
    WriteBytes(Start("gone\\1Cv8.1CD0"), m_strInfobaseBefore);
    const std::string strGone = Start("gone\\1Cv8.1CD");
    // A load copy of an earlier run waits, so that job 3 of this run without a dump goes on to the copy.
    ASSERT_TRUE(platform::CreateDirectory(Start("dump")));
    WriteBytes(Dump(platform::UpperCase1251(kOrderModule) + ".LOAD"), Module(kOrderText));
    WriteProject({}, "00110", kPassword, strGone);
    EXPECT_EQ(RunUnattended(), 1);

    const std::string strLog = WithoutTimes(Log());
    EXPECT_EQ(strLog, Header(3, kLoadTitle) + "Ошибка создания резервной копии файла:\r\n" + platform::SystemPathForm(strGone) + "\r\n" +
                          "\r\nИнформационная база не изменена, восстановление конфигурации не требуется.\r\n" +
                          std::string(kFailed))
        << Utf8(strLog);
    EXPECT_EQ(strLog.find(Header(4, kCheckTitle)), std::string::npos);
    EXPECT_FALSE(Exists(strGone));
    EXPECT_EQ(ReadBytes(Start("gone\\1Cv8.1CD0")), m_strInfobaseBefore);
}

}  // namespace
