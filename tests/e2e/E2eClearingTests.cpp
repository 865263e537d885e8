// What the dump folder's clearing leaves to an administrator: a folder of the user's set as the
// dump folder, a name planted to reach outside it, the Designer's own folder found through the
// search path, and an earlier run's leftovers, in runs of both programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/Codepage.h"
#include "tests/e2e/E2eRun.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kRefused[] = "Задание не выполнено:\r\nКаталог выгрузки (параметр c_path_mod) не очищен, ";

InsertionTask LogTask()
{
    return {std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", "\tЗаписьЖурналаРегистрации(\"Заказ\");", "",
            true};
}

bool Holds(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

// Every file below a folder with its bytes, by its path relative to the folder (UTF-8).
std::map<std::string, std::string> FilesBelow(const std::string& strDir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(strDir)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), strDir).u8string()] =
            std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return files;
}

using E2eClearingTest = CProgramTest;

// The project file, the release .cf that job 0 loads and the user's other files share a folder,
// and that folder is the dump folder: job 1 refuses it, the run fails, and every file stays.
TEST_P(E2eClearingTest, TheFolderOfTheProjectAndTheCfAsDumpFolderLosesNothing)
{
    CE2eRun run(GetParam(), "usersfolder");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    fs::create_directories(run.Path("proj"));
    const ProcessResult cf = e2e::Run({DESIGNER_SIM_EXE, "/sim-make-cf", run.Path(platform::Cp1251ToUtf8("proj/Релиз.cf")),
                                  run.Path("modules")},
                                 run.Dir(), 60);
    ASSERT_EQ(cf.nExitCode, 0) << cf.strStderr;
    std::ofstream(run.Path(".profile"), std::ios::binary) << "outside";
    std::ofstream(run.Path("proj/.profile"), std::ios::binary) << "export EDITOR=vi\n";
    std::ofstream(run.Path(platform::Cp1251ToUtf8("proj/Отчёт.docx")), std::ios::binary) << std::string("PK\x03\x04", 4);
    std::ofstream(run.Path("proj/notes.txt"), std::ios::binary) << "not a module";
    std::map<std::string, std::string> values = run.Settings("111111", kUser, kPassword);
    values["c_path_mod"] = run.ProgramPath("proj");
    values["c_path_cfg"] = run.ProgramPath("proj") + (Wine() ? "\\" : "/") + "Релиз.cf";
    run.WriteProject("proj/x.ini", values, {LogTask()});
    std::map<std::string, std::string> before = FilesBelow(run.Path("proj"));
    before.erase("x.ini");  // the run saves the project before its jobs, as every run does

    const ProcessResult result = run.RunZarnell({"/p", Wine() ? "proj\\x.ini" : "proj/x.ini"});
    EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    // Job 0 loaded the release from that folder before job 1 came to it.
    const std::size_t nJob0 = strLog.find("\r\n0) ");
    const std::size_t nJob1 = strLog.find("\r\n1) ");
    ASSERT_TRUE(nJob0 != std::string::npos && nJob1 != std::string::npos && nJob0 < nJob1) << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(strLog.substr(nJob0, nJob1 - nJob0), "Задание выполнено успешно.")) << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(strLog, kRefused + std::string("в нём есть посторонний элемент \".profile\":\r\n") +
                                  platform::Utf8ToCp1251(run.ProgramPath("proj")) + "\r\n"))
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(Holds(strLog, "\r\n2) "));
    std::map<std::string, std::string> after = FilesBelow(run.Path("proj"));
    EXPECT_TRUE(after.count("x.ini") == 1);
    after.erase("x.ini");
    EXPECT_EQ(after, before);
    EXPECT_EQ(run.Bytes(".profile"), "outside");
}

// A file planted in the dump folder under the name "..\base\1Cv8.1CD" is a file of the dump folder:
// on Linux, where such a name can be made, the old clearing read it as a path and removed the
// infobase. It is refused now, and the infobase is kept byte for byte.
TEST_P(E2eClearingTest, ANamePlantedAsAPathNeverReachesTheInfobase)
{
    CE2eRun run(GetParam(), "planted");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
    fs::create_directories(run.Path("dump"));
    std::ofstream(run.Path("dump/..\\base\\1Cv8.1CD"), std::ios::binary) << "planted";
    const std::string strBase = run.Bytes("base/1Cv8.1CD");

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    // Wine shows a name Windows cannot hold under a short name of its own making.
    const std::string strShown = Wine() ? std::string() : "\"..\\base\\1Cv8.1CD\"";
    EXPECT_TRUE(Holds(strLog, kRefused + std::string("в нём есть посторонний элемент ") + strShown))
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_TRUE(Holds(strLog, platform::Utf8ToCp1251(run.ProgramPath("dump")) + "\r\n"));
    EXPECT_FALSE(Holds(strLog, "\r\n2) "));
    EXPECT_EQ(run.Bytes("base/1Cv8.1CD"), strBase);
    EXPECT_EQ(run.Bytes("dump/..\\base\\1Cv8.1CD"), "planted");
}

