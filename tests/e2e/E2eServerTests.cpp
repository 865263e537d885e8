// An infobase of a 1cv8 server, as the stand-in's server side keeps it (ZARNELL_SIM_SERVERS): the
// same jobs, the .dt copy and its restore, the sessions and the permission code, the time limit and
// the run lock, for both programs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Codepage.h"
#include "tests/e2e/E2eRun.h"

namespace e2e {
namespace {

const char kLogLine[] = "\tЗаписьЖурналаРегистрации(\"Заказ\", , , Ссылка);";
const char kInfobase[] = "servers/app01/trade";
const char kConnection[] = "Srvr=\"app01\";Ref=\"trade\";";
// The names of app01's trade: its readable key and the hash of "srvr:app01:1541/trade".
const char kStem[] = "app01_1541_trade-008c69430a02d770";

bool Holds(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

class E2eServerTest : public CProgramTest {
protected:
    // The run's server folder, as the stand-in reads it in each build.
    std::string Servers(const CE2eRun& run) const { return Wine() ? run.ProgramPath("servers") : run.Path("servers"); }

    std::map<std::string, std::string> ServerSettings(const CE2eRun& run, const std::string& strSwitches) const
    {
        std::map<std::string, std::string> values = run.Settings(strSwitches, kUser, kPassword);
        values["c_path_1cd"] = kConnection;
        return values;
    }
    InsertionTask Task(const std::string& strCode = kLogLine) const
    {
        return {std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", strCode, "", true};
    }
    std::string Db(const CE2eRun& run) const { return run.ModuleText(kModule, true, kInfobase); }
    std::string Config(const CE2eRun& run) const { return run.ModuleText(kModule, false, kInfobase); }
};

std::string Lf(const std::string& strText)
{
    std::string strResult;
    for (char ch : strText) {
        if (ch != '\r')
            strResult += ch;
    }
    return strResult;
}

TEST_P(E2eServerTest, JobsOneToFivePutTheBlockIntoTheServersDatabaseConfiguration)
{
    CE2eRun run(GetParam(), "server");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
    const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
    run.WriteProject("x.ini", ServerSettings(run, "011111"), {Task()});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(Db(run), Lf(kLogLine))) << platform::Cp1251ToUtf8(Db(run));
    // The copy is the Designer's dump of this infobase, in the start folder, named after it.
    EXPECT_TRUE(run.Exists(std::string(kStem) + ".dt"));
    EXPECT_TRUE(Holds(strLog, "Создана резервная копия базы:\r\n")) << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(strLog, std::string(kStem) + ".dt\r\n"));
    EXPECT_FALSE(run.Exists("state/" + std::string(kStem) + ".zarnell-pending"));
    // The connection string stays in the project as the user wrote it.
    EXPECT_TRUE(Holds(run.Bytes("x.ini"), std::string("c_path_1cd=") + kConnection + "\r\n"));

    // The second run finds every block in place and stops before loading anything.
    EXPECT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 0);
    EXPECT_TRUE(Holds(run.Bytes("Zarnell.txt"), "Изменение конфигурации не требуется, программа остановлена."));
}

// The Designer's own rollback fails (it crashes): the infobase comes back from the .dt copy, byte for
// byte as it was before the run.
TEST_P(E2eServerTest, AFailingCheckWhoseRollbackFailsRestoresTheInfobaseFromTheDump)
{
    CE2eRun run(GetParam(), "server-restore");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
    const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
    const CScopedVariable crash("ZARNELL_SIM_CRASH", "RollbackCfg");
    run.WriteProject("x.ini", ServerSettings(run, "011111"), {Task("\tЕсли Отказ Тогда")});
    const std::string strBefore = run.Bytes(std::string(kInfobase) + "/1Cv8.1CD");

    EXPECT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 1);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, "Выполняю откат базы данных (1cd) ...")) << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(strLog, "Откат базы данных (1cd) выполнен успешно.")) << platform::Cp1251ToUtf8(strLog);
    EXPECT_EQ(run.Bytes(std::string(kInfobase) + "/1Cv8.1CD"), strBefore);
}

