// A project whose blocks go into a configuration extension (c_extension), on a file infobase and on
// one of the stand-in's server, for both programs: every Designer command of the run names the
// extension, the configuration itself stays as it was, a failed check or an extension that cannot be
// applied rolls the extension back, and a project without the setting gives today's commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "tests/e2e/E2eRun.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kExtension[] = "Исправления";
const char kLogLine[] = "\tЗаписьЖурналаРегистрации(\"Заказ\", , , Ссылка);";
const std::string kExtensionText =
    "Процедура ПриЗаписи(Отказ)\r\n"
    "\t// из расширения\r\n"
    "КонецПроцедуры\r\n";
const char kServerFolder[] = "servers/app01/trade";

bool Holds(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

std::string Utf8(const std::string& strText)
{
    return platform::Cp1251ToUtf8(strText);
}

std::vector<std::string> Lines(const std::string& strText)
{
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < strText.size()) {
        std::size_t nEnd = strText.find("\r\n", nStart);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        lines.push_back(strText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 2;
    }
    return lines;
}

// The command of a Designer start as the stand-in recorded it: the argument after /Out, without
// its slash ("DumpConfigFiles"); empty for a line with none.
std::string CommandOf(const std::string& strLine)
{
    const std::size_t nOut = strLine.find("|/Out");
    if (nOut == std::string::npos)
        return std::string();
    const std::size_t nStart = strLine.find("|/", nOut + 1);
    if (nStart == std::string::npos)
        return std::string();
    const std::size_t nEnd = strLine.find('|', nStart + 1);
    return strLine.substr(nStart + 2, nEnd == std::string::npos ? std::string::npos : nEnd - nStart - 2);
}

enum class Kind { File, Server };

struct ExtensionCase {
    Flavour flavour;
    Kind kind;
};

class E2eExtensionTest : public ::testing::TestWithParam<ExtensionCase> {
protected:
    void SetUp() override
    {
        if (GetParam().flavour == Flavour::Wine && WindowsBuild().empty()) {
            if (std::getenv("ZARNELL_REQUIRE_WINE") != nullptr)
                FAIL() << "ZARNELL_WINDOWS_BUILD is not set";
            GTEST_SKIP() << "no Windows build given (ZARNELL_WINDOWS_BUILD)";
        }
    }
    bool Server() const { return GetParam().kind == Kind::Server; }
    std::string Folder() const { return Server() ? kServerFolder : "base"; }

    // An infobase of the configuration's module and the extension kExtension with a module of its
    // own under the same name; the stand-in's servers and its record of arguments set for the run.
    std::unique_ptr<CE2eRun> MakeRun(const std::string& strName)
    {
        auto pRun = std::make_unique<CE2eRun>(GetParam().flavour, strName + (Server() ? "-server" : "-file"));
        CE2eRun& run = *pRun;
        fs::create_directories(run.Path("modules"));
        fs::create_directories(run.Path("extension"));
        std::ofstream(run.Path("modules/" + Utf8(kModule) + ".txt"), std::ios::binary)
            << "\xEF\xBB\xBF" + Utf8(kModuleText);
        std::ofstream(run.Path("extension/" + Utf8(kModule) + ".txt"), std::ios::binary)
            << "\xEF\xBB\xBF" + Utf8(kExtensionText);
        const ProcessResult made =
            e2e::Run({DESIGNER_SIM_EXE, "/sim-create-infobase", run.Path(Folder()), run.Path("modules"), "/user", Utf8(kUser),
                 "/password", Utf8(kPassword), "/extension", Utf8(kExtension), run.Path("extension")},
                run.Dir(), 60);
        EXPECT_EQ(made.nExitCode, 0) << made.strStderr;
        m_servers = std::make_unique<CScopedVariable>("ZARNELL_SIM_SERVERS", run.ProgramPath("servers"));
        m_args = std::make_unique<CScopedVariable>("ZARNELL_SIM_ARGS_LOG", run.ProgramPath("args.txt"));
        return pRun;
    }
    std::map<std::string, std::string> Values(const CE2eRun& run, const std::string& strSwitches,
                                              const std::string& strExtension = kExtension) const
    {
        std::map<std::string, std::string> values = run.Settings(strSwitches, kUser, kPassword);
        if (Server())
            values["c_path_1cd"] = "Srvr=\"app01\";Ref=\"trade\";";
        if (!strExtension.empty())
            values["c_extension"] = strExtension;
        return values;
    }
    InsertionTask Task(const std::string& strCode = kLogLine) const
    {
        return {std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", strCode, "", true};
    }
    // What the stand-in shows of the infobase: its module list or one module's text, of the
    // configuration or the database configuration, of the infobase itself or of the extension.
    std::string Show(const CE2eRun& run, const std::vector<std::string>& args) const
    {
        std::vector<std::string> argv{DESIGNER_SIM_EXE, "/sim-show", run.Path(Folder())};
        for (const std::string& strArg : args)
            argv.push_back(Utf8(strArg));
        const ProcessResult result = e2e::Run(argv, run.Dir(), 60);
        EXPECT_EQ(result.nExitCode, 0) << result.strStderr;
        return platform::Utf8ToCp1251(result.strStdout);
    }
    // Everything the stand-in shows of the configuration itself and of its database configuration.
    std::string ConfigurationItself(const CE2eRun& run) const
    {
        return Show(run, {}) + Show(run, {"/db"}) + Show(run, {kModule}) + Show(run, {"/db", kModule}) +
               Show(run, {"/users"});
    }
    std::string ExtensionModule(const CE2eRun& run, bool bDatabase) const
    {
        return bDatabase ? Show(run, {"/extension", kExtension, "/db", kModule}) : Show(run, {"/extension", kExtension, kModule});
    }
    // The Designer starts of the run, one line each (the stand-in's own tools are not recorded there).
    std::vector<std::string> Starts(const CE2eRun& run) const { return Lines(run.Bytes("args.txt")); }

    std::unique_ptr<CScopedVariable> m_servers;
    std::unique_ptr<CScopedVariable> m_args;
};

std::string LfOnly(const std::string& strText)
{
    std::string strResult;
    for (char ch : strText) {
        if (ch != '\r')
            strResult += ch;
    }
    return strResult;
}

// Jobs 1 to 5 put the block into the extension's configuration and database configuration; the
// configuration itself, its database configuration and the users stay as they were. Every command
// but the copy of the whole infobase names the extension last; the update is asked for first.
TEST_P(E2eExtensionTest, JobsOneToFiveChangeTheExtensionAndLeaveTheConfigurationAsItWas)
{
    const auto pRun = MakeRun("extension-jobs");
    CE2eRun& run = *pRun;
    std::map<std::string, std::string> values = Values(run, "011111");
    values["c_report"] = "report.xml";
    run.WriteProject("x.ini", values, {Task()});
    const std::string strBefore = ConfigurationItself(run);

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(result.nExitCode, 0) << Utf8(strLog);
    EXPECT_EQ(strLog.rfind("Расширение конфигурации: Исправления\r\n", 0), 0u) << Utf8(strLog);
    EXPECT_TRUE(Holds(ExtensionModule(run, true), LfOnly(kLogLine))) << Utf8(ExtensionModule(run, true));
    EXPECT_TRUE(Holds(ExtensionModule(run, false), LfOnly(kLogLine)));
    EXPECT_EQ(ConfigurationItself(run), strBefore);
    EXPECT_TRUE(Holds(run.Bytes("report.xml"),
                      Utf8("<property name=\"extension\" value=\"Исправления\"/>")))
        << run.Bytes("report.xml");

    std::vector<std::string> commands;
    for (const std::string& strLine : Starts(run)) {
        SCOPED_TRACE(Utf8(strLine));
        const std::string strCommand = CommandOf(strLine);
        commands.push_back(strCommand);
        if (strCommand == "DumpIB" || strCommand == "RestoreIB") {
            EXPECT_FALSE(Holds(strLine, "-Extension"));
        } else {
            const std::string strEnd = "|-Extension|" + std::string(kExtension);
            EXPECT_EQ(strLine.size() >= strEnd.size() ? strLine.substr(strLine.size() - strEnd.size()) : strLine, strEnd);
        }
    }
    std::vector<std::string> expected{"DumpConfigFiles", "LoadConfigFiles", "CheckModules",
                                      "CheckCanApplyConfigurationExtensions", "UpdateDBCfg"};
    if (Server())
        expected.insert(expected.begin() + 1, "DumpIB");
    EXPECT_EQ(commands, expected);
    // A second run finds the block in the extension's dump and stops before loading.
    EXPECT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 0);
    EXPECT_TRUE(Holds(run.Bytes("Zarnell.txt"), "Изменение конфигурации не требуется, программа остановлена."));
}

// A block that breaks the extension's module fails the check; the extension's configuration goes back
// to its database configuration by the Designer's rollback of the extension; exit code 1.
TEST_P(E2eExtensionTest, AFailedCheckRollsTheExtensionBack)
{
    const auto pRun = MakeRun("extension-check");
    CE2eRun& run = *pRun;
    run.WriteProject("x.ini", Values(run, "011111"), {Task("\tЕсли Отказ Тогда")});
    const std::string strBefore = ConfigurationItself(run);
    const std::string strExtensionBefore = ExtensionModule(run, true);

    EXPECT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 1);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, "Восстановление (Rollback) выполнено успешно.")) << Utf8(strLog);
    EXPECT_EQ(ExtensionModule(run, false), strExtensionBefore);
    EXPECT_EQ(ExtensionModule(run, true), strExtensionBefore);
    EXPECT_EQ(ConfigurationItself(run), strBefore);
    const std::vector<std::string> starts = Starts(run);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(CommandOf(starts.back()), "RollbackCfg");
    EXPECT_TRUE(Holds(starts.back(), "|/RollbackCfg|-Extension|" + std::string(kExtension))) << Utf8(starts.back());
    for (const std::string& strLine : starts)
        EXPECT_NE(CommandOf(strLine), "UpdateDBCfg");
}

