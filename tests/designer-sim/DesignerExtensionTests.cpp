// Whole runs of the built stand-in on configuration extensions, one command line each as Zarnell will
// start them with -Extension: what the extension becomes, and that the configuration itself and
// the other extensions stay byte for byte as they were.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tests/designer-sim/SimTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/designer-sim/SimFiles.h"
#include "tools/designer-sim/SimFormat.h"

namespace {

using Contents = std::vector<std::pair<std::string, std::string>>;

// The Cyrillic literals here are bytes of code page 1251, which is why the session line goes
// through Cp1251ToUtf8 and compared texts go through Utf8. Saving the source in another encoding
// would change the names and texts the runs are given.
const char kUser[] = "Администратор";
const char kPassword[] = "пароль";
const char kFixes[] = "Исправления";
const char kReports[] = "Отчеты";
// The one module of the configuration itself. Neither extension has it, so a load into an
// extension must refuse a file of this name.
const char kOrder[] = "Документ.Заказ.МодульОбъекта";
const char kFix[] = "ОбщийМодуль.Исправления.Модуль";
// Only Новое.cfe has this module, so its presence shows that a load replaced the extension's
// configuration as a whole.
const char kFixMore[] = "ОбщийМодуль.ИсправленияКлиент.Модуль";
const char kReport[] = "ОбщийМодуль.Отчеты.Модуль";
const char kOrderText[] = "Процедура ПриЗаписи(Отказ)\r\n\tОтказ = Ложь;\r\nКонецПроцедуры\r\n";
// Three bodies of the same module follow, each with its own middle line or none, so a comparison
// tells which state the extension is in: applied, changed or loaded.
const char kFixApplied[] = "Процедура Исправить() Экспорт\r\nКонецПроцедуры\r\n";
const char kFixChanged[] = "Процедура Исправить() Экспорт\r\n\tА = 1;\r\nКонецПроцедуры\r\n";
const char kFixOfCfe[] = "Процедура Исправить() Экспорт\r\n\tБ = 2;\r\nКонецПроцедуры\r\n";
const char kFixMoreText[] = "&НаКлиенте\r\nПроцедура Показать() Экспорт\r\nКонецПроцедуры\r\n";
const char kReportText[] = "Функция Отчет() Экспорт\r\n\tВозврат 1;\r\nКонецФункции\r\n";

// What Исправления holds in both its configurations right after creation, and in the database
// configuration alone once SetUp has changed the other one.
const Contents kApplied = {{kFix, kFixApplied}};
// The configuration of Исправления at the start of each test: changed but not yet applied.
const Contents kChanged = {{kFix, kFixChanged}};
// The order matters, since contents are compared as one joined text: the modules must stand as
// simtest::Contents returns them.
const Contents kOfCfe = {{kFix, kFixOfCfe}, {kFixMore, kFixMoreText}};
// The database configuration of an extension that was loaded but never updated.
const Contents kNone = {};

const char kLoaded[] = "Загрузка конфигурации успешно завершена\r\n";
const char kUpdated[] = "Обновление конфигурации базы данных успешно завершено\r\n";
const char kRolledBack[] = "Возврат к конфигурации БД успешно завершен\r\n";
const char kChecked[] = "Синтаксических ошибок не обнаружено!\r\n";
const char kFixesNotApplicable[] = "Расширение конфигурации \"Исправления\" не может быть применено\r\n";
// The second line is the reply to the session line that EPrepare::Sessions writes: the fields 3,
// user, computer and application, set into a sentence. Change the two together.
const char kSessionLines[] = "Ошибка исключительной блокировки информационной базы.\r\n"
                             "Сеанс 3: Иванов, компьютер BUH-01, 1С:Предприятие\r\n";

// Joins the modules into one readable text so that a failed comparison prints names and code, not
// raw bytes. Each module gives its name, a colon, a line feed, its text and another line feed; no
// modules give an empty text.
std::string Utf8(const Contents& contents)
{
    std::string strText;
    for (const auto& module : contents)
        strText += testsupport::Utf8(module.first + ":\n" + module.second + "\n");
    return strText;
}

// The configuration itself, users and all, without the extensions: what no command with -Extension
// may change.
std::string ConfigurationPart(designersim::CSimInfobase infobase)
{
    // The parameter is a copy, so dropping the extensions here leaves the caller's infobase whole
    // for the checks that follow.
    infobase.m_extensions.clear();
    return designersim::SerializeInfobase(infobase);
}

// An infobase with one configuration module and two extensions made as applied ones: Исправления
// (one module) and Отчеты (one module). Исправления is then changed and not applied, so that an
// update and a rollback both show.
class DesignerExtension : public ::testing::Test {
protected:
    // A fatal failure in SetUp, also one inside WriteModules, keeps the test body from running, so
    // no test works on a half-made infobase.
    void SetUp() override
    {
        // The folders come first because the two tool runs below read them: three make the
        // infobase, the fourth makes the .cfe file.
        WriteModules("основные", {{kOrder, kOrderText}});
        WriteModules("исправления", kApplied);
        WriteModules("отчеты", {{kReport, kReportText}});
        WriteModules("из cfe", kOfCfe);
        // Each /extension takes a name and a folder. Исправления is given before Отчеты, and the
        // message about both not being applicable names them in that order.
        ASSERT_EQ(simtest::RunSim("/sim-create-infobase \"" + Base() + "\" \"" + m_dir.File("основные") + "\" /user \"" +
                                  kUser + "\" /password \"" + kPassword + "\" /extension " + kFixes + " \"" +
                                  m_dir.File("исправления") + "\" /extension " + kReports + " \"" + m_dir.File("отчеты") +
                                  "\""),
                  0);
        // The tool makes a .cfe with the same command as a .cf; what it holds comes from the
        // folder alone.
        ASSERT_EQ(simtest::RunSim("/sim-make-cf \"" + m_dir.File("Новое.cfe") + "\" \"" + m_dir.File("из cfe") + "\""), 0);
        designersim::CSimInfobase infobase = simtest::ReadInfobase(Base());
        ASSERT_EQ(infobase.m_extensions.size(), 2u);
        ASSERT_NE(infobase.FindExtension(kFixes), nullptr);
        // FindExtension points into this local infobase, so the change reaches the disk only with
        // the save below. Only m_config is touched: m_dbConfig keeps kApplied, and that difference
        // is what an update or a rollback has to remove.
        infobase.FindExtension(kFixes)->m_config.SetModule(kFix, simtest::KeptText(kFixChanged));
        ASSERT_TRUE(designersim::SaveInfobase(InfobaseFile(), infobase));
        // Read back from the disk, not copied from the variable above, so that later comparisons
        // set one read infobase against another.
        m_before = simtest::ReadInfobase(Base());
    }

