#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/Faults.h"
#include "project/IniFile.h"
#include "tests/support/TestSupport.h"

using namespace std::string_literals;
using testsupport::CTempDir;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

// The store as one readable text: "#" file comments, then every section with "[name]", its ";"
// comments and its "name=value" entries, one per line.
std::string Describe(const CIniFile& ini)
{
    std::string strText;
    for (const std::string& strComment : ini.GetFileComments())
        strText += "#" + strComment + "\n";
    for (unsigned i = 0; i < ini.GetSectionCount(); ++i) {
        strText += "[" + ini.GetSectionName(i) + "]\n";
        for (const std::string& strComment : ini.GetSection(i)->aComments)
            strText += ";" + strComment + "\n";
        for (unsigned j = 0; j < ini.GetEntryCount(i); ++j)
            strText += ini.GetEntryName(i, j) + "=" + ini.GetEntryValue(i, j, "?") + "\n";
    }
    return strText;
}

struct ReadCase {
    const char* pszName;
    std::string strBytes;
    std::string strStore;   // Describe() after Clear + Load
    bool bLoaded;
    std::string strStdout;
};

const ReadCase kReadCases[] = {
    {"CrLfWithBlankLinesBetweenSections", "[a]\r\nx=1\r\n\r\n\r\n[b]\r\ny=2\r\n\r\n", "[a]\nx=1\n[b]\ny=2\n", true, ""},
    {"LfOnlyReadsLikeCrLf", "[a]\nx=1\n\n[b]\ny=2\n", "[a]\nx=1\n[b]\ny=2\n", true, ""},
    {"LastLineWithoutLineEnd", "[s]\r\nk=v", "[s]\nk=v\n", true, ""},
    {"LastLineEndingInCrWithoutLf", "[s]\r\nk=v\r", "[s]\nk=v\n", true, ""},
    // Text-mode reading takes the CR of CR LF, the reader one more CR at the end of the line.
    {"TwoCrsBeforeLfBothGo", "[s]\r\nk=v\r\r\n", "[s]\nk=v\n", true, ""},
    // A lone CR ends a line, as in the platform's own profile functions.
    {"LoneCrInsideAValueEndsTheLine", "[s]\r\nk=a\rb=c\r\n", "[s]\nk=a\nb=c\n", true, ""},
    {"CrCrLfIsTwoLineEnds", "[a]\r\nx=1\r\n\r\r\ny=2\r\n", "[a]\nx=1\ny=2\n", true, ""},
    {"CrCrCrLfIsThreeLineEnds", "[a]\r\nx=1\r\n\r\r\r\ny=2\r\n", "[a]\nx=1\ny=2\n", true, ""},
    {"CrOnlyLineEnds", "[a]\rx=1\r\r[b]\ry=2\r", "[a]\nx=1\n[b]\ny=2\n", true, ""},
    {"MixedLineEnds", "[a]\nx=1\r\ny=2\rz=3\n\r[b]\rw=4", "[a]\nx=1\ny=2\nz=3\n[b]\nw=4\n", true, ""},
    {"CrOnlyFileStopsAtItsRejectedLine", "[a]\rx=1\rИмя=1\ry=2\r", "[a]\nx=1\n", false, "Failing on char -56\n"},
    {"CrOnlyFileWithATabLine", "[a]\rx=1\r\tk=v\r", "[a]\nx=1\n", false, "Failing on char 9\n"},
    {"TabLineStops", "[a]\r\nx=1\r\n\tk=v\r\ny=2\r\n", "[a]\nx=1\n", false, "Failing on char 9\n"},
    {"CyrillicLineStops", "[a]\r\nx=1\r\nИмя=1\r\ny=2\r\n", "[a]\nx=1\n", false, "Failing on char -56\n"},
    {"ByteC0PrintsMinus64", "[a]\r\n\xC0=1\r\n", "[a]\n", false, "Failing on char -64\n"},
    {"DelStops", "[a]\r\n\x7F" "k=1\r\n", "[a]\n", false, "Failing on char 127\n"},
    {"NulByteStops", "[a]\r\nx=1\r\n\0k=1\r\n"s, "[a]\nx=1\n", false, "Failing on char 0\n"},
    {"FirstLineRejectedLeavesNothing", "\tk=v\r\n[a]\r\n", "", false, "Failing on char 9\n"},
    {"LeadingBlanksBeforeHeaderAndTrailingText", "  [s] trailing\r\nk=v\r\n", "[s]\nk=v\n", true, ""},
    {"BytesBeforeTheBracketIgnored", "x[s]\r\nk=v\r\n", "[s]\nk=v\n", true, ""},
    {"LastClosingBracketEndsTheName", "[a]b]\r\nk=v\r\n", "[a]b]\nk=v\n", true, ""},
    {"BracketInsideHeaderBeatsEquals", "[a=b]\r\nk=v\r\n", "[a=b]\nk=v\n", true, ""},
    // A header with one bracket is rejected: the entries below it would land in the section above.
    {"HeaderWithoutClosingBracketStops", "[str1]\r\n1=А\r\n[str2\r\n1=Б\r\n", "[str1]\n1=А\n", false,
     "Failing on char 91\n"},
    {"HeaderWithoutClosingBracketAfterBlanksStops", "[s]\r\nk=v\r\n  [abc\r\nx=1\r\n", "[s]\nk=v\n", false,
     "Failing on char 91\n"},
    {"ClosingBracketBeforeTheOpeningStops", "[s]\r\n]abc[\r\nk=v\r\n", "[s]\n", false, "Failing on char 91\n"},
    {"LoneOpeningBracketStops", "[s]\r\n[\r\nk=v\r\n", "[s]\n", false, "Failing on char 91\n"},
    {"HeaderWithoutOpeningBracketStops", "[a]\r\nx=1\r\nstr2]\r\ny=2\r\n", "[a]\nx=1\n", false,
     "Failing on char 93\n"},
    {"LoneClosingBracketStops", "[s]\r\n]\r\nk=v\r\n", "[s]\n", false, "Failing on char 93\n"},
    {"HeaderTypoOnTheFirstLineLeavesNothing", "[values\r\nc_name=x\r\n", "", false, "Failing on char 91\n"},
    {"EmptyHeaderOpensTheEmptyName", "[]\r\nk=v\r\n", "[]\nk=v\n", true, ""},
    {"BracketsAfterTheEqualsAreValue", "[s]\r\nk=[v\r\nj=v]\r\n", "[s]\nk=[v\nj=v]\n", true, ""},
    {"BracketsInCommentsAreText", "[s]\r\n;[x\r\n#y]\r\nk=v\r\n", "[s]\n;[x\n;y]\nk=v\n", true, ""},
    {"ClosingBracketInAnEntryName", "[s]\r\nx]=1\r\n", "[s]\nx]=1\n", true, ""},
    {"ValueOfBackslashesOnly", "[s]\r\nk=\\\\\\\r\nj=\\\r\n", "[s]\nk=\\\\\\\nj=\\\n", true, ""},
    {"NameOfBackslashesOnly", "[s]\r\n\\\\=1\r\n", "[s]\n\\\\=1\n", true, ""},
    // The edges of the first byte's range: 0x20 and 0x7E start a line, 0x1F, 0x80 and 0xFF ("я",
    // the last letter of the page) stop the reading.
    {"SpaceIsTheFirstByteThatStarts", "[s]\r\n k=1\r\n", "[s]\n k=1\n", true, ""},
    {"TildeIsTheLastByteThatStarts", "[s]\r\n~k=1\r\n", "[s]\n~k=1\n", true, ""},
    {"Byte1FStops", "[s]\r\n\x1F" "k=1\r\n", "[s]\n", false, "Failing on char 31\n"},
    {"Byte80Stops", "[s]\r\n\x80k=1\r\n", "[s]\n", false, "Failing on char -128\n"},
    {"LastLetterOfThePageStops", "[s]\r\nk=1\r\nя=1\r\n", "[s]\nk=1\n", false, "Failing on char -1\n"},
    {"LastLetterOfThePageInAValueIsText", "[s]\r\nk=я\r\n", "[s]\nk=я\n", true, ""},
    {"EqualsAfterTheFirstBelongToTheValue", "[s]\r\na=b=c\r\n", "[s]\na=b=c\n", true, ""},
    {"EmptyNameAndEmptyValue", "[s]\r\n=v\r\nk=\r\n", "[s]\n=v\nk=\n", true, ""},
    {"NothingIsTrimmed", "[s]\r\na = b \r\n", "[s]\na = b \n", true, ""},
    {"BracketInValueIsText", "[s]\r\nk=[v]\r\n", "[s]\nk=[v]\n", true, ""},
    {"SemicolonBeforeEqualsMakesAComment", "[s]\r\na;b=c\r\n", "[s]\n;b=c\n", true, ""},
    {"HashCommentBeforeAnySectionIsAFileComment", "#x\r\n[s]\r\nk=v\r\n", "#x\n[s]\nk=v\n", true, ""},
    {"LinesWithoutMarkIgnored", "[s]\r\nplain text\r\nk=v\r\n", "[s]\nk=v\n", true, ""},
    {"EntryBeforeAnyHeaderGoesToTheEmptyName", "k=v\r\n[s]\r\nx=1\r\n", "[]\nk=v\n[s]\nx=1\n", true, ""},
    {"RepeatedHeaderFillsTheFirstSection", "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\n;note\r\n",
     "[S]\n;note\na=1\nc=3\n[T]\nb=2\n[S]\n", true, ""},
    {"RepeatedEntryLastValueWinsFirstNameStays", "[Values]\r\nKey=1\r\nx=2\r\n[values]\r\nKEY=3\r\n",
     "[Values]\nKey=3\nx=2\n[values]\n", true, ""},
    {"CyrillicNamesCompareByCase", "[Знач]\r\nk=1\r\n[знач]\r\nk=2\r\n", "[Знач]\nk=1\n[знач]\nk=2\n", true, ""},
    {"EmptyFile", "", "", false, ""},
    {"BlankLinesOnly", "\r\n\n\r\n", "", false, ""},
    {"CommentsOnlyStayAsFileComments", ";a\r\n#b\r\n", "#a\n#b\n", false, ""},
    {"IgnoredLinesOnly", "abc\r\nxyz", "", false, ""},
};

