// Whole runs of the built stand-in, one command line each, as Zarnell starts them: the exit code,
// the result file byte for byte and the infobase afterwards.
#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "tests/designer-sim/SimTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/designer-sim/SimFiles.h"

namespace {

using designersim::CSimConfiguration;

const char kUser[] = "Администратор";
const char kPassword[] = "Секрет 1";
const char kOrder[] = "Документ.Заказ.МодульОбъекта";
const char kCommon[] = "ОбщийМодуль.ОбщегоНазначения.Модуль";
const char kCurrency[] = "Справочник.Валюты.МодульМенеджера";
// The two order texts differ in one word, Ложь against Истина, so the stored text tells which
// configuration the module came from.
const char kOrderText[] = "Процедура ПриЗаписи(Отказ)\r\n\tОтказ = Ложь;\r\nКонецПроцедуры\r\n";
const char kOrderTextOfCf[] = "Процедура ПриЗаписи(Отказ)\r\n\tОтказ = Истина;\r\nКонецПроцедуры\r\n";
const char kCommonText[] = "Функция ВерсияМодуля() Экспорт\r\n\tВозврат \"1.0\";\r\nКонецФункции\r\n";
const char kCurrencyText[] = "Функция КодВалютыПоУмолчанию() Экспорт\r\n\tВозврат \"643\";\r\nКонецФункции\r\n";

using Contents = std::vector<std::pair<std::string, std::string>>;

// The configuration the infobase is made with, and the one of the .cf file.
const Contents kOriginal = {{kOrder, kOrderText}, {kCommon, kCommonText}};
// Against kOriginal this changes the order module, lacks the common module and adds the currency
// module. A load that merged modules instead of replacing the configuration would leave kCommon
// behind and fail the comparison.
const Contents kOfCf = {{kOrder, kOrderTextOfCf}, {kCurrency, kCurrencyText}};

enum class EPrepare { Nothing, ConfigurationFromCf, DamagedInfobase, NoUsers };
// Unchanged asks for a byte comparison of the infobase file, while the other two name the modules
// a configuration must hold. In kRunCases it is given for both configurations of a case or for
// neither.
enum class EState { Original, OfCf, Unchanged };

struct RunCase {
    const char* pszName;
    EPrepare prepare;
    const char* pszInfobase;  // folder below the test folder given to /F
    const char* pszUser;
    const char* pszPassword;
    std::string strTail;      // "%DIR%" stands for the test folder
    int nExitCode;
    // Null when the command line has no /Out, which leaves no result file to compare.
    const char* pszResultFile;
    std::string strResult;    // code page 1251 lines, "%DIR%" for the test folder
    // Looked at after a run that exits with 0; any other code calls for unchanged bytes whatever
    // stands here.
    EState config;
    EState dbConfig;
};

class DesignerRun : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override
    {
        WriteModules("исходные", kOriginal);
        WriteModules("из cf", kOfCf);
        // The new infobase starts with kOriginal in both of its configurations, which is why a
        // plain LoadCfg case expects OfCf in the first and still Original in the second.
        ASSERT_EQ(simtest::RunSim("/sim-create-infobase \"" + Base() + "\" \"" + m_dir.File("исходные") +
                                  "\" /user \"" + kUser + "\" /password \"" + kPassword + "\""),
                  0);
        ASSERT_EQ(simtest::RunSim("/sim-make-cf \"" + m_dir.File("Новая.cf") + "\" \"" + m_dir.File("из cf") + "\""), 0);
        testsupport::WriteBytes(m_dir.File("Битая.cf"), "1CV8-SIM CF 1\r\nCONFIGURATION 1\r\n");
        // This folder exists but holds no 1Cv8.1CD. The MissingInfobaseFolder case covers the
        // other way to fail, a folder that was never made.
        ASSERT_TRUE(designersim::CreateDirectories(m_dir.File("Пусто")));
    }

    // Void because ASSERT_TRUE returns from the function it stands in. The file name carries the
    // module name, as the bytes are made from the text alone.
    void WriteModules(const std::string& strFolder, const Contents& modules)
    {
        ASSERT_TRUE(designersim::CreateDirectories(m_dir.File(strFolder)));
        for (const auto& module : modules)
            testsupport::WriteBytes(m_dir.File(strFolder + "\\" + module.first + ".txt"), simtest::ModuleFileBytes(module.second));
    }

