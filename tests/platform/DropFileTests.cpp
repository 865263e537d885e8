// A file another program writes for this one: a fresh name of the program's own to write, and only
// what was written whole takes the target's name, as an entry and the owner's alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/NativePath.h"
#endif

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

using platform::Operation;

class DropFileTest : public ::testing::Test {
protected:
    void TearDown() override { platform::faults::Reset(); }

    std::vector<std::string> Names() const
    {
        return testsupport::SortedFileNames(m_dir.File("*"));
    }
    std::string Target() const { return m_dir.File("srv_1541_base.dt"); }

    testsupport::CTempDir m_dir;
};

TEST_F(DropFileTest, WhatWasWrittenTakesTheTargetsNameAndTheFolderGoes)
{
    WriteBytes(Target(), "earlier copy");
    platform::CDropFile drop;
    ASSERT_TRUE(drop.Begin(Target()));
    EXPECT_EQ(drop.Name(), Target() + ".tmp\\srv_1541_base.dt");
    EXPECT_FALSE(Exists(drop.Name())) << "the writer finds nothing under its name";
    EXPECT_EQ(platform::GetFileKind(Target() + ".tmp"), platform::FileKind::Directory);
    EXPECT_EQ(ReadBytes(Target()), "earlier copy") << "the target stays until the commit";
    WriteBytes(drop.Name(), "the new dump");
    EXPECT_TRUE(drop.Commit());
    EXPECT_EQ(drop.Name(), "");
    EXPECT_EQ(ReadBytes(Target()), "the new dump");
    EXPECT_EQ(Names(), (std::vector<std::string>{"srv_1541_base.dt"}));
}

// Nothing written, nothing of any use, or a name taken by something else: the target is as it was
// and nothing of the drop stays.
TEST_F(DropFileTest, WhatIsNoWrittenFileNeverTakesTheName)
{
    const struct {
        const char* pszName;
        bool bWrite;
        std::string strBytes;
    } aCases[] = {
        {"nothing written", false, ""},
        {"an empty file", true, ""},
    };
    WriteBytes(Target(), "earlier copy");
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        {
            platform::CDropFile drop;
            ASSERT_TRUE(drop.Begin(Target()));
            if (c.bWrite)
                WriteBytes(drop.Name(), c.strBytes);
            EXPECT_FALSE(drop.Commit());
        }
        EXPECT_EQ(ReadBytes(Target()), "earlier copy");
        EXPECT_EQ(Names(), (std::vector<std::string>{"srv_1541_base.dt"}));
    }
}

// The object that goes without a commit takes what was written with it; a folder the writer left
// anything else in stays, with what it holds.
TEST_F(DropFileTest, WithoutACommitTheDropGoes)
{
    {
        platform::CDropFile drop;
        ASSERT_TRUE(drop.Begin(Target()));
        WriteBytes(drop.Name(), "half a dump");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{});
    {
        platform::CDropFile drop;
        ASSERT_TRUE(drop.Begin(Target()));
        WriteBytes(drop.Name(), "half a dump");
        WriteBytes(Target() + ".tmp\\writer's own", "kept");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"srv_1541_base.dt.tmp"}));
    EXPECT_EQ(ReadBytes(Target() + ".tmp\\writer's own"), "kept");
    EXPECT_FALSE(Exists(Target() + ".tmp\\srv_1541_base.dt"));
}

// A killed run's folder goes with the file of the target's name; one that holds anything else, or a
// file of such a name, stays and the next name is taken.
TEST_F(DropFileTest, AKilledRunsFolderGoesAndATakenNameIsPassedOver)
{
    ASSERT_TRUE(platform::CreateDirectory(Target() + ".tmp"));
    WriteBytes(Target() + ".tmp\\srv_1541_base.dt", "a killed run's dump");
    ASSERT_TRUE(platform::CreateDirectory(Target() + ".tmp1"));
    WriteBytes(Target() + ".tmp1\\other", "not a dump");
    WriteBytes(Target() + ".tmp2", "a file of that name");
    platform::CDropFile drop;
    ASSERT_TRUE(drop.Begin(Target()));
    EXPECT_EQ(drop.Name(), Target() + ".tmp\\srv_1541_base.dt");
    EXPECT_FALSE(Exists(drop.Name()));
    EXPECT_EQ(ReadBytes(Target() + ".tmp1\\other"), "not a dump");
    EXPECT_EQ(ReadBytes(Target() + ".tmp2"), "a file of that name");

    // While the first lives its folder is no stale one: a second takes the next free name.
    platform::CDropFile second;
    ASSERT_TRUE(second.Begin(Target()));
    EXPECT_EQ(second.Name(), Target() + ".tmp3\\srv_1541_base.dt");
    EXPECT_EQ(platform::GetFileKind(Target() + ".tmp"), platform::FileKind::Directory);
}

