// Whole runs of the built stand-in on infobases of a server, as Zarnell starts them: /S and the
// folder of server infobases, the dump and restore through a .dt file, the lock on sessions and
// its permission code, the sessions that stand in the way of an update. The dump and restore of a
// file infobase too.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/designer-sim/SimTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/designer-sim/SimCommandLine.h"
#include "tools/designer-sim/SimDesigner.h"
#include "tools/designer-sim/SimFiles.h"
#include "tools/designer-sim/SimFormat.h"
#include "tools/designer-sim/SimResultFile.h"

namespace {

// The literals here are in Windows-1251, which is why the sessions and the lock code go through
// Cp1251ToUtf8 before they are written to disk, and why both sides of a text comparison go through
// testsupport::Utf8.
const char kUser[] = "Администратор";
const char kPassword[] = "demo-pw";
// This address must stay in step with the folders that Base() names: host Srv-1C without a port
// and infobase Торговля lead to the folder Srv-1C\Торговля under Servers().
const char kAddress[] = "Srv-1C\\Торговля";
const char kOrder[] = "Документ.Заказ.МодульОбъекта";
// One session to a line, in four fields: number, user, computer, application. The empty line
// between the two records is deliberate: kSessionLines lists just two sessions, so the reader has
// to skip it without taking it for a bad line.
const char kSessions[] = "3;Иванов;BUH-01;1С:Предприятие\r\n\r\n7;Петрова;SKLAD-2;Конфигуратор\r\n";
// The answer to kSessions: the heading, then one line for each session in the order of the file.
// Change the two constants together.
const char kSessionLines[] = "Ошибка исключительной блокировки информационной базы.\r\n"
                             "Сеанс 3: Иванов, компьютер BUH-01, 1С:Предприятие\r\n"
                             "Сеанс 7: Петрова, компьютер SKLAD-2, Конфигуратор\r\n";
const char kLocked[] = "Начало сеанса с информационной базой запрещено. Установлена блокировка начала сеансов.\r\n";
const char kNotFound[] = "Информационная база не обнаружена!\r\n";
const char kDumped[] = "Выгрузка информационной базы успешно завершена\r\n";
const char kRestored[] = "Загрузка информационной базы успешно завершена\r\n";
const char kUpdated[] = "Обновление конфигурации базы данных успешно завершено\r\n";
const char kChecked[] = "Синтаксических ошибок не обнаружено!\r\n";

// A folder of server infobases: host Srv-1C (the default port) with the infobase Торговля, which
// has a user, and a folder Пусто that holds no infobase; host Srv-1C on port 2541 with Склад,
// which has none; a file named like a host.
class DesignerServer : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the body of the test from running, so the tests may rely on
    // both infobases being there.
    void SetUp() override
    {
        ASSERT_EQ(simtest::RunSim("/sim-create-infobase \"" + Base() + "\" \"" + simtest::SampleFolder() + "\" /user \"" +
                                  kUser + "\" /password \"" + kPassword + "\""),
                  0);
        // The port is part of the folder's name, after an underscore: Srv-1C:2541 is looked up as
        // Srv-1C_2541. This infobase is created without a user, yet the tests still open it with
        // /N and /P and expect success.
        ASSERT_EQ(simtest::RunSim("/sim-create-infobase \"" + Servers() + "\\Srv-1C_2541\\Склад\" \"" +
                                  simtest::SampleFolder() + "\""),
                  0);
        ASSERT_TRUE(designersim::CreateDirectories(Servers() + "\\Srv-1C\\Пусто"));
        testsupport::WriteBytes(Servers() + "\\Файл", "no host");
        // The reference for the tests that follow: the exact bytes of the fresh infobase. It has
        // to be read after the infobase is created and before a test changes it. A restore is
        // expected to come back to these bytes, and the good dumps are built from them.
        m_strOriginal = testsupport::ReadBytes(InfobaseFile());
    }

    std::string Servers() const { return m_dir.File("Серверы"); }
    std::string Base() const { return Servers() + "\\Srv-1C\\Торговля"; }
    std::string InfobaseFile() const { return Base() + "\\1Cv8.1CD"; }
    std::string SessionsFile() const { return Base() + "\\sim-sessions.txt"; }
    std::string LockFile() const { return Base() + "\\sim-lock.txt"; }
    // Lies in the test folder itself, not in the infobase's, so that a search there for *.dt* sees
    // the dump and whatever else was left beside it.
    std::string Copy() const { return m_dir.File("Srv-1C_Торговля.dt"); }

    // "DESIGNER /S"<address>" /N"…" /P"…"" + the tail, as Zarnell builds it for a server infobase.
    static std::string ServerLine(const std::string& strAddress, const std::string& strTail)
    {
        // The tail is appended as it is, so it has to begin with a space. Without one, its first
        // parameter would run into the closing quote of /P.
        return "DESIGNER /S\"" + strAddress + "\" /N\"" + kUser + "\" /P\"" + kPassword + "\"" + strTail;
    }
    int Designer(const std::string& strAddress, const std::string& strTail)
    {
        return simtest::RunSim(ServerLine(strAddress, strTail));
    }