// The .dt copy holds the whole infobase, users and passwords included. A link planted under its name
// never gets it: the run succeeds, the file the link leads to keeps its bytes (and stays), and the
// name becomes a dump of the program's own, the owner's alone, that the restore reads.
TEST_P(E2eServerTest, ALinkPlantedUnderTheCopysNameNeverGetsTheDump)
{
    namespace fs = std::filesystem;
    CE2eRun run(GetParam(), "server-planted");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
    const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
    std::ofstream(run.Path("outside"), std::ios::binary) << "the bytes outside\r\n";
    fs::create_symlink(run.Path("outside"), run.Path(std::string(kStem) + ".dt"));
    run.WriteProject("x.ini", ServerSettings(run, "011111"), {Task()});

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(strLog);
    EXPECT_EQ(run.Bytes("outside"), "the bytes outside\r\n");
    EXPECT_FALSE(fs::is_symlink(run.Path(std::string(kStem) + ".dt")));
    ASSERT_TRUE(fs::is_regular_file(run.Path(std::string(kStem) + ".dt")));
    EXPECT_EQ(run.Bytes(std::string(kStem) + ".dt").rfind("1CV8-SIM DT 1\r\n", 0), 0u);
    // The Windows build gives the copy a DACL of the user alone; Wine shows a DACL as mode bits of its
    // own mapping, which gives the group some too.
    if (!Wine()) {
        const fs::perms nPerms = fs::status(run.Path(std::string(kStem) + ".dt")).permissions();
        EXPECT_EQ(nPerms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(run.Path("app01__trade.dt.tmp")));
    EXPECT_TRUE(Holds(Db(run), Lf(kLogLine))) << platform::Cp1251ToUtf8(Db(run));

    // The restore reads the copy's name: a failing check whose rollback crashes puts the infobase
    // back from it.
    CE2eRun again(GetParam(), "server-planted-restore");
    again.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
    const CScopedVariable againServers("ZARNELL_SIM_SERVERS", Servers(again));
    const CScopedVariable crash("ZARNELL_SIM_CRASH", "RollbackCfg");
    std::ofstream(again.Path("outside"), std::ios::binary) << "the bytes outside\r\n";
    fs::create_symlink(again.Path("outside"), again.Path(std::string(kStem) + ".dt"));
    again.WriteProject("x.ini", ServerSettings(again, "011111"), {Task("\tЕсли Отказ Тогда")});
    const std::string strBefore = again.Bytes(std::string(kInfobase) + "/1Cv8.1CD");
    EXPECT_EQ(again.RunZarnell({"/p", "x.ini"}).nExitCode, 1);
    const std::string strAgainLog = again.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strAgainLog, "Откат базы данных (1cd) выполнен успешно.")) << platform::Cp1251ToUtf8(strAgainLog);
    EXPECT_EQ(again.Bytes(std::string(kInfobase) + "/1Cv8.1CD"), strBefore);
    EXPECT_EQ(again.Bytes("outside"), "the bytes outside\r\n");
}

TEST_P(E2eServerTest, AWrongInfobaseNameFailsTheFirstJob)
{
    CE2eRun run(GetParam(), "server-name");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
    const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
    std::map<std::string, std::string> values = ServerSettings(run, "011111");
    values["c_path_1cd"] = "Srvr=app01;Ref=trade-2;";
    run.WriteProject("x.ini", values, {Task()});

    EXPECT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 1);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, "1) ")) << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(strLog, "Задание не выполнено:\r\nИнформационная база не обнаружена!\r\n")) << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(Holds(strLog, "2) "));
}