void PrintTo(const ReadCase& test, std::ostream* pStream)
{
    *pStream << test.pszName;
}

class IniReadTest : public ::testing::TestWithParam<ReadCase> {
protected:
    CTempDir m_dir{"iniread"};
};

TEST_P(IniReadTest, LoadGivesTheStoreResultAndDiagnostic)
{
    const ReadCase& test = GetParam();
    const std::string strPath = m_dir.File("p.ini");
    WriteBytes(strPath, test.strBytes);
    CIniFile ini(strPath);
    testing::internal::CaptureStdout();
    const bool bLoaded = ini.Load();
    const std::string strStdout = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bLoaded, test.bLoaded);
    EXPECT_EQ(Utf8(Describe(ini)), Utf8(test.strStore));
    EXPECT_EQ(strStdout, test.strStdout);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& paramInfo) { return std::string(paramInfo.param.pszName); });

TEST(IniLoad, MissingFileLeavesTheStoreUnchanged)
{
    CTempDir dir("inimissing");
    CIniFile ini(dir.File("none.ini"));
    ini.SetString("s", "k", "v", true);
    ini.AddFileComment("c");
    EXPECT_FALSE(ini.Load());
    EXPECT_EQ(Describe(ini), "#c\n[s]\nk=v\n");
}

TEST(IniLoad, AFailedReadLeavesTheStoreUnchanged)
{
    CTempDir dir("inireadfail");
    WriteBytes(dir.File("p.ini"), "[a]\r\nx=1\r\n");
    CIniFile ini(dir.File("p.ini"));
    ini.SetString("s", "k", "v", true);
    platform::faults::FailNthCall(platform::Operation::Read, 1);
    EXPECT_FALSE(ini.Load());
    platform::faults::Reset();
    EXPECT_EQ(Describe(ini), "[s]\nk=v\n");
}