    // "%DIR%" stands for the test folder, "%BASE%" for the infobase's folder, "%COPY%" for the .dt.
    std::string WithPlaces(std::string strText) const
    {
        // The places are filled in one after another, so text put in for an earlier one is still
        // searched for the later ones.
        for (const auto& place : {std::make_pair(std::string("%DIR%"), m_dir.Path()), std::make_pair(std::string("%BASE%"), Base()),
                                  std::make_pair(std::string("%COPY%"), Copy())}) {
            for (std::size_t nPos = strText.find(place.first); nPos != std::string::npos;
                 nPos = strText.find(place.first, nPos + place.second.size()))
                strText.replace(nPos, place.first.size(), place.second);
        }
        return strText;
    }

    // Takes a bare file name, as the tests give it to /Out: the child process resolves it against
    // the current directory, which m_current has set to the test folder. A file that was not
    // written reads as "<missing>", so it can't pass for an empty result.
    std::string Result(const char* pszName) const { return testsupport::Utf8(testsupport::ReadBytes(m_dir.File(pszName))); }

    // The configuration changed since the dump, and not yet applied to the database configuration.
    void ChangeConfiguration()
    {
        // Touches m_config alone and leaves m_dbConfig as it was, so an update has something to
        // apply and a rollback something to undo.
        designersim::CSimInfobase infobase = simtest::ReadInfobase(Base());
        infobase.m_config.SetModule(kOrder, simtest::KeptText("Процедура ПриЗаписи(Отказ)\r\nКонецПроцедуры\r\n"));
        ASSERT_TRUE(designersim::SaveInfobase(InfobaseFile(), infobase));
        // Guards the tests that compare bytes afterwards: if the change left the file as it was, a
        // restore that did nothing would look like a success. A failed ASSERT here leaves only
        // this helper, and the calling test goes on, though it is marked as failed.
        ASSERT_NE(testsupport::ReadBytes(InfobaseFile()), m_strOriginal);
    }

    // Has to be declared first. Members are built in the order of declaration, and the
    // initializers of m_current and m_servers use this folder. Destruction runs the other way
    // round, so the folder object goes last.
    testsupport::CTempDir m_dir{"сервер"};
    testsupport::CCurrentDir m_current{m_dir.Path()};
    // Set before SetUp runs, so that the child processes inherit it. The folder name is written
    // out once more here and has to match Servers().
    simtest::CEnvironmentVariable m_servers{"ZARNELL_SIM_SERVERS", m_dir.File("Серверы")};
    std::string m_strOriginal;
};

// ---- which infobase /S opens --------------------------------------------------------------------

struct AddressCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of ASCII
    // letters, digits or underscores; GoogleTest accepts nothing else there.
    const char* pszName;
    const char* pszAddress;
    int nExitCode;
    // The whole result file, line end included, since the comparison is for equality and not for a
    // part of the text.
    std::string strResult;
};

class DesignerServerAddress : public DesignerServer, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(DesignerServerAddress, OpensTheInfobaseOfTheHostOrAnswersAsThePlatform)
{
    const AddressCase& test = GetParam();
    // A check of modules serves as the probe: it has to open the infobase to answer, but must not
    // write to it. That lets the same comparison of bytes hold for the addresses that open and for
    // those that are refused.
    EXPECT_EQ(Designer(test.pszAddress, " /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication"),
              test.nExitCode);
    EXPECT_EQ(Result("CheckModules.txt"), testsupport::Utf8(test.strResult));
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), m_strOriginal);
}

// Two kinds of refusal. A well-formed address that leads to no infobase gets kNotFound, also when
// the folder exists but is empty, or when the host is a plain file. An address of the wrong form
// gets its own message with the address repeated. "Srv-1C\.." belongs to the second kind: taken as
// a path it would lead out of the host's folder, so it must be refused by its form and not looked
// up.
const AddressCase kAddressCases[] = {
    {"HostAndInfobase", kAddress, 0, kChecked},
    {"NamesInAnyLetterCase", "SRV-1c\\торговля", 0, kChecked},
    {"TheDefaultPort", "Srv-1C:1541\\Торговля", 0, kChecked},
    {"AnotherPortIsAnotherFolder", "Srv-1C:2541\\Склад", 0, kChecked},
    {"AnInfobaseOfTheOtherPortOnly", "Srv-1C\\Склад", 1, kNotFound},
    {"AnInfobaseOfTheDefaultPortOnly", "Srv-1C:2541\\Торговля", 1, kNotFound},
    {"MissingHost", "Srv-2C\\Торговля", 1, kNotFound},
    {"MissingPort", "Srv-1C:1542\\Торговля", 1, kNotFound},
    {"MissingInfobase", "Srv-1C\\Бухгалтерия", 1, kNotFound},
    {"AFolderWithoutInfobase", "Srv-1C\\Пусто", 1, kNotFound},
    {"AFileIsNoHost", "Файл\\Торговля", 1, kNotFound},
    {"NoInfobaseInTheAddress", "Srv-1C", 1, "Неверно указана информационная база (параметр /S): Srv-1C\r\n"},
    {"AParentFolder", "Srv-1C\\..", 1, "Неверно указана информационная база (параметр /S): Srv-1C\\..\r\n"},
    {"APathAsInfobase", "Srv-1C\\Торговля\\..\\Пусто", 1,
     "Неверно указана информационная база (параметр /S): Srv-1C\\Торговля\\..\\Пусто\r\n"},
    {"APortThatIsNoNumber", "Srv-1C:порт\\Торговля", 1,
     "Неверно указана информационная база (параметр /S): Srv-1C:порт\\Торговля\r\n"},
    {"Empty", "", 1, "Не указана информационная база (параметр /S)\r\n"},
};

