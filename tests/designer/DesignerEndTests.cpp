// How the end of the Designer's process weighs against its result file, the time limit, values
// that end in backslashes, and the dump folders a clearing refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "tests/designer/DesignerFixture.h"

using designertest::kPassword;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::Utf8;
using testsupport::WriteBytes;

namespace {

using designertest::JobFunction;
using designertest::CJobStand;

// Lets a test choose how the Designer's process ends separately from the result file given by
// Answer(), so that the two can contradict each other.
class DesignerEndTest : public designertest::DesignerTest {
protected:
    // The ending is looked up by the job's switch name, so EndWith("UpdateDBCfg", "3") writes
    // stub-end-UpdateDBCfg.txt. The tests use an exit code, "crash", "hang" or "sleep" with
    // milliseconds. The file stays in force until it is overwritten or removed.
    void EndWith(const std::string& strCommand, const std::string& strEnd) const
    {
        WriteBytes(Start("stub-end-" + strCommand + ".txt"), strEnd);
    }
    std::string Arg(const std::string& strName) const { return platform::SystemPathForm(Start(strName)); }
};

bool Holds(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

TEST_F(DesignerEndTest, AProcessThatDiedFailsItsJobWhateverItsResultFileSays)
{
    // Each answer would pass on its own, so a failed row can only be due to how the process ended.
    // A crash fails every kind of job listed. A nonzero exit code fails the dump and the load,
    // while the check and the update still go by the text in their result file.
    const struct {
        const char* pszName;
        JobFunction job;
        const char* pszCommand;
        const char* pszAnswer;  // a result file that passes the job's own test
        const char* pszEnd;
        bool bFails;
        const char* pszSays;
    } aCases[] = {
        {"dump, crash", &CJobStand::JobDump, "DumpConfigFiles", "", "crash", true, "завершился аварийно"},
        {"dump, exit 1", &CJobStand::JobDump, "DumpConfigFiles", "", "1", true, "завершился с кодом 1:\n"},
        {"load, exit 3", &CJobStand::JobLoadFiles, "LoadConfigFiles", "\r\n", "3", true, "завершился с кодом 3:\n"},
        {"load, crash", &CJobStand::JobLoadFiles, "LoadConfigFiles", "", "crash", true, "завершился аварийно"},
        {"check, crash", &CJobStand::JobCheckModules, "CheckModules", "Ошибок не обнаружено\r\n", "crash", true,
         "завершился аварийно"},
        // Marker-judged jobs keep their marker rule for an ordinary exit code.
        {"check, exit 1", &CJobStand::JobCheckModules, "CheckModules", "Ошибок не обнаружено\r\n", "1", false, ""},
        {"update, exit 2", &CJobStand::JobUpdateDbCfg, "UpdateDBCfg", "Успешно завершено\r\n", "2", false, ""},
        {"dump, exit 0", &CJobStand::JobDump, "DumpConfigFiles", "", "0", false, ""},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        // The answer and the ending are keyed by the same switch name, so both apply to the one
        // run below.
        Answer(c.pszCommand, c.pszAnswer);
        EndWith(c.pszCommand, c.pszEnd);
        BeginPipelineAfterDump();
        (m_stand.*c.job)();
        const bool bOk = m_stand.m_last.Worked();
        const std::string strLog = EndPipeline();
        EXPECT_EQ(bOk, !c.bFails) << Utf8(strLog);
        if (c.bFails) {
            // The verdict says why and shows the command, password masked.
            EXPECT_TRUE(Holds(strLog, "Задание не выполнено:\r\nКонфигуратор ")) << Utf8(strLog);
            std::string strSays = c.pszSays;
            // The table writes line ends as "\n", the log as "\r\n". After a replacement the "\n"
            // sits at nPos + 1, so the search goes on from nPos + 2; starting one character
            // earlier would find the same "\n" again and never finish.
            for (std::size_t nPos = strSays.find('\n'); nPos != std::string::npos; nPos = strSays.find('\n', nPos + 2))
                strSays.replace(nPos, 1, "\r\n");
            EXPECT_TRUE(Holds(strLog, strSays)) << Utf8(strLog);
            EXPECT_TRUE(Holds(strLog, "/P\"****\"")) << Utf8(strLog);
            EXPECT_FALSE(Holds(strLog, kPassword));
        } else {
            EXPECT_TRUE(Holds(strLog, "Задание выполнено успешно.")) << Utf8(strLog);
        }
        // Takes the ending away so that it cannot reach a later run of the same command.
        EXPECT_TRUE(testsupport::RemoveIfThere(Start(std::string("stub-end-") + c.pszCommand + ".txt")));
    }
}

TEST_F(DesignerEndTest, ACrashedDesignerRollbackFallsBackToTheFileCopy)
{
    // The copy must exist before the next line overwrites the infobase, or there would be nothing
    // to fall back to. The second argument needs a string to write to that nobody reads here; the
    // temporary lives until the end of the full expression, long enough for the call.
    ASSERT_TRUE(m_stand.InfobaseBackup(true, *std::make_unique<std::string>()));
    WriteBytes(Start("base\\1Cv8.1CD"), "changed by a failed job");
    // The result file reports a successful rollback, so the crash alone makes the Designer's
    // rollback count as failed.
    Answer("RollbackCfg", "Возврат успешно завершен\r\n");
    EndWith("RollbackCfg", "crash");
    BeginPipeline();
    m_stand.RollbackConfig();
    const std::string strLog = EndPipeline();
    EXPECT_TRUE(Holds(strLog, "Восстановление (Rollback) не выполнено:\r\nКонфигуратор завершился аварийно")) << Utf8(strLog);
    EXPECT_TRUE(Holds(strLog, "Откат базы данных (1cd) выполнен успешно.")) << Utf8(strLog);
    // The log could claim a restore that did not happen, so the content is compared too: the text
    // written above must be gone.
    EXPECT_EQ(ReadBytes(Start("base\\1Cv8.1CD")), "infobase as it was");
}

TEST_F(DesignerEndTest, AHangingDesignerIsEndedAfterTheLimit)
{
    // The limit is in whole seconds, as the message expected below shows.
    m_stand.n_timeout = 1;
    // A successful answer, so that only the time limit can fail the job.
    Answer("UpdateDBCfg", "Успешно завершено\r\n");
    EndWith("UpdateDBCfg", "hang");
    BeginPipeline();
    const std::int64_t tStart = platform::CalendarSeconds();
    m_stand.JobUpdateDbCfg();
    const std::int64_t tSpent = platform::CalendarSeconds() - tStart;
    const bool bOk = m_stand.m_last.Worked();
    const std::string strLog = EndPipeline();
    EXPECT_FALSE(bOk);
    // The expected text ends with the quote that opens the command, which shows that the command
    // follows the reason directly.
    EXPECT_TRUE(Holds(strLog, "Задание не выполнено:\r\nКонфигуратор не завершился за 1 сек. (параметр n_timeout) и "
                              "остановлен:\r\n\"")) << Utf8(strLog);
    EXPECT_TRUE(Holds(strLog, "/P\"****\" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg")) << Utf8(strLog);
    // A loose bound on purpose: it leaves a slow machine time to end the process, and only has to
    // show that the job did not wait for a process that hangs.
    EXPECT_LT(tSpent, 30);
}

// The other side of the limit: a Designer that takes a little less is left to finish its job.
TEST_F(DesignerEndTest, ADesignerWithinTheLimitIsLeftToFinish)
{
    // The process sleeps for 2 seconds of the 3 allowed, which leaves about one second for
    // starting and finishing it. Bringing the two numbers closer would make the test depend on the
    // machine's speed.
    m_stand.n_timeout = 3;
    Answer("UpdateDBCfg", "Успешно завершено\r\n");
    EndWith("UpdateDBCfg", "sleep 2000");
    BeginPipeline();
    m_stand.JobUpdateDbCfg();
    const bool bOk = m_stand.m_last.Worked();
    const std::string strLog = EndPipeline();
    EXPECT_TRUE(bOk) << Utf8(strLog);
    EXPECT_TRUE(Holds(strLog, "Задание выполнено успешно.")) << Utf8(strLog);
    EXPECT_FALSE(Holds(strLog, "n_timeout")) << Utf8(strLog);
    // The stub leaves this file once its sleep is over, so it proves that the process was not
    // ended during the wait.
    EXPECT_EQ(ReadBytes(Start("stub-woke-UpdateDBCfg.txt")), "woke");
}

// The Designer opened for the user to look at is the user's to close: no limit ends it.
TEST_F(DesignerEndTest, TheDesignerOpenedForTheUserIsNeverLimited)
{
    // The limit is shorter than the sleep of 2.5 seconds below, so applying it would end the
    // process before it wakes.
    m_stand.n_timeout = 1;
    // The name is empty because this command has no job switch, which is also why the file checked
    // below is called stub-woke-.txt.
    EndWith("", "sleep 2500");
    const std::int64_t tStart = platform::CalendarSeconds();
    m_stand.OpenConfigForCheck();
    // The clock counts whole seconds, so a wait of 2.5 seconds shows as 2 or 3. The check also
    // proves that the call returns only after the Designer has closed.
    EXPECT_GE(platform::CalendarSeconds() - tStart, 2);
    EXPECT_EQ(ReadBytes(Start("stub-woke-.txt")), "woke");
    EXPECT_FALSE(Holds(AllBoxTexts(), "n_timeout")) << Utf8(AllBoxTexts());
}

// A Designer whose processes cannot be tied to the run is never started: the job fails and says
// why, and the rollback after it, which cannot start its Designer either, falls back to the copy.
TEST_F(DesignerEndTest, ADesignerThatCannotBeTiedToTheRunIsNotStarted)
{
    // Run with n_timeout at 0 and at 30, since the refusal must not depend on that value: the
    // message gives ending together with the program as a reason of its own.
    for (int nTimeout : {0, 30}) {
        SCOPED_TRACE(nTimeout);
        m_stand.n_timeout = nTimeout;
        ClearCalls();
        Answer("UpdateDBCfg", "Успешно завершено\r\n");
        Answer("RollbackCfg", "Возврат успешно завершен\r\n");
        BeginPipeline();
        // The fault has to last beyond the first attempt, because both the job and the rollback
        // after it must fail to start their Designer.
        platform::faults::FailNthCall(platform::Operation::Contain, 1, 1000);
        const bool bOk = m_stand.JobUpdateDbCfg().Worked();
        // Written between the job and the rollback, as a failed job might leave the infobase.
        // Finding the old content afterwards proves that the copy was put back.
        WriteBytes(Start("base\\1Cv8.1CD"), "changed by a failed job");
        (void)m_stand.RollbackConfig();
        // Ends the fault before the checks and the next round, whose preparation must work
        // normally.
        platform::faults::Reset();
        const std::string strLog = EndPipeline();
        EXPECT_FALSE(bOk);
        EXPECT_TRUE(Holds(strLog, "Задание не выполнено:\r\nКонфигуратор не запущен: не удалось обеспечить завершение "
                                  "его процессов вместе с программой и по параметру n_timeout:\r\n\""))
            << Utf8(strLog);
        EXPECT_TRUE(Holds(strLog, "/P\"****\" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg")) << Utf8(strLog);
        EXPECT_TRUE(Holds(strLog, "Восстановление (Rollback) не выполнено:\r\nКонфигуратор не запущен:")) << Utf8(strLog);
        EXPECT_TRUE(Holds(strLog, "Откат базы данных (1cd) выполнен успешно.")) << Utf8(strLog);
        EXPECT_EQ(ReadBytes(Start("base\\1Cv8.1CD")), "infobase as it was");
        // Neither the job nor the rollback got as far as starting the program, although both had
        // successful answers waiting.
        EXPECT_EQ(Calls(), "");
    }
}

TEST_F(DesignerEndTest, ValuesEndingInBackslashesReachTheDesignerWhole)
{
    // A backslash before a closing quote would escape it, so the builder doubles such backslashes:
    // the two at the end here are written as four and arrive as two.
    m_stand.c_pasw = "pw\\\\";
    // The same danger for a path: if its last backslash escaped the quote, -Module would become
    // part of the folder name.
    m_stand.c_path_mod = Start("dump") + "\\";
    m_stand.JobDump();
    // The folder keeps its trailing separator, in the system's form, "/" on POSIX. The password is
    // no path, so its backslashes arrive unconverted on every system.
    EXPECT_EQ(Calls(), "DESIGNER|/F" + Arg("base") + "|/NАдминистратор|/Ppw\\\\|/OutDumpCfgFiles.txt|/DumpConfigFiles|" +
                           Arg("dump") + platform::SystemPathForm("\\") + "|-Module\n")
        << Utf8(Calls());
    // Shown masked whole, the doubled backslashes included.
    EXPECT_TRUE(Holds(m_stand.m_strCmdLine, "/P\"****\" /Out")) << Utf8(m_stand.m_strCmdLine);
}

TEST_F(DesignerEndTest, CommandLinePathsAreInTheSystemsOwnForm)
{
    m_stand.c_path_cfg = Start("new.cf");
    m_stand.JobLoadCf();
    m_stand.JobDump();
#ifdef _WIN32
    EXPECT_TRUE(Holds(Calls(), Start("base") + "|")) << Utf8(Calls());
#else
    // The program's own "\" joins mean "/" here, and the Designer gets them so.
    EXPECT_FALSE(Holds(Calls(), "\\")) << Utf8(Calls());
#endif
    // The bars and the line end enclose the whole value, so a path that was shortened or had
    // something added would not match.
    EXPECT_TRUE(Holds(Calls(), "|/LoadCfg|" + Arg("new.cf") + "\n")) << Utf8(Calls());
    EXPECT_TRUE(Holds(Calls(), "|/DumpConfigFiles|" + Arg("dump") + "|-Module\n")) << Utf8(Calls());
}

// ---- dump folders that are not a dump ----

class RefusedDumpFolderTest : public DesignerEndTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the folders and files below are created in the start
        // directory that it prepares.
        DesignerEndTest::SetUp();
        ASSERT_TRUE(platform::CreateDirectory(Start("bin")));
        ASSERT_TRUE(platform::CreateDirectory(Start("root")));
        // Puts at least one file into each folder that must be refused: the infobase's, the
        // program's, the root's and the start directory itself. Some of them match "*.txt*" and
        // all match "*.*", so a clearing that went ahead would show.
        for (const char* pszFile : {"base\\1Cv8.1CD0", "bin\\1cv8.exe", "root\\file.txt", "Zarnell.ini", "Zarnell.txt"})
            WriteBytes(Start(pszFile), "kept");
    }
    void TearDown() override
    {
        // The substitute root is held outside the fixture and would otherwise still apply to the
        // tests that run later.
        platform::faults::SetRootStandIn(std::string());
        DesignerEndTest::TearDown();
    }
    // The list repeats the one in SetUp(), so a file added there must be added here to be checked.
    void ExpectEverythingKept() const
    {
        EXPECT_EQ(ReadBytes(Start("base\\1Cv8.1CD")), "infobase as it was");
        for (const char* pszFile : {"base\\1Cv8.1CD0", "bin\\1cv8.exe", "root\\file.txt", "Zarnell.ini", "Zarnell.txt"})
            EXPECT_TRUE(Exists(Start(pszFile))) << Utf8(pszFile);
        // A refused clearing must also leave the current directory where it was, since relative
        // names depend on it.
        EXPECT_EQ(platform::GetCurrentDirectory(), m_stand.m_strStartDir);
    }
};

