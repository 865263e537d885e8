// The preview of a run ("--dry-run"): jobs 1 and 2 in a folder of its own, the diff of what the
// tasks would change, and nothing else changed, for both programs.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "platform/Codepage.h"
#include "tests/e2e/E2eRun.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char kLogLine[] = "\tЗаписьЖурналаРегистрации(\"Заказ\", , , Ссылка);";

// Every file below the run's folder strFolder (UTF-8 names), with its bytes; empty when there is
// no such folder.
std::map<std::string, std::string> Tree(const CE2eRun& run, const std::string& strFolder)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(run.Path(strFolder)))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(run.Path(strFolder))) {
        const std::string strName = fs::relative(entry.path(), run.Dir()).string();
        files[strName] = entry.is_regular_file() ? run.Bytes(strName) : std::string("<folder>");
    }
    return files;
}

// What a reader of the report saw, as tests/e2e/junit_summary.py prints it.
std::string Summary(const CE2eRun& run)
{
    const ProcessResult result =
        e2e::Run({"python3", ZARNELL_SOURCE_DIR "/tests/e2e/junit_summary.py", run.Path("report.xml")}, run.Dir(), 60);
    return result.nExitCode != 0 ? "<unreadable> " + result.strStderr : platform::Utf8ToCp1251(result.strStdout);
}

bool HasPreviewFolder(const CE2eRun& run)
{
    for (const std::string& strName : run.Entries()) {
        if (strName.rfind("Zarnell.preview", 0) == 0)
            return true;
    }
    return false;
}

std::map<std::string, std::string> Project(const CE2eRun& run, const char* pszSwitches)
{
    std::map<std::string, std::string> values = run.Settings(pszSwitches, kUser, kPassword);
    values["c_report"] = "report.xml";
    return values;
}

// The date of the marker line job 2 writes in front of a block ("December 31, 2026").
std::string MarkerDate(std::time_t tWhen)
{
    char szDate[64] = {};
    std::strftime(szDate, sizeof szDate, "%B %d, %Y", std::localtime(&tWhen));
    return szDate;
}

// The diff of the sample module with the log line inserted after the procedure's first line, its
// marker written on the date given.
std::string ExpectedDiff(const std::string& strDate)
{
    const std::string strName = std::string(kModule) + ".txt";
    return platform::Cp1251ToUtf8("--- a/" + strName + "\n+++ b/" + strName +
                                  "\n"
                                  "@@ -1,5 +1,7 @@\n"
                                  " Процедура ПриЗаписи(Отказ)\n"
                                  "+\t//70010113422010134110100110147  " +
                                  strDate + "\n+" + kLogLine +
                                  "\n"
                                  " \tЕсли Отказ Тогда\n"
                                  " \t\tВозврат;\n"
                                  " \tКонецЕсли;\n"
                                  " КонецПроцедуры\n");
}

using E2ePreviewTest = CProgramTest;