// The generator replaces GoogleTest's running numbers with pszName, so a failing case is named in
// the report and can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Addresses, DesignerServerAddress, ::testing::ValuesIn(kAddressCases),
                         [](const ::testing::TestParamInfo<AddressCase>& caseInfo) { return caseInfo.param.pszName; });

TEST_F(DesignerServer, WithoutAFolderOfServerInfobasesNoServerInfobaseIsFound)
{
    // Replaces what m_servers set for the fixture. The two halves cover a variable that is not set
    // and one that names a folder which does not exist; both must give the ordinary "not found"
    // answer, although the infobase itself is still on disk.
    simtest::SetEnvironment("ZARNELL_SIM_SERVERS", nullptr);
    EXPECT_EQ(Designer(kAddress, " /Out\"CheckModules.txt\" /CheckModules -Server"), 1);
    EXPECT_EQ(Result("CheckModules.txt"), testsupport::Utf8(kNotFound));
    simtest::SetEnvironment("ZARNELL_SIM_SERVERS", m_dir.File("Нет").c_str());
    EXPECT_EQ(Designer(kAddress, " /Out\"CheckModules.txt\" /CheckModules -Server"), 1);
    EXPECT_EQ(Result("CheckModules.txt"), testsupport::Utf8(kNotFound));
}

TEST_F(DesignerServer, AFileInfobaseAndAServerInfobaseInOneLineAreRefused)
{
    // Both parameters lead to the same existing infobase with the right user and password, so
    // nothing but the pair itself can be the reason for the refusal. The line is written out
    // because ServerLine knows only /S.
    EXPECT_EQ(simtest::RunSim("DESIGNER /F\"" + Base() + "\" /S\"" + kAddress + "\" /N\"" + kUser + "\" /P\"" + kPassword +
                              "\" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg"),
              1);
    EXPECT_EQ(Result("UpdateDBCnfg.txt"), testsupport::Utf8("Параметры /F и /S не могут быть указаны вместе\r\n"));
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), m_strOriginal);
}

// ---- the lock on sessions and the sessions -------------------------------------------------------

enum class EPrepare { Nothing, Sessions, BadSessions, Lock, EmptyLock };
// Unchanged compares the file with its bytes just before the command, Restored with those of the
// fresh infobase. Updated asks only that the two configurations are equal, so it also fits a
// rollback, which makes them equal from the other side.
enum class EAfter { Unchanged, Updated, Restored };

struct CommandCase {
    const char* pszName;
    EPrepare prepare;
    // May hold the placeholders of WithPlaces, since the test folder is not known yet when the
    // table is built.
    std::string strTail;  // after the /S, /N and /P of the line
    int nExitCode;
    const char* pszResultFile;
    std::string strResult;
    EAfter after;
};

class DesignerServerCommand : public DesignerServer, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(DesignerServerCommand, KeepsTheLockAndTheSessionsAsTheClusterDoes)
{
    const CommandCase& test = GetParam();
    // A copy of the infobase as it was, and a configuration changed since, so that both an update
    // and a restore show in the infobase.
    testsupport::WriteBytes(Copy(), designersim::SerializeDumpFile(m_strOriginal));
    // After this the file differs from m_strOriginal and m_config from m_dbConfig. Without it,
    // Unchanged, Updated and Restored could not be told apart. strBefore has to be read after it.
    ChangeConfiguration();
    const std::string strBefore = testsupport::ReadBytes(InfobaseFile());
    switch (test.prepare) {
    case EPrepare::Nothing: break;
    case EPrepare::Sessions: testsupport::WriteBytes(SessionsFile(), platform::Cp1251ToUtf8(kSessions)); break;
    // Three fields where four are needed: the application is missing. The command must fail and
    // quote the line, not take the list for an empty one and carry on.
    case EPrepare::BadSessions: testsupport::WriteBytes(SessionsFile(), "3;Иванов;BUH-01\r\n"); break;
    // The file begins with a UTF-8 byte order mark and ends with a line break. The case with
    // /UC"код 7" succeeds only if neither counts as part of the code.
    case EPrepare::Lock: testsupport::WriteBytes(LockFile(), "\xEF\xBB\xBF" + platform::Cp1251ToUtf8("код 7\r\n")); break;
    // A lock file of no bytes is still a lock. It is the file's presence that locks, and /UC""
    // must not match the empty code.
    case EPrepare::EmptyLock: testsupport::WriteBytes(LockFile(), ""); break;
    }
    // Without a sessions file this is "<missing>", so the last check also proves that the command
    // did not create one.
    const std::string strSessions = testsupport::ReadBytes(SessionsFile());

