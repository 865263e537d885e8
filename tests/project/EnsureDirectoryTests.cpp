#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "project/ProjectFile.h"
#include "tests/project/LongFolderChain.h"
#include "tests/support/TestSupport.h"

using testsupport::CTempDir;
using testsupport::Exists;
using testsupport::WriteBytes;

namespace {

struct EnsureCase {
    const char* pszName;
    std::vector<std::string> aExistingDirs;  // made first, below the test folder
    std::string strFileInTheWay;             // made first when not empty
    std::string strPath;                     // below the test folder; "" passes the empty path
    bool bExpected;
    bool bExistsAfter;
};

std::string Long(char ch)
{
    return std::string(100, ch);
}

const EnsureCase kCases[] = {
    {"NewDirectoryUnderAnExistingOne", {}, "", "new", true, true},
    {"MissingParentsAreCreated", {}, "", "a\\b\\c\\d", true, true},
    {"SomeParentsExistAlready", {"a", "a\\b"}, "", "a\\b\\c\\d", true, true},
    {"TrailingBackslash", {}, "", "x\\y\\", true, true},
    {"ForwardSlashesSeparateToo", {}, "", "s1/s2\\s3/s4", true, true},
    {"CyrillicNames", {}, "", "Выгрузка\\Модули", true, true},
    {"ExistingDirectoryGivesFalse", {"here"}, "", "here", false, true},
    {"FileInTheWayGivesFalse", {}, "f.txt", "f.txt\\sub", false, false},
    {"EmptyPathGivesFalse", {}, "", "", false, false},
    // A long path is created when only its last directory is missing, but never shortened.
    {"LongPathWithItsParentPresent", {Long('a'), Long('a') + "\\" + Long('b')}, "",
     Long('a') + "\\" + Long('b') + "\\" + Long('c'), true, true},
};

void PrintTo(const EnsureCase& test, std::ostream* pStream)
{
    *pStream << test.pszName;
}

class EnsureDirectoryTest : public ::testing::TestWithParam<EnsureCase> {
protected:
    CTempDir m_dir{"ensure"};
};

TEST_P(EnsureDirectoryTest, CreatesTheDirectoryAndItsParents)
{
    const EnsureCase& test = GetParam();
    const CLongFolderChain longCase(m_dir.Path(), {Long('a'), Long('b'), Long('c')});
    for (const std::string& strDir : test.aExistingDirs)
        ASSERT_TRUE(platform::CreateDirectory(m_dir.File(strDir))) << strDir;
    if (!test.strFileInTheWay.empty())
        WriteBytes(m_dir.File(test.strFileInTheWay), "x");
    const std::string strPath = test.strPath.empty() ? std::string() : m_dir.File(test.strPath);
    EXPECT_EQ(project::EnsureDirectory(strPath), test.bExpected);
    if (!strPath.empty()) {
        EXPECT_EQ(Exists(strPath), test.bExistsAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnsureDirectoryTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EnsureCase>& paramInfo) { return std::string(paramInfo.param.pszName); });

TEST(EnsureDirectory, LongPathWithMissingParentsCreatesNothing)
{
    CTempDir dir("ensurelong");
    const CLongFolderChain chain(dir.Path(), {Long('a'), Long('b'), Long('c')});
    const std::string strPath = chain.Deepest();
    ASSERT_GT(strPath.size(), 259u);
    EXPECT_FALSE(project::EnsureDirectory(strPath));
    EXPECT_FALSE(Exists(dir.File(Long('a'))));
}

// A path below strBase of exactly nLength bytes whose folders have short names, none made yet.
std::string PathOfLength(const std::string& strBase, std::size_t nLength)
{
    std::string strPath = strBase + "\\p";
    while (strPath.size() + 4 <= nLength)
        strPath += "\\q";
    // Two or three bytes are left: a separator and a name of one or two letters.
    strPath += "\\" + std::string(nLength - strPath.size() - 1, 'r');
    return strPath;
}

struct LimitCase {
    std::size_t nLength;
    bool bCreated;
};

class EnsureDirectoryLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The parents of a path are made only while the path fits the 259 bytes of a working copy.
TEST_P(EnsureDirectoryLimitTest, MissingParentsAreMadeOnlyUpToTheLimit)
{
    const LimitCase& test = GetParam();
    CTempDir dir("ensurelimit");
    const std::string strPath = PathOfLength(dir.Path(), test.nLength);
    ASSERT_EQ(strPath.size(), test.nLength);
    EXPECT_EQ(project::EnsureDirectory(strPath), test.bCreated);
    EXPECT_EQ(Exists(strPath), test.bCreated);
    EXPECT_EQ(Exists(dir.File("p")), test.bCreated);
}

INSTANTIATE_TEST_SUITE_P(Lengths, EnsureDirectoryLimitTest, ::testing::Values(LimitCase{259, true}, LimitCase{260, false}),
                         [](const ::testing::TestParamInfo<LimitCase>& paramInfo) {
                             return "Bytes" + std::to_string(paramInfo.param.nLength);
                         });

}  // namespace