    // Writes one file per module, named after it with .txt added. With no modules it just makes
    // the folder, which the LoadFolder case uses to put in a file of its own naming. It returns
    // void because the ASSERT macros need that.
    void WriteModules(const std::string& strFolder, const Contents& modules)
    {
        ASSERT_TRUE(designersim::CreateDirectories(m_dir.File(strFolder)));
        for (const auto& module : modules)
            testsupport::WriteBytes(m_dir.File(strFolder + "\\" + module.first + ".txt"), simtest::ModuleFileBytes(module.second));
    }

    std::string Base() const { return m_dir.File("База"); }
    // Tests compare the raw bytes of this file when nothing at all may have changed, which is
    // stricter than comparing the parsed infobase.
    std::string InfobaseFile() const { return m_dir.File("База\\1Cv8.1CD"); }
    // SetUp does not make this folder, so finding it after a run means that a dump command made
    // it.
    std::string Dump() const { return m_dir.File("Выгрузка"); }

    // Returns the exit code of the run: 0 when all its commands succeeded, 1 in the failing cases
    // here. The tail holds /Out and the commands with their options.
    int Designer(const std::string& strTail) { return simtest::RunSim(simtest::DesignerLine(Base(), kUser, kPassword, strTail)); }

    // Puts the test folder in place of each %DIR%, as the tables are built before any test folder
    // exists. "%DIR%\\Нет.cfe" becomes the folder's path followed by "\\Нет.cfe".
    std::string WithDir(std::string strText) const
    {
        // The 5 below is the length of "%DIR%"; the two must change together.
        for (std::size_t nPos = strText.find("%DIR%"); nPos != std::string::npos; nPos = strText.find("%DIR%", nPos))
            strText.replace(nPos, 5, m_dir.Path());
        return strText;
    }