    EXPECT_EQ(Designer(kAddress, WithPlaces(test.strTail)), test.nExitCode);
    EXPECT_EQ(Result(test.pszResultFile), testsupport::Utf8(WithPlaces(test.strResult)));
    // The target of the case LockStopsADump. A lock has to stop the command before it creates the
    // dump file, not just make it return 1.
    EXPECT_FALSE(testsupport::Exists(m_dir.File("Новая.dt")));
    // Read only after the child process has ended, so this is what it left on disk and not a state
    // in its memory.
    const designersim::CSimInfobase infobase = simtest::ReadInfobase(Base());
    switch (test.after) {
    case EAfter::Unchanged: EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), strBefore); break;
    case EAfter::Updated: EXPECT_EQ(infobase.m_dbConfig, infobase.m_config); break;
    case EAfter::Restored: EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), m_strOriginal); break;
    }
    // Only an update that may end them ends the sessions.
    const bool bEnded = test.prepare == EPrepare::Sessions && test.nExitCode == 0 &&
                        test.strTail.find("-SessionTerminate force") != std::string::npos;
    // Ending the sessions means deleting their file, hence "<missing>". In the other cases the
    // list must keep its bytes, also when the command failed because of it or got by without the
    // exclusive lock.
    EXPECT_EQ(testsupport::ReadBytes(SessionsFile()), bEnded ? "<missing>" : strSessions);
}

// The table sets two barriers side by side. Sessions stop only an update and a restore; a dump, a
// check and a rollback run beside them. A lock stops every command tried here, even a bare open
// without a command, unless /UC gives its code letter for letter: "КОД 7" does not open "код 7".
// -SessionTerminate force gets past sessions and does no harm when there are none, and a code
// without a lock is ignored.
const CommandCase kCommandCases[] = {
    {"UpdateWithoutSessions", EPrepare::Nothing, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 0, "UpdateDBCnfg.txt", kUpdated,
     EAfter::Updated},
    {"UpdateWithSessionsFailsOnTheExclusiveLock", EPrepare::Sessions, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 1,
     "UpdateDBCnfg.txt", kSessionLines, EAfter::Unchanged},
    {"UpdateThatEndsTheSessions", EPrepare::Sessions, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -SessionTerminate force", 0,
     "UpdateDBCnfg.txt", kUpdated, EAfter::Updated},
    {"UpdateThatMayEndSessionsWhereThereAreNone", EPrepare::Nothing,
     " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -SessionTerminate force", 0, "UpdateDBCnfg.txt", kUpdated, EAfter::Updated},
    {"ASessionListThatIsNotOfTheForm", EPrepare::BadSessions, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 1,
     "UpdateDBCnfg.txt", "Неверная строка файла сеансов %BASE%\\sim-sessions.txt: 3;Иванов;BUH-01\r\n", EAfter::Unchanged},
    {"RestoreWithSessionsFailsOnTheExclusiveLock", EPrepare::Sessions, " /Out\"RestoreIB.txt\" /RestoreIB \"%COPY%\"", 1,
     "RestoreIB.txt", kSessionLines, EAfter::Unchanged},
    {"RestoreWithoutSessions", EPrepare::Nothing, " /Out\"RestoreIB.txt\" /RestoreIB \"%COPY%\"", 0, "RestoreIB.txt",
     kRestored, EAfter::Restored},
    {"DumpWithSessions", EPrepare::Sessions, " /Out\"DumpIB.txt\" /DumpIB \"%COPY%\"", 0, "DumpIB.txt", kDumped,
     EAfter::Unchanged},
    {"CheckWithSessions", EPrepare::Sessions, " /Out\"CheckModules.txt\" /CheckModules -Server", 0, "CheckModules.txt",
     kChecked, EAfter::Unchanged},
    {"RollbackWithSessions", EPrepare::Sessions, " /Out\"RollbackCfg.txt\" /RollbackCfg", 0, "RollbackCfg.txt",
     "Возврат к конфигурации БД успешно завершен\r\n", EAfter::Updated},
    {"LockWithTheRightCode", EPrepare::Lock, " /UC\"код 7\" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 0, "UpdateDBCnfg.txt",
     kUpdated, EAfter::Updated},
    {"LockWithAWrongCode", EPrepare::Lock, " /UC\"код 8\" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 1, "UpdateDBCnfg.txt",
     kLocked, EAfter::Unchanged},
    {"LockWithTheCodeInOtherLetters", EPrepare::Lock, " /UC\"КОД 7\" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 1,
     "UpdateDBCnfg.txt", kLocked, EAfter::Unchanged},
    {"LockWithoutCode", EPrepare::Lock, " /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg", 1, "UpdateDBCnfg.txt", kLocked,
     EAfter::Unchanged},
    {"LockStopsADump", EPrepare::Lock, " /Out\"DumpIB.txt\" /DumpIB \"%DIR%\\Новая.dt\"", 1, "DumpIB.txt", kLocked,
     EAfter::Unchanged},
    {"LockStopsTheOpenForChecking", EPrepare::Lock, " /Out\"open.txt\"", 1, "open.txt", kLocked, EAfter::Unchanged},
    {"LockWithoutACodeLetsNobodyIn", EPrepare::EmptyLock, " /UC\"\" /Out\"RestoreIB.txt\" /RestoreIB \"%COPY%\"", 1,
     "RestoreIB.txt", kLocked, EAfter::Unchanged},
    {"ACodeWithoutLock", EPrepare::Nothing, " /UC\"код 7\" /Out\"RestoreIB.txt\" /RestoreIB \"%COPY%\"", 0, "RestoreIB.txt",
     kRestored, EAfter::Restored},
};