// Users' sessions make the update fail on the exclusive lock and the run roll back; b_terminate=1
// ends them and the update goes through.
TEST_P(E2eServerTest, SessionsFailTheUpdateUnlessTheRunMayEndThem)
{
    for (const char* pszTerminate : {"0", "1"}) {
        SCOPED_TRACE(pszTerminate);
        CE2eRun run(GetParam(), std::string("server-sessions-") + pszTerminate);
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
        const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
        std::ofstream(run.Path(std::string(kInfobase) + "/sim-sessions.txt"), std::ios::binary)
            << platform::Cp1251ToUtf8("3;Иванов;BUH-01;1С:Предприятие\r\n");
        std::map<std::string, std::string> values = ServerSettings(run, "011111");
        values["b_terminate"] = pszTerminate;
        run.WriteProject("x.ini", values, {Task()});

        const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
        const std::string strLog = run.Bytes("Zarnell.txt");
        if (std::string(pszTerminate) == "1") {
            EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(strLog);
            EXPECT_TRUE(Holds(Db(run), Lf(kLogLine)));
            EXPECT_FALSE(run.Exists(std::string(kInfobase) + "/sim-sessions.txt"));
        } else {
            EXPECT_EQ(result.nExitCode, 1) << platform::Cp1251ToUtf8(strLog);
            EXPECT_TRUE(Holds(strLog, "ошибка исключительной блокировки информационной базы.\r\n"
                                      "сеанс 3: иванов, компьютер buh-01, 1с:предприятие"))
                << platform::Cp1251ToUtf8(strLog);
            EXPECT_TRUE(Holds(strLog, "Восстановление (Rollback) выполнено успешно.")) << platform::Cp1251ToUtf8(strLog);
            EXPECT_EQ(Db(run), Lf(kModuleText));
            EXPECT_EQ(Config(run), Lf(kModuleText));
        }
    }
}

// A locked infobase lets in only the permission code, which reaches the Designer and is masked in
// everything the run leaves.
TEST_P(E2eServerTest, ThePermissionCodeReachesTheDesignerAndNeverTheLog)
{
    const std::string strCode = "код-доступа-42";
    for (bool bWithCode : {false, true}) {
        SCOPED_TRACE(bWithCode);
        CE2eRun run(GetParam(), bWithCode ? "server-uc" : "server-nouc");
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
        const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
        std::ofstream(run.Path(std::string(kInfobase) + "/sim-lock.txt"), std::ios::binary)
            << platform::Cp1251ToUtf8(strCode) << "\r\n";
        std::map<std::string, std::string> values = ServerSettings(run, "011111");
        values["c_report"] = "report.xml";
        if (bWithCode)
            values["c_uc"] = strCode;
        run.WriteProject("x.ini", values, {Task()});

        const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
        const std::string strLog = run.Bytes("Zarnell.txt");
        EXPECT_EQ(result.nExitCode, bWithCode ? 0 : 1) << platform::Cp1251ToUtf8(strLog);
        if (!bWithCode) {
            EXPECT_TRUE(Holds(strLog, "Начало сеанса с информационной базой запрещено.")) << platform::Cp1251ToUtf8(strLog);
        }
        for (const std::string& strLeft : {strLog, platform::Utf8ToCp1251(run.Bytes("report.xml")), result.strStderr,
                                           result.strStdout})
            EXPECT_FALSE(Holds(strLeft, strCode)) << platform::Cp1251ToUtf8(strLeft);
    }
}