// An extension marked as one that cannot be applied: the update is refused before it starts with the
// Designer's words, the extension is rolled back, its database configuration never changes.
TEST_P(E2eExtensionTest, AnExtensionThatCannotBeAppliedIsRolledBackAndNeverUpdated)
{
    const auto pRun = MakeRun("extension-refused");
    CE2eRun& run = *pRun;
    const ProcessResult marked = e2e::Run({DESIGNER_SIM_EXE, "/sim-mark-extension", run.Path(Folder()), Utf8(kExtension),
                                      "/not-applicable"},
                                     run.Dir(), 60);
    ASSERT_EQ(marked.nExitCode, 0) << marked.strStderr;
    run.WriteProject("x.ini", Values(run, "011111"), {Task()});
    const std::string strBefore = ConfigurationItself(run);
    const std::string strExtensionBefore = ExtensionModule(run, true);

    EXPECT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 1);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, "5) ")) << Utf8(strLog);
    EXPECT_TRUE(Holds(strLog.substr(strLog.find("5) ")),
                      "Задание не выполнено:\r\nРасширение конфигурации \"Исправления\" не может быть применено\r\n"))
        << Utf8(strLog);
    EXPECT_TRUE(Holds(strLog, "Восстановление (Rollback) выполнено успешно.")) << Utf8(strLog);
    EXPECT_EQ(ExtensionModule(run, true), strExtensionBefore);
    EXPECT_EQ(ExtensionModule(run, false), strExtensionBefore);
    EXPECT_EQ(ConfigurationItself(run), strBefore);
    for (const std::string& strLine : Starts(run))
        EXPECT_NE(CommandOf(strLine), "UpdateDBCfg") << Utf8(strLine);
}