    std::string Base() const { return m_dir.File("База"); }
    std::string InfobaseFile() const { return m_dir.File("База\\1Cv8.1CD"); }

    std::string WithDir(std::string strText) const
    {
        // Replaces each marker, 5 characters long, by the test folder, which is not yet known when
        // the table is written. The search goes on from the same place, which relies on a folder
        // path without "%DIR%" in it.
        for (std::size_t nPos = strText.find("%DIR%"); nPos != std::string::npos; nPos = strText.find("%DIR%", nPos))
            strText.replace(nPos, 5, m_dir.Path());
        return strText;
    }

    // Must run before the test takes its copy of the infobase bytes, or the preparation itself
    // would count as a change.
    void Prepare(EPrepare prepare)
    {
        designersim::CSimInfobase infobase = simtest::ReadInfobase(Base());
        switch (prepare) {
        case EPrepare::Nothing: return;
        case EPrepare::ConfigurationFromCf:
            // Replaces m_config alone and leaves m_dbConfig as created, so the two differ and
            // UpdateDBCfg and RollbackCfg have something to carry over. With equal ones, a command
            // that did nothing would pass too.
            ASSERT_EQ(designersim::LoadConfigurationFile(m_dir.File("Новая.cf"), infobase.m_config),
                      designersim::ELoadResult::Loaded);
            break;
        case EPrepare::DamagedInfobase: {
            // A file cut short, as a writer that stopped half way would leave it.
            const std::string strBytes = testsupport::ReadBytes(InfobaseFile());
            // Keeps the first half of the bytes, rounded down for an odd size. The case must
            // return after this, as SaveInfobase below would write the intact infobase back over
            // the damaged file.
            testsupport::WriteBytes(InfobaseFile(), strBytes.substr(0, strBytes.size() / 2));
            return;
        }
        case EPrepare::NoUsers: infobase.m_users.clear(); break;
        }
        ASSERT_TRUE(designersim::SaveInfobase(InfobaseFile(), infobase));
    }

    // Declared before m_current, which takes its path: members are built in this order and
    // destroyed in the reverse one. The cases give /Out bare file names, which are looked up in
    // this folder because it is the current one.
    testsupport::CTempDir m_dir{"конфигуратор"};
    testsupport::CCurrentDir m_current{m_dir.Path()};
};

// Unchanged would yield kOriginal here, but the test returns before it asks for that state.
const Contents& ContentsOf(EState state)
{
    return state == EState::OfCf ? kOfCf : kOriginal;
}

// Joins names and texts into one string for the comparison. The order of the modules counts:
// kOriginal and kOfCf must list them in the order in which simtest::Contents returns them.
std::string Utf8(const Contents& contents)
{
    std::string strText;
    for (const auto& module : contents)
        strText += testsupport::Utf8(module.first + ":\n" + module.second + "\n");
    return strText;
}

TEST_P(DesignerRun, LeavesTheResultFileAndTheInfobaseOfThePlatform)
{
    const RunCase& test = GetParam();
    Prepare(test.prepare);
    // For DamagedInfobase these are the bytes already cut in half, so the run must neither repair
    // nor rewrite the file.
    const std::string strBefore = testsupport::ReadBytes(InfobaseFile());

    // An empty name stays empty instead of becoming a path in the test folder, as
    // EmptyInfobaseFolder needs.
    const std::string strInfobase = test.pszInfobase[0] == '\0' ? "" : m_dir.File(test.pszInfobase);
    const int nExitCode =
        simtest::RunSim(simtest::DesignerLine(strInfobase, test.pszUser, test.pszPassword, WithDir(test.strTail)));

    EXPECT_EQ(nExitCode, test.nExitCode);
    if (test.pszResultFile != nullptr) {
        EXPECT_EQ(testsupport::Utf8(testsupport::ReadBytes(m_dir.File(test.pszResultFile))),
                  testsupport::Utf8(WithDir(test.strResult)));
    }
    if (test.nExitCode != 0 || test.config == EState::Unchanged) {
        // Looks at the infobase in "База" even when the case pointed the program at another
        // folder.
        EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), strBefore) << "a failed run changed the infobase";
        return;
    }
    const designersim::CSimInfobase infobase = simtest::ReadInfobase(Base());
    EXPECT_EQ(Utf8(simtest::Contents(infobase.m_config)), Utf8(ContentsOf(test.config)));
    EXPECT_EQ(Utf8(simtest::Contents(infobase.m_dbConfig)), Utf8(ContentsOf(test.dbConfig)));
    EXPECT_FALSE(testsupport::Exists(InfobaseFile() + ".new"));
}