TEST_F(RefusedDumpFolderTest, ClearingRefusesEverySpellingOfAFolderThatIsNoDump)
{
    // Makes an ordinary folder count as a root, so that the refusal can be tested without pointing
    // a clearing at the real one.
    platform::faults::SetRootStandIn(Start("root"));
    std::string strLinkToBase;
    std::error_code error;
    // Creating a link may need rights that the account lacks. The overload with an error code does
    // not throw, and on failure strLinkToBase stays empty and its row is skipped in the loop.
    std::filesystem::create_directory_symlink(std::filesystem::u8path(Utf8(platform::SystemPathForm(Start("base")))),
                                              std::filesystem::u8path(Utf8(platform::SystemPathForm(Start("link")))),
                                              error);
    if (!error)
        strLinkToBase = Start("link");
    // The folder itself is judged, not its spelling: "dump\..\base\\" goes into dump and back out,
    // and ends up at the infobase's folder. The reason must name the setting that makes the folder
    // forbidden.
    const struct {
        std::string strDump;
        const char* pszReason;
    } aCases[] = {
        {Start("base"), "каталог файла информационной базы (параметр c_path_1cd)"},
        {Start("base") + "\\", "каталог файла информационной базы (параметр c_path_1cd)"},
        {Start("base\\..\\base\\."), "каталог файла информационной базы (параметр c_path_1cd)"},
        {Start("dump\\..\\base\\\\"), "каталог файла информационной базы (параметр c_path_1cd)"},
#ifdef _WIN32
        {Start("BASE"), "каталог файла информационной базы (параметр c_path_1cd)"},
#endif
        {strLinkToBase, "каталог файла информационной базы (параметр c_path_1cd)"},
        {m_stand.m_strStartDir, "каталог запуска программы"},
        {Start("."), "каталог запуска программы"},
        {Start("dump\\.."), "каталог запуска программы"},
        {Start("bin"), "каталог программы конфигуратора (параметр c_path_exe)"},
        {Start("root"), "корневой каталог диска или файловой системы"},
        {Start("root\\"), "корневой каталог диска или файловой системы"},
    };
    m_stand.c_path_exe = Start("bin\\1cv8.exe");
    for (const auto& c : aCases) {
        if (c.strDump.empty())
            continue;
        SCOPED_TRACE(Utf8(c.strDump));
        m_stand.c_path_mod = c.strDump;
        // The refusal must not depend on the mask, so the narrow one is refused like the one for
        // everything.
        for (const char* pszMask : {"*.*", "*.txt*"}) {
            std::string strRefusal;
            EXPECT_FALSE(m_stand.ClearDumpFiles(pszMask, strRefusal));
            // The message repeats the folder as the setting spells it, not in resolved form, so
            // the user can recognise the value to change.
            EXPECT_EQ(strRefusal, std::string("Каталог выгрузки (параметр c_path_mod) не очищен, это ") + c.pszReason +
                                      ":\n" + c.strDump + "\n")
                << Utf8(strRefusal);
            ExpectEverythingKept();
        }
    }
}