INSTANTIATE_TEST_SUITE_P(Commands, DesignerServerCommand, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& caseInfo) { return caseInfo.param.pszName; });

// ---- the dump and its restore, for a server and for a file infobase --------------------------------

// The start of the line for either kind: /S with the server's address, or /F with the folder.
struct KindCase {
    const char* pszName;
    bool bServer;
};

// Runs the same steps through both kinds of address. Both lead to the folder Base(), so the
// expected bytes and messages are the same and need no second table.
class DesignerDumpAndRestore : public DesignerServer, public ::testing::WithParamInterface<KindCase> {
protected:
    int Run(const std::string& strTail)
    {
        if (GetParam().bServer)
            return Designer(kAddress, strTail);
        return simtest::RunSim(simtest::DesignerLine(Base(), kUser, kPassword, strTail));
    }
};

TEST_P(DesignerDumpAndRestore, GiveBackTheInfobaseByteForByte)
{
    // Something has to be there already, to show that a dump replaces an existing file and neither
    // refuses nor appends to it.
    testsupport::WriteBytes(Copy(), "a copy of an earlier run");
    ASSERT_EQ(Run(" /Out\"DumpIB.txt\" /DumpIB \"" + Copy() + "\""), 0);
    EXPECT_EQ(Result("DumpIB.txt"), testsupport::Utf8(kDumped));
    // The dump replaced the one there, in one step: nothing else stands beside it.
    EXPECT_EQ(testsupport::ReadBytes(Copy()), designersim::SerializeDumpFile(m_strOriginal));
    // The pattern ends in an asterisk so that it also catches a temporary file named after the
    // dump with something added behind .dt.
    std::vector<std::string> beside = platform::FindFiles(m_dir.File("*.dt*"));
    EXPECT_EQ(beside, std::vector<std::string>{"Srv-1C_Торговля.dt"});
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), m_strOriginal);

    ChangeConfiguration();
    // Applies the change to the database configuration too. The restore then has both
    // configurations to bring back, not only the edited one.
    ASSERT_EQ(Run(" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg"), 0);
    ASSERT_EQ(Run(" /Out\"RestoreIB.txt\" /RestoreIB \"" + Copy() + "\""), 0);
    EXPECT_EQ(Result("RestoreIB.txt"), testsupport::Utf8(kRestored));
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), m_strOriginal);
    EXPECT_FALSE(testsupport::Exists(InfobaseFile() + ".new"));
    // The restored infobase is the one the next command sees, in the same run too.
    ChangeConfiguration();
    // Two commands in one line. If the dump used the infobase as it was loaded at the start of the
    // run, Снова.dt would hold the changed module and differ from Copy(), which holds the original
    // bytes.
    ASSERT_EQ(Run(" /Out\"RestoreIB.txt\" /RestoreIB \"" + Copy() + "\" /DumpIB \"" + m_dir.File("Снова.dt") + "\""), 0);
    // The two messages stand one after the other in a single result file: the second command adds
    // to it and does not start it anew.
    EXPECT_EQ(Result("RestoreIB.txt"), testsupport::Utf8(std::string(kRestored) + kDumped));
    EXPECT_EQ(testsupport::ReadBytes(m_dir.File("Снова.dt")), testsupport::ReadBytes(Copy()));
}