// A /DumpIB that hangs is ended by n_timeout like every Designer run; nothing was loaded.
TEST_P(E2eServerTest, AHangingDumpIsEndedByTheTimeLimit)
{
    CE2eRun run(GetParam(), "server-hang");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
    const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
    const CScopedVariable hang("ZARNELL_SIM_HANG", "DumpIB");
    std::map<std::string, std::string> values = ServerSettings(run, "011111");
    values["n_timeout"] = "3";
    run.WriteProject("x.ini", values, {Task()});
    const std::string strBefore = run.Bytes(std::string(kInfobase) + "/1Cv8.1CD");

    const auto tStart = std::chrono::steady_clock::now();
    const ProcessResult result = run.RunZarnell({"/p", "x.ini"}, 120);
    EXPECT_FALSE(result.bTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(60));
    EXPECT_EQ(result.nExitCode, 1);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, "Конфигуратор не завершился за 3 сек. (параметр n_timeout) и остановлен:"))
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(strLog, "Информационная база не изменена, восстановление конфигурации не требуется."))
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_EQ(run.Bytes(std::string(kInfobase) + "/1Cv8.1CD"), strBefore);
}

// Two projects in two folders, each with a dump folder of its own, on one infobase of a server,
// spelled two ways: the second run fails at once and changes nothing, the first ends well.
TEST_P(E2eServerTest, TwoRunsOnOneServerInfobaseFromTwoFoldersDoNotInterleave)
{
    CE2eRun run(GetParam(), "server-twice");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
    const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
    for (const char* pszFolder : {"a", "b", "dump-a"})
        std::filesystem::create_directories(run.Path(pszFolder));
    std::map<std::string, std::string> values = ServerSettings(run, "011111");
    values["c_path_mod"] = run.ProgramPath("dump-a");
    run.WriteProject("a/x.ini", values, {Task()});
    values["c_path_1cd"] = "srvr=\"APP01:1541\";ref=\"Trade\";";
    values["c_path_mod"] = run.ProgramPath("dump-b");
    run.WriteProject("b/x.ini", values, {Task()});
    // The first run is kept busy clearing a large dump folder while the second one starts.
    for (int n = 0; n < 8000; ++n)
        std::ofstream(run.Path("dump-a/Document.M" + std::to_string(n) + ".Module.txt"), std::ios::binary) << "x";

    CBackgroundProcess first(run.ZarnellCommand({"/p", "x.ini"}), run.Path("a"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Holds(run.Bytes("a/Zarnell.txt"), "1) ") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Holds(run.Bytes("a/Zarnell.txt"), "1) ")) << "the first run never began";

    const ProcessResult second = e2e::Run(run.ZarnellCommand({"/p", "x.ini"}), run.Path("b"), 60);
    EXPECT_EQ(second.nExitCode, 1) << second.strStderr;
    EXPECT_FALSE(Holds(run.Bytes("a/Zarnell.txt"), "Программа завершилась")) << "the runs did not overlap";
    const std::string strRefused = run.Bytes("b/Zarnell.txt");
    EXPECT_TRUE(Holds(strRefused, "Информационная база (параметр c_path_1cd) используется другим запуском программы:\r\n"
                                  "srvr=\"APP01:1541\";ref=\"Trade\";\r\nЗадания не выполнены.\r\n"))
        << platform::Cp1251ToUtf8(strRefused);
    EXPECT_FALSE(run.Exists("dump-b/" + platform::Cp1251ToUtf8(kModule) + ".txt")) << "the second run dumped";

    const ProcessResult result = first.Wait(180);
    EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(run.Bytes("a/Zarnell.txt"));
    EXPECT_TRUE(Holds(Db(run), Lf(kLogLine)));
}

// A run with job 5 off leaves its record; a run that spells the same infobase another way finds it,
// does not stop early, and the update puts the block into the database configuration.
TEST_P(E2eServerTest, ARunOnAnotherSpellingOfTheInfobaseFinishesTheUpdateThatWaits)
{
    for (const char* pszSpelling : {"Srvr=app01:1541;Ref=trade;", "Srvr=APP01;Ref=TRADE;"}) {
        SCOPED_TRACE(pszSpelling);
        CE2eRun run(GetParam(), "server-spelling");
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
        const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
        run.WriteProject("x.ini", ServerSettings(run, "011110"), {Task()});
        const ProcessResult first = run.RunZarnell({"/p", "x.ini"});
        ASSERT_EQ(first.nExitCode, 0) << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
        EXPECT_FALSE(Holds(Db(run), Lf(kLogLine)));
        // The record is in the state folder, named after the infobase's key.
        const std::string strRecord = "state/" + std::string(kStem) + ".zarnell-pending";
        EXPECT_TRUE(run.Exists(strRecord));

        std::map<std::string, std::string> values = ServerSettings(run, "011111");
        values["c_path_1cd"] = pszSpelling;
        run.WriteProject("x.ini", values, {Task()});
        const ProcessResult second = run.RunZarnell({"/p", "x.ini"});
        const std::string strLog = run.Bytes("Zarnell.txt");
        EXPECT_EQ(second.nExitCode, 0) << platform::Cp1251ToUtf8(strLog);
        EXPECT_FALSE(Holds(strLog, "Изменение конфигурации не требуется, программа остановлена.")) << platform::Cp1251ToUtf8(strLog);
        EXPECT_TRUE(Holds(strLog, "Изменение конфигурации не требуется, но загруженная ранее конфигурация еще не "
                                  "перенесена в базу данных:\r\n"))
            << platform::Cp1251ToUtf8(strLog);
        EXPECT_TRUE(Holds(Db(run), Lf(kLogLine))) << platform::Cp1251ToUtf8(Db(run));
        EXPECT_FALSE(run.Exists(strRecord));
    }
}

// Two projects in two start folders on one server infobase: the one with job 5 off leaves its
// record where the other finds it, and the other's run goes on to the update.
TEST_P(E2eServerTest, AProjectInAnotherStartFolderFinishesTheUpdateThatWaits)
{
    CE2eRun run(GetParam(), "server-folders");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
    const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
    for (const char* pszFolder : {"a", "b"})
        std::filesystem::create_directories(run.Path(pszFolder));
    std::map<std::string, std::string> values = ServerSettings(run, "011110");
    values["c_path_mod"] = run.ProgramPath("dump-a");
    run.WriteProject("a/x.ini", values, {Task()});
    values = ServerSettings(run, "011111");
    values["c_path_mod"] = run.ProgramPath("dump-b");
    run.WriteProject("b/y.ini", values, {Task()});

    const ProcessResult first = e2e::Run(run.ZarnellCommand({"/p", "x.ini"}), run.Path("a"), 120);
    ASSERT_EQ(first.nExitCode, 0) << platform::Cp1251ToUtf8(run.Bytes("a/Zarnell.txt"));
    EXPECT_FALSE(Holds(Db(run), Lf(kLogLine)));

    const ProcessResult second = e2e::Run(run.ZarnellCommand({"/p", "y.ini"}), run.Path("b"), 120);
    const std::string strLog = run.Bytes("b/Zarnell.txt");
    EXPECT_EQ(second.nExitCode, 0) << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(Holds(strLog, "Изменение конфигурации не требуется, программа остановлена.")) << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(Db(run), Lf(kLogLine))) << platform::Cp1251ToUtf8(Db(run));
    EXPECT_FALSE(run.Exists("state/" + std::string(kStem) + ".zarnell-pending"));
}