    // Reads from the test folder what /Out wrote. The commands give /Out a bare file name, so this
    // relies on m_current having made that folder the current one.
    std::string Result(const char* pszName) const { return testsupport::Utf8(testsupport::ReadBytes(m_dir.File(pszName))); }

    // Sets or clears the mark through the tool's own command, so the infobase file is rewritten by
    // a run. Snapshots to compare with must be taken after it.
    void Mark(const char* pszExtension, const char* pszMark)
    {
        ASSERT_EQ(simtest::RunSim("/sim-mark-extension \"" + Base() + "\" " + pszExtension + " " + pszMark), 0);
    }

    // Must stay above m_current: members are built in order of declaration, and m_current needs
    // the path. They go in reverse, so m_current ends while the folder's object still exists.
    testsupport::CTempDir m_dir{"расширения"};
    testsupport::CCurrentDir m_current{m_dir.Path()};
    // The state at the end of SetUp. Tests that prepare the infobase further need a later snapshot
    // or must adjust a copy of this one.
    designersim::CSimInfobase m_before;
};

// ---- every command on an extension -------------------------------------------------------------

enum class EPrepare { Nothing, MarkFixes, MarkBoth, Sessions, BrokenFix, LoadFolder, LoadFolderWithAConfigurationModule };

// One command line with all it must leave behind. The infobase starts as SetUp made it, then gets
// the change named by prepare.
struct CommandCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits or underscores.
    const char* pszName;
    EPrepare prepare;
    std::string strTail;          // "%DIR%" for the test folder
    int nExitCode;
    // The same name as after /Out in strTail; otherwise the check would read a file the run never
    // wrote.
    const char* pszResultFile;
    // The whole text expected in the result file. %DIR% is replaced here too, since the message
    // about a missing file quotes its path.
    std::string strResult;
    // With null the whole infobase file must keep its bytes, and the two fields below are not
    // looked at.
    const char* pszExtension;     // the extension the command changes; null: the infobase stays as it was
    Contents config;              // what that extension's configuration is then
    Contents dbConfig;            // and its database configuration
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DesignerExtensionCommand : public DesignerExtension, public ::testing::WithParamInterface<CommandCase> {};

// Prepares the infobase, takes a snapshot, runs the one command line and then checks from the
// outside in: exit code, message, configuration, the changed extension, the others, their number.
TEST_P(DesignerExtensionCommand, ChangesThatExtensionOnly)
{
    const CommandCase& test = GetParam();
    switch (test.prepare) {
    case EPrepare::Nothing: break;
    case EPrepare::MarkFixes: Mark(kFixes, "/not-applicable"); break;
    case EPrepare::MarkBoth:
        // Marked in the reverse of the infobase's order on purpose of the expected text: the check
        // must still name Исправления first, so its order cannot come from the marking.
        Mark(kReports, "/not-applicable");
        Mark(kFixes, "/not-applicable");
        break;
    case EPrepare::Sessions:
        // Two cases share this state. An update of Исправления is refused for the mark, even with
        // -SessionTerminate force, and leaves the session be; an update of Отчеты, which has no
        // mark, is stopped by the session.
        Mark(kFixes, "/not-applicable");
        testsupport::WriteBytes(m_dir.File("База\\sim-sessions.txt"), platform::Cp1251ToUtf8("3;Иванов;BUH-01;1С:Предприятие\r\n"));
        break;
    // The braces are needed: without them a jump to a later case would cross the initialization of
    // infobase, which does not compile.
    case EPrepare::BrokenFix: {
        designersim::CSimInfobase infobase = simtest::ReadInfobase(Base());
        infobase.FindExtension(kFixes)->m_config.SetModule(kFix, simtest::KeptText("Процедура Исправить()\r\n\tЕсли А Тогда\r\nКонецПроцедуры\r\n"));
        ASSERT_TRUE(designersim::SaveInfobase(InfobaseFile(), infobase));
        break;
    }
    case EPrepare::LoadFolder:
        // No modules, as WriteModules would add .txt; the file below has its own name in capitals
        // with another ending, and the load must still find the module.
        WriteModules("Загрузка", {});
        testsupport::WriteBytes(m_dir.File("Загрузка\\ОБЩИЙМОДУЛЬ.ИСПРАВЛЕНИЯ.МОДУЛЬ.LOAD"), simtest::ModuleFileBytes(kFixOfCfe));
        break;
    case EPrepare::LoadFolderWithAConfigurationModule:
        // One file fits the extension and one does not. The case expects an unchanged infobase, so
        // the load has to refuse both and not take in the fitting one first.
        WriteModules("Загрузка", {{kOrder, kOrderText}, {kFix, kFixOfCfe}});
        break;
    }
    // Taken after the preparation, since marks and the broken module are part of the state the
    // command must keep.
    const designersim::CSimInfobase before = simtest::ReadInfobase(Base());
    const std::string strBefore = testsupport::ReadBytes(InfobaseFile());

    EXPECT_EQ(Designer(WithDir(test.strTail)), test.nExitCode);
    EXPECT_EQ(Result(test.pszResultFile), testsupport::Utf8(WithDir(test.strResult)));

    // Nothing here may end a session: the one update that could is refused.
    if (test.prepare == EPrepare::Sessions) {
        EXPECT_TRUE(testsupport::Exists(m_dir.File("База\\sim-sessions.txt")));
    }
    const designersim::CSimInfobase after = simtest::ReadInfobase(Base());
    // Compared in serialized form, in every case, also when an extension was meant to change.
    EXPECT_EQ(ConfigurationPart(after), ConfigurationPart(before)) << "the configuration itself changed";
    if (test.pszExtension == nullptr) {
        EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), strBefore) << "the infobase changed";
        return;
    }
    // Looked up with the name as the table spells it; a command line may spell it in other letter
    // case.
    const designersim::CSimExtension* pChanged = after.FindExtension(test.pszExtension);
    ASSERT_NE(pChanged, nullptr);
    EXPECT_EQ(Utf8(simtest::Contents(pChanged->m_config)), Utf8(test.config));
    EXPECT_EQ(Utf8(simtest::Contents(pChanged->m_dbConfig)), Utf8(test.dbConfig));
    // Holds for every case that changes an extension, because none of them marks that one; a newly
    // made extension must come out applicable too.
    EXPECT_TRUE(pChanged->m_bApplicable);
    // Every other extension is as it was, and none came or went but the one made.
    for (const designersim::CSimExtension& extension : before.m_extensions) {
        // Compares addresses within before, so exactly the changed extension is skipped. If the
        // command made a new one, the lookup gives null and all the earlier extensions are
        // compared.
        if (&extension != before.FindExtension(test.pszExtension)) {
            ASSERT_NE(after.FindExtension(extension.m_strName), nullptr);
            EXPECT_EQ(*after.FindExtension(extension.m_strName), extension) << testsupport::Utf8(extension.m_strName);
        }
    }
    // Loading into Доработки_2, which was not there, gives 2 + 1 = 3 extensions; loading into
    // Исправления gives 2 + 0 = 2.
    EXPECT_EQ(after.m_extensions.size(), before.m_extensions.size() + (before.FindExtension(test.pszExtension) ? 0 : 1));
}