// Each step of the test seam fails in turn: nothing takes the target's name and nothing stays.
TEST_F(DropFileTest, EveryFailureLeavesTheTargetAndNoDrop)
{
    WriteBytes(Target(), "earlier copy");
    for (const Operation op : {Operation::Create, Operation::Sync, Operation::Rename}) {
        SCOPED_TRACE(platform::OperationName(op));
        platform::faults::Reset();
        platform::faults::FailNthCall(op, 1);
        {
            platform::CDropFile drop;
            if (drop.Begin(Target())) {
                EXPECT_NE(op, Operation::Create);
                WriteBytes(drop.Name(), "the new dump");
                EXPECT_FALSE(drop.Commit());
            }
            EXPECT_TRUE(platform::faults::Fired());
        }
        EXPECT_EQ(ReadBytes(Target()), "earlier copy");
        EXPECT_EQ(Names(), (std::vector<std::string>{"srv_1541_base.dt"}));
    }
}

#ifndef _WIN32
mode_t ModeOf(const std::string& strPath)
{
    struct stat status {};
    return lstat(platform::NativePath(strPath).c_str(), &status) == 0 ? status.st_mode : 0;
}

// The file takes the name as the owner's alone, whatever mode its writer gave it; the folder it is
// written in is open to the owner alone meanwhile, and to him whatever the umask takes.
TEST_F(DropFileTest, TheTargetIsTheOwnersAloneWhateverTheWriterDid)
{
    const mode_t nMask = umask(0277);
    platform::CDropFile drop;
    const bool bBegun = drop.Begin(Target());
    umask(nMask);
    ASSERT_TRUE(bBegun);
    EXPECT_EQ(ModeOf(Target() + ".tmp") & 07777, 0700u);
    WriteBytes(drop.Name(), "the new dump");
    ASSERT_EQ(chmod(platform::NativePath(drop.Name()).c_str(), 0664), 0);
    EXPECT_TRUE(drop.Commit());
    EXPECT_EQ(ModeOf(Target()) & 07777, 0600u);
}

// A link under the target's name is replaced as an entry, never written through; a link under the
// name the writer was given never takes the target's name.
TEST_F(DropFileTest, LinksAreNeverFollowed)
{
    WriteBytes(m_dir.File("victim"), "victim's bytes");
    const std::string strVictim = platform::NativePath(m_dir.File("victim"));
    ASSERT_EQ(symlink(strVictim.c_str(), platform::NativePath(Target()).c_str()), 0);
    {
        platform::CDropFile drop;
        ASSERT_TRUE(drop.Begin(Target()));
        WriteBytes(drop.Name(), "the new dump");
        EXPECT_TRUE(drop.Commit());
    }
    EXPECT_TRUE(S_ISREG(ModeOf(Target())));
    EXPECT_EQ(ReadBytes(Target()), "the new dump");
    EXPECT_EQ(ReadBytes(m_dir.File("victim")), "victim's bytes");

    {
        platform::CDropFile drop;
        ASSERT_TRUE(drop.Begin(Target()));
        ASSERT_EQ(symlink(strVictim.c_str(), platform::NativePath(drop.Name()).c_str()), 0);
        EXPECT_FALSE(drop.Commit());
    }
    EXPECT_EQ(ReadBytes(Target()), "the new dump");
    EXPECT_EQ(ReadBytes(m_dir.File("victim")), "victim's bytes");
    EXPECT_EQ(Names(), (std::vector<std::string>{"srv_1541_base.dt", "victim"}));
}
#endif

}  // namespace