// "trade 1" and "trade_1" are two infobases: each has a copy and a record of its own, so the update
// of the second leaves the first's record, and the first's next run still finishes its update.
TEST_P(E2eServerTest, InfobasesWhoseNamesReadAlikeKeepTheirOwnCopyAndRecord)
{
    CE2eRun run(GetParam(), "server-alike");
    const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
    const struct {
        const char* pszFolder;
        const char* pszConnection;
        const char* pszStem;
        const char* pszSwitches;
    } aBases[] = {
        {"servers/app01/trade 1", "Srvr=app01;Ref=\"trade 1\";", "app01_1541_trade_1-121312a2ce001bf3", "011110"},
        {"servers/app01/trade_1", "Srvr=app01;Ref=trade_1;", "app01_1541_trade_1-11a32aa2cda13d04", "011111"},
    };
    for (const auto& base : aBases) {
        run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, base.pszFolder);
        std::map<std::string, std::string> values = ServerSettings(run, base.pszSwitches);
        values["c_path_1cd"] = base.pszConnection;
        run.WriteProject("x.ini", values, {Task()});
        const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
        ASSERT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
        EXPECT_TRUE(run.Exists(std::string(base.pszStem) + ".dt")) << base.pszStem;
    }
    EXPECT_TRUE(run.Exists("state/" + std::string(aBases[0].pszStem) + ".zarnell-pending"));
    EXPECT_FALSE(run.Exists("state/" + std::string(aBases[1].pszStem) + ".zarnell-pending"));
    EXPECT_TRUE(Holds(run.ModuleText(kModule, true, aBases[1].pszFolder), Lf(kLogLine)));
    EXPECT_FALSE(Holds(run.ModuleText(kModule, true, aBases[0].pszFolder), Lf(kLogLine)));

    std::map<std::string, std::string> values = ServerSettings(run, "011111");
    values["c_path_1cd"] = aBases[0].pszConnection;
    run.WriteProject("x.ini", values, {Task()});
    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(Holds(strLog, "Изменение конфигурации не требуется, программа остановлена.")) << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(run.ModuleText(kModule, true, aBases[0].pszFolder), Lf(kLogLine)));
}