// An extension the infobase lacks fails the first Designer job with the Designer's own words; nothing
// else runs and nothing is rolled back.
TEST_P(E2eExtensionTest, AnExtensionTheInfobaseLacksFailsTheFirstJobAndNothingElseRuns)
{
    const auto pRun = MakeRun("extension-missing");
    CE2eRun& run = *pRun;
    run.WriteProject("x.ini", Values(run, "011111", "Отчеты_2"), {Task()});
    const std::string strBefore = ConfigurationItself(run);

    EXPECT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 1);
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, "Задание не выполнено:\r\nРасширение конфигурации \"Отчеты_2\" не найдено\r\n"))
        << Utf8(strLog);
    EXPECT_FALSE(Holds(strLog, "2) ")) << Utf8(strLog);
    const std::vector<std::string> starts = Starts(run);
    ASSERT_EQ(starts.size(), 1u) << Utf8(run.Bytes("args.txt"));
    EXPECT_EQ(CommandOf(starts[0]), "DumpConfigFiles");
    EXPECT_EQ(ConfigurationItself(run), strBefore);
}

// Job 0 loads a .cfe into an extension the infobase lacks, which makes it; job 5 applies it.
TEST_P(E2eExtensionTest, JobZeroMakesTheExtensionFromItsFile)
{
    const auto pRun = MakeRun("extension-cfe");
    CE2eRun& run = *pRun;
    const ProcessResult made = e2e::Run({DESIGNER_SIM_EXE, "/sim-make-cf", Utf8(run.Path("Новое.cfe")), run.Path("extension")},
                                   run.Dir(), 60);
    ASSERT_EQ(made.nExitCode, 0) << made.strStderr;
    std::map<std::string, std::string> values = Values(run, "100001", "Новое");
    values["c_path_cfg"] = run.ProgramPath("Новое.cfe");
    run.WriteProject("x.ini", values, {});
    const std::string strBefore = ConfigurationItself(run);

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 0) << Utf8(run.Bytes("Zarnell.txt"));
    EXPECT_TRUE(Holds(Show(run, {"/extensions"}), "Новое")) << Utf8(Show(run, {"/extensions"}));
    EXPECT_EQ(Show(run, {"/extension", "Новое", "/db", kModule}), LfOnly(kExtensionText));
    EXPECT_EQ(ConfigurationItself(run), strBefore);
}