// c_path_exe "1cv8" is found through the search path (PATH; under Wine the Windows search, whose
// PATH takes WINEPATH in). The Designer starts from there, and that folder is never emptied.
TEST_P(E2eClearingTest, ABareDesignerNameGuardsTheFolderWhereTheSearchFindsIt)
{
    CE2eRun run(GetParam(), "barename");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    std::map<std::string, std::string> values = run.Settings("011111", kUser, kPassword);
    fs::create_directories(run.Path("bin"));
    if (Wine())
        fs::rename(run.Path("1cv8.exe"), run.Path("bin/1cv8.exe"));
    else
        fs::copy_file(DESIGNER_SIM_EXE, run.Path("bin/1cv8"));
    std::ofstream(run.Path("bin/libdesigner.so"), std::ios::binary) << "the Designer's library";
    const std::map<std::string, std::string> before = FilesBelow(run.Path("bin"));
    const CScopedVariable path(Wine() ? "WINEPATH" : "PATH",
                                  Wine() ? run.ProgramPath("bin")
                                         : run.Path("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""));
    values["c_path_exe"] = "1cv8";

    // The name alone starts the Designer: the whole pipeline runs.
    run.WriteProject("x.ini", values, {LogTask()});
    const ProcessResult ordinary = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(ordinary.nExitCode, 0) << ordinary.strStderr << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));

    values["c_path_mod"] = run.ProgramPath("bin");
    run.WriteProject("x.ini", values, {LogTask()});
    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, kRefused + std::string("это каталог программы конфигуратора (параметр c_path_exe):\r\n") +
                                  platform::Utf8ToCp1251(run.ProgramPath("bin")) + "\r\n"))
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_EQ(FilesBelow(run.Path("bin")), before);
}

// A dump folder that holds only the user's own texts, whose names begin with no class of the
// platform's metadata, is no dump: job 1 refuses it, the run fails and both files stay.
TEST_P(E2eClearingTest, TheUsersOwnTextsAreNoDumpAndStay)
{
    CE2eRun run(GetParam(), "userstexts");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
    fs::create_directories(run.Path("dump"));
    const std::string strList = platform::Cp1251ToUtf8("Список дел.TXT");
    std::ofstream(run.Path("dump/notes.txt"), std::ios::binary) << "call the bank";
    std::ofstream(run.Path("dump/" + strList), std::ios::binary) << "1. backup";
    const std::string strBase = run.Bytes("base/1Cv8.1CD");

    const ProcessResult result = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(result.nExitCode, 1) << result.strStderr;
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, kRefused + std::string("в нём есть посторонний элемент \"notes.txt\":\r\n") +
                                  platform::Utf8ToCp1251(run.ProgramPath("dump")) + "\r\n"))
        << platform::Cp1251ToUtf8(strLog);
    EXPECT_FALSE(Holds(strLog, "\r\n2) "));
    const std::map<std::string, std::string> expected{{"notes.txt", "call the bank"}, {strList, "1. backup"}};
    EXPECT_EQ(FilesBelow(run.Path("dump")), expected);
    EXPECT_EQ(run.Bytes("base/1Cv8.1CD"), strBase);
}

// What a run leaves in the dump folder (load copies) and what a run cut short leaves (transient
// texts, temporary files of a replacement) is the next run's to clear: it runs as usual.
TEST_P(E2eClearingTest, AnEarlierRunsLeftoversAreClearedByTheNextRun)
{
    CE2eRun run(GetParam(), "leftovers");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    run.WriteProject("x.ini", run.Settings("011111", kUser, kPassword), {LogTask()});
    const ProcessResult first = run.RunZarnell({"/p", "x.ini"});
    ASSERT_EQ(first.nExitCode, 0) << first.strStderr << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
    const std::string strModule = platform::Cp1251ToUtf8(kModule);
    const std::string strLoad = platform::Cp1251ToUtf8(platform::UpperCase1251(kModule)) + ".LOAD";
    ASSERT_TRUE(run.Exists("dump/" + strLoad));
    for (const std::string& strName : {strModule + ".txt1", strModule + ".txt0", strModule + ".txt.tmp",
                                       strModule + ".txt1.tmp", strLoad + ".tmp", strLoad + ".tmp2"})
        std::ofstream(run.Path("dump/" + strName), std::ios::binary) << "left by an earlier run";

    const ProcessResult second = run.RunZarnell({"/p", "x.ini"});
    EXPECT_EQ(second.nExitCode, 0) << second.strStderr << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_TRUE(Holds(strLog, "Выгрузить файлы конфигурации...\r\nЗадание выполнено успешно.")) << platform::Cp1251ToUtf8(strLog);
    // The block is in place already: the dump is all the folder holds.
    std::map<std::string, std::string> dumped = FilesBelow(run.Path("dump"));
    EXPECT_EQ(dumped.size(), 1u);
    EXPECT_EQ(dumped.count(strModule + ".txt"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Programs, E2eClearingTest, ::testing::Values(Flavour::Native, Flavour::Wine),
                         [](const ::testing::TestParamInfo<Flavour>& flavour) { return FlavourName(flavour.param); });

}  // namespace
}  // namespace e2e
