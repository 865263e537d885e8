/*
 * Checks the simulator's file formats (infobase, configuration, dump, module text) and the saving,
 * loading and path functions around them. Many tests serialize SmallInfobase or
 * InfobaseWithExtensions and then compare the bytes with a written-out layout, parse them back, or
 * cut and alter them and expect a refusal. A dump wraps the bytes of an infobase file, so its
 * tests build on the infobase serializer. Names are held in code page 1251 but stand in the files
 * as UTF-8, hence the Cp1251ToUtf8 calls. The save tests arm shared faults that must be reset
 * between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"
#include "tools/designer-sim/SimFiles.h"
#include "tools/designer-sim/SimFormat.h"

namespace {

using designersim::CSimConfiguration;
using designersim::CSimInfobase;

// ОбщийМодуль is added first but the layout test expects Документ first, so the order in the file
// comes from the names and not from the calls. One module has a text in m_config and an empty one
// in m_dbConfig, so mixing up the two configurations would show. The numbers in the damage tables
// depend on these exact strings.
CSimInfobase SmallInfobase()
{
    CSimInfobase infobase;
    infobase.m_users.push_back({"Иван", "пароль"});
    infobase.m_config.SetModule("ОбщийМодуль.Б.Модуль", platform::Cp1251ToUtf8("Б\r\n"));
    // The name is passed in code page 1251, but the text as the bytes to be stored, which is why
    // only the text is converted here.
    infobase.m_config.SetModule("Документ.А.МодульОбъекта", platform::Cp1251ToUtf8("Процедура П()\r\nКонецПроцедуры"));
    infobase.m_dbConfig.SetModule("Документ.А.МодульОбъекта", "");
    return infobase;
}

TEST(SimInfobaseFormat, IsTheDocumentedLayoutByteForByte)
{
    // Lengths count UTF-8 bytes without the line end that follows. Иван has 4 letters, so 8; the
    // procedure text has 24 letters, a blank, two brackets and a line end, so 48 + 1 + 2 + 2 = 53.
    // The text Б with its own line end has length 4, and the format adds another, hence the
    // doubled line end. An empty text still gets one.
    const std::string strExpected = platform::Cp1251ToUtf8(
        "1CV8-SIM INFOBASE 1\r\n"
        "USERS 1\r\n"
        "USER 8 12\r\n"
        "Иван\r\n"
        "пароль\r\n"
        "CONFIGURATION 2\r\n"
        "MODULE 46 53\r\n"
        "Документ.А.МодульОбъекта\r\n"
        "Процедура П()\r\nКонецПроцедуры\r\n"
        "MODULE 38 4\r\n"
        "ОбщийМодуль.Б.Модуль\r\n"
        "Б\r\n\r\n"
        "DBCONFIGURATION 1\r\n"
        "MODULE 46 0\r\n"
        "Документ.А.МодульОбъекта\r\n"
        "\r\n"
        "END\r\n");
    EXPECT_EQ(designersim::SerializeInfobase(SmallInfobase()), strExpected);
}

TEST(SimInfobaseFormat, KeepsAnyBytesOfAModuleText)
{
    CSimInfobase infobase = SmallInfobase();
    // Bytes that look like the format itself, a NUL, a lone CR and a sequence that is no UTF-8.
    const std::string strTricky = std::string("a\r\nEND\r\nMODULE 1 1\r\n\0\r\xFF\xFE", 24);
    // The length 24 is spelled out above because the text holds a NUL after 20 characters, where a
    // plain conversion to std::string would stop.
    infobase.m_config.SetModule("Справочник.В.МодульМенеджера", strTricky);
    CSimInfobase parsed;
    ASSERT_TRUE(designersim::ParseInfobase(designersim::SerializeInfobase(infobase), parsed));
    EXPECT_EQ(parsed.m_config, infobase.m_config);
    EXPECT_EQ(parsed.m_dbConfig, infobase.m_dbConfig);
    ASSERT_EQ(parsed.m_users.size(), 1u);
    EXPECT_EQ(parsed.m_users[0].m_strName, "Иван");
    EXPECT_EQ(parsed.m_users[0].m_strPassword, "пароль");
    EXPECT_EQ(parsed.m_config.Find("справочник.в.модульменеджера")->m_strText, strTricky);
}

TEST(SimInfobaseFormat, RejectsEveryTruncatedFile)
{
    const std::string strBytes = designersim::SerializeInfobase(SmallInfobase());
    // The full length is left out, since the whole file is valid. The empty file is the first
    // case, and even a cut inside the last END line has to be noticed.
    for (std::size_t nLength = 0; nLength < strBytes.size(); ++nLength) {
        CSimInfobase parsed;
        EXPECT_FALSE(designersim::ParseInfobase(strBytes.substr(0, nLength), parsed)) << "length " << nLength;
    }
}

struct DamageCase {
    const char* pszName;
    std::string strFrom;
    std::string strTo;
};

class SimInfobaseDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SimInfobaseDamage, IsNoInfobase)
{
    std::string strBytes = designersim::SerializeInfobase(SmallInfobase());
    // The file is UTF-8 and the row is not, so without this conversion Cyrillic text would not be
    // found.
    const std::string strFrom = platform::Cp1251ToUtf8(GetParam().strFrom);
    const std::size_t nPos = strBytes.find(strFrom);
    // A row whose text is no longer in the file stops here with a clear failure. Passing npos to
    // replace would throw instead.
    ASSERT_NE(nPos, std::string::npos);
    strBytes.replace(nPos, strFrom.size(), platform::Cp1251ToUtf8(GetParam().strTo));
    CSimInfobase parsed;
    EXPECT_FALSE(designersim::ParseInfobase(strBytes, parsed));
}

// The numbers belong to SmallInfobase. Its procedure text has 53 bytes: with 52 the line end is
// looked for one byte too early, with 54 one byte too late. 18446744073709551615 is the largest
// 64-bit number, so adding it to a position would wrap round. A count has to match the modules
// that follow, and nothing may stand after END.
const DamageCase kDamageCases[] = {
    {"OtherHeader", "1CV8-SIM INFOBASE 1", "1CV8-SIM INFOBASE 2"},
    {"LengthTooShort", "MODULE 46 53", "MODULE 46 52"},
    {"LengthTooLong", "MODULE 46 53", "MODULE 46 54"},
    {"HugeLength", "MODULE 38 4", "MODULE 38 18446744073709551615"},
    {"CountTooHigh", "CONFIGURATION 2", "CONFIGURATION 3"},
    {"CountTooLow", "DBCONFIGURATION 1", "DBCONFIGURATION 0"},
    {"NumberWithSign", "USERS 1", "USERS +1"},
    {"DuplicateModule", "ОбщийМодуль.Б.Модуль\r\n", "ДОКУМЕНТ.А.МОДУЛЬОБЪЕКТА"},
    {"BytesAfterTheEnd", "END\r\n", "END\r\nx"},
    {"LfLineEnds", "USERS 1\r\n", "USERS 1\n"},
};

INSTANTIATE_TEST_SUITE_P(Changes, SimInfobaseDamage, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& caseInfo) { return caseInfo.param.pszName; });

TEST(SimConfigurationFile, HoldsOneConfigurationAndIsNotAnInfobase)
{
    const CSimInfobase infobase = SmallInfobase();
    const std::string strBytes = designersim::SerializeConfigurationFile(infobase.m_config);
    EXPECT_EQ(strBytes.substr(0, 15), "1CV8-SIM CF 1\r\n");
    CSimConfiguration parsed;
    ASSERT_TRUE(designersim::ParseConfigurationFile(strBytes, parsed));
    EXPECT_EQ(parsed, infobase.m_config);
    CSimInfobase notAnInfobase;
    EXPECT_FALSE(designersim::ParseInfobase(strBytes, notAnInfobase));
    EXPECT_FALSE(designersim::ParseConfigurationFile(designersim::SerializeInfobase(infobase), parsed));
}

TEST(SimDumpFormat, IsTheDocumentedLayoutByteForByte)
{
    // CRC-32 of "abc" is 352441C2, of "123456789" CBF43926 (the check value of the algorithm).
    EXPECT_EQ(designersim::Crc32("123456789"), 0xCBF43926u);
    // The header gives the payload's length and its CRC-32 in capital hex digits, and the payload
    // follows without a line end of its own. The serializer takes any bytes; only parsing demands
    // that they form an infobase.
    EXPECT_EQ(designersim::SerializeDumpFile("abc"), "1CV8-SIM DT 1\r\nPAYLOAD 3 352441C2\r\nabc");
}

TEST(SimDumpFormat, GivesBackTheInfobaseFileByteForByte)
{
    const std::string strInfobase = designersim::SerializeInfobase(SmallInfobase());
    std::string strPayload;
    CSimInfobase parsed;
    ASSERT_EQ(designersim::ParseDumpFile(designersim::SerializeDumpFile(strInfobase), strPayload, parsed),
              designersim::EDumpParse::Valid);
    EXPECT_EQ(strPayload, strInfobase);
    EXPECT_EQ(parsed.m_config, SmallInfobase().m_config);
    EXPECT_EQ(parsed.m_dbConfig, SmallInfobase().m_dbConfig);
}

TEST(SimDumpFormat, RefusesEveryTruncatedAndEveryChangedByteAsDamaged)
{
    const std::string strBytes = designersim::SerializeDumpFile(designersim::SerializeInfobase(SmallInfobase()));
    // The family has 12 characters, positions 0 to 11, so position 12 is the version digit, and
    // nPos <= nFamily below takes in the version.
    const std::size_t nFamily = std::string("1CV8-SIM DT ").size();
    // A cut within the first 13 bytes counts as damaged and not as foreign, because what is left
    // is still the beginning of a valid dump.
    for (std::size_t nLength = 0; nLength < strBytes.size(); ++nLength) {
        std::string strPayload = "untouched";
        CSimInfobase parsed;
        EXPECT_EQ(designersim::ParseDumpFile(strBytes.substr(0, nLength), strPayload, parsed),
                  designersim::EDumpParse::Damaged)
            << "length " << nLength;
        // A refused dump must leave the caller's payload as it was.
        EXPECT_EQ(strPayload, "untouched");
    }
    for (std::size_t nPos = 0; nPos < strBytes.size(); ++nPos) {
        std::string strChanged = strBytes;
        // Flipping the lowest bit changes the byte whatever its value, so each case differs from
        // the valid dump in exactly one place; the version 1, for instance, becomes 0.
        strChanged[nPos] = static_cast<char>(strChanged[nPos] ^ 0x01);
        std::string strPayload;
        CSimInfobase parsed;
        // A change of the family or version makes it another kind of file; any other change a damaged dump.
        const designersim::EDumpParse expected =
            nPos <= nFamily ? designersim::EDumpParse::Foreign : designersim::EDumpParse::Damaged;
        EXPECT_EQ(designersim::ParseDumpFile(strChanged, strPayload, parsed), expected) << "byte " << nPos;
    }
}

struct DumpCase {
    const char* pszName;
    std::string strBytes;
    designersim::EDumpParse expected;
};

// Two tables feed this suite, under the prefixes Lengths and Files. The prefixes have to differ,
// or gtest would see the same instantiation twice.
class SimDumpKinds : public ::testing::TestWithParam<DumpCase> {};

TEST_P(SimDumpKinds, AreToldApart)
{
    std::string strPayload;
    CSimInfobase parsed;
    EXPECT_EQ(designersim::ParseDumpFile(GetParam().strBytes, strPayload, parsed), GetParam().expected);
}

// Foreign means that the beginning cannot belong to a dump of version 1; Damaged means that the
// beginning fits and the rest does not. So 1CV8-SIM DT 2 is foreign even when cut short, while the
// empty file and 1CV8-SIM DT 1 are damaged. A right checksum is not enough: abc with its own CRC
// is refused because it is no infobase.
const DumpCase kDumpCases[] = {
    {"Empty", "", designersim::EDumpParse::Damaged},
    {"AnInfobaseFile", designersim::SerializeInfobase(SmallInfobase()), designersim::EDumpParse::Foreign},
    {"AConfigurationFile", designersim::SerializeConfigurationFile(SmallInfobase().m_config),
     designersim::EDumpParse::Foreign},
    {"Text", "Выгрузка\r\n", designersim::EDumpParse::Foreign},
    {"ALaterVersion", "1CV8-SIM DT 2\r\nPAYLOAD 3 352441C2\r\nabc", designersim::EDumpParse::Foreign},
    {"ALaterVersionCutShort", "1CV8-SIM DT 2", designersim::EDumpParse::Foreign},
    {"CutInTheVersion", "1CV8-SIM DT 1", designersim::EDumpParse::Damaged},
    {"APayloadThatIsNoInfobase", designersim::SerializeDumpFile("abc"), designersim::EDumpParse::Damaged},
    {"ABytePastThePayload", designersim::SerializeDumpFile(designersim::SerializeInfobase(SmallInfobase())) + "x",
     designersim::EDumpParse::Damaged},
    {"AChecksumOfSevenDigits", "1CV8-SIM DT 1\r\nPAYLOAD 3 52441C2\r\nabc", designersim::EDumpParse::Damaged},
    {"ALengthWithASign", "1CV8-SIM DT 1\r\nPAYLOAD +3 352441C2\r\nabc", designersim::EDumpParse::Damaged},
};

// A length that does not fit the payload, with the payload's own checksum: the checksum alone would
// pass it.
std::string DumpWithLength(std::size_t nLength)
{
    const std::string strInfobase = designersim::SerializeInfobase(SmallInfobase());
    std::string strDump = designersim::SerializeDumpFile(strInfobase);
    const std::string strLength = "PAYLOAD " + std::to_string(strInfobase.size()) + " ";
    // The header precedes the payload, so find hits the length there. The blank at the end of
    // strLength makes the number match as a whole.
    strDump.replace(strDump.find(strLength), strLength.size(), "PAYLOAD " + std::to_string(nLength) + " ");
    return strDump;
}

// One too high asks for a byte that is not there, one too low leaves a byte over, and the largest
// size_t would wrap round when added to a position. The rows are computed during static
// initialization, so the functions they call must not need anything set up in main.
const DumpCase kLengthCases[] = {
    {"ALengthOneTooHigh", DumpWithLength(designersim::SerializeInfobase(SmallInfobase()).size() + 1),
     designersim::EDumpParse::Damaged},
    {"ALengthOneTooLow", DumpWithLength(designersim::SerializeInfobase(SmallInfobase()).size() - 1),
     designersim::EDumpParse::Damaged},
    {"AHugeLength", DumpWithLength(static_cast<std::size_t>(-1)), designersim::EDumpParse::Damaged},
};

INSTANTIATE_TEST_SUITE_P(Lengths, SimDumpKinds, ::testing::ValuesIn(kLengthCases),
                         [](const ::testing::TestParamInfo<DumpCase>& caseInfo) { return caseInfo.param.pszName; });

INSTANTIATE_TEST_SUITE_P(Files, SimDumpKinds, ::testing::ValuesIn(kDumpCases),
                         [](const ::testing::TestParamInfo<DumpCase>& caseInfo) { return caseInfo.param.pszName; });

TEST(SimConfiguration, FindsAndReplacesModulesWithoutRegardToLetterCase)
{
    CSimConfiguration config;
    config.SetModule("Справочник.Счёт.МодульМенеджера", "1");
    config.SetModule("СПРАВОЧНИК.СЧЁТ.МОДУЛЬМЕНЕДЖЕРА", "2");
    ASSERT_EQ(config.Modules().size(), 1u);
    EXPECT_EQ(config.Modules()[0].m_strName, "Справочник.Счёт.МодульМенеджера");
    EXPECT_EQ(config.Find("справочник.счёт.модульменеджера")->m_strText, "2");
    // The letters е and ё are different, so ignoring letter case must not merge these two names.
    EXPECT_EQ(config.Find("Справочник.Счет.МодульМенеджера"), nullptr);
}

struct DecodeCase {
    const char* pszName;
    std::string strBytes;
    std::string strKept;
};

class ModuleFileDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ModuleFileDecoding, GivesUtf8WithCrLf)
{
    EXPECT_EQ(designersim::DecodeModuleFile(GetParam().strBytes), GetParam().strKept);
}

// Bytes are written as escapes to keep the source's code page out of it: А is D0 90 in UTF-8, C0
// in code page 1251 and 0410 in UTF-16. Without a mark, valid UTF-8 is taken as such and C0 C1 as
// code page 1251. After a UTF-8 mark, invalid bytes are kept and only the mark goes. The UTF-16
// rows state their length because they hold NULs, and one literal is split because its letter a
// would be read as a hex digit.
const DecodeCase kDecodeCases[] = {
    {"Utf8WithMark", "\xEF\xBB\xBF\xD0\x90\r\n\xD0\x91", "\xD0\x90\r\n\xD0\x91"},
    {"Utf8WithoutMark", "\xD0\x90\n", "\xD0\x90\r\n"},
    {"LfBecomesCrLf", "\xEF\xBB\xBF" "a\nb\r\nc\n", "a\r\nb\r\nc\r\n"},
    {"Cp1251", "\xC0\xC1\r\n", "\xD0\x90\xD0\x91\r\n"},
    {"Utf16LittleEndian", std::string("\xFF\xFE\x10\x04\n\x00", 6), "\xD0\x90\r\n"},
    {"Utf16BigEndian", std::string("\xFE\xFF\x04\x10\x00\n", 6), "\xD0\x90\r\n"},
    {"InvalidAfterMarkIsKept", "\xEF\xBB\xBF\xFF\xC0", "\xFF\xC0"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Forms, ModuleFileDecoding, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& caseInfo) { return caseInfo.param.pszName; });

TEST(ModuleFileEncoding, IsTheMarkAndTheText)
{
    EXPECT_EQ(designersim::EncodeModuleFile("\xD0\x90\r\n"), "\xEF\xBB\xBF\xD0\x90\r\n");
}

class SimInfobaseSave : public ::testing::Test {
protected:
    // The faults are shared between tests, so an ASSERT that leaves a test early must not leave
    // one armed for the next. TearDown runs before m_dir is destroyed.
    void TearDown() override { platform::faults::Reset(); }
    testsupport::CTempDir m_dir{"база"};
};

TEST_F(SimInfobaseSave, ReplacesTheFileAndLeavesNothingBeside)
{
    const std::string strFile = m_dir.File("1Cv8.1CD");
    testsupport::WriteBytes(strFile, "old");
    ASSERT_TRUE(designersim::SaveInfobase(strFile, SmallInfobase()));
    EXPECT_EQ(testsupport::ReadBytes(strFile), designersim::SerializeInfobase(SmallInfobase()));
    EXPECT_FALSE(testsupport::Exists(strFile + ".new"));
}

TEST_F(SimInfobaseSave, AFailedWriteOrReplaceLeavesTheOldFileWhole)
{
    const std::string strFile = m_dir.File("1Cv8.1CD");
    // A save is made to fail at the first call of each step in turn: creating a file, writing it,
    // and renaming it over the old one.
    for (platform::Operation op : {platform::Operation::Create, platform::Operation::Write, platform::Operation::Rename}) {
        testsupport::WriteBytes(strFile, "old infobase");
        platform::faults::Reset();
        platform::faults::FailNthCall(op, 1);
        EXPECT_FALSE(designersim::SaveInfobase(strFile, SmallInfobase())) << platform::OperationName(op);
        // Shows that the planned step was reached; a save that failed for another reason would
        // otherwise pass. It is asked before Reset disarms the fault.
        EXPECT_TRUE(platform::faults::Fired()) << platform::OperationName(op);
        platform::faults::Reset();
        EXPECT_EQ(testsupport::ReadBytes(strFile), "old infobase") << platform::OperationName(op);
        EXPECT_FALSE(testsupport::Exists(strFile + ".new")) << platform::OperationName(op);
    }
}

TEST_F(SimInfobaseSave, AFailedDumpLeavesTheDumpThatWasThereWholeAndNothingBeside)
{
    const std::string strFile = m_dir.File("srv_base.dt");
    for (platform::Operation op : {platform::Operation::Create, platform::Operation::Write, platform::Operation::Rename}) {
        testsupport::WriteBytes(strFile, "old dump");
        platform::faults::Reset();
        platform::faults::FailNthCall(op, 1);
        EXPECT_FALSE(designersim::SaveDumpFile(strFile, "infobase")) << platform::OperationName(op);
        EXPECT_TRUE(platform::faults::Fired()) << platform::OperationName(op);
        platform::faults::Reset();
        EXPECT_EQ(testsupport::ReadBytes(strFile), "old dump") << platform::OperationName(op);
        // The whole folder is listed, and not just one .new name looked up, so a leftover under
        // another name is found too.
        EXPECT_EQ(platform::FindFiles(m_dir.File("*")), std::vector<std::string>{"srv_base.dt"})
            << platform::OperationName(op);
    }
    ASSERT_TRUE(designersim::SaveDumpFile(strFile, "infobase"));
    EXPECT_EQ(testsupport::ReadBytes(strFile), designersim::SerializeDumpFile("infobase"));
    EXPECT_EQ(platform::FindFiles(m_dir.File("*")), std::vector<std::string>{"srv_base.dt"});
}

TEST_F(SimInfobaseSave, LoadTellsMissingFromDamaged)
{
    CSimInfobase infobase;
    EXPECT_EQ(designersim::LoadInfobase(m_dir.File("нет.1CD"), infobase), designersim::ELoadResult::Missing);
    // The header and the user count are valid but the configurations and END are missing, so the
    // file exists and still cannot be parsed.
    testsupport::WriteBytes(m_dir.File("1Cv8.1CD"), "1CV8-SIM INFOBASE 1\r\nUSERS 0\r\n");
    EXPECT_EQ(designersim::LoadInfobase(m_dir.File("1Cv8.1CD"), infobase), designersim::ELoadResult::Corrupt);
}

TEST(SimPaths, JoinWithTheSeparatorTheFolderUsesAndCreateEveryLevel)
{
    // A folder written with slashes is joined by a slash and one with backslashes by a backslash.
    // A folder that already ends in a separator gets no second one, and an empty folder gives the
    // bare file name.
    EXPECT_EQ(designersim::JoinPath("C:\\Базы\\Торговля", "1Cv8.1CD"), "C:\\Базы\\Торговля\\1Cv8.1CD");
    EXPECT_EQ(designersim::JoinPath("C:\\Базы\\", "1Cv8.1CD"), "C:\\Базы\\1Cv8.1CD");
    EXPECT_EQ(designersim::JoinPath("/tmp/base", "1Cv8.1CD"), "/tmp/base/1Cv8.1CD");
    EXPECT_EQ(designersim::JoinPath("", "1Cv8.1CD"), "1Cv8.1CD");

    testsupport::CTempDir dir("пути");
    const std::string strDeep = dir.File("а\\б\\в\\");
    EXPECT_TRUE(designersim::CreateDirectories(strDeep));
    EXPECT_TRUE(testsupport::Exists(dir.File("а\\б\\в")));
    EXPECT_TRUE(designersim::CreateDirectories(strDeep));
    testsupport::WriteBytes(dir.File("файл"), "x");
    EXPECT_FALSE(designersim::CreateDirectories(dir.File("файл\\под")));
}

// ---- configuration extensions in the infobase file -------------------------------------------------

// The small infobase with two extensions: one added first whose name sorts last, not applicable, with
// a module not yet applied; one applicable without modules.
CSimInfobase InfobaseWithExtensions()
{
    CSimInfobase infobase = SmallInfobase();
    // This reference points into the infobase's own list, which is ordered by name. Adding Alpha_2
    // puts an entry in front of this one, so the reference must not be used after that call.
    designersim::CSimExtension& fixes = infobase.AddExtension("Исправления");
    fixes.m_config.SetModule("ОбщийМодуль.И.Модуль", platform::Cp1251ToUtf8("И\r\n"));
    fixes.m_bApplicable = false;
    infobase.AddExtension("Alpha_2");
    return infobase;
}

TEST(SimInfobaseFormat, ExtensionsStandBeforeTheEndInTheDocumentedLayout)
{
    const std::string strWithout = designersim::SerializeInfobase(SmallInfobase());
    // Takes off END and its line end, 5 bytes, and puts the section in their place; an infobase
    // without extensions has no such section at all. The two numbers after EXTENSION are the
    // name's length in UTF-8 bytes, 22 for the 11 letters of Исправления, and the mark, 1 for
    // applicable and 0 for not.
    const std::string strExpected = strWithout.substr(0, strWithout.size() - 5) + platform::Cp1251ToUtf8(
        "EXTENSIONS 2\r\n"
        "EXTENSION 7 1\r\n"
        "Alpha_2\r\n"
        "CONFIGURATION 0\r\n"
        "DBCONFIGURATION 0\r\n"
        "EXTENSION 22 0\r\n"
        "Исправления\r\n"
        "CONFIGURATION 1\r\n"
        "MODULE 38 4\r\n"
        "ОбщийМодуль.И.Модуль\r\n"
        "И\r\n\r\n"
        "DBCONFIGURATION 0\r\n"
        "END\r\n");
    EXPECT_EQ(designersim::SerializeInfobase(InfobaseWithExtensions()), strExpected);
}

TEST(SimInfobaseFormat, ExtensionsAreReadBackWithTheirMark)
{
    const CSimInfobase infobase = InfobaseWithExtensions();
    CSimInfobase parsed;
    ASSERT_TRUE(designersim::ParseInfobase(designersim::SerializeInfobase(infobase), parsed));
    EXPECT_EQ(parsed.m_config, infobase.m_config);
    EXPECT_EQ(parsed.m_dbConfig, infobase.m_dbConfig);
    ASSERT_EQ(parsed.m_extensions.size(), 2u);
    EXPECT_EQ(parsed.m_extensions, infobase.m_extensions);
    // Index 0 is Alpha_2 and index 1 is Исправления, although they were added the other way round.
    EXPECT_TRUE(parsed.m_extensions[0].m_bApplicable);
    EXPECT_FALSE(parsed.m_extensions[1].m_bApplicable);
    // The platform matches extension names without regard to letter case.
    ASSERT_NE(parsed.FindExtension("ИСПРАВЛЕНИЯ"), nullptr);
    EXPECT_EQ(parsed.FindExtension("ИСПРАВЛЕНИЯ")->m_strName, "Исправления");
    EXPECT_EQ(parsed.FindExtension("Исправление"), nullptr);
    // A dump holds them, as it holds the whole file.
    std::string strPayload;
    CSimInfobase restored;
    ASSERT_EQ(designersim::ParseDumpFile(designersim::SerializeDumpFile(designersim::SerializeInfobase(infobase)), strPayload,
                                         restored),
              designersim::EDumpParse::Valid);
    EXPECT_EQ(restored.m_extensions, infobase.m_extensions);
}

TEST(SimInfobaseFormat, RejectsEveryTruncatedFileWithExtensions)
{
    const std::string strBytes = designersim::SerializeInfobase(InfobaseWithExtensions());
    // Some cuts fall right before the extensions or right after them, where what remains looks
    // complete; only the missing END gives these away.
    for (std::size_t nLength = 0; nLength < strBytes.size(); ++nLength) {
        CSimInfobase parsed;
        EXPECT_FALSE(designersim::ParseInfobase(strBytes.substr(0, nLength), parsed)) << "length " << nLength;
    }
}

class SimExtensionDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SimExtensionDamage, IsNoInfobase)
{
    std::string strBytes = designersim::SerializeInfobase(InfobaseWithExtensions());
    const std::string strFrom = platform::Cp1251ToUtf8(GetParam().strFrom);
    const std::size_t nPos = strBytes.find(strFrom);
    ASSERT_NE(nPos, std::string::npos);
    strBytes.replace(nPos, strFrom.size(), platform::Cp1251ToUtf8(GetParam().strTo));
    CSimInfobase parsed;
    EXPECT_FALSE(designersim::ParseInfobase(strBytes, parsed));
}

// Where only a name is at fault its length is kept right, so the refusal is about the name: Alpha
// 2 and 2_Alpha have 7 bytes like Alpha_2, and ИСПРАВЛЕНИЯ has 22. Likewise A and a match their
// count of 2 and their lengths of 1, and break only the rule that letter case makes no new module.
// A section that counts 0 extensions is refused, and both configurations of an extension have to
// be present.
const DamageCase kExtensionDamageCases[] = {
    {"CountTooHigh", "EXTENSIONS 2", "EXTENSIONS 3"},
    {"CountTooLow", "EXTENSIONS 2", "EXTENSIONS 1"},
    {"NoneCountedIsNoSectionOfOurs", "EXTENSIONS 2\r\nEXTENSION 7 1\r\nAlpha_2\r\nCONFIGURATION 0\r\nDBCONFIGURATION 0\r\n"
                                     "EXTENSION 22 0\r\nИсправления\r\nCONFIGURATION 1\r\nMODULE 38 4\r\nОбщийМодуль.И.Модуль\r\n"
                                     "И\r\n\r\nDBCONFIGURATION 0\r\n",
     "EXTENSIONS 0\r\n"},
    {"MarkOtherThanZeroOrOne", "EXTENSION 22 0", "EXTENSION 22 2"},
    {"MarkMissing", "EXTENSION 22 0", "EXTENSION 22"},
    {"EmptyName", "EXTENSION 7 1\r\nAlpha_2\r\n", "EXTENSION 0 1\r\n\r\n"},
    {"NameThatIsNoIdentifier", "Alpha_2", "Alpha 2"},
    {"NameBeginningWithADigit", "Alpha_2", "2_Alpha"},
    {"DuplicateNameInOtherLetters", "EXTENSION 7 1\r\nAlpha_2\r\n", "EXTENSION 22 1\r\nИСПРАВЛЕНИЯ\r\n"},
    {"DuplicateModuleOfAnExtension", "DBCONFIGURATION 0\r\nEND", "DBCONFIGURATION 2\r\nMODULE 1 0\r\nA\r\n\r\nMODULE 1 0\r\na\r\n\r\nEND"},
    {"DatabaseConfigurationMissing", "И\r\n\r\nDBCONFIGURATION 0\r\n", "И\r\n\r\n"},
    {"BytesAfterTheEnd", "END\r\n", "END\r\nEXTENSIONS 1\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Changes, SimExtensionDamage, ::testing::ValuesIn(kExtensionDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& caseInfo) { return caseInfo.param.pszName; });

struct NameCase {
    const char* pszName;
    std::string strExtension;
    bool bValid;
};

class SimExtensionName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SimExtensionName, IsAnIdentifierOfThePlatform)
{
    EXPECT_EQ(designersim::IsExtensionName(GetParam().strExtension), GetParam().bValid);
}

// A name begins with a letter or an underscore, and digits may follow. The letters Ё and ё lie
// outside the run from А to я in code page 1251, and я is byte FF, negative where char is signed,
// so each has a row. The literal with \xA0 is split because the b after it would be read as a hex
// digit.
const NameCase kNameCases[] = {
    {"Cyrillic", "Исправления", true},
    {"YoInBothCases", "Ёлка_ёж", true},
    {"Latin", "Fixes", true},
    {"UnderscoreFirst", "_Fixes", true},
    {"DigitsAfterTheFirst", "Исправления2024", true},
    {"LastLetterOfThePage", "я", true},
    {"Empty", "", false},
    {"DigitFirst", "1Исправления", false},
    {"Blank", "Мои исправления", false},
    {"Dot", "Исправления.1", false},
    {"Slash", "a/b", false},
    {"Backslash", "a\\b", false},
    {"LineEnd", "a\r\nb", false},
    {"NoBreakSpace", "a\xA0" "b", false},
    {"OtherLetterOfThePage", "\xAA", false},  // Є of code page 1251 is no letter of a name here
};

INSTANTIATE_TEST_SUITE_P(Names, SimExtensionName, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& caseInfo) { return caseInfo.param.pszName; });

}  // namespace