// Another user of the machine cannot keep the runs on an infobase out by a file under the lock's
// predictable name in the shared temporary folder: the locks are in the user's own folder. A state
// folder that is not the user's own (here a link) refuses the run instead of being used. Owners and
// links of the Linux file system are what Wine shows as neither, so the Linux build shows it.
TEST_P(E2eServerTest, ALockPlantedInTheTemporaryFolderKeepsNoRunOutAndAStateFolderThatIsALinkRefusesTheRun)
{
    if (Wine())
        GTEST_SKIP() << "another user's file and a link are Linux notions here";
    CE2eRun run(GetParam(), "server-planted");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword, kInfobase);
    const CScopedVariable servers("ZARNELL_SIM_SERVERS", Servers(run));
    run.WriteProject("x.ini", ServerSettings(run, "011111"), {Task()});
    const char* pszTemporary = std::getenv("TMPDIR");
    ASSERT_NE(pszTemporary, nullptr);
    const std::string strPlanted = std::string(pszTemporary) + "/zarnell-srvr-" + (kStem + std::strlen("app01_1541_trade-")) + ".lock";
    {
        std::ofstream(strPlanted, std::ios::binary) << "";
        // Only root can give a file to another user (CI runs as root); any other user plants one
        // that others may read, which is no lock of ours either.
        if (geteuid() != 0 || chown(strPlanted.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0)
            chmod(strPlanted.c_str(), 0644);
    }
    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    std::filesystem::remove(strPlanted);
    EXPECT_EQ(result.nExitCode, 0) << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
    EXPECT_TRUE(Holds(Db(run), Lf(kLogLine)));

    std::filesystem::create_directories(run.Path("elsewhere"));
    std::filesystem::permissions(run.Path("elsewhere"), std::filesystem::perms::owner_all);
    std::filesystem::remove_all(run.StateDir());
    std::filesystem::create_directory_symlink(run.Path("elsewhere"), run.StateDir());
    const ProcessResult refused = run.RunZarnell({"/p", "x.ini"});
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(refused.nExitCode, 1) << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(strLog, "Ошибка создания файла блокировки запуска:\r\n" + run.StateDir() + "/zarnell-"))
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(std::filesystem::is_empty(run.Path("elsewhere")));
}

INSTANTIATE_TEST_SUITE_P(Programs, E2eServerTest, ::testing::Values(Flavour::Native, Flavour::Wine),
                         [](const ::testing::TestParamInfo<Flavour>& flavour) { return FlavourName(flavour.param); });

}  // namespace
}  // namespace e2e