// Исправления starts with kChanged as its configuration and kApplied as its database
// configuration. A load touches only the first: kOfCfe, kApplied. An update copies the first to
// the second: kChanged, kChanged. A rollback goes the other way: kApplied, kApplied. The table
// copies kApplied, kOfCfe and the like when the program starts, and globals of one file are
// initialized from top to bottom, so it must stay below them.
const CommandCase kCommandCases[] = {
    {"LoadCfgReplacesTheExtensionsConfiguration", EPrepare::Nothing,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Новое.cfe\" -Extension \"Исправления\"", 0, "LoadCfgFrmCF.txt", kLoaded,
     kFixes, kOfCfe, kApplied},
    {"LoadCfgMatchesTheNameInAnyLetterCase", EPrepare::Nothing,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Новое.cfe\" -extension ИСПРАВЛЕНИЯ", 0, "LoadCfgFrmCF.txt", kLoaded, kFixes,
     kOfCfe, kApplied},
    {"LoadCfgMakesAMissingExtensionNeverApplied", EPrepare::Nothing,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Новое.cfe\" -Extension Доработки_2", 0, "LoadCfgFrmCF.txt", kLoaded,
     "Доработки_2", kOfCfe, kNone},
    {"LoadCfgAndUpdateMakeANewExtensionApplied", EPrepare::Nothing,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Новое.cfe\" -Extension Доработки /UpdateDBCfg -Extension Доработки", 0,
     "LoadCfgFrmCF.txt", std::string(kLoaded) + kUpdated, "Доработки", kOfCfe, kOfCfe},
    {"LoadCfgRefusesANameThatIsNoIdentifier", EPrepare::Nothing,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Новое.cfe\" -Extension \"Мои доработки\"", 1, "LoadCfgFrmCF.txt",
     "Неверное имя расширения конфигурации: Мои доработки\r\n", nullptr, {}, {}},
    {"LoadCfgOfAMissingFileMakesNoExtension", EPrepare::Nothing,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Нет.cfe\" -Extension Доработки", 1, "LoadCfgFrmCF.txt",
     "Файл конфигурации не обнаружен: %DIR%\\Нет.cfe\r\n", nullptr, {}, {}},
    {"DumpWritesNothingIntoTheInfobase", EPrepare::Nothing,
     " /Out\"DumpCfgFiles.txt\" /DumpConfigFiles \"%DIR%\\Выгрузка\" -Module -Extension Исправления", 0, "DumpCfgFiles.txt",
     "", nullptr, {}, {}},
    {"LoadFilesIntoTheExtension", EPrepare::LoadFolder,
     " /Out\"LoadCfgFiles.txt\" /LoadConfigFiles \"%DIR%\\Загрузка\" -Module -Extension Исправления", 0, "LoadCfgFiles.txt",
     "", kFixes, {{kFix, kFixOfCfe}}, kApplied},
    {"LoadFilesRefusesAModuleOfTheConfiguration", EPrepare::LoadFolderWithAConfigurationModule,
     " /Out\"LoadCfgFiles.txt\" /LoadConfigFiles \"%DIR%\\Загрузка\" -Module -Extension Исправления", 1, "LoadCfgFiles.txt",
     "Файл не соответствует ни одному модулю конфигурации: Документ.Заказ.МодульОбъекта.txt\r\n", nullptr, {}, {}},
    {"CheckOfACleanExtension", EPrepare::Nothing,
     " /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication -Extension Исправления", 0, "CheckModules.txt",
     kChecked, nullptr, {}, {}},
    {"CheckFindsTheErrorOfTheExtension", EPrepare::BrokenFix,
     " /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication -Extension Исправления", 1, "CheckModules.txt",
     "{ОбщийМодуль.Исправления.Модуль(3,1)}: Ожидается ключевое слово 'КонецЕсли' ('EndIf')\r\n", nullptr, {}, {}},
    {"CheckOfAnotherExtensionDoesNotSeeIt", EPrepare::BrokenFix,
     " /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication -Extension Отчеты", 0, "CheckModules.txt",
     kChecked, nullptr, {}, {}},
    {"CheckOfTheConfigurationDoesNotSeeIt", EPrepare::BrokenFix,
     " /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication", 0, "CheckModules.txt", kChecked, nullptr, {},
     {}},
    {"UpdateAppliesTheExtension", EPrepare::Nothing, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -Extension Исправления", 0,
     "UpdateDBCnfg.txt", kUpdated, kFixes, kChanged, kChanged},
    {"UpdateRefusesAnExtensionThatCannotBeApplied", EPrepare::MarkFixes,
     " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -Extension Исправления", 1, "UpdateDBCnfg.txt", kFixesNotApplicable, nullptr,
     {}, {}},
    {"UpdateRefusedEndsNoSession", EPrepare::Sessions,
     " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -Extension Исправления -SessionTerminate force", 1, "UpdateDBCnfg.txt",
     kFixesNotApplicable, nullptr, {}, {}},
    {"UpdateOfAnotherExtensionBesideAMarkedOne", EPrepare::MarkFixes,
     " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -Extension Отчеты", 0, "UpdateDBCnfg.txt", kUpdated, kReports,
     {{kReport, kReportText}}, {{kReport, kReportText}}},
    {"UpdateOfAnExtensionNeedsTheInfobaseAlone", EPrepare::Sessions, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -Extension Отчеты",
     1, "UpdateDBCnfg.txt", kSessionLines, nullptr, {}, {}},
    {"RollbackReturnsTheExtensionToItsDatabaseConfiguration", EPrepare::Nothing,
     " /Out\"RollbackCfg.txt\" /RollbackCfg -Extension Исправления", 0, "RollbackCfg.txt", kRolledBack, kFixes, kApplied,
     kApplied},
    {"CheckCanApplyAnApplicableExtension", EPrepare::Nothing,
     " /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions -Extension Исправления", 0, "CheckCanApply.txt", "",
     nullptr, {}, {}},
    {"CheckCanApplyAMarkedExtension", EPrepare::MarkFixes,
     " /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions -Extension исправления", 1, "CheckCanApply.txt",
     kFixesNotApplicable, nullptr, {}, {}},
    {"CheckCanApplyAnotherExtensionBesideAMarkedOne", EPrepare::MarkFixes,
     " /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions -Extension Отчеты", 0, "CheckCanApply.txt", "", nullptr,
     {}, {}},
    {"CheckCanApplyEveryExtension", EPrepare::Nothing, " /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions", 0,
     "CheckCanApply.txt", "", nullptr, {}, {}},
    {"CheckCanApplyEveryExtensionWithAMarkedOne", EPrepare::MarkFixes,
     " /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions", 1, "CheckCanApply.txt", kFixesNotApplicable, nullptr,
     {}, {}},
    {"CheckCanApplyEveryExtensionNamesEachThatCannot", EPrepare::MarkBoth,
     " /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions", 1, "CheckCanApply.txt",
     std::string(kFixesNotApplicable) + "Расширение конфигурации \"Отчеты\" не может быть применено\r\n", nullptr, {}, {}},
    {"ACommandAfterAFailedCheckDoesNotRun", EPrepare::MarkFixes,
     " /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions /UpdateDBCfg -Extension Отчеты", 1,
     "CheckCanApply.txt", kFixesNotApplicable, nullptr, {}, {}},
};