TEST_P(DesignerDumpAndRestore, ADumpShowsTheInfobaseItHolds)
{
    ASSERT_EQ(Run(" /Out\"DumpIB.txt\" /DumpIB \"" + Copy() + "\""), 0);
    // /sim-show finds the modules of the infobase in the dump, and no others; a damaged dump shows nothing.
    EXPECT_EQ(simtest::RunSim("/sim-show \"" + Copy() + "\" \"" + kOrder + "\""), 0);
    EXPECT_EQ(simtest::RunSim("/sim-show \"" + Copy() + "\" /users"), 0);
    // A sound dump without the module asked for must give 1, so the 0 above means the module was
    // found and not merely that the file could be read.
    EXPECT_EQ(simtest::RunSim("/sim-show \"" + Copy() + "\" \"Документ.Нет.МодульОбъекта\""), 1);
    std::string strDump = testsupport::ReadBytes(Copy());
    // One byte less at the end is enough. The same module that was shown above must now be
    // refused, so the dump is checked as a whole before anything is shown from it.
    strDump.pop_back();
    testsupport::WriteBytes(Copy(), strDump);
    EXPECT_EQ(simtest::RunSim("/sim-show \"" + Copy() + "\" \"" + kOrder + "\""), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DesignerDumpAndRestore,
                         ::testing::Values(KindCase{"Server", true}, KindCase{"File", false}),
                         [](const ::testing::TestParamInfo<KindCase>& caseInfo) { return caseInfo.param.pszName; });

// From ByteOfThePayload to ByteAdded the file can still be recognized as a dump but its content
// does not add up. From InfobaseFile to LaterVersion it is not a dump this program knows. Missing
// and Folder leave no file to read at all. Each group has its own message, and only the last two
// differ between themselves.
enum class EDamage { None, ByteOfThePayload, ByteOfTheLength, ByteOfTheChecksum, CutInHalf, OneByteShort, HeaderOnly, ByteAdded,
                     InfobaseFile, ConfigurationFile, Text, LaterVersion, Missing, Folder };

struct DamagedCase {
    const char* pszName;
    EDamage damage;
    bool bServer;
    std::string strResult;  // "%COPY%" for the .dt file
};

class DesignerDamagedDump : public DesignerServer, public ::testing::WithParamInterface<DamagedCase> {};

// Every case first builds a sound dump and then spoils it in one way, so the message can be traced
// to that one change.
TEST_P(DesignerDamagedDump, IsRefusedAndTheInfobaseStays)
{
    const DamagedCase& test = GetParam();
    std::string strDump = designersim::SerializeDumpFile(m_strOriginal);
    // The dump is a header followed by the bytes of the infobase as they are, so the difference in
    // size is the header's length and also the offset of the first payload byte.
    const std::size_t nHeader = strDump.size() - m_strOriginal.size();
    switch (test.damage) {
    case EDamage::None: break;
    // Flips one bit in the middle of the payload. The size stays right, so a check of the length
    // alone would let this file through.
    case EDamage::ByteOfThePayload: strDump[nHeader + m_strOriginal.size() / 2] ^= 0x20; break;
    // "PAYLOAD " is eight characters long, so this is the first digit of the length. Flipping the
    // lowest bit of a digit always gives another digit, '4' becoming '5' or '9' becoming '8', so
    // the number is wrong but still readable as one.
    case EDamage::ByteOfTheLength: strDump[strDump.find("PAYLOAD ") + 8] ^= 0x01; break;
    // Counts back from the end of the header, past its line end. An 'A' becomes 'B' and anything
    // else becomes 'A', so the character is sure to change.
    case EDamage::ByteOfTheChecksum: strDump[nHeader - 3] = strDump[nHeader - 3] == 'A' ? 'B' : 'A'; break;
    case EDamage::CutInHalf: strDump.resize(strDump.size() / 2); break;
    case EDamage::OneByteShort: strDump.pop_back(); break;
    // The header is whole and announces a payload that is not there.
    case EDamage::HeaderOnly: strDump.resize(nHeader); break;
    // Bytes behind the payload must be refused too: the announced length is exact, not a minimum.
    case EDamage::ByteAdded: strDump += '\n'; break;
    case EDamage::InfobaseFile: strDump = m_strOriginal; break;
    case EDamage::ConfigurationFile: strDump = designersim::SerializeConfigurationFile(simtest::ReadInfobase(Base()).m_config); break;
    case EDamage::Text: strDump = "Выгрузка информационной базы\r\n"; break;
    // Thirteen characters are replaced by thirteen, so the rest of the file stays where it was and
    // only its opening signature can be the reason for the refusal.
    case EDamage::LaterVersion: strDump.replace(0, 13, "1CV8-SIM DT 2"); break;
    case EDamage::Missing: break;
    // The name exists but cannot be read as a file, which has to be reported as a failure to open
    // and not as a missing dump.
    case EDamage::Folder: ASSERT_TRUE(designersim::CreateDirectories(Copy())); break;
    }
    // For Missing nothing may exist under the name, and for Folder the name is already taken by
    // the directory.
    if (test.damage != EDamage::Missing && test.damage != EDamage::Folder)
        testsupport::WriteBytes(Copy(), strDump);
    // Makes the outcome visible: a restore that works has to undo this change, and one that is
    // refused has to leave it in place, down to the byte.
    ChangeConfiguration();
    const std::string strBefore = testsupport::ReadBytes(InfobaseFile());

    const std::string strTail = " /Out\"RestoreIB.txt\" /RestoreIB \"" + Copy() + "\"";
    const int nExitCode = test.bServer ? Designer(kAddress, strTail)
                                       : simtest::RunSim(simtest::DesignerLine(Base(), kUser, kPassword, strTail));
    // Checked before the branch, so it covers the sound dump as well as the damaged ones.
    EXPECT_EQ(Result("RestoreIB.txt"), testsupport::Utf8(WithPlaces(test.strResult)));
    if (test.damage == EDamage::None) {
        EXPECT_EQ(nExitCode, 0);
        EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), m_strOriginal);
        return;
    }
    EXPECT_EQ(nExitCode, 1);
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), strBefore);
}