// The last two columns show what the commands do: LoadCfg changes the configuration, UpdateDBCfg
// copies it into the database configuration and RollbackCfg copies the other way.
// LoadCfgAndUpdateInOneRun does two of these in one line, so it ends with OfCf twice and two
// result lines. An unknown switch stops the run before its commands: UnknownSwitchRunsNothing
// reports both bad switches and leaves the valid /LoadCfg undone.
const RunCase kRunCases[] = {
    {"LoadCfgReplacesTheConfiguration", EPrepare::Nothing, "База", kUser, kPassword,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Новая.cf\"", 0, "LoadCfgFrmCF.txt",
     "Загрузка конфигурации успешно завершена\r\n", EState::OfCf, EState::Original},
    {"LoadCfgOfAMissingFile", EPrepare::Nothing, "База", kUser, kPassword,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Нет.cf\"", 1, "LoadCfgFrmCF.txt",
     "Файл конфигурации не обнаружен: %DIR%\\Нет.cf\r\n", EState::Unchanged, EState::Unchanged},
    {"LoadCfgWithAnEmptyName", EPrepare::Nothing, "База", kUser, kPassword, " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"\"", 1,
     "LoadCfgFrmCF.txt", "Не указано имя файла конфигурации\r\n", EState::Unchanged, EState::Unchanged},
    {"LoadCfgOfATruncatedFile", EPrepare::Nothing, "База", kUser, kPassword,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Битая.cf\"", 1, "LoadCfgFrmCF.txt",
     "Неверный формат файла конфигурации: %DIR%\\Битая.cf\r\n", EState::Unchanged, EState::Unchanged},
    {"LoadCfgOfAnInfobaseFile", EPrepare::Nothing, "База", kUser, kPassword,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\База\\1Cv8.1CD\"", 1, "LoadCfgFrmCF.txt",
     "Неверный формат файла конфигурации: %DIR%\\База\\1Cv8.1CD\r\n", EState::Unchanged, EState::Unchanged},
    {"UpdateAppliesTheConfiguration", EPrepare::ConfigurationFromCf, "База", kUser, kPassword,
     " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 0, "UpdateDBCnfg.txt",
     "Обновление конфигурации базы данных успешно завершено\r\n", EState::OfCf, EState::OfCf},
    {"RollbackReturnsToTheDatabaseConfiguration", EPrepare::ConfigurationFromCf, "База", kUser, kPassword,
     " /Out\"RollbackCfg.txt\" /RollbackCfg", 0, "RollbackCfg.txt", "Возврат к конфигурации БД успешно завершен\r\n",
     EState::Original, EState::Original},
    {"CheckOfACleanConfiguration", EPrepare::Nothing, "База", kUser, kPassword,
     " /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication", 0, "CheckModules.txt",
     "Синтаксических ошибок не обнаружено!\r\n", EState::Original, EState::Original},
    {"LoadCfgAndUpdateInOneRun", EPrepare::Nothing, "База", kUser, kPassword,
     " /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"%DIR%\\Новая.cf\" /UpdateDBCfg", 0, "LoadCfgFrmCF.txt",
     "Загрузка конфигурации успешно завершена\r\nОбновление конфигурации базы данных успешно завершено\r\n",
     EState::OfCf, EState::OfCf},
    {"WrongPassword", EPrepare::Nothing, "База", kUser, "секрет 1", " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 1,
     "UpdateDBCnfg.txt", "Идентификация пользователя не выполнена\r\n", EState::Unchanged, EState::Unchanged},
    {"UnknownUser", EPrepare::Nothing, "База", "Гость", kPassword, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 1,
     "UpdateDBCnfg.txt", "Идентификация пользователя не выполнена\r\n", EState::Unchanged, EState::Unchanged},
    {"NoUserForAnInfobaseWithUsers", EPrepare::Nothing, "База", "", "", " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 1,
     "UpdateDBCnfg.txt", "Идентификация пользователя не выполнена\r\n", EState::Unchanged, EState::Unchanged},
    {"UserNameInAnyLetterCase", EPrepare::ConfigurationFromCf, "База", "АДМИНИСТРАТОР", kPassword,
     " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 0, "UpdateDBCnfg.txt",
     "Обновление конфигурации базы данных успешно завершено\r\n", EState::OfCf, EState::OfCf},
    {"InfobaseWithoutUsersAsksForNone", EPrepare::NoUsers, "База", "Кто угодно", "", " /Out\"CheckModules.txt\" /CheckModules -ThinClient",
     0, "CheckModules.txt", "Синтаксических ошибок не обнаружено!\r\n", EState::Original, EState::Original},
    {"MissingInfobase", EPrepare::Nothing, "Пусто", kUser, kPassword, " /Out\"CheckModules.txt\" /CheckModules -Server", 1,
     "CheckModules.txt", "Файл базы данных не обнаружен: %DIR%\\Пусто\\1Cv8.1CD\r\n", EState::Unchanged,
     EState::Unchanged},
    {"MissingInfobaseFolder", EPrepare::Nothing, "Нет\\Такой", kUser, kPassword, " /Out\"RollbackCfg.txt\" /RollbackCfg", 1,
     "RollbackCfg.txt", "Файл базы данных не обнаружен: %DIR%\\Нет\\Такой\\1Cv8.1CD\r\n", EState::Unchanged,
     EState::Unchanged},
    {"EmptyInfobaseFolder", EPrepare::Nothing, "", kUser, kPassword, " /Out\"RollbackCfg.txt\" /RollbackCfg", 1,
     "RollbackCfg.txt", "Не указан каталог информационной базы (параметр /F)\r\n", EState::Unchanged, EState::Unchanged},
    {"DamagedInfobase", EPrepare::DamagedInfobase, "База", kUser, kPassword, " /Out\"RollbackCfg.txt\" /RollbackCfg", 1,
     "RollbackCfg.txt", "Файл базы данных поврежден: %DIR%\\База\\1Cv8.1CD\r\n", EState::Unchanged, EState::Unchanged},
    {"UnknownSwitchRunsNothing", EPrepare::Nothing, "База", kUser, kPassword,
     " /Out\"LoadCfgFrmCF.txt\" /Zzz /LoadCfg \"%DIR%\\Новая.cf\" -Quick", 1, "LoadCfgFrmCF.txt",
     "Неизвестный параметр командной строки: /Zzz\r\nНеизвестный параметр командной строки: -Quick\r\n",
     EState::Unchanged, EState::Unchanged},
    {"DumpWithoutModuleFlag", EPrepare::Nothing, "База", kUser, kPassword,
     " /Out\"DumpCfgFiles.txt\" /DumpConfigFiles \"%DIR%\\dump\"", 1, "DumpCfgFiles.txt",
     "Выгрузка конфигурации в файлы выполняется только для модулей (-Module)\r\n", EState::Unchanged,
     EState::Unchanged},
    {"CheckWithoutMode", EPrepare::Nothing, "База", kUser, kPassword, " /Out\"CheckModules.txt\" /CheckModules", 1,
     "CheckModules.txt", "Не указан режим проверки модулей\r\n", EState::Unchanged, EState::Unchanged},
    {"OpenForChecking", EPrepare::Nothing, "База", kUser, kPassword, "", 0, nullptr, "", EState::Unchanged,
     EState::Unchanged},
    {"OpenForCheckingWithAWrongPassword", EPrepare::Nothing, "База", kUser, "", "", 1, nullptr, "", EState::Unchanged,
     EState::Unchanged},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores, or googletest refuses them.
INSTANTIATE_TEST_SUITE_P(Commands, DesignerRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& caseInfo) { return caseInfo.param.pszName; });

}  // namespace