// A connection string names the infobase's folder with File=; a server's infobase has no folder
// here, and the guard keeps the rest.
TEST_F(RefusedDumpFolderTest, TheFolderOfAFileConnectionStringIsGuardedToo)
{
    m_stand.c_path_mod = Start("base");
    // Here the value of File= is already the folder. Cutting it at the last backslash, as is done
    // for a file path, would give its parent and leave the infobase unguarded.
    m_stand.c_path_1cd = "File=\"" + Start("base") + "\";";
    std::string strRefusal;
    EXPECT_FALSE(m_stand.ClearDumpFiles("*.*", strRefusal));
    EXPECT_NE(strRefusal.find("каталог файла информационной базы (параметр c_path_1cd)"), std::string::npos)
        << Utf8(strRefusal);
    ExpectEverythingKept();

    // This form names no folder, so the infobase check has nothing to compare, but the start
    // directory must still be refused. strRefusal is reused without clearing, which is fine
    // because the text looked for differs from the first one.
    m_stand.c_path_1cd = "Srvr=app01;Ref=trade;";
    m_stand.c_path_mod = m_stand.m_strStartDir;
    EXPECT_FALSE(m_stand.ClearDumpFiles("*.*", strRefusal));
    EXPECT_NE(strRefusal.find("каталог запуска программы"), std::string::npos) << Utf8(strRefusal);
    ExpectEverythingKept();
}