// The last three rows repeat one case from each kind of outcome, restored, damaged and wrong
// format, with /F instead of /S.
const DamagedCase kDamagedCases[] = {
    {"Whole", EDamage::None, true, kRestored},
    {"AByteOfThePayloadChanged", EDamage::ByteOfThePayload, true, "Файл выгрузки поврежден: %COPY%\r\n"},
    {"AByteOfTheLengthChanged", EDamage::ByteOfTheLength, true, "Файл выгрузки поврежден: %COPY%\r\n"},
    {"AByteOfTheChecksumChanged", EDamage::ByteOfTheChecksum, true, "Файл выгрузки поврежден: %COPY%\r\n"},
    {"CutInHalf", EDamage::CutInHalf, true, "Файл выгрузки поврежден: %COPY%\r\n"},
    {"OneByteShort", EDamage::OneByteShort, true, "Файл выгрузки поврежден: %COPY%\r\n"},
    {"TheHeaderOnly", EDamage::HeaderOnly, true, "Файл выгрузки поврежден: %COPY%\r\n"},
    {"AByteAdded", EDamage::ByteAdded, true, "Файл выгрузки поврежден: %COPY%\r\n"},
    {"AnInfobaseFile", EDamage::InfobaseFile, true, "Неверный формат файла выгрузки: %COPY%\r\n"},
    {"AConfigurationFile", EDamage::ConfigurationFile, true, "Неверный формат файла выгрузки: %COPY%\r\n"},
    {"AText", EDamage::Text, true, "Неверный формат файла выгрузки: %COPY%\r\n"},
    {"ALaterVersion", EDamage::LaterVersion, true, "Неверный формат файла выгрузки: %COPY%\r\n"},
    {"Missing", EDamage::Missing, true, "Файл выгрузки не обнаружен: %COPY%\r\n"},
    {"AFolderCannotBeRead", EDamage::Folder, true, "Ошибка открытия файла выгрузки: %COPY%\r\n"},
    {"WholeForAFileInfobase", EDamage::None, false, kRestored},
    {"AByteChangedForAFileInfobase", EDamage::ByteOfThePayload, false, "Файл выгрузки поврежден: %COPY%\r\n"},
    {"AForeignFileForAFileInfobase", EDamage::Text, false, "Неверный формат файла выгрузки: %COPY%\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Dumps, DesignerDamagedDump, ::testing::ValuesIn(kDamagedCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& caseInfo) { return caseInfo.param.pszName; });

TEST_F(DesignerServer, ADumpOrRestoreWithoutAFileName)
{
    // An empty name in quotes is a parameter without a value. It gets a message of its own, not
    // the one for a file that could not be written or found.
    EXPECT_EQ(Designer(kAddress, " /Out\"DumpIB.txt\" /DumpIB \"\""), 1);
    EXPECT_EQ(Result("DumpIB.txt"), testsupport::Utf8("Не указано имя файла выгрузки\r\n"));
    EXPECT_EQ(Designer(kAddress, " /Out\"RestoreIB.txt\" /RestoreIB \"\""), 1);
    EXPECT_EQ(Result("RestoreIB.txt"), testsupport::Utf8("Не указано имя файла выгрузки\r\n"));
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), m_strOriginal);
    // A folder that does not exist is not made for a dump.
    EXPECT_EQ(Designer(kAddress, " /Out\"DumpIB.txt\" /DumpIB \"" + m_dir.File("Нет\\к.dt") + "\""), 1);
    EXPECT_EQ(Result("DumpIB.txt"), testsupport::Utf8("Ошибка записи файла выгрузки: " + m_dir.File("Нет\\к.dt") + "\r\n"));
    EXPECT_FALSE(testsupport::Exists(m_dir.File("Нет")));
}

// ---- faults on demand ----------------------------------------------------------------------------

TEST_F(DesignerServer, ACrashOnADumpLeavesTheDumpThatWasThereAndOnARestoreTheInfobase)
{
    // The dump already there is a sound one, so that after the crash its bytes can be compared and
    // the last step can still restore from it.
    testsupport::WriteBytes(Copy(), designersim::SerializeDumpFile(m_strOriginal));
    ChangeConfiguration();
    const std::string strBefore = testsupport::ReadBytes(InfobaseFile());
    // The program's path is quoted because it may contain spaces; the space behind it separates it
    // from the parameters.
    const std::string strProgram = "\"" + simtest::SimProgram() + "\" ";
    {
        // Lives only as long as this block, so the fault does not reach the later runs. The
        // command's name is in lower case here and in mixed case below: the match must not depend
        // on case.
        const simtest::CEnvironmentVariable crash("ZARNELL_SIM_CRASH", "dumpib");
        const platform::ProcessEnd end =
            platform::RunAndWaitLimited(strProgram + ServerLine(kAddress, " /Out\"DumpIB.txt\" /DumpIB \"" + Copy() + "\""), 60);
        EXPECT_TRUE(end.EndedAbnormally());
        // Empty and not "<missing>": the result file is opened before the command runs, and the
        // crash comes before a message is written. A caller therefore finds a file without an
        // answer.
        EXPECT_EQ(testsupport::ReadBytes(m_dir.File("DumpIB.txt")), "");
        EXPECT_EQ(testsupport::ReadBytes(Copy()), designersim::SerializeDumpFile(m_strOriginal));
    }
    {
        const simtest::CEnvironmentVariable crash("ZARNELL_SIM_CRASH", "RestoreIB");
        const platform::ProcessEnd end = platform::RunAndWaitLimited(
            strProgram + ServerLine(kAddress, " /Out\"RestoreIB.txt\" /RestoreIB \"" + Copy() + "\""), 60);
        EXPECT_TRUE(end.EndedAbnormally());
        EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), strBefore);
    }
    // The same commands run when no fault is asked for.
    EXPECT_EQ(Designer(kAddress, " /Out\"RestoreIB.txt\" /RestoreIB \"" + Copy() + "\""), 0);
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), m_strOriginal);
}

