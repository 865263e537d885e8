// The infobase a project names: a file's path, File="…"; or Srvr=…;Ref=…; — parsed once, asked by
// every step.
#include <gtest/gtest.h>

#include <string>

#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

using designer::CInfobase;
using testsupport::Utf8;

namespace {

// A setting that Parse accepts and the answers expected of it. A server infobase has no folder; a
// file infobase has its folder as lock key too.
struct ParseCase {
    std::string strSetting;
    CInfobase::Kind kind;
    std::string strAddress;  // DesignerAddress(); empty where the setting is refused
    std::string strFolder;
    std::string strLockKey;
};

class InfobaseParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(InfobaseParseTest, KnowsItsKindAndHowTheDesignerAddressesIt)
{
    const ParseCase& c = GetParam();
    const CInfobase infobase = CInfobase::Parse(c.strSetting);
    // An unexpected refusal ends the case here with its error text, before the other answers are
    // compared.
    ASSERT_EQ(infobase.Error(), "") << Utf8(c.strSetting);
    EXPECT_EQ(infobase.GetKind(), c.kind) << Utf8(c.strSetting);
    EXPECT_EQ(infobase.DesignerAddress(), c.strAddress) << Utf8(c.strSetting);
    EXPECT_EQ(infobase.Folder(), c.strFolder) << Utf8(c.strSetting);
    EXPECT_EQ(infobase.LockKey(), c.strLockKey) << Utf8(c.strSetting);
}

const CInfobase::Kind kFile = CInfobase::Kind::File;
const CInfobase::Kind kServer = CInfobase::Kind::Server;

// The address keeps the spelling of the setting, the lock key does not: it is lower-cased and gets
// port 1541 where none is given. So "srvr = APP01 ; REF = Trade" is addressed as /S"APP01\Trade"
// but locked as srvr:app01:1541/trade, the same key as for app01:1541. Keys may come in either
// order, with blanks around "=", and a quoted value may hold a semicolon. Folders go through
// SystemPathForm because their written form depends on the system. Cases are named by index, as a
// setting has characters that a test name may not have.
INSTANTIATE_TEST_SUITE_P(
    Settings, InfobaseParseTest,
    ::testing::Values(
        // A path is read exactly as before: its folder up to the last separator.
        ParseCase{"C:\\Базы\\Торговля\\1Cv8.1CD", kFile,
                  "/F\"" + platform::SystemPathForm("C:\\Базы\\Торговля") + "\"", "C:\\Базы\\Торговля",
                  "C:\\Базы\\Торговля"},
        ParseCase{"1Cv8.1CD", kFile, "/F\"\"", "", ""},
        // The forms of the platform's list of infobases.
        ParseCase{"Srvr=\"app01\";Ref=\"trade\";", kServer, "/S\"app01\\trade\"", "", "srvr:app01:1541/trade"},
        ParseCase{"Srvr=app01:2541;Ref=trade;", kServer, "/S\"app01:2541\\trade\"", "", "srvr:app01:2541/trade"},
        ParseCase{"srvr = APP01 ; REF = Trade", kServer, "/S\"APP01\\Trade\"", "", "srvr:app01:1541/trade"},
        ParseCase{"Srvr=\"app;01\";Ref=\"Торговля 2\";", kServer, "/S\"app;01\\Торговля 2\"", "",
                  "srvr:app;01:1541/торговля 2"},
        ParseCase{"Ref=\"trade\";Srvr=\"app01:1541\";", kServer, "/S\"app01:1541\\trade\"", "", "srvr:app01:1541/trade"},
        ParseCase{"File=\"C:\\Bases\\Trade\";", kFile, "/F\"" + platform::SystemPathForm("C:\\Bases\\Trade") + "\"",
                  "C:\\Bases\\Trade", "C:\\Bases\\Trade"},
        // Blanks at the end of a quoted folder are no part of it, before or after its separator.
        ParseCase{"File=\"C:\\Bases\\Trade  \";", kFile, "/F\"" + platform::SystemPathForm("C:\\Bases\\Trade") + "\"",
                  "C:\\Bases\\Trade", "C:\\Bases\\Trade"},
        ParseCase{"File=\"C:\\Bases\\Trade\\ \";", kFile, "/F\"" + platform::SystemPathForm("C:\\Bases\\Trade") + "\"",
                  "C:\\Bases\\Trade", "C:\\Bases\\Trade"},
        ParseCase{"file=C:\\Bases\\Trade\\", kFile, "/F\"" + platform::SystemPathForm("C:\\Bases\\Trade") + "\"",
                  "C:\\Bases\\Trade", "C:\\Bases\\Trade"}),
    [](const ::testing::TestParamInfo<ParseCase>& param) { return "case" + std::to_string(param.index); });

// A setting that Parse must refuse.
struct RefusedCase {
    std::string strSetting;
    std::string strReason;  // a part of the error line
};

class InfobaseRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(InfobaseRefusedTest, NamesTheSettingAndTheReason)
{
    // Parse reports a refusal through Error() and does not throw. The line has to name c_path_1cd,
    // so that the user knows which setting to correct.
    const std::string strError = CInfobase::Parse(GetParam().strSetting).Error();
    EXPECT_NE(strError.find("c_path_1cd"), std::string::npos) << Utf8(strError);
    EXPECT_NE(strError.find(GetParam().strReason), std::string::npos) << Utf8(strError);
}

// A doubled quote inside a quoted value stands for one quote, so "app""01" is read as app"01 and
// refused. A backslash in Ref is refused because it separates server and name in /S"host\name".
// Reasons give the key in lower case, however it was typed. The literal with \x1F is split in two
// because a hex escape takes in all hex digits that follow and would otherwise read the 01 as
// well.
INSTANTIATE_TEST_SUITE_P(
    Settings, InfobaseRefusedTest,
    ::testing::Values(RefusedCase{"Srvr=\"app01\";", "нет ключа Ref"},
                      RefusedCase{"Ref=\"trade\";", "нет ключа Srvr"},
                      RefusedCase{"Srvr=\"app01;Ref=trade;", "не закрыта кавычка"},
                      RefusedCase{"Srvr=\"app01\"x;Ref=trade;", "лишние символы"},
                      RefusedCase{"Srvr=app01;Ref=trade;Usr=admin;", "неизвестный ключ usr"},
                      RefusedCase{"Srvr=app01;Srvr=app02;Ref=trade;", "задан дважды"},
                      RefusedCase{"Srvr=app01;Ref=trade;File=C:\\b;", "и File, и Srvr"},
                      RefusedCase{"Srvr=;Ref=trade;", "пустое значение srvr"},
                      // What would close the quotes of /S"host\name", or move its line.
                      RefusedCase{"Srvr=\"app\"\"01\";Ref=trade;", "недопустимый символ в значении srvr"},
                      RefusedCase{"Srvr=\"app\x1F" "01\";Ref=trade;", "недопустимый символ в значении srvr"},
                      RefusedCase{"Srvr=\"app\t01\";Ref=trade;", "недопустимый символ в значении srvr"},
                      RefusedCase{"Srvr=app01;Ref=\"a\\b\";", "недопустимый символ в значении ref"},
                      RefusedCase{"Srvr=app01;Ref=\"a\r\nb\";", "недопустимый символ в значении ref"},
                      RefusedCase{"File=\"C:\\Ба\"\"зы\";", "недопустимый символ в значении file"},
                      RefusedCase{"File=;", "пустое значение file"}));

TEST(InfobaseCopy, AServerInfobaseIsCopiedByTheDesignerIntoANameOfItsOwn)
{
    const CInfobase file = CInfobase::Parse("D:\\ib\\1Cv8.1CD");
    EXPECT_FALSE(file.CopiedByDesigner());
    // The start folder passed in plays no part for a file infobase: its copy lies beside it. The
    // File= form names only the folder, so 1Cv8.1CD is added before the 0.
    EXPECT_EQ(file.CopyName("C:\\start"), "D:\\ib\\1Cv8.1CD0");
    EXPECT_EQ(CInfobase::Parse("File=\"D:\\ib\";").CopyName("C:\\start"), "D:\\ib\\1Cv8.1CD0");

    const CInfobase server = CInfobase::Parse("Srvr=\"app01:1541\";Ref=\"Торговля/2\";");
    EXPECT_TRUE(server.CopiedByDesigner());
    // Characters that a file name cannot hold become "_": app01:1541 and Торговля/2 give
    // app01_1541_Торговля_2.dt in the start folder.
    EXPECT_EQ(server.CopyName("C:\\start"), "C:\\start\\app01_1541_Торговля_2.dt");
    // Without a port its place stays empty, hence the two underscores.
    EXPECT_EQ(CInfobase::Parse("Srvr=app01;Ref=trade;").CopyName("C:\\s"), "C:\\s\\app01__trade.dt");
    // Two servers may each have an infobase of the same name, and their copies must not overwrite
    // each other.
    EXPECT_NE(CInfobase::Parse("Srvr=app01;Ref=trade;").CopyName("C:\\s"),
              CInfobase::Parse("Srvr=app02;Ref=trade;").CopyName("C:\\s"));
    EXPECT_EQ(server.Shown(), "app01:1541\\Торговля/2");
}

}  // namespace

