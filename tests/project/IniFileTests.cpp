/*
 * Tests CIniFile from three sides: what Load makes of raw bytes, what bytes Save writes, and how
 * lookups and changes behave in memory. The loading and in-memory tests mostly flatten the store
 * with Describe and compare one string, while the saving tests compare file bytes. For large
 * sections a second store, built on plain linear scans, receives the same changes as CIniFile and
 * must give the same answers. Tests that arm a read or create failure disarm it before they end,
 * so that it does not reach the next test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
        // Comments come out ahead of the entries wherever they stood in the file. In the row
        // RepeatedHeaderFillsTheFirstSection the line ";note" is read last, yet it is shown
        // directly under the first [S].
        for (const std::string& strComment : ini.GetSection(i)->aComments)
            strText += ";" + strComment + "\n";
        // The "?" is what GetEntryValue gives back for an entry it does not find, so it would show
        // here if the count and the values disagreed.
        for (unsigned j = 0; j < ini.GetEntryCount(i); ++j)
            strText += ini.GetEntryName(i, j) + "=" + ini.GetEntryValue(i, j, "?") + "\n";
    }
    return strText;
}

struct ReadCase {
    const char* pszName;
    std::string strBytes;
    std::string strStore;   // Describe() after Clear + Load
    // False has two causes in the table: a line was rejected, or the reading ended without a
    // single section. In the second case strStdout is empty, as in CommentsOnlyStayAsFileComments.
    bool bLoaded;
    // The rejected character is printed as a signed number, so bytes from 0x80 up come out
    // negative: 0xC0 is 192, and 192 - 256 = -64. A header with a missing bracket reports the
    // bracket it does have, 91 for "[" and 93 for "]".
    std::string strStdout;
};

// The rows fix which mark in a line wins: "[a=b]" is a header but "k=[v]" an entry, "a;b=c" leaves
// the comment "b=c", and "[a]b]" opens a section named "a]b". A rejected line ends the reading but
// keeps what came before it, so TabLineStops has x=1 and not y=2. The row with a NUL byte needs
// the s suffix, because a std::string made from the plain literal would end at that byte.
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

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failing row would be printed as a dump of the bytes of the struct.
void PrintTo(const ReadCase& test, std::ostream* pStream)
{
    *pStream << test.pszName;
}

// GoogleTest builds a new fixture for each row, so the p.ini of one row is not written into the
// m_dir object of another.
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
    // The capture encloses Load alone and ends before the first check, so that failure messages of
    // the checks are not swallowed. GoogleTest allows one capture of a stream at a time, which is
    // why each start needs its matching GetCapturedStdout.
    testing::internal::CaptureStdout();
    const bool bLoaded = ini.Load();
    const std::string strStdout = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bLoaded, test.bLoaded);
    // Both sides are converted in the same way, which keeps Cyrillic text readable in a failure
    // message.
    EXPECT_EQ(Utf8(Describe(ini)), Utf8(test.strStore));
    EXPECT_EQ(strStdout, test.strStdout);
}

// The case name becomes part of the test name, so a new row needs a unique pszName made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& paramInfo) { return std::string(paramInfo.param.pszName); });

TEST(IniLoad, MissingFileLeavesTheStoreUnchanged)
{
    CTempDir dir("inimissing");
    CIniFile ini(dir.File("none.ini"));
    // The store is filled first, since on an empty one "unchanged" could not be told from
    // "cleared".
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
    // Armed directly before Load, after the file has been written, so that the first read to be
    // counted is one made by Load. The file holds [a] and the store [s], so even a partly merged
    // file would show in the final text.
    platform::faults::FailNthCall(platform::Operation::Read, 1);
    EXPECT_FALSE(ini.Load());
    // The check above is an EXPECT and not an ASSERT, so this line is reached even when it fails
    // and the failure does not stay armed for later tests.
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
    // One object goes through all four loads and only its path changes. The flag therefore has to
    // be cleared by Load itself; a new object for each file would hide a flag that sticks.
    CIniFile ini(dir.File("bad.ini"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ini.Load());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failing on char 91\n");
    EXPECT_TRUE(ini.StoppedAtRejectedLine());
    ini.SetPath(dir.File("good.ini"));
    // The rejected load left its [a] in the store. Without this call the next load would merge
    // into it and append its own header as a second, empty [a], giving "[a]\nx=1\n[a]\n".
    ini.Clear();
    EXPECT_TRUE(ini.Load());
    EXPECT_FALSE(ini.StoppedAtRejectedLine());
    EXPECT_EQ(Describe(ini), "[a]\nx=1\n");

    // The flag is raised once more, because after the good load it is already down and the missing
    // file below would have nothing to clear.
    ini.SetPath(dir.File("bad.ini"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ini.Load());
    // Called just to end the capture; the message itself was compared above.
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
    // The header [S] is appended as a section of its own, but b=2 is stored by name, and the
    // lookup ignores case and takes the first match, [s]. The repeated section therefore stays
    // empty. The "" section stands between them because k=1 was read before the header.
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
    // Clear empties sections and file comments but leaves the path, so the Load that follows needs
    // no SetPath. Its result holds nothing of "old" or "c".
    EXPECT_EQ(ini.GetPath(), dir.File("p.ini"));
    EXPECT_TRUE(ini.Load());
    EXPECT_EQ(Describe(ini), "[a]\nx=1\n");
}

// ---- writing ----

TEST(IniSave, GoldenBytes)
{
    struct SaveCase {
        const char* pszName;
        // A plain function pointer, so the lambdas in the table cannot capture anything; all they
        // work on is the store they are given.
        void (*fill)(CIniFile&);
        std::string strBytes;
    };
    // The expected bytes show the form Save writes: file comments as ";" lines closed by a blank
    // line, then for each section its header, its comments, its entries and another blank line. A
    // section with neither comments nor entries is left out, while a comment alone is enough to
    // keep one.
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
             // Index 2 is "note": "empty" took 0 when it was added and "a" took 1. Sections that
             // will not be written still count.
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
        // A new folder for each row, so that the bytes read back come from this row's Save.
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
    // The "#x" line comes back as ";x". The third header matches [S] without regard to case, so
    // c=3, the comment and k=v join the first section, and the empty repeat is not written. The
    // blanks in "b = 2" survive, while both CRs at the very end give way to one CR LF.
    WriteBytes(dir.File("p.ini"), "#x\n[S]\na=1\n[T]\nb = 2\n[s]\nc=3\n;c\nk=v\r\r\n");
    CIniFile ini(dir.File("p.ini"));
    ASSERT_TRUE(ini.Load());
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadBytes(dir.File("p.ini")), ";x\r\n\r\n[S]\r\n;c\r\na=1\r\nc=3\r\nk=v\r\n\r\n[T]\r\nb = 2\r\n\r\n");
}

TEST(IniSave, CrOnlyFileIsWrittenBackWithCrLf)
{
    CTempDir dir("inicronly");
    // The double CR is a blank line and does not close the section, so b still belongs to [S]. Its
    // value is two backslashes directly before the line end, and neither may be lost or join the
    // next line.
    WriteBytes(dir.File("p.ini"), "[S]\ra=1\r\rb=\\\\\r;c\r[T]\rk=v");
    CIniFile ini(dir.File("p.ini"));
    ASSERT_TRUE(ini.Load());
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadBytes(dir.File("p.ini")), "[S]\r\n;c\r\na=1\r\nb=\\\\\r\n\r\n[T]\r\nk=v\r\n\r\n");
}

TEST(IniSave, ReplacesALongerFile)
{
    CTempDir dir("inireplace");
    // The new content is just 12 bytes, so an overwrite that failed to shorten the file would
    // leave a tail of x's. The old bytes are not loaded first, so they play no part in the result.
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
    // Save does not make the missing folder; it fails and leaves the disk as it was.
    EXPECT_FALSE(testsupport::Exists(dir.File("no-such-dir")));

    WriteBytes(dir.File("p.ini"), "original");
    CIniFile ini(dir.File("p.ini"));
    ini.SetString("s", "k", "v", true);
    // The second half has a folder that exists and a file with known bytes, and makes the creation
    // itself fail. Neither the old file nor the store may change, so the caller can try to save
    // again.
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
    // With bCreate false a missing section is refused and not even an empty one is left behind.
    // The same flag refuses a missing entry in a section that exists, but it does not stand in the
    // way of an update.
    EXPECT_FALSE(ini.SetString("s", "k", "v", false));
    EXPECT_EQ(ini.GetSectionCount(), 0u);
    EXPECT_TRUE(ini.SetString("Sec", "Key", "1", true));
    EXPECT_FALSE(ini.SetString("sec", "other", "2", false));
    EXPECT_TRUE(ini.SetString("SEC", "KEY", "3", false));
    EXPECT_TRUE(ini.SetString("sec", "next", "4", true));
    // The spelling of the first write stays: "SEC" and "KEY" changed the value to 3 but not the
    // names.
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
    // Index 1 is one past the last section. Indexes out of range are answered like names that do
    // not exist: -1, an empty name or the caller's default.
    EXPECT_EQ(ini.FindEntry(1, "k"), -1);
    EXPECT_EQ(ini.FindEntry(0, "K"), 0);
    EXPECT_EQ(ini.GetEntryName(0, 1), "");
    EXPECT_EQ(ini.GetEntryName(1, 0), "");
    EXPECT_EQ(ini.GetEntryValue(0, 1, "dflt"), "dflt");
    EXPECT_EQ(ini.GetEntryValue(1, 0, "dflt"), "dflt");
    EXPECT_EQ(ini.GetEntryValue(0, 0, "dflt"), "v");
    // The argument type picks the overload: an unsigned value is a section index, a text is a
    // section name. Neither form creates the section it misses.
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
    // "A" finds section 0, the first match without regard to case, even though section 1 is
    // spelled exactly so. Section 0 has no entry "k", so the call is refused; with bCreate true
    // the entry lands there as well.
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
    // Deleting the last entry leaves an empty section that keeps its index. It is Save that leaves
    // such a section out of the file.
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
    // Leading white space is skipped, one sign is accepted, and digits are read up to the first
    // other character, so "12abc" gives 12 and "- 4" gives 0. Numbers too large for an int end at
    // INT_MAX or INT_MIN. The default is for a missing entry and not for bad text: "abc" with
    // default 5 gives 0.
    const IntCase cases[] = {
        {"12abc", 0, 12},  {nullptr, 5, 5},         {"", 5, 0},           {"abc", 5, 0},
        {"  -7", 0, -7},   {"\t\r\n\v\f 42", 0, 42}, {"+3", 0, 3},         {"- 4", 9, 0},
        {"007", 0, 7},     {"1 2", 0, 1},           {"2147483647", 0, INT_MAX},
        {"-2147483648", 0, INT_MIN},                {"99999999999999999999", 0, INT_MAX},
        {"-99999999999999999999", 0, INT_MIN},      {nullptr, -12, -12},
    };
    for (const IntCase& test : cases) {
        CIniFile ini;
        // The section exists in every row, so a null pszStored tests a missing entry and not a
        // missing section.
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
    // INT_MIN is the one int whose negation does not fit in an int, so a conversion that first
    // drops the sign would go wrong here.
    const std::pair<int, const char*> cases[] = {{0, "0"}, {7, "7"}, {-15, "-15"}, {INT_MIN, "-2147483648"}};
    for (const auto& [nValue, pszText] : cases) {
        // The first pass creates section and entry, and the later ones must update that same
        // entry, since the store is shared by all passes.
        EXPECT_TRUE(ini.SetInt("s", "k", nValue));
        EXPECT_EQ(ini.GetString("s", "k", "?"), pszText);
    }
}

TEST(IniOperations, FoldCaseFoldsLatinLettersOnly)
{
    CIniFile ini;
    // "@" and "[" are the neighbours of A to Z, "`" and "{" those of a to z. A range too wide by
    // one would turn "[" (0x5B) into "{" (0x7B), as the capitals are moved by 0x20.
    EXPECT_EQ(ini.FoldCase("AZaz@[`{09_"), "azaz@[`{09_");
    EXPECT_EQ(ini.FoldCase("ЗНАЧЕНИЯ Ёё"), "ЗНАЧЕНИЯ Ёё");
    ini.SetString("Значения", "k", "v", true);
    EXPECT_EQ(ini.FindSection("Значения"), 0);
    // A Cyrillic name in another case is another name, which is also why "Values" below becomes
    // section 1.
    EXPECT_EQ(ini.FindSection("значения"), -1);
    ini.SetString("Values", "k", "v", true);
    EXPECT_EQ(ini.FindSection("values"), 1);
}

// ---- many entries ----
//
// Projects hold as many entries a section as they have tasks; the rules of names hold at any size.

// FoldCase as the rules state it, written out here so the store is checked against the rule and
// not against itself: Latin capitals become small letters, every other byte stays.
std::string FoldLatin(std::string strText)
{
    for (char& ch : strText) {
        // Cyrillic bytes lie above 0x7F. As signed chars they are below 'A', as unsigned ones
        // above 'Z', so they fail the test either way and stay as they are.
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch + 0x20);
    }
    return strText;
}

// The store as the rules describe it, by plain scans: sections and entries in file order, the
// first of a name found, a repeated entry updating the first.
struct PlainStore {
    struct Section {
        std::string strName;
        std::vector<std::pair<std::string, std::string>> aEntries;
        // Runs parallel to aEntries: the name at index j is the folded form of the entry at index
        // j. SetString and DeleteEntry change both lists together. Keeping the folded names spares
        // FindEntry from folding thousands of them on each scan.
        std::vector<std::string> aFolded;  // of the entry names, in their order
    };
    std::vector<Section> aSections;

    long FindSection(const std::string& strName) const
    {
        for (std::size_t i = 0; i < aSections.size(); ++i) {
            if (FoldLatin(aSections[i].strName) == FoldLatin(strName))
                return static_cast<long>(i);
        }
        return -1;
    }
    long FindEntry(long iSection, const std::string& strName) const
    {
        // Takes the -1 of FindSection as it comes, so callers can pass the result of one search
        // straight into the other.
        if (iSection < 0)
            return -1;
        const auto& aFolded = aSections[static_cast<std::size_t>(iSection)].aFolded;
        const std::string strFolded = FoldLatin(strName);
        for (std::size_t j = 0; j < aFolded.size(); ++j) {
            if (aFolded[j] == strFolded)
                return static_cast<long>(j);
        }
        return -1;
    }
    bool SetString(const std::string& strSection, const std::string& strName, const std::string& strValue, bool bCreate)
    {
        long iSection = FindSection(strSection);
        if (iSection < 0) {
            if (!bCreate)
                return false;
            aSections.push_back({strSection, {}, {}});
            iSection = static_cast<long>(aSections.size() - 1);
        }
        // Taken after the push_back above, which can move all sections and would leave an earlier
        // reference dangling.
        auto& aEntries = aSections[static_cast<std::size_t>(iSection)].aEntries;
        const long iEntry = FindEntry(iSection, strName);
        if (iEntry >= 0) {
            // Just the value is replaced; the entry keeps its place and the spelling it was
            // created with.
            aEntries[static_cast<std::size_t>(iEntry)].second = strValue;
            return true;
        }
        if (!bCreate)
            return false;
        aEntries.emplace_back(strName, strValue);
        aSections[static_cast<std::size_t>(iSection)].aFolded.push_back(FoldLatin(strName));
        return true;
    }
    bool DeleteEntry(const std::string& strSection, const std::string& strName)
    {
        const long iSection = FindSection(strSection);
        const long iEntry = FindEntry(iSection, strName);
        // Covers a missing section as well, because FindEntry answers -1 for a negative section
        // index.
        if (iEntry < 0)
            return false;
        Section& section = aSections[static_cast<std::size_t>(iSection)];
        section.aEntries.erase(section.aEntries.begin() + iEntry);
        section.aFolded.erase(section.aFolded.begin() + iEntry);
        return true;
    }
    // What Save writes for it.
    std::string Bytes() const
    {
        std::string strText;
        for (const Section& section : aSections) {
            // Comments are not modelled, so a section without entries has nothing to write here.
            // The comparison with Save holds as long as the test adds no comments to the real
            // store.
            if (section.aEntries.empty())
                continue;
            strText += "[" + section.strName + "]\r\n";
            for (const auto& entry : section.aEntries)
                strText += entry.first + "=" + entry.second + "\r\n";
            strText += "\r\n";
        }
        return strText;
    }
};

std::string Saved(CIniFile& ini, const CTempDir& dir)
{
    // The store keeps this path afterwards. Save is checked with EXPECT because a function that
    // returns a value cannot use the ASSERT macros.
    ini.SetPath(dir.File("many.ini"));
    EXPECT_TRUE(ini.Save());
    return ReadBytes(dir.File("many.ini"));
}

// Names that compare equal in some forms and not in others: Latin letters in either case, Cyrillic
// ones (never folded) in either case, digits only.
std::string NameForm(int nName, int nForm)
{
    const std::string strNumber = std::to_string(nName);
    // Forms 1 to 3 fold to the same name, while the other three stay apart. One number therefore
    // gives four different names, for instance 12, task12 and the two Cyrillic spellings.
    switch (nForm % 6) {
    case 0: return strNumber;
    case 1: return "task" + strNumber;
    case 2: return "TASK" + strNumber;
    case 3: return "TaSk" + strNumber;
    case 4: return "Задание" + strNumber;
    default: return "ЗАДАНИЕ" + strNumber;
    }
}

TEST(IniManyEntries, EveryOperationAgreesWithThePlainRules)
{
    // Long runs of changes on sections of thousands of entries, with names in several forms,
    // sections repeated in another case, entries removed and added again; after each step the store
    // answers as the plain scans do, and at the end it saves the same bytes.
    const char* const aSectionNames[] = {"file", "FILE", "str1", "Str1", "Значения", "ЗНАЧЕНИЯ", "check"};
    // 2500 numbers with four distinct names each allow 10000 entries in a section. That is few
    // enough for 60000 steps to meet the same names again, so updates and deletions often find
    // something.
    constexpr int kNames = 2500;
    CIniFile ini;
    PlainStore plain;
    // A fixed seed lets a failure come back at the same step when the same build is run again.
    std::mt19937 random(20261222);
    auto pick = [&random](int nBelow) { return static_cast<int>(random() % static_cast<unsigned>(nBelow)); };

    for (int nStep = 0; nStep < 60000; ++nStep) {
        // The seven spellings stand for five sections: "file" and "FILE" fold together, as do
        // "str1" and "Str1", but the two Cyrillic ones do not.
        const std::string strSection = aSectionNames[pick(7)];
        const std::string strName = NameForm(pick(kNames), pick(6));
        // The step number makes each value unique, so a value left over from an earlier write
        // cannot pass for the current one.
        const std::string strValue = "v" + std::to_string(nStep);
        const int nKind = pick(100);
        // Out of 100 draws, 0 to 49 set a value with leave to create, 50 to 54 set one without it,
        // and 55 to 84 delete. Draw 85 adds a repeated section one time in ten, about 60 times in
        // the whole run. Everything else compares lookups. The ASSERTs stop at the first
        // difference, since all later steps would build on it.
        if (nKind < 55) {
            const bool bCreate = nKind < 50;
            ASSERT_EQ(ini.SetString(strSection, strName, strValue, bCreate),
                      plain.SetString(strSection, strName, strValue, bCreate))
                << "step " << nStep;
        } else if (nKind < 85) {
            ASSERT_EQ(ini.DeleteEntry(strSection, strName), plain.DeleteEntry(strSection, strName)) << "step " << nStep;
        } else if (nKind < 86 && pick(10) == 0) {
            // A section of a name already there is added and never found.
            ini.AddSection(strSection);
            plain.aSections.push_back({strSection, {}, {}});
        } else {
            const long iSection = plain.FindSection(strSection);
            ASSERT_EQ(ini.FindSection(strSection), iSection) << "step " << nStep;
            // A section that was not found has no index to ask with: -1 turned into an unsigned
            // value would be a huge one.
            if (iSection >= 0) {
                ASSERT_EQ(ini.FindEntry(static_cast<unsigned>(iSection), strName), plain.FindEntry(iSection, strName))
                    << "step " << nStep << ": " << Utf8(strName);
            }
            // "none" cannot be a stored value, as those start with "v", so it stands safely for a
            // missing entry on both sides.
            std::string strWanted = "none";
            if (const long iEntry = plain.FindEntry(iSection, strName); iEntry >= 0)
                strWanted = plain.aSections[static_cast<std::size_t>(iSection)].aEntries[static_cast<std::size_t>(iEntry)].second;
            ASSERT_EQ(ini.GetString(strSection, strName, "none"), strWanted) << "step " << nStep;
        }
    }

    // Every name in every form, in every section, and each section's entries in their order.
    ASSERT_EQ(ini.GetSectionCount(), plain.aSections.size());
    for (unsigned i = 0; i < ini.GetSectionCount(); ++i) {
        const auto& aEntries = plain.aSections[i].aEntries;
        ASSERT_EQ(ini.GetSectionName(i), plain.aSections[i].strName);
        ASSERT_EQ(ini.GetEntryCount(i), aEntries.size()) << "section " << i;
        for (unsigned j = 0; j < aEntries.size(); ++j) {
            ASSERT_EQ(ini.GetEntryName(i, j), aEntries[j].first) << i << ", " << j;
            ASSERT_EQ(ini.GetEntryValue(i, j, "?"), aEntries[j].second) << i << ", " << j;
        }
        // Asks for 15000 names in every section, including the repeated ones that no lookup by
        // name reaches. Names that are absent must give -1 on both sides, so entries that were
        // deleted but can still be found would show up here.
        for (int nName = 0; nName < kNames; ++nName) {
            for (int nForm = 0; nForm < 6; ++nForm) {
                ASSERT_EQ(ini.FindEntry(i, NameForm(nName, nForm)), plain.FindEntry(i, NameForm(nName, nForm)))
                    << "section " << i << ": " << Utf8(NameForm(nName, nForm));
            }
        }
    }
    CTempDir dir("inimany");
    EXPECT_EQ(Saved(ini, dir), plain.Bytes());
}

// A project of many tasks, and what the rules say of single changes in it.
TEST(IniManyEntries, RulesHoldInSectionsOfManyEntries)
{
    constexpr int kTasks = 20000;
    // The order of the calls fixes the indexes used in the checks below: "header" is section 0,
    // "file" 1 and "check" 2. Within "file" and "check", task n stands at index n - 1.
    auto fill = [](CIniFile& ini) {
        ini.SetString("header", "ver", "1.0.0.1", true);
        for (int n = 1; n <= kTasks; ++n)
            ini.SetString("file", "Task" + std::to_string(n), "f" + std::to_string(n), true);
        for (int n = 1; n <= kTasks; ++n)
            ini.SetInt("check", "Task" + std::to_string(n), n % 2);
    };
    // Each case applies its change to a freshly filled store and then states what must hold. The
    // folder is handed to the checks because some of them save the store.
    struct RuleCase {
        const char* pszName;
        std::function<void(CIniFile&)> change;
        std::function<void(CIniFile&, const CTempDir&)> check;
    };
    const RuleCase cases[] = {
        {"AnEntryWrittenInAnotherCaseUpdatesTheFirstKeepingItsNameAndPlace",
         [](CIniFile& ini) { EXPECT_TRUE(ini.SetString("FILE", "TASK12345", "new", false)); },
         [](CIniFile& ini, const CTempDir&) {
             EXPECT_EQ(ini.GetEntryCount(1), static_cast<unsigned>(kTasks));
             // Task12345 was the 12345th entry added, hence index 12344. An unchanged count
             // together with the old spelling shows that the entry was updated and not added.
             EXPECT_EQ(ini.FindEntry(1, "tAsK12345"), 12344);
             EXPECT_EQ(ini.GetEntryName(1, 12344), "Task12345");
             EXPECT_EQ(ini.GetEntryValue(1, 12344, "?"), "new");
         }},
        {"ADeletedEntryIsGoneAndThoseAfterItAreFoundAtTheirNewPlaces",
         [](CIniFile& ini) { EXPECT_TRUE(ini.DeleteEntry("file", "task7")); },
         [](CIniFile& ini, const CTempDir&) {
             EXPECT_EQ(ini.FindEntry(1, "Task7"), -1);
             EXPECT_EQ(ini.GetString("file", "TASK7", "none"), "none");
             // Entries before the gap stay put, so Task6 is still at 5. Those after it move up by
             // one: Task8 goes from 7 to 6 and Task20000 from 19999 to 19998.
             EXPECT_EQ(ini.FindEntry(1, "Task6"), 5);
             EXPECT_EQ(ini.FindEntry(1, "Task8"), 6);
             EXPECT_EQ(ini.FindEntry(1, "task20000"), kTasks - 2);
             EXPECT_EQ(ini.GetString("file", "Task20000", "none"), "f20000");
             EXPECT_EQ(ini.FindEntry(2, "Task7"), 6) << "the other sections are untouched";
         }},
        {"AnEntryAddedAgainAfterItsDeletionGoesToTheEndUnderItsNewName",
         [](CIniFile& ini) {
             EXPECT_TRUE(ini.DeleteEntry("file", "Task1"));
             EXPECT_FALSE(ini.SetString("file", "TASK1", "again", false)) << "gone, not created without leave";
             EXPECT_TRUE(ini.SetString("file", "TASK1", "again", true));
         },
         [](CIniFile& ini, const CTempDir&) {
             // One entry removed and one added gives the old count again, but the order has
             // changed: Task2 is now first, and the new TASK1 is last at index 19999.
             EXPECT_EQ(ini.GetEntryCount(1), static_cast<unsigned>(kTasks));
             EXPECT_EQ(ini.FindEntry(1, "task1"), kTasks - 1);
             EXPECT_EQ(ini.GetEntryName(1, kTasks - 1), "TASK1");
             EXPECT_EQ(ini.GetEntryName(1, 0), "Task2");
             EXPECT_EQ(ini.FindEntry(1, "Task2"), 0);
         }},
        {"ARepeatedSectionIsNeverFoundEvenWhenTheFirstIsEmptied",
         [](CIniFile& ini) {
             // Index 3 follows the three sections made by fill. The loop below deletes from the
             // last entry to the first, so each deletion takes the end of the list, and the empty
             // first section must still win over this repeat.
             EXPECT_EQ(ini.AddSection("File"), 3u);
             for (int n = kTasks; n >= 1; --n)
                 ASSERT_TRUE(ini.DeleteEntry("FILE", "task" + std::to_string(n)));
             EXPECT_TRUE(ini.SetString("fILE", "Task3", "first", true));
         },
         [](CIniFile& ini, const CTempDir&) {
             EXPECT_EQ(ini.FindSection("file"), 1);
             EXPECT_EQ(ini.GetEntryCount(1), 1u);
             EXPECT_EQ(ini.GetEntryCount(3), 0u);
             EXPECT_EQ(ini.GetString("File", "TASK3", "none"), "first");
         }},
        {"AnEmptiedSectionIsNotWrittenAndComesBackAtItsPlace",
         [](CIniFile& ini) {
             for (int n = kTasks; n >= 1; --n)
                 ASSERT_TRUE(ini.DeleteEntry("file", "Task" + std::to_string(n)));
         },
         [](CIniFile& ini, const CTempDir& dir) {
             const std::string strBytes = Saved(ini, dir);
             EXPECT_EQ(strBytes.find("[file]"), std::string::npos);
             // The 32 bytes are 25 for the header section with its blank line and 7 for "[check]",
             // so nothing at all stands between the two.
             EXPECT_EQ(strBytes.substr(0, 32), "[header]\r\nver=1.0.0.1\r\n\r\n[check]");
             EXPECT_TRUE(ini.SetString("FILE", "task9", "back", true));
             // The emptied section kept index 1 in memory, so its new entry is written between the
             // other two sections and not after them. The 56 bytes end with the header line of
             // "check".
             EXPECT_EQ(Saved(ini, dir).substr(0, 56), "[header]\r\nver=1.0.0.1\r\n\r\n[file]\r\ntask9=back\r\n\r\n[check]\r\n");
         }},
        {"SaveKeepsTheOrderThroughManyChanges",
         [](CIniFile& ini) {
             // Every third task is deleted, then every even one is set. Task4 is updated where it
             // stands, Task6 was deleted and returns at the end as TASK6, Task9 stays away and
             // Task5 keeps its first value.
             for (int n = 3; n <= kTasks; n += 3)
                 ASSERT_TRUE(ini.DeleteEntry("file", "task" + std::to_string(n)));
             for (int n = 2; n <= kTasks; n += 2)
                 ini.SetString("FILE", "TASK" + std::to_string(n), "u" + std::to_string(n), true);
             ini.SetString("File", "Новое", "n", true);
         },
         [](CIniFile& ini, const CTempDir& dir) {
             std::string strExpected = "[header]\r\nver=1.0.0.1\r\n\r\n[file]\r\n";
             for (int n = 1; n <= kTasks; ++n) {
                 // What was left in place keeps its first spelling, even where the value was
                 // written through "TASK"; the "u" marks those updated values.
                 if (n % 3 != 0)
                     strExpected += "Task" + std::to_string(n) + "=" + (n % 2 == 0 ? "u" : "f") + std::to_string(n) + "\r\n";
             }
             // The deleted ones among those set again come back at the end, under the name they were set with.
             for (int n = 6; n <= kTasks; n += 6)
                 strExpected += "TASK" + std::to_string(n) + "=u" + std::to_string(n) + "\r\n";
             strExpected += "Новое=n\r\n\r\n[check]\r\n";
             for (int n = 1; n <= kTasks; ++n)
                 strExpected += "Task" + std::to_string(n) + "=" + std::to_string(n % 2) + "\r\n";
             strExpected += "\r\n";
             EXPECT_EQ(Saved(ini, dir), strExpected);
         }},
        {"ClearForgetsEveryName",
         [](CIniFile& ini) {
             ini.Clear();
             ini.SetString("check", "Task5", "1", true);
         },
         [](CIniFile& ini, const CTempDir&) {
             EXPECT_EQ(ini.FindSection("file"), -1);
             EXPECT_EQ(ini.FindSection("CHECK"), 0);
             EXPECT_EQ(ini.FindEntry(0, "task5"), 0);
             EXPECT_EQ(ini.FindEntry(0, "task6"), -1);
             // "ver" was entry 0 of section 0 before the clearing, and the new "check" has taken
             // that index. A lookup table left over for section 0 would still find the name.
             EXPECT_EQ(ini.FindEntry(0, "ver"), -1) << "nothing of the first section before the clearing";
         }},
    };
    for (const RuleCase& test : cases) {
        // Adds the case name to every failure raised inside the lambdas, whose own messages do not
        // tell which case was running.
        SCOPED_TRACE(test.pszName);
        CTempDir dir("inirules");
        CIniFile ini;
        fill(ini);
        test.change(ini);
        test.check(ini, dir);
    }
}

TEST(IniManyEntries, ALoadedProjectFindsEveryTaskInEveryFormOfItsName)
{
    // Through Load, which writes every line as SetString does: a repeated line in another case
    // updates the first, a repeated header fills the first section.
    constexpr int kTasks = 20000;
    std::string strBytes = "[File]\r\n";
    for (int n = 1; n <= kTasks; ++n)
        strBytes += "Task" + std::to_string(n) + "=f" + std::to_string(n) + "\r\n";
    // [FILE] adds an empty second section, but both lines below it go to the first one. TASK2
    // updates the entry at index 1, and task20001 is appended at index 20000, which equals kTasks.
    strBytes += "[FILE]\r\nTASK2=again\r\ntask20001=last\r\n";
    CTempDir dir("iniloadmany");
    WriteBytes(dir.File("p.ini"), strBytes);
    CIniFile ini(dir.File("p.ini"));
    ASSERT_TRUE(ini.Load());
    ASSERT_EQ(ini.GetSectionCount(), 2u);
    EXPECT_EQ(ini.GetEntryCount(0), static_cast<unsigned>(kTasks + 1));
    EXPECT_EQ(ini.GetEntryCount(1), 0u);
    EXPECT_EQ(ini.GetEntryName(0, 1), "Task2");
    EXPECT_EQ(ini.GetString("file", "task2", "?"), "again");
    EXPECT_EQ(ini.FindEntry(0, "Task20001"), kTasks);
    // Steps of 997 sample 21 names spread over the section, each expected at n - 1. The Cyrillic
    // form of the same number is a different name and must not be found.
    for (int n = 1; n <= kTasks; n += 997) {
        EXPECT_EQ(ini.FindEntry(0, "TASK" + std::to_string(n)), n - 1);
        EXPECT_EQ(ini.FindEntry(0, "Задание" + std::to_string(n)), -1);
    }
}

}  // namespace

// An entry is there or not whatever its value: an empty value is an entry, a missing section none.
TEST(IniHasEntry, TellsAnAbsentEntryFromAnEmptyOne)
{
    // GetString with an empty default would give "" for both entry 1 and the missing entry 3;
    // HasEntry is what tells them apart. Its lookup ignores case like the others, and a deleted
    // entry counts as absent.
    CIniFile ini;
    ini.SetString("str1", "1", "", true);
    ini.SetString("str1", "2", "Процедура А()", true);
    EXPECT_TRUE(ini.HasEntry("str1", "1"));
    EXPECT_TRUE(ini.HasEntry("STR1", "2"));
    EXPECT_FALSE(ini.HasEntry("str1", "3"));
    EXPECT_FALSE(ini.HasEntry("str2", "1"));
    ini.DeleteEntry("str1", "1");
    EXPECT_FALSE(ini.HasEntry("str1", "1"));
}