// Names each test after its case instead of a number, so one command can be picked with a filter,
// such as one ending in /UpdateAppliesTheExtension.
INSTANTIATE_TEST_SUITE_P(Commands, DesignerExtensionCommand, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& caseInfo) { return caseInfo.param.pszName; });

// Two dumps, one of an extension and one of the configuration, go to separate folders so that each
// listing shows the files of one dump only.
TEST_F(DesignerExtension, ADumpHoldsThatExtensionsModulesOnly)
{
    ASSERT_EQ(Designer(" /Out\"DumpCfgFiles.txt\" /DumpConfigFiles \"" + Dump() + "\" -Module -Extension Исправления"), 0);
    // An exact list, so a module of the configuration or of Отчеты in the folder would fail it as
    // well as a missing file.
    EXPECT_EQ(platform::FindFiles(Dump() + "\\*"), std::vector<std::string>{std::string(kFix) + ".txt"});
    // The changed text, not the applied one: a dump is taken from m_config, whether or not an
    // update has followed.
    EXPECT_EQ(testsupport::ReadBytes(Dump() + "\\" + kFix + ".txt"), simtest::ModuleFileBytes(kFixChanged));
    // Without -Extension the dump is the configuration's, as it always was.
    ASSERT_EQ(Designer(" /Out\"DumpCfgFiles.txt\" /DumpConfigFiles \"" + m_dir.File("Основная") + "\" -Module"), 0);
    EXPECT_EQ(platform::FindFiles(m_dir.File("Основная\\*")), std::vector<std::string>{std::string(kOrder) + ".txt"});
}

