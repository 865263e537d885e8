// Replacing a file in one step: the target is old or new and whole, keeps what the user set on it,
// and the temporary file never outlives the call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include "platform/win32/WindowsApi.h"

#include "platform/win32/WideText.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

using platform::Operation;

class ReplaceFileTest : public ::testing::Test {
protected:
    void TearDown() override { platform::faults::Reset(); }

    // The names of the folder, sorted, so that a temporary file left behind shows.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names = platform::FindFiles(m_dir.File("*"));
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::CTempDir m_dir;
};

TEST_F(ReplaceFileTest, WriteReplacesAndCreates)
{
    WriteBytes(m_dir.File("p.ini"), "old text, longer than the new one");
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("fresh.ini"), "made"));
    EXPECT_EQ(ReadBytes(m_dir.File("fresh.ini")), "made");
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("empty.ini"), ""));
    EXPECT_EQ(ReadBytes(m_dir.File("empty.ini")), "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"empty.ini", "fresh.ini", "p.ini"}));
}

TEST_F(ReplaceFileTest, CopyReplacesAndKeepsTheSource)
{
    std::string strBig;
    for (int i = 0; i < 300000; ++i)
        strBig += static_cast<char>(i * 7 % 251);
    WriteBytes(m_dir.File("1Cv8.1CD"), strBig);
    WriteBytes(m_dir.File("1Cv8.1CD0"), "an older copy");
    EXPECT_TRUE(platform::CopyFileReplacing(m_dir.File("1Cv8.1CD"), m_dir.File("1Cv8.1CD0")));
    EXPECT_EQ(ReadBytes(m_dir.File("1Cv8.1CD0")), strBig);
    EXPECT_EQ(ReadBytes(m_dir.File("1Cv8.1CD")), strBig);
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("missing"), m_dir.File("1Cv8.1CD0")));
    EXPECT_EQ(ReadBytes(m_dir.File("1Cv8.1CD0")), strBig);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1Cv8.1CD", "1Cv8.1CD0"}));
}

// Each failing call of the seam: false, the old bytes whole, no temporary file left.
TEST_F(ReplaceFileTest, EveryFailureLeavesTheOldFileWholeAndNoTemporaryFile)
{
    const std::string strSource(200000, 's');
    WriteBytes(m_dir.File("source"), strSource);
    const struct {
        Operation op;
        int nCall;
    } aCases[] = {
        {Operation::Copy, 1},  {Operation::Create, 1}, {Operation::Read, 1},  {Operation::Read, 3},
        {Operation::Write, 1}, {Operation::Write, 2},  {Operation::Rename, 1},
    };
    for (const auto& c : aCases) {
        WriteBytes(m_dir.File("target"), "old");
        platform::faults::Reset();
        platform::faults::FailNthCall(c.op, c.nCall);
        EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("source"), m_dir.File("target")))
            << platform::OperationName(c.op) << " " << c.nCall;
        EXPECT_TRUE(platform::faults::Fired()) << platform::OperationName(c.op) << " " << c.nCall;
        EXPECT_EQ(ReadBytes(m_dir.File("target")), "old") << platform::OperationName(c.op) << " " << c.nCall;
        EXPECT_EQ(Names(), (std::vector<std::string>{"source", "target"})) << platform::OperationName(c.op);
    }
    for (const Operation op : {Operation::Create, Operation::Write, Operation::Rename}) {
        platform::faults::Reset();
        platform::faults::FailNthCall(op, 1);
        EXPECT_FALSE(platform::WriteFileReplacing(m_dir.File("target"), "new")) << platform::OperationName(op);
        EXPECT_EQ(ReadBytes(m_dir.File("target")), "old") << platform::OperationName(op);
        EXPECT_EQ(Names(), (std::vector<std::string>{"source", "target"})) << platform::OperationName(op);
    }
}

// A stale or planted file of the temporary name is never written through, nor removed.
TEST_F(ReplaceFileTest, AnExistingTemporaryNameIsLeftAlone)
{
    WriteBytes(m_dir.File("p.ini"), "old");
    WriteBytes(m_dir.File("p.ini.tmp"), "planted");
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini.tmp")), "planted");
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.ini", "p.ini.tmp"}));
}

TEST_F(ReplaceFileTest, AFolderIsNeverReplaced)
{
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("M.LOAD")));
    WriteBytes(m_dir.File("source"), "text");
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("source"), m_dir.File("M.LOAD")));
    EXPECT_EQ(platform::GetFileKind(m_dir.File("M.LOAD")), platform::FileKind::Directory);
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("M.LOAD"), m_dir.File("target")));
    EXPECT_FALSE(Exists(m_dir.File("target")));
}