// Without c_extension the run gives exactly the commands it always gave, and its log and report
// say nothing of extensions.
TEST_P(E2eExtensionTest, AProjectWithoutTheSettingGivesTodaysCommandsExactly)
{
    const auto pRun = MakeRun("extension-none");
    CE2eRun& run = *pRun;
    std::map<std::string, std::string> values = Values(run, "011111", "");
    values["c_report"] = "report.xml";
    run.WriteProject("x.ini", values, {Task()});
    const std::string strExtensionBefore = ExtensionModule(run, true);

    EXPECT_EQ(run.RunZarnell({"/p", "x.ini"}).nExitCode, 0) << Utf8(run.Bytes("Zarnell.txt"));
    EXPECT_TRUE(Holds(run.ModuleText(kModule, true, Folder()), LfOnly(kLogLine)));
    EXPECT_EQ(ExtensionModule(run, true), strExtensionBefore);
    EXPECT_EQ(ExtensionModule(run, false), strExtensionBefore);
    EXPECT_FALSE(Holds(run.Bytes("Zarnell.txt"), "Расширение"));
    EXPECT_FALSE(Holds(run.Bytes("report.xml"), "<property name=\"extension\""));
    EXPECT_FALSE(Holds(run.Bytes("x.ini"), "c_extension"));

    const std::string strBase = std::string("DESIGNER|") +
                                (Server() ? "/Sapp01\\trade" : "/F" + run.ProgramPath("base")) + "|/N" + kUser +
                                "|/P" + kPassword + "|";
    std::vector<std::string> expected{
        strBase + "/OutDumpCfgFiles.txt|/DumpConfigFiles|" + run.ProgramPath("dump") + "|-Module",
        strBase + "/OutLoadCfgFiles.txt|/LoadConfigFiles|" + run.ProgramPath("dump") + "|-Module",
        strBase + "/OutCheckModules.txt|/CheckModules|-ThickClientOrdinaryApplication",
        strBase + "/OutUpdateDBCnfg.txt|/UpdateDBCfg",
    };
    std::vector<std::string> starts = Starts(run);
    if (Server()) {
        // The copy's dump goes to a fresh name of the program's own; its place is checked elsewhere.
        ASSERT_GE(starts.size(), 2u);
        EXPECT_EQ(CommandOf(starts[1]), "DumpIB");
        starts.erase(starts.begin() + 1);
    }
    EXPECT_EQ(starts, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, E2eExtensionTest,
    ::testing::Values(ExtensionCase{Flavour::Native, Kind::File}, ExtensionCase{Flavour::Native, Kind::Server},
                      ExtensionCase{Flavour::Wine, Kind::File}, ExtensionCase{Flavour::Wine, Kind::Server}),
    [](const ::testing::TestParamInfo<ExtensionCase>& caseInfo) {
        return std::string(FlavourName(caseInfo.param.flavour)) +
               (caseInfo.param.kind == Kind::File ? "File" : "Server");
    });

}  // namespace
}  // namespace e2e