namespace {

TEST(InfobaseGuards, ARunLockAndARecordOfAServerInfobaseAreItsOwnWhateverTheSpelling)
{
    // Only the infobase setting is filled in; the lock name is asked of the project settings, not
    // of CInfobase directly.
    auto LockOf = [](const std::string& strSetting) {
        ProjectSettings settings;
        settings.c_path_1cd = strSetting;
        return designer::InfobaseLockName(settings);
    };
    const std::string strLock = LockOf("Srvr=\"app01\";Ref=\"trade\";");
    EXPECT_EQ(strLock.rfind("zarnell-srvr-", 0), 0u) << strLock;
    // Letter case, the default port and the order of keys must not lead to a second lock, or two
    // runs could work on one infobase at the same time.
    for (const char* pszSpelling : {"srvr=APP01:1541;ref=Trade", "Ref=trade;Srvr=\"app01:1541\";"})
        EXPECT_EQ(LockOf(pszSpelling), strLock) << pszSpelling;
    // A different name, server or port is a different infobase, so each gets a lock of its own.
    for (const char* pszOther : {"Srvr=app01;Ref=trade2;", "Srvr=app02;Ref=trade;", "Srvr=app01:2541;Ref=trade;"})
        EXPECT_NE(LockOf(pszOther), strLock) << pszOther;

    // A file infobase's lock is its folder's: a bare name lies in the current directory, a name
    // right below the root in the root, and the File= form names the folder itself.
    const struct {
        const char* pszSetting;
        const char* pszFolder;
    } aFiles[] = {
        {"1Cv8.1CD", "."},
        {"\\1Cv8.1CD", "\\"},
        {"/1Cv8.1CD", "/"},
        {"File=\".\";", "."},
        {"File=\"\\\";", "\\"},
    };
    for (const auto& c : aFiles)
        EXPECT_EQ(LockOf(c.pszSetting), designer::FolderLockName(c.pszFolder)) << c.pszSetting;
    // Without this the loop above would also pass if every folder had the same lock name.
    EXPECT_NE(designer::FolderLockName("."), designer::FolderLockName("\\"));
    // No infobase is named, so there is nothing to lock.
    EXPECT_EQ(LockOf(""), "");

    // The record of a server infobase is a bare name built from server, port and infobase; that of
    // a file infobase lies beside the file, whichever form the setting has.
    EXPECT_EQ(CInfobase::Parse("Srvr=app01:1541;Ref=trade;").PendingRecordName(), "app01_1541_trade.zarnell-pending");
    EXPECT_EQ(CInfobase::Parse("D:\\ib\\1Cv8.1CD").PendingRecordName(), "D:\\ib\\1Cv8.1CD.zarnell-pending");
    EXPECT_EQ(CInfobase::Parse("File=\"D:\\ib\";").PendingRecordName(), "D:\\ib\\1Cv8.1CD.zarnell-pending");
}

}  // namespace