TEST_F(ReplaceFileTest, FileKinds)
{
    WriteBytes(m_dir.File("file"), "x");
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("folder")));
    EXPECT_EQ(platform::GetFileKind(m_dir.File("file")), platform::FileKind::Regular);
    EXPECT_EQ(platform::GetFileKind(m_dir.File("folder")), platform::FileKind::Directory);
    EXPECT_EQ(platform::GetFileKind(m_dir.File("missing")), platform::FileKind::Missing);
    EXPECT_EQ(platform::GetFileKind(m_dir.File("missing\\below")), platform::FileKind::Missing);
}

#ifdef _WIN32

TEST_F(ReplaceFileTest, ReadOnlyFileIsRefusedAndOtherAttributesAreKept)
{
    WriteBytes(m_dir.File("p.ini"), "old");
    const std::string strName = m_dir.File("p.ini");
    const std::wstring strWide = platform::Wide(strName);
    ASSERT_TRUE(::SetFileAttributesW(strWide.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(platform::WriteFileReplacing(strName, "new"));
    EXPECT_EQ(ReadBytes(strName), "old");
    ASSERT_TRUE(::SetFileAttributesW(strWide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Wine keeps the hidden attribute only where the file system stores extended attributes.
    const bool bHiddenHeld = (::GetFileAttributesW(strWide.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;
    EXPECT_TRUE(platform::WriteFileReplacing(strName, "new"));
    EXPECT_EQ(ReadBytes(strName), "new");
    if (bHiddenHeld)
        EXPECT_NE(::GetFileAttributesW(strWide.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    ::SetFileAttributesW(strWide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

#else

mode_t ModeOf(const std::string& strPath)
{
    struct stat status {};
    return lstat(platform::NativePath(strPath).c_str(), &status) == 0 ? status.st_mode : 0;
}

TEST_F(ReplaceFileTest, TheNewFileTakesTheOldPermissions)
{
    for (const mode_t nMode : {0600, 0640, 0755}) {
        WriteBytes(m_dir.File("p.ini"), "old");
        ASSERT_EQ(chmod(platform::NativePath(m_dir.File("p.ini")).c_str(), nMode), 0);
        EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
        EXPECT_EQ(ModeOf(m_dir.File("p.ini")) & 07777, nMode);
        EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
    }
}

TEST_F(ReplaceFileTest, AFileWithoutWritePermissionIsRefused)
{
    WriteBytes(m_dir.File("p.ini"), "old");
    ASSERT_EQ(chmod(platform::NativePath(m_dir.File("p.ini")).c_str(), 0444), 0);
    EXPECT_FALSE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("p.ini"), m_dir.File("p.ini")));
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "old");
    EXPECT_EQ(ModeOf(m_dir.File("p.ini")) & 07777, 0444u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.ini"}));
}

TEST_F(ReplaceFileTest, ALinkIsFollowedAndStaysALink)
{
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("real")));
    WriteBytes(m_dir.File("real\\p.ini"), "old");
    ASSERT_EQ(chmod(platform::NativePath(m_dir.File("real\\p.ini")).c_str(), 0600), 0);
    ASSERT_EQ(symlink("real/p.ini", platform::NativePath(m_dir.File("p.ini")).c_str()), 0);
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_TRUE(S_ISLNK(ModeOf(m_dir.File("p.ini"))));
    EXPECT_EQ(ReadBytes(m_dir.File("real\\p.ini")), "new");
    EXPECT_EQ(ModeOf(m_dir.File("real\\p.ini")) & 07777, 0600u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"p.ini", "real"}));
}

// A link planted under the temporary name would make a careless save write where it points.
TEST_F(ReplaceFileTest, ALinkUnderTheTemporaryNameIsNeverWrittenThrough)
{
    WriteBytes(m_dir.File("p.ini"), "old");
    WriteBytes(m_dir.File("victim"), "victim's bytes");
    ASSERT_EQ(symlink("victim", platform::NativePath(m_dir.File("p.ini.tmp")).c_str()), 0);
    EXPECT_TRUE(platform::WriteFileReplacing(m_dir.File("p.ini"), "new"));
    EXPECT_EQ(ReadBytes(m_dir.File("p.ini")), "new");
    EXPECT_EQ(ReadBytes(m_dir.File("victim")), "victim's bytes");
    EXPECT_TRUE(S_ISLNK(ModeOf(m_dir.File("p.ini.tmp"))));
}

TEST_F(ReplaceFileTest, APipeIsNeitherSourceNorTarget)
{
    ASSERT_EQ(mkfifo(platform::NativePath(m_dir.File("fifo")).c_str(), 0600), 0);
    WriteBytes(m_dir.File("file"), "x");
    EXPECT_EQ(platform::GetFileKind(m_dir.File("fifo")), platform::FileKind::Other);
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("fifo"), m_dir.File("target")));
    EXPECT_FALSE(platform::CopyFileReplacing(m_dir.File("file"), m_dir.File("fifo")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "file"}));
}

#endif

}  // namespace