TEST_F(DesignerServer, AHangOnADumpWritesNoDump)
{
    // The process never ends by itself, so the run always takes the full limit of two seconds. A
    // longer limit would only slow the test down.
    const simtest::CEnvironmentVariable hang("ZARNELL_SIM_HANG", "DumpIB");
    const platform::ProcessEnd end = platform::RunAndWaitLimited(
        "\"" + simtest::SimProgram() + "\" " + ServerLine(kAddress, " /Out\"DumpIB.txt\" /DumpIB \"" + Copy() + "\""), 2);
    EXPECT_EQ(end.kind, platform::ProcessEnd::Kind::TimedOut);
    // Nothing was written to Copy() beforehand, so any file there would have come from the hanging
    // command.
    EXPECT_FALSE(testsupport::Exists(Copy()));
    EXPECT_EQ(testsupport::ReadBytes(m_dir.File("DumpIB.txt")), "");
}

// ---- failures of the file system, through the fault seam of a run in this process -------------------

struct WriteFaultCase {
    const char* pszName;
    // The kind of file operation whose first call is made to fail.
    platform::Operation op;
    std::string strTail;    // "%COPY%" for the .dt file
    std::string strResult;  // "%COPY%", "%BASE%"
};

class DesignerServerWriteFault : public DesignerServer, public ::testing::WithParamInterface<WriteFaultCase> {
protected:
    // The armed fault belongs to the whole process and not to the fixture. It is cleared here as
    // well, so that a test which ends before its own Reset cannot break the next one.
    void TearDown() override { platform::faults::Reset(); }
};

// Runs the session inside the test process, since a fault armed here would have no effect in a
// child process.
TEST_P(DesignerServerWriteFault, IsReportedAndLosesNothing)
{
    const WriteFaultCase& test = GetParam();
    const std::string strOldDump = designersim::SerializeDumpFile(m_strOriginal);
    testsupport::WriteBytes(Copy(), strOldDump);
    ChangeConfiguration();
    const std::string strBefore = testsupport::ReadBytes(InfobaseFile());
    // The leading "1cv8" stands where the program's name would, so that the line is split as a
    // real one. The next statement drops it, because the parser expects only the parameters.
    std::vector<std::string> arguments = platform::SplitCommandLine("1cv8 " + ServerLine(kAddress, WithPlaces(test.strTail)));
    arguments.erase(arguments.begin());
    const designersim::CDesignerRequest request = designersim::ParseDesignerCommandLine(arguments);
    designersim::CResultFile result;
    // Opened before the fault is armed. Otherwise, in the Create case, this file could use up the
    // one failure meant for the dump.
    ASSERT_TRUE(result.Open(m_dir.File("result.txt"), false, false));

    platform::faults::FailNthCall(test.op, 1);
    designersim::CDesignerSession session(request, result);
    EXPECT_FALSE(session.Run());
    // Shows that the session did reach the operation. Without this check, a session that failed
    // earlier for another reason could pass for the fault being handled.
    EXPECT_TRUE(platform::faults::Fired());
    // Disarmed before the checks, so that their own file access cannot run into it.
    platform::faults::Reset();

    // The object result is still alive here, so the message has to be in the file already and not
    // wait for its destructor.
    EXPECT_EQ(Result("result.txt"), testsupport::Utf8(WithPlaces(test.strResult)));
    EXPECT_EQ(testsupport::ReadBytes(InfobaseFile()), strBefore);
    // Neither command may touch the old dump: a failed dump must leave it, and a failed restore
    // only reads it.
    EXPECT_EQ(testsupport::ReadBytes(Copy()), strOldDump);
    EXPECT_EQ(platform::FindFiles(m_dir.File("*.dt*")), std::vector<std::string>{"Srv-1C_Торговля.dt"});
    // The new content must not be left lying beside the infobase file when the write or the rename
    // fails.
    EXPECT_FALSE(testsupport::Exists(InfobaseFile() + ".new"));
}

// A dump fails in three ways, at creating, writing and renaming, and gives the same message for
// each. The messages name the final file and not a temporary one, so the user sees the path that
// was asked for.
const WriteFaultCase kWriteFaultCases[] = {
    {"DumpThatCannotBeCreated", platform::Operation::Create, " /DumpIB \"%COPY%\"", "Ошибка записи файла выгрузки: %COPY%\r\n"},
    {"DumpThatCannotBeWritten", platform::Operation::Write, " /DumpIB \"%COPY%\"", "Ошибка записи файла выгрузки: %COPY%\r\n"},
    {"DumpThatCannotTakeItsName", platform::Operation::Rename, " /DumpIB \"%COPY%\"", "Ошибка записи файла выгрузки: %COPY%\r\n"},
    {"InfobaseThatCannotBeReplaced", platform::Operation::Rename, " /RestoreIB \"%COPY%\"",
     "Ошибка записи файла базы данных: %BASE%\\1Cv8.1CD\r\n"},
    {"InfobaseThatCannotBeWritten", platform::Operation::Write, " /RestoreIB \"%COPY%\"",
     "Ошибка записи файла базы данных: %BASE%\\1Cv8.1CD\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Faults, DesignerServerWriteFault, ::testing::ValuesIn(kWriteFaultCases),
                         [](const ::testing::TestParamInfo<WriteFaultCase>& caseInfo) { return caseInfo.param.pszName; });

}  // namespace
