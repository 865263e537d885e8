/*
 * Pins down how the platform file wrappers behave, using real files in a temporary folder. Most
 * tests write bytes through the test helpers, call one wrapper, and read the files back, so both
 * the returned result and the state on disk are checked. The rules are meant to hold on Windows
 * and POSIX alike, even where the system calls differ: a rename refuses an existing target, a copy
 * overwrites it, and text mode changes no byte. Handles are closed before their files are read
 * back, because buffered data may reach the file only then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Only SetUp clears the faults, so a test that arms one starts from a clean count and should clear
// what it leaves behind.
class FileOperationTest : public ::testing::Test {
protected:
    void SetUp() override { platform::faults::Reset(); }
    // The mask may ignore case, but the name must come back exactly as it is stored, since
    // std::find compares it byte for byte.
    bool Found(const std::string& strMask, const std::string& strName) const
    {
        const std::vector<std::string> names = platform::FindFiles(m_dir.File(strMask));
        return std::find(names.begin(), names.end(), strName) != names.end();
    }
    testsupport::CTempDir m_dir{"files"};
};

// The POSIX rename replaces an existing target silently, so this refusal is a rule of the wrapper
// there. Losing it would let a backup overwrite the module.
TEST_F(FileOperationTest, RenameOntoAnExistingFileFailsAndKeepsBoth)
{
    WriteBytes(m_dir.File("a.txt0"), "backup");
    WriteBytes(m_dir.File("a.txt"), "module");
    int nCause = -1;
    EXPECT_FALSE(platform::MoveFile(m_dir.File("a.txt0"), m_dir.File("a.txt"), &nCause));
    EXPECT_EQ(nCause, platform::causeAccessDenied);
    EXPECT_EQ(ReadBytes(m_dir.File("a.txt0")), "backup");
    EXPECT_EQ(ReadBytes(m_dir.File("a.txt")), "module");
}

// The length 8 is given explicitly because the text holds a zero byte, at which a plain C string
// would end: four letters, CR, LF, zero and 0xFF.
TEST_F(FileOperationTest, RenameMovesTheBytes)
{
    WriteBytes(m_dir.File("a.txt0"), std::string("line\r\n\0\xFF", 8));
    int nCause = -1;
    EXPECT_TRUE(platform::MoveFile(m_dir.File("a.txt0"), m_dir.File("a.txt"), &nCause));
    EXPECT_EQ(nCause, platform::causeNone);
    EXPECT_FALSE(Exists(m_dir.File("a.txt0")));
    EXPECT_EQ(ReadBytes(m_dir.File("a.txt")), std::string("line\r\n\0\xFF", 8));
}

TEST_F(FileOperationTest, RenameCauses)
{
    int nCause = -1;
    EXPECT_FALSE(platform::MoveFile(m_dir.File("missing"), m_dir.File("b"), &nCause));
    EXPECT_EQ(nCause, platform::causeFileNotFound);
    WriteBytes(m_dir.File("a"), "x");
    EXPECT_FALSE(platform::MoveFile(m_dir.File("a"), m_dir.File("no-dir\\b"), &nCause));
    // A missing target folder may be reported either way, so callers should not depend on one of
    // the two causes.
    EXPECT_TRUE(nCause == platform::causeFileNotFound || nCause == platform::causeBadPath) << nCause;
    EXPECT_EQ(ReadBytes(m_dir.File("a")), "x");
}

// The target d2 is empty on purpose: the POSIX rename would replace an empty directory, and the
// wrapper must still refuse.
TEST_F(FileOperationTest, RenameADirectory)
{
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("d1")));
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("d2")));
    EXPECT_FALSE(platform::MoveFile(m_dir.File("d1"), m_dir.File("d2")));
    EXPECT_TRUE(platform::MoveFile(m_dir.File("d1"), m_dir.File("d3")));
    EXPECT_TRUE(Exists(m_dir.File("d3")));
    EXPECT_FALSE(Exists(m_dir.File("d1")));
}

// The counterpart of MoveFile for a target that is meant to be overwritten. On success the
// temporary file is gone; on failure the target keeps its former bytes.
TEST_F(FileOperationTest, ReplaceExistingFileTakesTheNewBytes)
{
    WriteBytes(m_dir.File("Zarnell.ini.tmp"), "new");
    WriteBytes(m_dir.File("Zarnell.ini"), "old");
    EXPECT_TRUE(platform::ReplaceExistingFile(m_dir.File("Zarnell.ini.tmp"), m_dir.File("Zarnell.ini")));
    EXPECT_EQ(ReadBytes(m_dir.File("Zarnell.ini")), "new");
    EXPECT_FALSE(Exists(m_dir.File("Zarnell.ini.tmp")));

    EXPECT_FALSE(platform::ReplaceExistingFile(m_dir.File("missing"), m_dir.File("Zarnell.ini")));
    EXPECT_EQ(ReadBytes(m_dir.File("Zarnell.ini")), "new");

    // With the rename itself failing, both files must survive, so the new content is not lost and
    // the step can be tried again.
    WriteBytes(m_dir.File("Zarnell.ini.tmp"), "newer");
    platform::faults::FailNthCall(platform::Operation::Rename, 1);
    EXPECT_FALSE(platform::ReplaceExistingFile(m_dir.File("Zarnell.ini.tmp"), m_dir.File("Zarnell.ini")));
    EXPECT_EQ(ReadBytes(m_dir.File("Zarnell.ini")), "new");
    EXPECT_EQ(ReadBytes(m_dir.File("Zarnell.ini.tmp")), "newer");
    platform::faults::Reset();
}

// The old target has 25 bytes and the source 9, so a copy that did not shorten the target would
// leave a tail of 16 old bytes.
TEST_F(FileOperationTest, CopyOverwritesTheTarget)
{
    WriteBytes(m_dir.File("from"), "new bytes");
    WriteBytes(m_dir.File("to"), "old bytes that are longer");
    EXPECT_TRUE(platform::CopyFile(m_dir.File("from"), m_dir.File("to")));
    EXPECT_EQ(ReadBytes(m_dir.File("to")), "new bytes");
    EXPECT_EQ(ReadBytes(m_dir.File("from")), "new bytes");
}

// Emptying the target before the source is known to exist would destroy it here.
TEST_F(FileOperationTest, CopyOfAMissingSourceLeavesTheTarget)
{
    WriteBytes(m_dir.File("to"), "kept");
    EXPECT_FALSE(platform::CopyFile(m_dir.File("missing"), m_dir.File("to")));
    EXPECT_EQ(ReadBytes(m_dir.File("to")), "kept");
}

// Opening the file for writing as the target would empty it before it was read as the source, so
// the copy has to be refused.
TEST_F(FileOperationTest, CopyOntoItselfLosesNothing)
{
    WriteBytes(m_dir.File("same"), "infobase");
    EXPECT_FALSE(platform::CopyFile(m_dir.File("same"), m_dir.File("same")));
    EXPECT_EQ(ReadBytes(m_dir.File("same")), "infobase");
}

TEST_F(FileOperationTest, CopyOfALargeFile)
{
    std::string strBytes;
    // The values repeat every 251 bytes, for example i = 35 gives 245 and i = 36 gives 252 % 251 =
    // 1. As 251 is prime, the pattern does not line up with buffers sized by a power of two, and a
    // lost or repeated block would show.
    for (int i = 0; i < 300000; ++i)
        strBytes += static_cast<char>(i * 7 % 251);
    WriteBytes(m_dir.File("big.1CD"), strBytes);
    EXPECT_TRUE(platform::CopyFile(m_dir.File("big.1CD"), m_dir.File("big.1CD0")));
    EXPECT_EQ(ReadBytes(m_dir.File("big.1CD0")), strBytes);
}

// The C library's remove takes away an empty directory on POSIX, so the wrapper has to hold
// directories back itself.
TEST_F(FileOperationTest, DeleteFailsOnADirectoryAndOnAMissingFile)
{
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("sub")));
    EXPECT_FALSE(platform::DeleteFile(m_dir.File("sub")));
    EXPECT_TRUE(Exists(m_dir.File("sub")));
    EXPECT_FALSE(platform::DeleteFile(m_dir.File("missing")));
    WriteBytes(m_dir.File("file"), "x");
    EXPECT_TRUE(platform::DeleteFile(m_dir.File("file")));
    EXPECT_FALSE(Exists(m_dir.File("file")));
}

// False also means that the directory was there already, so callers cannot read it as "no such
// directory now". Missing parents are not created.
TEST_F(FileOperationTest, CreateDirectoryOnceOnly)
{
    EXPECT_TRUE(platform::CreateDirectory(m_dir.File("dump")));
    EXPECT_TRUE(Exists(m_dir.File("dump")));
    EXPECT_FALSE(platform::CreateDirectory(m_dir.File("dump")));
    EXPECT_FALSE(platform::CreateDirectory(m_dir.File("missing\\dump")));
}

// Subdirectories are listed along with files, and "*.*" matches names without a dot, such as the
// folder here. Results are sorted before comparing so that the test does not depend on the order
// of the listing.
TEST_F(FileOperationTest, FindFilesByMask)
{
    WriteBytes(m_dir.File("Модуль.txt"), "1");
    WriteBytes(m_dir.File("Модуль.txt0"), "2");
    WriteBytes(m_dir.File("МОДУЛЬ.LOAD"), "3");
    ASSERT_TRUE(platform::CreateDirectory(m_dir.File("Папка")));

    std::vector<std::string> all = platform::FindFiles(m_dir.File("*.*"));
    std::sort(all.begin(), all.end());
    std::vector<std::string> expected = {"Модуль.txt", "Модуль.txt0", "МОДУЛЬ.LOAD", "Папка"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);

    // The mask has to match to the end of the name: "*.txt0" leaves out the ".txt" file, while
    // "*.TXT*" takes both and ignores case.
    EXPECT_EQ(platform::FindFiles(m_dir.File("*.txt0")), std::vector<std::string>{"Модуль.txt0"});
    std::vector<std::string> texts = platform::FindFiles(m_dir.File("*.TXT*"));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Модуль.txt", "Модуль.txt0"}));
    EXPECT_TRUE(platform::FindFiles(m_dir.File("*.cf")).empty());
    // A missing folder gives the same empty list as a mask without matches, so the result alone
    // does not tell them apart.
    EXPECT_TRUE(platform::FindFiles(m_dir.File("missing\\*.*")).empty());
}

// A mask without a folder part searches the current directory and returns the bare name.
TEST_F(FileOperationTest, FindFilesInTheCurrentDirectory)
{
    WriteBytes(m_dir.File("a.txt0"), "1");
    testsupport::CCurrentDir current(m_dir.Path());
    EXPECT_EQ(platform::FindFiles("*.txt0"), std::vector<std::string>{"a.txt0"});
}

// Case is ignored for Cyrillic letters as well as Latin ones, which a comparison limited to ASCII
// would miss: the mask in small letters finds the name with capitals.
TEST_F(FileOperationTest, CyrillicFileNames)
{
    const std::string strName = "Справочник.Валюты.txt";
    ASSERT_TRUE(platform::WriteWholeFile(m_dir.File(strName), "Валюты"));
    EXPECT_TRUE(Exists(m_dir.File(strName)));
    EXPECT_TRUE(Found("*.TXT", strName));
    EXPECT_TRUE(Found("справочник.*", strName));

    EXPECT_TRUE(platform::CopyFile(m_dir.File(strName), m_dir.File(strName + "0")));
    EXPECT_EQ(ReadBytes(m_dir.File(strName + "0")), "Валюты");
    EXPECT_TRUE(platform::MoveFile(m_dir.File(strName + "0"), m_dir.File("СПРАВОЧНИК.ВАЛЮТЫ.LOAD")));
    EXPECT_TRUE(Found("*.load", "СПРАВОЧНИК.ВАЛЮТЫ.LOAD"));
    EXPECT_TRUE(platform::DeleteFile(m_dir.File(strName)));
    EXPECT_FALSE(Exists(m_dir.File(strName)));
    EXPECT_FALSE(Found("*.*", strName));
}

// Text mode of the Windows C runtime would write LF as CR LF and take 0x1A as the end of the file
// when reading. All 8 bytes must come back unchanged.
TEST_F(FileOperationTest, TextModeTranslatesNothing)
{
    // The literal is split so that the "d" is not read as another digit of the hex escape.
    const std::string strBytes = "a\r\nb\nc\x1A" "d";
    {
        // The inner scope closes the file, and so flushes it, before it is opened for reading.
        platform::FilePtr pFile = platform::OpenFile(m_dir.File("t"), "wt");
        ASSERT_TRUE(pFile);
        EXPECT_TRUE(platform::WriteChunk(strBytes, pFile.get()));
    }
    platform::FilePtr pFile = platform::OpenFile(m_dir.File("t"), "rt");
    ASSERT_TRUE(pFile);
    char buffer[64] = {};
    EXPECT_EQ(platform::ReadChunk(buffer, sizeof buffer, pFile.get()), strBytes.size());
    EXPECT_EQ(std::string(buffer, strBytes.size()), strBytes);
}

TEST_F(FileOperationTest, AppendMode)
{
    WriteBytes(m_dir.File("log"), "one\r\n");
    {
        platform::FilePtr pFile = platform::OpenFile(m_dir.File("log"), "ab");
        ASSERT_TRUE(pFile);
        EXPECT_TRUE(platform::WriteChunk("two\r\n", pFile.get()));
    }
    EXPECT_EQ(ReadBytes(m_dir.File("log")), "one\r\ntwo\r\n");
}

// The output string is cleared on failure, so old content cannot pass for the file's. A write into
// a missing folder fails and does not create the folder.
TEST_F(FileOperationTest, ReadWholeFileOfAMissingFile)
{
    std::string strBytes = "stale";
    EXPECT_FALSE(platform::ReadWholeFile(m_dir.File("missing"), strBytes));
    EXPECT_TRUE(strBytes.empty());
    EXPECT_FALSE(platform::OpenFile(m_dir.File("missing"), "rb"));
    EXPECT_FALSE(platform::WriteWholeFile(m_dir.File("missing\\x"), "x"));
}

// An empty file leaves the same empty string as a missing one; only the returned value
// distinguishes them.
TEST_F(FileOperationTest, EmptyFile)
{
    ASSERT_TRUE(platform::WriteWholeFile(m_dir.File("empty"), ""));
    std::string strBytes = "stale";
    EXPECT_TRUE(platform::ReadWholeFile(m_dir.File("empty"), strBytes));
    EXPECT_TRUE(strBytes.empty());
}

// What keeps a second run of the program off the first one's log, on both systems: the second
// exclusive open fails before it empties anything.
TEST_F(FileOperationTest, SecondExclusiveOpenFailsAndLeavesTheFileWhole)
{
    platform::FilePtr pFirst = platform::OpenFile(m_dir.File("log"), "wb", platform::ShareMode::Exclusive);
    ASSERT_TRUE(pFirst);
    ASSERT_TRUE(platform::WriteChunk(std::string("first run"), pFirst.get()));
    // The bytes must be in the file while it is still held. Left in the buffer, they would be
    // written at the close and could hide that a refused open had emptied the file.
    std::fflush(pFirst.get());
    for (const char* pszMode : {"wb", "ab", "rb"})
        EXPECT_FALSE(platform::OpenFile(m_dir.File("log"), pszMode, platform::ShareMode::Exclusive)) << pszMode;
    // Read once closed: on Windows the holder keeps readers out as well.
    pFirst.reset();
    EXPECT_EQ(ReadBytes(m_dir.File("log")), "first run");

    // Closed, the file is free again, and "wb" empties it as before.
    platform::FilePtr pSecond = platform::OpenFile(m_dir.File("log"), "wb", platform::ShareMode::Exclusive);
    ASSERT_TRUE(pSecond);
    ASSERT_TRUE(platform::WriteChunk(std::string("2"), pSecond.get()));
    pSecond.reset();
    EXPECT_EQ(ReadBytes(m_dir.File("log")), "2");
    // "ab" appends and "rb" reads under the same lock.
    pSecond = platform::OpenFile(m_dir.File("log"), "ab", platform::ShareMode::Exclusive);
    ASSERT_TRUE(pSecond);
    ASSERT_TRUE(platform::WriteChunk(std::string("3"), pSecond.get()));
    pSecond.reset();
    pSecond = platform::OpenFile(m_dir.File("log"), "rb", platform::ShareMode::Exclusive);
    ASSERT_TRUE(pSecond);
    // Four zeroed bytes with at most three read keep a terminator in place for the string
    // comparison. The file holds "2" and the appended "3", hence a count of 2.
    char szBytes[4] = {};
    EXPECT_EQ(platform::ReadChunk(szBytes, 3, pSecond.get()), 2u);
    EXPECT_STREQ(szBytes, "23");
}

#ifdef _WIN32
// On Windows the exclusive handle also blocks an ordinary open and a rename of the file. The
// rename reports a sharing violation rather than denied access, so a caller can tell a file in use
// from other refusals.
TEST_F(FileOperationTest, ExclusiveOpenKeepsOthersOut)
{
    WriteBytes(m_dir.File("locked"), "x");
    platform::FilePtr pLocked = platform::OpenFile(m_dir.File("locked"), "ab", platform::ShareMode::Exclusive);
    ASSERT_TRUE(pLocked);
    EXPECT_FALSE(platform::OpenFile(m_dir.File("locked"), "rb"));
    int nCause = -1;
    EXPECT_FALSE(platform::MoveFile(m_dir.File("locked"), m_dir.File("moved"), &nCause));
    EXPECT_EQ(nCause, platform::causeSharingViolation);
    // Closing the handle is what ends the lock, and the open below then succeeds.
    pLocked.reset();
    EXPECT_TRUE(platform::OpenFile(m_dir.File("locked"), "rb"));
}
#endif

}  // namespace