// The flag of a load that stopped at a rejected line belongs to that load only: a later load of a
// file read in full, or one that cannot be opened, clears it.
TEST(IniLoad, RejectedLineFlagIsThatOfTheLastLoad)
{
    CTempDir dir("iniflag");
    WriteBytes(dir.File("bad.ini"), "[a]\r\n[b\r\n");
    WriteBytes(dir.File("good.ini"), "[a]\rx=1\r");
    CIniFile ini(dir.File("bad.ini"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ini.Load());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failing on char 91\n");
    EXPECT_TRUE(ini.StoppedAtRejectedLine());
    ini.SetPath(dir.File("good.ini"));
    ini.Clear();
    EXPECT_TRUE(ini.Load());
    EXPECT_FALSE(ini.StoppedAtRejectedLine());
    EXPECT_EQ(Describe(ini), "[a]\nx=1\n");

    ini.SetPath(dir.File("bad.ini"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ini.Load());
    testing::internal::GetCapturedStdout();
    ini.SetPath(dir.File("none.ini"));
    EXPECT_FALSE(ini.Load());
    EXPECT_FALSE(ini.StoppedAtRejectedLine());
}

TEST(IniLoad, LoadMergesIntoWhatTheStoreHolds)
{
    CTempDir dir("inimerge");
    // The current name starts empty: the entry lands in a new "" section, and the comment, whose
    // section does not exist although the store is not empty, is dropped.
    WriteBytes(dir.File("p.ini"), ";lost\r\nk=1\r\n[S]\r\nb=2\r\n");
    CIniFile ini(dir.File("p.ini"));
    ini.SetString("s", "a", "0", true);
    EXPECT_TRUE(ini.Load());
    EXPECT_EQ(Describe(ini), "[s]\na=0\nb=2\n[]\nk=1\n[S]\n");
}

TEST(IniLoad, ClearKeepsThePath)
{
    CTempDir dir("iniclear");
    WriteBytes(dir.File("p.ini"), "[a]\r\nx=1\r\n");
    CIniFile ini(dir.File("p.ini"));
    ini.SetString("old", "k", "v", true);
    ini.AddFileComment("c");
    ini.Clear();
    EXPECT_EQ(ini.GetSectionCount(), 0u);
    EXPECT_TRUE(ini.GetFileComments().empty());
    EXPECT_EQ(ini.GetPath(), dir.File("p.ini"));
    EXPECT_TRUE(ini.Load());
    EXPECT_EQ(Describe(ini), "[a]\nx=1\n");
}

// ---- writing ----

TEST(IniSave, GoldenBytes)
{
    struct SaveCase {
        const char* pszName;
        void (*fill)(CIniFile&);
        std::string strBytes;
    };
    const SaveCase cases[] = {
        {"EmptyStoreEmptyFile", [](CIniFile&) {}, ""},
        {"FileCommentsOnly",
         [](CIniFile& ini) {
             ini.AddFileComment("one");
             ini.AddFileComment("");
         },
         ";one\r\n;\r\n\r\n"},
        {"OneEntry", [](CIniFile& ini) { ini.SetString("values", "c_name", "Администратор", true); },
         "[values]\r\nc_name=Администратор\r\n\r\n"},
        {"CommentsComeBeforeEntries",
         [](CIniFile& ini) {
             ini.SetString("s", "k", "v", true);
             ini.AddSectionComment("s", "later comment");
             ini.AddFileComment("top");
         },
         ";top\r\n\r\n[s]\r\n;later comment\r\nk=v\r\n\r\n"},
        {"SectionsWithNothingAreSkipped",
         [](CIniFile& ini) {
             ini.AddSection("empty");
             ini.SetString("a", "k", "1", true);
             ini.AddSection("note");
             ini.AddSectionComment(2u, "only a comment");
         },
         "[a]\r\nk=1\r\n\r\n[note]\r\n;only a comment\r\n\r\n"},
        {"SectionEmptiedByDeleteEntryDisappears",
         [](CIniFile& ini) {
             ini.SetString("gone", "k", "1", true);
             ini.SetString("kept", "k", "2", true);
             ini.DeleteEntry("GONE", "K");
         },
         "[kept]\r\nk=2\r\n\r\n"},
        {"EmptyNameAndBytesUnchanged",
         [](CIniFile& ini) { ini.SetString("", "", "a = \xAE\t", true); },
         "[]\r\n=a = \xAE\t\r\n\r\n"},
    };
    for (const SaveCase& test : cases) {
        CTempDir dir("inisave");
        CIniFile ini(dir.File("out.ini"));
        test.fill(ini);
        EXPECT_TRUE(ini.Save()) << test.pszName;
        EXPECT_EQ(Utf8(ReadBytes(dir.File("out.ini"))), Utf8(test.strBytes)) << test.pszName;
    }
}

TEST(IniSave, ReadFileIsWrittenBackInTheStoreForm)
{
    CTempDir dir("iniround");
    WriteBytes(dir.File("p.ini"), "#x\n[S]\na=1\n[T]\nb = 2\n[s]\nc=3\n;c\nk=v\r\r\n");
    CIniFile ini(dir.File("p.ini"));
    ASSERT_TRUE(ini.Load());
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadBytes(dir.File("p.ini")), ";x\r\n\r\n[S]\r\n;c\r\na=1\r\nc=3\r\nk=v\r\n\r\n[T]\r\nb = 2\r\n\r\n");
}

TEST(IniSave, CrOnlyFileIsWrittenBackWithCrLf)
{
    CTempDir dir("inicronly");
    WriteBytes(dir.File("p.ini"), "[S]\ra=1\r\rb=\\\\\r;c\r[T]\rk=v");
    CIniFile ini(dir.File("p.ini"));
    ASSERT_TRUE(ini.Load());
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadBytes(dir.File("p.ini")), "[S]\r\n;c\r\na=1\r\nb=\\\\\r\n\r\n[T]\r\nk=v\r\n\r\n");
}