// ---- an extension the infobase lacks ------------------------------------------------------------

struct UnknownCase {
    const char* pszName;
    // Must end with the command that -Extension belongs to, because the option is added right
    // after it.
    std::string strTail;  // before " -Extension Нет"
};

class DesignerUnknownExtension : public DesignerExtension, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(DesignerUnknownExtension, FailsNamingItAndChangesNothing)
{
    // The file names a module that Исправления does have, so the load has no reason to fail but
    // the unknown extension.
    WriteModules("Загрузка", {{kFix, kFixOfCfe}});
    const std::string strBefore = testsupport::ReadBytes(InfobaseFile());
    EXPECT_EQ(Designer(" /Out\"result.txt\"" + WithDir(GetParam().strTail) + " -Extension Нет"), 1);
    EXPECT_EQ(Result("result.txt"), testsupport::Utf8("Расширение конфигурации \"Нет\" не найдено\r\n"));
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), strBefore);
    // Matters for the dump case: the name must be refused before the target folder is made.
    EXPECT_FALSE(testsupport::Exists(m_dir.File("Выгрузка")));
}

// /LoadCfg is left out because it does not fail on an unknown name: it makes the extension, as the
// command table above shows.
const UnknownCase kUnknownCases[] = {
    {"Dump", " /DumpConfigFiles \"%DIR%\\Выгрузка\" -Module"},
    {"LoadFiles", " /LoadConfigFiles \"%DIR%\\Загрузка\" -Module"},
    {"Check", " /CheckModules -ThickClientOrdinaryApplication"},
    {"Update", " /UpdateDBCfg"},
    {"Rollback", " /RollbackCfg"},
    {"CheckCanApply", " /CheckCanApplyConfigurationExtensions"},
};