TEST_P(E2ePreviewTest, WritesTheDiffAndChangesNothingElse)
{
    CE2eRun run(GetParam(), "preview");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    const InsertionTask task{std::string(kModule) + ".txt", "Процедура ПриЗаписи(Отказ)", kLogLine, "", true};
    run.WriteProject("x.ini", Project(run, "011111"), {task});
    const std::map<std::string, std::string> infobase = Tree(run, "base");
    const std::string strProject = run.Bytes("x.ini");

    // The dump folder does not exist, and is not made.
    const std::string strDateBefore = MarkerDate(std::time(nullptr));
    const ProcessResult result = run.RunZarnell({"/p", "x.ini", "--dry-run"});
    ASSERT_EQ(result.nExitCode, 0) << result.strStderr << platform::Cp1251ToUtf8(run.Bytes("Zarnell.txt"));
    const std::string strDiff = run.Bytes("Zarnell.diff");
    // A run across midnight writes the date after it.
    if (strDiff != ExpectedDiff(strDateBefore)) {
        EXPECT_EQ(strDiff, ExpectedDiff(MarkerDate(std::time(nullptr))));
    }
    EXPECT_FALSE(run.Exists("dump"));
    EXPECT_EQ(Tree(run, "base"), infobase) << "the infobase is as it was";
    EXPECT_EQ(run.Bytes("x.ini"), strProject) << "the project file is not saved";
    EXPECT_FALSE(run.Exists("x.ini0"));
    EXPECT_FALSE(HasPreviewFolder(run)) << "the preview's own folder is gone";
    const std::string strLog = run.Bytes("Zarnell.txt");
    EXPECT_EQ(strLog.rfind("Предварительный просмотр: изменения не вносятся.\r\n", 0), 0u) << platform::Cp1251ToUtf8(strLog);
    EXPECT_NE(strLog.find("Zarnell.diff"), std::string::npos);
    EXPECT_EQ(strLog.find("3) "), std::string::npos) << "no job after job 2";
    EXPECT_EQ(Summary(run), "suite x.ini tests=3 failures=0\n"
                            "property outcome=Предварительный просмотр выполнен, изменения не вносились.\n"
                            "property dry-run=true\n"
                            "case jobs | 1) Выгрузить файлы конфигурации... | ok\n"
                            "case jobs | 2) Изменить файлы конфигурации... | ok\n"
                            "case tasks | Документ.Заказ.МодульОбъекта.txt, задача 1 | ok\n");

    // A dump folder that exists keeps its files as they are, even where the preview's dump would
    // have replaced them.
    fs::create_directory(run.Path("dump"));
    {
        std::FILE* pFile = std::fopen(run.Path("dump/notes.txt").c_str(), "wb");
        ASSERT_NE(pFile, nullptr);
        std::fputs("заметки", pFile);
        std::fclose(pFile);
    }
    const std::map<std::string, std::string> dump = Tree(run, "dump");
    ASSERT_EQ(run.RunZarnell({"/p", "x.ini", "--dry-run"}).nExitCode, 0);
    EXPECT_EQ(Tree(run, "dump"), dump);
    EXPECT_EQ(Tree(run, "base"), infobase);
    EXPECT_EQ(run.Bytes("x.ini"), strProject);
    EXPECT_FALSE(HasPreviewFolder(run));
}

TEST_P(E2ePreviewTest, ATaskThatWouldFailFailsThePreview)
{
    CE2eRun run(GetParam(), "preview-fail");
    run.MakeInfobase({{kModule, kModuleText}}, kUser, kPassword);
    const InsertionTask missing{std::string(kModule) + ".txt", "Процедура НетТакой()", kLogLine, "", true};
    run.WriteProject("x.ini", Project(run, "011111"), {missing});
    const std::map<std::string, std::string> infobase = Tree(run, "base");

    ASSERT_EQ(run.RunZarnell({"/p", "x.ini", "--dry-run"}).nExitCode, 1);
    EXPECT_EQ(run.Bytes("Zarnell.diff"), "");
    EXPECT_EQ(Tree(run, "base"), infobase);
    EXPECT_FALSE(run.Exists("dump"));
    EXPECT_FALSE(HasPreviewFolder(run));
    EXPECT_EQ(Summary(run), "suite x.ini tests=3 failures=2\n"
                            "property outcome=Ошибка выполнения задания, смотреть лог файл!\n"
                            "property dry-run=true\n"
                            "case jobs | 1) Выгрузить файлы конфигурации... | ok\n"
                            "case jobs | 2) Изменить файлы конфигурации... | failure: Задание не выполнено:\n"
                            "case tasks | Документ.Заказ.МодульОбъекта.txt, задача 1 | failure: ошибка\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, E2ePreviewTest, ::testing::Values(Flavour::Native, Flavour::Wine),
                         [](const ::testing::TestParamInfo<Flavour>& flavour) { return FlavourName(flavour.param); });

}  // namespace
}  // namespace e2e