TEST(IniSave, ReplacesALongerFile)
{
    CTempDir dir("inireplace");
    WriteBytes(dir.File("p.ini"), std::string(1000, 'x'));
    CIniFile ini(dir.File("p.ini"));
    ini.SetString("s", "k", "v", true);
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(ReadBytes(dir.File("p.ini")), "[s]\r\nk=v\r\n\r\n");
}

TEST(IniSave, FileThatCannotBeCreatedGivesFalseAndStaysUntouched)
{
    CTempDir dir("inicreate");
    CIniFile missingDir(dir.File("no-such-dir\\p.ini"));
    missingDir.SetString("s", "k", "v", true);
    EXPECT_FALSE(missingDir.Save());
    EXPECT_FALSE(testsupport::Exists(dir.File("no-such-dir")));

    WriteBytes(dir.File("p.ini"), "original");
    CIniFile ini(dir.File("p.ini"));
    ini.SetString("s", "k", "v", true);
    platform::faults::FailNthCall(platform::Operation::Create, 1);
    EXPECT_FALSE(ini.Save());
    platform::faults::Reset();
    EXPECT_EQ(ReadBytes(dir.File("p.ini")), "original");
    EXPECT_EQ(Describe(ini), "[s]\nk=v\n");
}

// ---- operations ----