// The prefix Commands can be used again, as the suite's name is another one and the full test
// names stay distinct.
INSTANTIATE_TEST_SUITE_P(Commands, DesignerUnknownExtension, ::testing::ValuesIn(kUnknownCases),
                         [](const ::testing::TestParamInfo<UnknownCase>& caseInfo) { return caseInfo.param.pszName; });

// ---- the configuration, its extensions beside it ----------------------------------------------------

TEST_F(DesignerExtension, CommandsWithoutExtensionLeaveEveryExtensionAsItWas)
{
    // The same module as in the configuration but without its middle line, so that the load makes
    // a visible difference.
    WriteModules("cf", {{kOrder, "Процедура ПриЗаписи(Отказ)\r\nКонецПроцедуры\r\n"}});
    ASSERT_EQ(simtest::RunSim("/sim-make-cf \"" + m_dir.File("Новая.cf") + "\" \"" + m_dir.File("cf") + "\""), 0);
    // Both commands run in one start, in the order given: the load changes m_config, then the
    // update makes m_dbConfig equal to it.
    ASSERT_EQ(Designer(" /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"" + m_dir.File("Новая.cf") + "\" /UpdateDBCfg"), 0);
    designersim::CSimInfobase after = simtest::ReadInfobase(Base());
    EXPECT_EQ(after.m_extensions, m_before.m_extensions);
    EXPECT_EQ(after.m_dbConfig, after.m_config);
    // Without this check a load that did nothing would pass, since the configuration already
    // equals its database configuration after creation.
    EXPECT_NE(after.m_config, m_before.m_config);

    // The configuration has nothing to roll back after the update; what counts is that the
    // rollback does not reach into the extensions.
    ASSERT_EQ(Designer(" /Out\"RollbackCfg.txt\" /RollbackCfg"), 0);
    after = simtest::ReadInfobase(Base());
    EXPECT_EQ(after.m_extensions, m_before.m_extensions);
    // The not applied change of Исправления is still there: only its own rollback undoes it.
    EXPECT_EQ(Utf8(simtest::Contents(after.FindExtension(kFixes)->m_config)), Utf8(kChanged));
}

// The mark belongs to the extension, not to its modules: replacing the whole configuration by a
// load leaves it set.
TEST_F(DesignerExtension, TheMarkComesAndGoesByTheToolAndStaysThroughALoad)
{
    Mark(kFixes, "/not-applicable");
    // A marked extension can still be loaded with exit code 0; the mark stops the check and the
    // update.
    ASSERT_EQ(Designer(" /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"" + m_dir.File("Новое.cfe") + "\" -Extension Исправления"), 0);
    EXPECT_EQ(Designer(" /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions -Extension Исправления"), 1);
    EXPECT_EQ(Result("CheckCanApply.txt"), testsupport::Utf8(kFixesNotApplicable));
    Mark(kFixes, "/applicable");
    EXPECT_EQ(Designer(" /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions -Extension Исправления"), 0);
    // The earlier run wrote its refusal to this same file, so an empty text also shows that each
    // run starts its result file anew.
    EXPECT_EQ(Result("CheckCanApply.txt"), "");
    // An extension the infobase lacks cannot be marked, and nothing else changes then.
    const std::string strBefore = testsupport::ReadBytes(InfobaseFile());
    EXPECT_EQ(simtest::RunSim("/sim-mark-extension \"" + Base() + "\" Нет /not-applicable"), 1);
    // Here the extension exists but the option is neither of the two marks; the comparison below
    // covers both refused calls.
    EXPECT_EQ(simtest::RunSim("/sim-mark-extension \"" + Base() + "\" Исправления /maybe"), 1);
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), strBefore);
}

