// The infobase a project names: a file's path, File="…"; or Srvr=…;Ref=…; — parsed once, asked by
// every step.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

using designer::CInfobase;
using testsupport::Utf8;

namespace {

struct ParseCase {
    std::string strSetting;
    CInfobase::Kind kind;
    std::string strAddress;  // DesignerAddress(); empty where the setting is refused
    std::string strFolder;
    std::string strKey;
};

class InfobaseParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(InfobaseParseTest, KnowsItsKindAndHowTheDesignerAddressesIt)
{
    const ParseCase& c = GetParam();
    const CInfobase infobase = CInfobase::Parse(c.strSetting);
    ASSERT_EQ(infobase.Error(), "") << Utf8(c.strSetting);
    EXPECT_EQ(infobase.GetKind(), c.kind) << Utf8(c.strSetting);
    EXPECT_EQ(infobase.DesignerAddress(), c.strAddress) << Utf8(c.strSetting);
    EXPECT_EQ(infobase.Folder(), c.strFolder) << Utf8(c.strSetting);
    EXPECT_EQ(infobase.Key(), c.strKey) << Utf8(c.strSetting);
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

INSTANTIATE_TEST_SUITE_P(
    Settings, InfobaseRefusedTest,
    ::testing::Values(RefusedCase{"Srvr=\"app01\";", "нет ключа Ref"},
                      RefusedCase{"Ref=\"trade\";", "нет ключа Srvr"},
                      RefusedCase{"Srvr=\"app01;Ref=trade;", "не закрыта кавычка"},
                      RefusedCase{"Srvr=\"app01\"x;Ref=trade;", "лишние символы"},
                      // The same at the very end of the string, where no ";" follows.
                      RefusedCase{"Srvr=app01;Ref=\"trade\"x", "лишние символы после значения ref"},
                      RefusedCase{"Srvr=app01;Ref=\"trade\" x", "лишние символы после значения ref"},
                      RefusedCase{"Srvr=app01;Ref=trade;Usr=admin;", "неизвестный ключ usr"},
                      RefusedCase{"Srvr=app01;Srvr=app02;Ref=trade;", "задан дважды"},
                      RefusedCase{"Srvr=app01;Ref=trade;File=C:\\b;", "и File, и Srvr"},
                      // File= with only one of the server's keys is no less two forms at once.
                      RefusedCase{"File=C:\\b;Srvr=app01;", "и File, и Srvr"},
                      RefusedCase{"Ref=trade;File=C:\\b;", "и File, и Srvr"},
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
    EXPECT_EQ(file.CopyName("C:\\start"), "D:\\ib\\1Cv8.1CD0");
    EXPECT_EQ(CInfobase::Parse("File=\"D:\\ib\";").CopyName("C:\\start"), "D:\\ib\\1Cv8.1CD0");

    const CInfobase server = CInfobase::Parse("Srvr=\"app01:1541\";Ref=\"Торговля/2\";");
    EXPECT_TRUE(server.CopiedByDesigner());
    EXPECT_EQ(server.CopyName("C:\\start"),
              "C:\\start\\app01_1541_торговля_2-" + designer::NameHash("srvr:app01:1541/торговля/2") + ".dt");
    EXPECT_EQ(CInfobase::Parse("Srvr=app01;Ref=trade;").CopyName("C:\\s"),
              "C:\\s\\app01_1541_trade-" + designer::NameHash("srvr:app01:1541/trade") + ".dt");
    EXPECT_EQ(server.Shown(), "app01:1541\\Торговля/2");
}

// The hash that names are made unique by: stored names depend on it, so it is FNV-1a of 64 bits
// in every version (the published values of the function).
TEST(InfobaseNames, TheHashIsTheSameInEveryRun)
{
    EXPECT_EQ(designer::NameHash(""), "cbf29ce484222325");
    EXPECT_EQ(designer::NameHash("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(designer::NameHash("foobar"), "85944171f73967e8");
}

// The names of one infobase, as every derived name gives them.
struct DerivedNames {
    std::string strKey;
    std::string strCopy;
    std::string strRecord;
    std::string strLock;
    bool operator==(const DerivedNames& other) const
    {
        return strKey == other.strKey && strCopy == other.strCopy && strRecord == other.strRecord &&
               strLock == other.strLock;
    }
};

DerivedNames NamesOf(const std::string& strSetting)
{
    const CInfobase infobase = CInfobase::Parse(strSetting);
    EXPECT_EQ(infobase.Error(), "") << Utf8(strSetting);
    return {infobase.Key(), infobase.CopyName("C:\\start"), infobase.PendingRecordName("C:\\state"),
            infobase.LockName()};
}

// One infobase however the setting spells it: the cluster compares host and name without regard to
// letter case, takes no port for 1541 and a port for its number, and the quotes and blanks of the
// connection string are no part of a value.
TEST(InfobaseNames, SpellingsOfOneInfobaseGiveOneKeyAndOneOfEachName)
{
    const DerivedNames names = NamesOf("Srvr=\"app01\";Ref=\"trade\";");
    EXPECT_EQ(names.strKey, "srvr:app01:1541/trade");
    const std::string strStem = "app01_1541_trade-" + designer::NameHash("srvr:app01:1541/trade");
    EXPECT_EQ(names.strCopy, "C:\\start\\" + strStem + ".dt");
    EXPECT_EQ(names.strRecord, "C:\\state\\" + strStem + ".zarnell-pending");
    EXPECT_EQ(names.strLock, "zarnell-srvr-" + designer::NameHash("srvr:app01:1541/trade") + ".lock");
    for (const char* pszSpelling : {
             "Srvr=app01:1541;Ref=trade;",
             "Srvr=APP01;Ref=TRADE;",
             "srvr = App01 ; ref = Trade",
             "Ref=\"trade\";Srvr=\"app01:01541\";",
             "Srvr=\" app01 \";Ref=\" trade \";",
             "Srvr=\"app01 : 1541\";Ref=trade",
             "Srvr=app01:;Ref=trade;",
         })
        EXPECT_EQ(NamesOf(pszSpelling), names) << pszSpelling;
    // Cyrillic names are compared by the letters of code page 1251 too.
    EXPECT_EQ(NamesOf("Srvr=app01;Ref=\"ТОРГОВЛЯ Ёлка\";"), NamesOf("Srvr=app01;Ref=\"торговля ёлка\";"));
    EXPECT_EQ(NamesOf("Srvr=[::1];Ref=trade;"), NamesOf("Srvr=[::1]:1541;Ref=trade;"));
}

// Infobases that differ never share a name, also where the readable part of two names meets: what a
// file name cannot hold becomes "_", and the hash of the whole key tells them apart.
TEST(InfobaseNames, DifferentInfobasesNeverShareAName)
{
    const char* const aSettings[] = {
        "Srvr=app01;Ref=trade;",
        "Srvr=app01;Ref=\"trade 1\";",
        "Srvr=app01;Ref=trade_1;",
        "Srvr=app01;Ref=trade-1;",
        "Srvr=a_;Ref=b;",
        "Srvr=a;Ref=_b;",
        "Srvr=app01.corp;Ref=trade;",
        "Srvr=app01_corp;Ref=trade;",
        "Srvr=10.0.0.1;Ref=trade;",
        "Srvr=10.0.0.10;Ref=trade;",
        "Srvr=10_0_0_1;Ref=trade;",
        "Srvr=app01:2541;Ref=trade;",
        "Srvr=app01:15410;Ref=trade;",
        "Srvr=app02;Ref=trade;",
        "Srvr=app01;Ref=trade2;",
        "Srvr=[::1];Ref=trade;",
        "Srvr=[::1]:2541;Ref=trade;",
        "Srvr=app01;Ref=\"Торговля/2\";",
        "Srvr=app01;Ref=\"Торговля:2\";",
    };
    for (std::size_t i = 0; i < std::size(aSettings); ++i) {
        const DerivedNames first = NamesOf(aSettings[i]);
        for (std::size_t j = i + 1; j < std::size(aSettings); ++j) {
            SCOPED_TRACE(std::string(aSettings[i]) + " / " + aSettings[j]);
            const DerivedNames second = NamesOf(aSettings[j]);
            EXPECT_NE(first.strKey, second.strKey);
            EXPECT_NE(platform::LowerCase1251(first.strCopy), platform::LowerCase1251(second.strCopy));
            EXPECT_NE(platform::LowerCase1251(first.strRecord), platform::LowerCase1251(second.strRecord));
            EXPECT_NE(first.strLock, second.strLock);
        }
    }
    // Dotted hosts and ports stay readable in the name.
    EXPECT_EQ(NamesOf("Srvr=App01.Corp:2541;Ref=Trade;").strCopy.rfind("C:\\start\\app01.corp_2541_trade-", 0), 0u);
}

// A name of an infobase whose name is long stays a name a file system takes: its readable parts
// are cut, the hash keeps it apart from one that differs only after the cut.
TEST(InfobaseNames, ALongInfobaseNameIsCutAndStillUnique)
{
    const std::string strLong(47, 'x');
    const std::string strAt48 = NamesOf("Srvr=app01;Ref=" + strLong + "y;").strCopy;
    const std::string strAt49 = NamesOf("Srvr=app01;Ref=" + strLong + "yz;").strCopy;
    EXPECT_NE(strAt48.find("_" + strLong + "y-"), std::string::npos) << strAt48;
    EXPECT_NE(strAt49.find("_" + strLong + "y-"), std::string::npos) << "cut after 48 bytes: " << strAt49;
    EXPECT_NE(strAt48, strAt49);
}

}  // namespace

namespace {

TEST(InfobaseGuards, ARunLockAndARecordOfAServerInfobaseAreItsOwnWhateverTheSpelling)
{
    auto LockOf = [](const std::string& strSetting) { return CInfobase::Parse(strSetting).LockName(); };
    const std::string strLock = LockOf("Srvr=\"app01\";Ref=\"trade\";");
    EXPECT_EQ(strLock.rfind("zarnell-srvr-", 0), 0u) << strLock;
    for (const char* pszSpelling : {"srvr=APP01:1541;ref=Trade", "Ref=trade;Srvr=\"app01:1541\";"})
        EXPECT_EQ(LockOf(pszSpelling), strLock) << pszSpelling;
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
    EXPECT_NE(designer::FolderLockName("."), designer::FolderLockName("\\"));
    EXPECT_EQ(LockOf(""), "");

    // A file infobase's record stands beside its file; a server infobase's in the state folder. The
    // former name of a server infobase's record is the one earlier versions wrote in the start folder.
    EXPECT_EQ(CInfobase::Parse("D:\\ib\\1Cv8.1CD").PendingRecordName("C:\\state"), "D:\\ib\\1Cv8.1CD.zarnell-pending");
    EXPECT_EQ(CInfobase::Parse("File=\"D:\\ib\";").PendingRecordName("C:\\state"), "D:\\ib\\1Cv8.1CD.zarnell-pending");
    EXPECT_EQ(CInfobase::Parse("D:\\ib\\1Cv8.1CD").FormerPendingRecordName(), "");
    EXPECT_EQ(CInfobase::Parse("Srvr=app01:1541;Ref=trade;").FormerPendingRecordName(), "app01_1541_trade.zarnell-pending");
    EXPECT_EQ(CInfobase::Parse("Srvr=\"app01\";Ref=\"trade\";").FormerPendingRecordName(), "app01__trade.zarnell-pending");
    EXPECT_EQ(CInfobase::Parse("Srvr=APP01;Ref=\"Trade 1\";").FormerPendingRecordName(), "APP01__Trade_1.zarnell-pending");
}

}  // namespace