TEST(IniOperations, SetStringCreatesUpdatesOrRefuses)
{
    CIniFile ini;
    EXPECT_FALSE(ini.SetString("s", "k", "v", false));
    EXPECT_EQ(ini.GetSectionCount(), 0u);
    EXPECT_TRUE(ini.SetString("Sec", "Key", "1", true));
    EXPECT_FALSE(ini.SetString("sec", "other", "2", false));
    EXPECT_TRUE(ini.SetString("SEC", "KEY", "3", false));
    EXPECT_TRUE(ini.SetString("sec", "next", "4", true));
    EXPECT_EQ(Describe(ini), "[Sec]\nKey=3\nnext=4\n");
    EXPECT_EQ(ini.GetString("sEc", "kEy", "d"), "3");
}

TEST(IniOperations, LookupsOnMissingTargets)
{
    CIniFile ini;
    ini.SetString("s", "k", "v", true);
    EXPECT_EQ(ini.GetString("none", "k", "dflt"), "dflt");
    EXPECT_EQ(ini.GetString("s", "none", "dflt"), "dflt");
    EXPECT_EQ(ini.FindSection("none"), -1);
    EXPECT_EQ(ini.FindEntry(0, "none"), -1);
    EXPECT_EQ(ini.FindEntry(1, "k"), -1);
    EXPECT_EQ(ini.FindEntry(0, "K"), 0);
    EXPECT_EQ(ini.GetEntryName(0, 1), "");
    EXPECT_EQ(ini.GetEntryName(1, 0), "");
    EXPECT_EQ(ini.GetEntryValue(0, 1, "dflt"), "dflt");
    EXPECT_EQ(ini.GetEntryValue(1, 0, "dflt"), "dflt");
    EXPECT_EQ(ini.GetEntryValue(0, 0, "dflt"), "v");
    EXPECT_FALSE(ini.AddSectionComment(1u, "x"));
    EXPECT_FALSE(ini.AddSectionComment("none", "x"));
    EXPECT_EQ(Describe(ini), "[s]\nk=v\n");
}