TEST_F(RefusedDumpFolderTest, TheRealRootsAreRoots)
{
#ifdef _WIN32
    EXPECT_TRUE(platform::IsRootFolder("C:\\"));
    // A path that leads back up to the root counts as the root, even though its text names another
    // folder.
    EXPECT_TRUE(platform::IsRootFolder("C:\\Windows\\.."));
    EXPECT_FALSE(platform::IsRootFolder("C:\\Windows"));
#else
    EXPECT_TRUE(platform::IsRootFolder("/"));
    EXPECT_TRUE(platform::IsRootFolder("/tmp/.."));
    // The program's own separator is understood on POSIX as well, so a single backslash means "/".
    EXPECT_TRUE(platform::IsRootFolder("\\"));
    EXPECT_FALSE(platform::IsRootFolder("/tmp"));
#endif
    // No substitute is set in this test, so the folder called root is an ordinary one.
    EXPECT_FALSE(platform::IsRootFolder(Start("root")));
    // A folder that does not exist is simply no root; asking about it must not count as a yes.
    EXPECT_FALSE(platform::IsRootFolder(Start("no such folder")));
}

TEST_F(RefusedDumpFolderTest, JobsWithARefusedFolderFailWithoutStartingTheDesigner)
{
    m_stand.c_path_mod = Start("base");
    // The load is refused as well as the dump, although it reads the folder, so both jobs must
    // check it before they start the Designer.
    for (JobFunction job : {&CJobStand::JobDump, &CJobStand::JobLoadFiles}) {
        ClearCalls();
        BeginPipelineAfterDump();
        (m_stand.*job)();
        const bool bOk = m_stand.m_last.Worked();
        const std::string strLog = EndPipeline();
        EXPECT_FALSE(bOk);
        // Compares the whole log, so nothing may follow the reason, not even a command: none was
        // run.
        EXPECT_EQ(strLog, "Задание не выполнено:\r\nКаталог выгрузки (параметр c_path_mod) не очищен, это каталог файла "
                          "информационной базы (параметр c_path_1cd):\r\n" + Start("base") + "\r\n")
            << Utf8(strLog);
        EXPECT_EQ(Calls(), "");
        ExpectEverythingKept();
    }
    // From a button the same reason is shown as a failed job.
    m_stand.JobDump();
    // Exactly one box shows that the pipeline runs above put up none and that only this run, as
    // from a button, did.
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_TRUE(Holds(m_ui.m_aBoxes[0].strText, "не очищен")) << Utf8(m_ui.m_aBoxes[0].strText);
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgIconWarning));
    ExpectEverythingKept();
}

}  // namespace