// With no extension named and none present there is nothing to refuse: exit code 0, an empty
// result and an untouched file.
TEST_F(DesignerExtension, AnInfobaseWithoutExtensionsCanApplyThemAll)
{
    ASSERT_EQ(simtest::RunSim("/sim-create-infobase \"" + m_dir.File("Без") + "\" \"" + m_dir.File("основные") + "\""), 0);
    const std::string strBefore = testsupport::ReadBytes(m_dir.File("Без\\1Cv8.1CD"));
    // The raw file must not even mention the section, so an infobase without extensions is stored
    // with no trace of them.
    EXPECT_EQ(strBefore.find("EXTENSIONS"), std::string::npos);
    EXPECT_EQ(simtest::RunSim(simtest::DesignerLine(m_dir.File("Без"), "", "",
                                                    " /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions")),
              0);
    EXPECT_EQ(Result("CheckCanApply.txt"), "");
    EXPECT_EQ(testsupport::ReadBytes(m_dir.File("Без\\1Cv8.1CD")), strBefore);
}

// ---- the dump of the infobase carries its extensions -----------------------------------------------

TEST_F(DesignerExtension, DumpAndRestoreCarryTheExtensionsAndTheirMarks)
{
    // Set before the dump so that the copy carries a mark, not just modules.
    Mark(kReports, "/not-applicable");
    const std::string strDumped = testsupport::ReadBytes(InfobaseFile());
    const std::string strCopy = m_dir.File("Копия.dt");
    ASSERT_EQ(Designer(" /Out\"DumpIB.txt\" /DumpIB \"" + strCopy + "\""), 0);
    // The dump is the infobase file's own bytes in the form SerializeDumpFile gives them, so
    // nothing may be lost or reordered on the way.
    EXPECT_EQ(testsupport::ReadBytes(strCopy), designersim::SerializeDumpFile(strDumped));

    // Every extension changed since: one applied, one loaded anew, one made, a mark taken off.
    ASSERT_EQ(Designer(" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -Extension Исправления /LoadCfg \"" + m_dir.File("Новое.cfe") +
                       "\" -Extension Исправления /LoadCfg \"" + m_dir.File("Новое.cfe") + "\" -Extension Новое"),
              0);
    Mark(kReports, "/applicable");
    // Two from SetUp and the new one. It proves that the infobase really differs from the dump
    // before the restore is put to the test.
    ASSERT_EQ(simtest::ReadInfobase(Base()).m_extensions.size(), 3u);

    ASSERT_EQ(Designer(" /Out\"RestoreIB.txt\" /RestoreIB \"" + strCopy + "\""), 0);
    EXPECT_EQ(Result("RestoreIB.txt"), testsupport::Utf8("Загрузка информационной базы успешно завершена\r\n"));
    // The restore replaces the file as a whole: the extension made after the dump is gone and the
    // earlier bytes are back.
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), strDumped);
    const designersim::CSimInfobase restored = simtest::ReadInfobase(Base());
    designersim::CSimInfobase expected = m_before;
    // m_before was read before the mark was set, so the expected state needs it added by hand.
    expected.FindExtension(kReports)->m_bApplicable = false;
    EXPECT_EQ(restored.m_extensions, expected.m_extensions);
    // The restored mark must also work, not just be stored: the check refuses Отчеты again
    // although the mark was taken off after the dump.
    EXPECT_EQ(Designer(" /Out\"CheckCanApply.txt\" /CheckCanApplyConfigurationExtensions"), 1);
    EXPECT_EQ(Result("CheckCanApply.txt"), testsupport::Utf8("Расширение конфигурации \"Отчеты\" не может быть применено\r\n"));
}

}  // namespace