TEST(IniOperations, AddSectionDoesNotCheckForDuplicatesAndLookupsTakeTheFirst)
{
    CIniFile ini;
    EXPECT_EQ(ini.AddSection("a"), 0u);
    EXPECT_EQ(ini.AddSection("A"), 1u);
    EXPECT_EQ(ini.FindSection("a"), 0);
    EXPECT_FALSE(ini.SetString("A", "k", "v", false));
    EXPECT_TRUE(ini.SetString("A", "k", "v", true));
    EXPECT_EQ(ini.GetEntryCount(0), 1u);
    EXPECT_EQ(ini.GetEntryCount(1), 0u);
}

TEST(IniOperations, DeleteEntryKeepsTheSection)
{
    CIniFile ini;
    ini.SetString("s", "a", "1", true);
    ini.SetString("s", "b", "2", true);
    EXPECT_FALSE(ini.DeleteEntry("none", "a"));
    EXPECT_FALSE(ini.DeleteEntry("s", "none"));
    EXPECT_TRUE(ini.DeleteEntry("S", "A"));
    EXPECT_EQ(Describe(ini), "[s]\nb=2\n");
    EXPECT_TRUE(ini.DeleteEntry("s", "b"));
    EXPECT_EQ(ini.GetSectionCount(), 1u);
    EXPECT_EQ(ini.FindSection("s"), 0);
}

TEST(IniOperations, GetIntParsesLikeTheRunTime)
{
    struct IntCase {
        const char* pszStored;  // null: no entry
        int nDefault;
        int nExpected;
    };
    const IntCase cases[] = {
        {"12abc", 0, 12},  {nullptr, 5, 5},         {"", 5, 0},           {"abc", 5, 0},
        {"  -7", 0, -7},   {"\t\r\n\v\f 42", 0, 42}, {"+3", 0, 3},         {"- 4", 9, 0},
        {"007", 0, 7},     {"1 2", 0, 1},           {"2147483647", 0, INT_MAX},
        {"-2147483648", 0, INT_MIN},                {"99999999999999999999", 0, INT_MAX},
        {"-99999999999999999999", 0, INT_MIN},      {nullptr, -12, -12},
    };
    for (const IntCase& test : cases) {
        CIniFile ini;
        ini.AddSection("values");
        if (test.pszStored != nullptr)
            ini.SetString("values", "b", test.pszStored, true);
        EXPECT_EQ(ini.GetInt("VALUES", "B", test.nDefault), test.nExpected)
            << (test.pszStored ? test.pszStored : "(missing)");
    }
}

TEST(IniOperations, SetIntWritesPlainDecimal)
{
    CIniFile ini;
    const std::pair<int, const char*> cases[] = {{0, "0"}, {7, "7"}, {-15, "-15"}, {INT_MIN, "-2147483648"}};
    for (const auto& [nValue, pszText] : cases) {
        EXPECT_TRUE(ini.SetInt("s", "k", nValue));
        EXPECT_EQ(ini.GetString("s", "k", "?"), pszText);
    }
}

TEST(IniOperations, FoldCaseFoldsLatinLettersOnly)
{
    CIniFile ini;
    EXPECT_EQ(ini.FoldCase("AZaz@[`{09_"), "azaz@[`{09_");
    EXPECT_EQ(ini.FoldCase("ЗНАЧЕНИЯ Ёё"), "ЗНАЧЕНИЯ Ёё");
    ini.SetString("Значения", "k", "v", true);
    EXPECT_EQ(ini.FindSection("Значения"), 0);
    EXPECT_EQ(ini.FindSection("значения"), -1);
    ini.SetString("Values", "k", "v", true);
    EXPECT_EQ(ini.FindSection("values"), 1);
}

}  // namespace
