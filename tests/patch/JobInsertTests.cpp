#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "patch/Fingerprint.h"
#include "patch/InsertJob.h"
#include "patch/InsertTask.h"
#include "project/InsertTaskData.h"
#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/ModuleFileNames.h"
#include "platform/Platform.h"
#include "tests/patch/PatchFixture.h"
#include "tests/support/FailingCall.h"

using patchtest::AsLogBytes;
using patchtest::DesignerModule;
using patchtest::MaskShortElapsed;
using testsupport::Utf8;

namespace {

const std::string kModule = "Процедура А()\r\nКонецПроцедуры\r\n";

// The files this process holds open, where the system lists them (/proc/self/fd on Linux); 0
// elsewhere, where the limit of open files the test sets must show a leak instead.
std::size_t OpenDescriptors()
{
#ifdef __linux__
    std::error_code error;
    std::size_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
        ++n;
    EXPECT_FALSE(error) << error.message();
    return n;
#else
    return 0;
#endif
}

class JobInsert : public patchtest::MainDialogTest {
protected:
    // Job 2 inside the pipeline; returns the job's text in the run log.
    std::string RunInPipeline()
    {
        OpenLog();
        m_dlg.m_bNoChanges = false;
        m_tBefore = platform::CalendarSeconds();
        (void)InsertInPipeline();
        m_tAfter = platform::CalendarSeconds();
        EXPECT_EQ(m_dlg.m_strCmdLine, "PostMessage IDC_BUT_INSERT");
        EXPECT_FALSE(m_dlg.m_strElapsed.empty());
        EXPECT_TRUE(m_ui.m_aBoxes.empty()) << "the pipeline shows no message box";
        EXPECT_EQ(m_ui.m_nWaitDepth, 0);
        EXPECT_EQ(platform::GetCurrentDirectory(), m_strStartDir);
        return CloseAndReadLog();
    }
    std::string StatusCell(int nRow)
    {
        ListItem item;
        item.mask = ListText;
        item.iItem = nRow;
        item.iSubItem = 4;
        m_dlg.m_listTasks.View().GetItem(item);
        return item.strText;
    }
};

TEST_F(JobInsert, NothingTickedSucceedsWithoutChanges)
{
    EXPECT_EQ(Utf8(RunInPipeline()), Utf8(AsLogBytes("Задание выполнено успешно.\n")));
    EXPECT_TRUE(m_last.Worked());
    EXPECT_TRUE(m_dlg.m_bNoChanges);

    m_ui.m_aBoxes.clear();
    WriteModule("А.txt", DesignerModule(kModule));
    AddTask(1, "А.txt", "Процедура А()", "Код();", "", false);
    m_dlg.LoadTaskList();
    EXPECT_EQ(Utf8(RunInPipeline()), Utf8(AsLogBytes("Задание выполнено успешно.\n")));
    EXPECT_TRUE(m_dlg.m_bNoChanges);
    EXPECT_EQ(ReadModule("А.txt"), DesignerModule(kModule)) << "an unticked task is skipped";
    EXPECT_EQ(StatusCell(0), "");
}

TEST_F(JobInsert, FirstFailsSecondSucceedsBothApplied)
{
    WriteModule("Б.txt", DesignerModule(kModule));
    AddTask(3, "Нет.txt", "", "Код();", "", true);
    AddTask(8, " Б.txt ", "Процедура А()", "Код();", "", true);
    m_dlg.LoadTaskList();

    const std::string strLog = RunInPipeline();
    EXPECT_FALSE(m_last.Worked());
    EXPECT_FALSE(m_dlg.m_bNoChanges);
    EXPECT_EQ(Utf8(StatusCell(0)), Utf8("ошибка"));
    EXPECT_EQ(Utf8(StatusCell(1)), Utf8("успех"));
    EXPECT_TRUE(InDump("Б.txt0")) << "the second task was applied";
    EXPECT_EQ(Utf8(MaskShortElapsed(strLog)),
              Utf8(AsLogBytes("Задание не выполнено:\n"
                              "\nНет.txt\n"
                              "Ошибка открытия файла:\nНет.txt\n"
                              "Завершено (<elapsed>), статус: ошибка\n"
                              "\nБ.txt\n"
                              "Завершено (<elapsed>), статус: успех\n")));
}

TEST_F(JobInsert, HashFoundTaskJobText)
{
    const std::string strCode = "Код();";
    WriteModule("А.txt", DesignerModule("//" + ModuleFingerprint(strCode) + "  May 01, 2024\r\n" + strCode + "\r\n"));
    AddTask(1, "А.txt", "", strCode, "", true);
    m_dlg.LoadTaskList();
    const std::string strLog = RunInPipeline();
    EXPECT_TRUE(m_last.Worked());
    EXPECT_TRUE(m_dlg.m_bNoChanges) << "every ticked task found its fingerprint";
    EXPECT_EQ(Utf8(MaskShortElapsed(strLog)),
              Utf8(AsLogBytes("Задание выполнено успешно.\n"
                              "\n"
                              "А.txt\n"
                              "Замена не требуется, найден хэш " + ModuleFingerprint(strCode) + "\n"
                              "Завершено (<elapsed>), статус: успех\n")));
    EXPECT_EQ(Utf8(StatusCell(0)), Utf8("успех"));
}

TEST_F(JobInsert, StoredLineMarksBecomeCrLfBeforeApplying)
{
    const std::string strCode = "А();\r\nБ();";
    WriteModule("А.txt", DesignerModule(kModule));
    AddTask(1, "А.txt", "Процедура А()\r\nКонецПроцедуры", strCode, "", true);
    ASSERT_NE(m_dlg.m_iniProject.GetString("insert", "1", "").find('\xAE'), std::string::npos);
    m_dlg.LoadTaskList();
    RunInPipeline();
    EXPECT_TRUE(m_last.Worked());
    const std::string strActual = ReadModule("А.txt");
    EXPECT_EQ(strActual, Expected(strActual, [&](const std::string& strMarker) {
        return DesignerModule(kModule + strMarker + "\r\n" + strCode + "\r\n");
    }, strCode));
}

// An entry of a task that is not there is no empty value: the task is not run, its message names
// the task and the section, and the module stays as dumped. Both anchors present and empty stay
// what the user asked for: the block replaces the module.
struct MissingEntryCase {
    const char* szName;
    std::string strProject;  // the task sections of the project file; the module is "А.txt"
    std::string strMessages;  // what the job text says of task 1 before its summary line
};

void PrintTo(const MissingEntryCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const std::string kAllFour = "[file]\r\n1=А.txt\r\n[str1]\r\n1=\r\n[insert]\r\n1=Код();\r\n[str2]\r\n1=\r\n";

const MissingEntryCase kMissingEntryCases[] = {
    {"Str1Missing", "[file]\r\n1=А.txt\r\n[insert]\r\n1=Код();\r\n[str2]\r\n1=\r\n",
     "Ошибка: нет записи задания 1 в разделе [str1]\n"},
    {"Str2WrittenWithASpace", "[file]\r\n1=А.txt\r\n[str1]\r\n1=\r\n[insert]\r\n1=Код();\r\n[str2]\r\n1 =\r\n",
     "Ошибка: нет записи задания 1 в разделе [str2]\n"},
    {"InsertMissing", "[file]\r\n1=А.txt\r\n[str1]\r\n1=\r\n[str2]\r\n1=\r\n",
     "Ошибка: нет записи задания 1 в разделе [insert]\n"},
    {"BothAnchorsMissing", "[file]\r\n1=А.txt\r\n[insert]\r\n1=Код();\r\n",
     "Ошибка: нет записи задания 1 в разделе [str1]\nОшибка: нет записи задания 1 в разделе [str2]\n"},
    {"AnchorOfAnotherTaskOnly", "[file]\r\n1=А.txt\r\n[str1]\r\n2=\r\n[insert]\r\n1=Код();\r\n[str2]\r\n1=\r\n",
     "Ошибка: нет записи задания 1 в разделе [str1]\n"},
};

class JobInsertMissingEntry : public JobInsert, public ::testing::WithParamInterface<MissingEntryCase> {};

TEST_P(JobInsertMissingEntry, TaskIsNotRunAndTheModuleStays)
{
    const MissingEntryCase& c = GetParam();
    WriteModule("А.txt", DesignerModule(kModule));
    testsupport::WriteBytes(m_dlg.m_iniProject.GetPath(), c.strProject + "[check]\r\n1=1\r\n");
    m_dlg.m_iniProject.Clear();
    ASSERT_TRUE(m_dlg.m_iniProject.Load());
    m_dlg.LoadTaskList();
    const std::string strLog = RunInPipeline();
    EXPECT_FALSE(m_last.Worked());
    EXPECT_FALSE(m_dlg.m_bNoChanges);
    EXPECT_EQ(Utf8(StatusCell(0)), Utf8("ошибка"));
    EXPECT_EQ(Utf8(MaskShortElapsed(strLog)),
              Utf8(AsLogBytes("Задание не выполнено:\n\nА.txt\n" + c.strMessages +
                              "Завершено (<elapsed>), статус: ошибка\n")));
    EXPECT_EQ(ReadModule("А.txt"), DesignerModule(kModule));
    EXPECT_FALSE(InDump("А.txt0"));
    EXPECT_FALSE(InDump("А.LOAD"));
}

INSTANTIATE_TEST_SUITE_P(Cases, JobInsertMissingEntry, ::testing::ValuesIn(kMissingEntryCases),
                         patchtest::CaseName());

TEST_F(JobInsert, BothAnchorsPresentAndEmptyReplaceTheModule)
{
    WriteModule("А.txt", DesignerModule(kModule));
    testsupport::WriteBytes(m_dlg.m_iniProject.GetPath(), kAllFour + "[check]\r\n1=1\r\n");
    m_dlg.m_iniProject.Clear();
    ASSERT_TRUE(m_dlg.m_iniProject.Load());
    m_dlg.LoadTaskList();
    RunInPipeline();
    EXPECT_TRUE(m_last.Worked());
    const std::string strActual = ReadModule("А.txt");
    EXPECT_EQ(strActual, Expected(strActual, [&](const std::string& strMarker) {
        return DesignerModule(strMarker + "\r\nКод();\r\n");
    }, "Код();"));
}

// The list shows a row for every "file" entry; one without any of the other entries names them all
// and never opens a file, not even the placeholder.
TEST_F(JobInsert, MissingEntriesFailWithoutOpeningAFile)
{
    m_dlg.m_iniProject.SetString("file", "4", "", true);
    m_dlg.LoadTaskList();
    m_dlg.m_listTasks.SetCheck(0, true);
    const std::string strLog = RunInPipeline();
    EXPECT_FALSE(m_last.Worked());
    EXPECT_EQ(Utf8(MaskShortElapsed(strLog)),
              Utf8(AsLogBytes("Задание не выполнено:\n\n\n"
                              "Ошибка: нет записи задания 4 в разделе [str1]\n"
                              "Ошибка: нет записи задания 4 в разделе [insert]\n"
                              "Ошибка: нет записи задания 4 в разделе [str2]\n"
                              "Завершено (<elapsed>), статус: ошибка\n")));
}

// A task number written "007" by hand is task 7 in the list, whose entries are looked up as "7".
TEST_F(JobInsert, KeyWrittenWithLeadingZerosNamesTheFileEntryToo)
{
    WriteModule("А.txt", DesignerModule(kModule));
    testsupport::WriteBytes(m_dlg.m_iniProject.GetPath(),
                            "[file]\r\n007=А.txt\r\n[str1]\r\n007=\r\n[insert]\r\n007=Код();\r\n[str2]\r\n007=\r\n");
    m_dlg.m_iniProject.Clear();
    ASSERT_TRUE(m_dlg.m_iniProject.Load());
    m_dlg.LoadTaskList();
    m_dlg.m_listTasks.SetCheck(0, true);
    const std::string strLog = RunInPipeline();
    EXPECT_FALSE(m_last.Worked());
    EXPECT_EQ(Utf8(MaskShortElapsed(strLog)),
              Utf8(AsLogBytes("Задание не выполнено:\n\n\n"
                              "Ошибка: нет записи задания 7 в разделе [file]\n"
                              "Ошибка: нет записи задания 7 в разделе [str1]\n"
                              "Ошибка: нет записи задания 7 в разделе [insert]\n"
                              "Ошибка: нет записи задания 7 в разделе [str2]\n"
                              "Завершено (<elapsed>), статус: ошибка\n")));
    EXPECT_EQ(ReadModule("А.txt"), DesignerModule(kModule));
}

TEST_F(JobInsert, ButtonAsksAndShowsLogOnYes)
{
    AddTask(1, "Нет.txt", "", "Код();", "", true);
    m_dlg.LoadTaskList();

    m_ui.m_answers = {ResultNo};
    m_last = m_dlg.JobInsert();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText), Utf8("Задание не выполнено: Посмотреть лог?"));
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgYesNo | MsgIconWarning));
    EXPECT_NE(ProjectFileBytes().find("[values]"), std::string::npos) << "the project was saved first";
    EXPECT_FALSE(m_last.Worked());

    m_ui.m_aBoxes.clear();
    m_ui.m_answers = {ResultYes};
    m_last = m_dlg.JobInsert();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
    EXPECT_EQ(m_ui.m_aBoxes[1].nFlags, static_cast<unsigned>(MsgIconInformation));
    EXPECT_EQ(Utf8(MaskShortElapsed(m_ui.m_aBoxes[1].strText)),
              Utf8("\nНет.txt\nОшибка открытия файла:\nНет.txt\nЗавершено (<elapsed>), статус: ошибка\n"));

    m_ui.m_aBoxes.clear();
    WriteModule("Нет.txt", DesignerModule(kModule));
    m_last = m_dlg.JobInsert();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u) << "the default answer is No";
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText), Utf8("Задание выполнено успешно. Посмотреть лог?"));
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgYesNo | MsgIconInformation));
    EXPECT_EQ(Utf8(StatusCell(0)), Utf8("успех"));
}


// The tasks of job 2 share batches, each committed before a task on a file a waiting change touches,
// and when it holds as many tasks as a batch takes: across several batches every task is applied as
// if alone, a later task on a module builds on the earlier one, and the log and the list tell the
// tasks in their order.
TEST_F(JobInsert, ManyTasksAreAppliedAcrossBatchesInTheirOrder)
{
    const int nTasks = 150;
    auto moduleOf = [](int nTask) {
        char szName[16];
        std::snprintf(szName, sizeof szName, "М%03d.txt", nTask == 3 ? 1 : nTask);
        return nTask == 30 ? std::string("Нет.txt") : std::string(szName);
    };
    const std::string strOriginal = DesignerModule(kModule);
    for (int nTask = 1; nTask <= nTasks; ++nTask) {
        if (nTask != 30 && nTask != 3)
            WriteModule(moduleOf(nTask), strOriginal);
        AddTask(nTask, moduleOf(nTask), "Процедура А()", "Код" + std::to_string(nTask) + "();", "", true);
    }
    m_dlg.LoadTaskList();
#ifndef _WIN32
    // A batch holds two files open for each task that waits in it: a job of more tasks than a batch
    // takes runs within a limit of files that all of them at once would pass.
    struct rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
#endif
    const std::size_t nOpenBefore = OpenDescriptors();
    const std::string strLog = RunInPipeline();
    // No task keeps a file open after the job, not even one each.
    EXPECT_EQ(OpenDescriptors(), nOpenBefore);
#ifndef _WIN32
    setrlimit(RLIMIT_NOFILE, &before);
#endif

    EXPECT_FALSE(m_last.Worked()) << "the task on a missing module failed";
    std::size_t nAt = 0;
    for (int nTask = 1; nTask <= nTasks; ++nTask) {
        const std::string strModule = moduleOf(nTask);
        EXPECT_EQ(Utf8(StatusCell(nTask - 1)), Utf8(nTask == 30 ? "ошибка" : "успех")) << nTask;
        const std::size_t nHeader = strLog.find("\r\n" + strModule + "\r\n", nAt);
        ASSERT_NE(nHeader, std::string::npos) << "the log tells task " << nTask << " after the one before";
        nAt = nHeader + 1;
        if (nTask == 30)
            continue;
        const std::string strText = ReadModule(strModule);
        EXPECT_NE(strText.find(platform::Cp1251ToUtf8("Код" + std::to_string(nTask) + "();")), std::string::npos)
            << nTask;
        EXPECT_EQ(ReadModule(strModule + "0"), strOriginal) << "the backup copy is the module before the job";
        EXPECT_EQ(ReadModule(platform::LoadCopyName(strModule)), strText) << nTask;
        EXPECT_FALSE(InDump(strModule + "1")) << nTask;
    }
    EXPECT_NE(ReadModule("М001.txt").find(platform::Cp1251ToUtf8("Код1();")), std::string::npos)
        << "the later task on a module keeps the earlier one's block";
    EXPECT_NE(strLog.find(AsLogBytes("Нет.txt\nОшибка открытия файла:\nНет.txt\n")), std::string::npos);
    for (const std::string& strName : platform::FindFiles(DumpFile("*")))
        EXPECT_EQ(strName.find(".tmp"), std::string::npos) << strName;
}

// Where the batches of job 2 split: after 64 tasks. Each staged task syncs its load copy, then its
// new text, so the sync of task 64's new text is the last of the first batch and that of task 65's
// load copy the first of the second; a sync that fails leaves its whole batch undone and the other
// batch applied.
TEST_F(JobInsert, ABatchTakesSixtyFourTasks)
{
    const int nTasks = 66;
    const int nBatch = 64;
    auto moduleOf = [](int nTask) {
        char szName[16];
        std::snprintf(szName, sizeof szName, "М%03d.txt", nTask);
        return std::string(szName);
    };
    const std::string strOriginal = DesignerModule(kModule);
    const struct {
        testsupport::FailingCall sync;
        bool bFirstBatchFails;
    } aCases[] = {
        {testsupport::FailingCall::On(platform::Operation::Sync, moduleOf(nBatch) + "1"), true},
        {testsupport::FailingCall::On(platform::Operation::Sync, platform::LoadCopyName(moduleOf(nBatch + 1))), false},
    };
    for (const auto& c : aCases) {
        const bool bFirstBatchFails = c.bFirstBatchFails;
        SCOPED_TRACE(c.sync.Name() + " fails");
        for (int nTask = 1; nTask <= nTasks; ++nTask) {
            WriteModule(moduleOf(nTask), strOriginal);
            for (const std::string& strName : {moduleOf(nTask) + "0", platform::LoadCopyName(moduleOf(nTask))})
                ASSERT_TRUE(testsupport::RemoveIfThere(DumpFile(strName)));
            AddTask(nTask, moduleOf(nTask), "Процедура А()", "Код" + std::to_string(nTask) + "();", "", true);
        }
        m_dlg.LoadTaskList();
        platform::faults::Reset();
        c.sync.Arm();
        RunInPipeline();
        EXPECT_TRUE(platform::faults::Fired());
        platform::faults::Reset();

        EXPECT_FALSE(m_last.Worked());
        for (int nTask = 1; nTask <= nTasks; ++nTask) {
            const bool bApplied = (nTask <= nBatch) != bFirstBatchFails;
            EXPECT_EQ(Utf8(StatusCell(nTask - 1)), Utf8(bApplied ? "успех" : "ошибка")) << nTask;
            EXPECT_EQ(ReadModule(moduleOf(nTask)).find(platform::Cp1251ToUtf8("Код" + std::to_string(nTask) + "();")) !=
                          std::string::npos,
                      bApplied)
                << nTask;
            EXPECT_EQ(InDump(platform::LoadCopyName(moduleOf(nTask))), bApplied) << nTask;
        }
    }
}

// A failure inside a batch of three tasks on three modules. Every file of the batch goes to disk
// before the first name moves, so a sync that fails leaves every module as it was; a rename that
// fails leaves the tasks before it done, puts back the one it hit, and the tasks after it never
// happened. Each task that was not made says why; no new text, load copy of an undone change or
// temporary file stays.
struct BatchFailureCase {
    const char* szName;
    testsupport::FailingCall call;
    bool abApplied[3];
    const char* apszMessage[3];  // what the log says of each task before its summary line
};

void PrintTo(const BatchFailureCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const char kNotSaved[] = "Ошибка: вставка не сохранена, не удалось сохранить другой файл задания\n";

// The order of the calls: syncs of А.LOAD, А.txt1, Б.LOAD, Б.txt1, В.LOAD, В.txt1, then the renames
// А.txt→А.txt0, А.LOAD, А.txt1→А.txt, Б.txt→Б.txt0, Б.LOAD, Б.txt1→Б.txt, and so on.
// A row names its call by the file it works on: a rename by the new name it gives.
const BatchFailureCase kBatchFailureCases[] = {
    {"FirstSync", testsupport::FailingCall::On(platform::Operation::Sync, "\\А.LOAD"), {false, false, false},
     {"Ошибка создания копии файла:\nА.LOAD\n\n", "", ""}},
    {"LastSync", testsupport::FailingCall::On(platform::Operation::Sync, "\\В.txt1"), {false, false, false},
     {"", "", "Ошибка создания файла\nВ.txt1\n"}},
    {"FirstModuleRename", testsupport::FailingCall::On(platform::Operation::Rename, "\\А.txt"), {false, false, false},
     {"Ошибка: нельзя переименовать файл\nА.txt1\n", "", ""}},
    {"SecondLoadCopyRename", testsupport::FailingCall::On(platform::Operation::Rename, "\\Б.LOAD"), {true, false, false},
     {"", "Ошибка создания копии файла:\nБ.LOAD\n\n", ""}},
    {"SecondBackupRename", testsupport::FailingCall::On(platform::Operation::Rename, "\\Б.txt0"), {true, false, false},
     {"", "Ошибка: нельзя переименовать файл\nБ.txt\n", ""}},
    {"LastModuleRename", testsupport::FailingCall::On(platform::Operation::Rename, "\\В.txt"), {true, true, false},
     {"", "", "Ошибка: нельзя переименовать файл\nВ.txt1\n"}},
};

class JobInsertBatchFailure : public JobInsert, public ::testing::WithParamInterface<BatchFailureCase> {};

TEST_P(JobInsertBatchFailure, TasksBeforeTheFailureStayDoneAndNoneAfterIt)
{
    const BatchFailureCase& c = GetParam();
    const char* const apszModules[] = {"А.txt", "Б.txt", "В.txt"};
    const std::string strOriginal = DesignerModule(kModule);
    for (int i = 0; i < 3; ++i) {
        WriteModule(apszModules[i], strOriginal);
        AddTask(i + 1, apszModules[i], "Процедура А()", "Код();", "", true);
    }
    m_dlg.LoadTaskList();
    platform::faults::Reset();
    c.call.Arm();
    const std::string strLog = RunInPipeline();
    EXPECT_TRUE(platform::faults::Fired());
    platform::faults::Reset();

    EXPECT_FALSE(m_last.Worked());
    std::string strExpected = "Задание не выполнено:\n";
    for (int i = 0; i < 3; ++i) {
        const std::string strModule = apszModules[i];
        const std::string strLoadCopy = platform::LoadCopyName(strModule);
        const std::string strMessage = c.abApplied[i] || *c.apszMessage[i] != '\0'
                                           ? c.apszMessage[i]
                                           : kNotSaved + strModule + "\n";
        strExpected += "\n" + strModule + "\n" + strMessage + "Завершено (<elapsed>), статус: " +
                       (c.abApplied[i] ? "успех" : "ошибка") + "\n";
        EXPECT_EQ(Utf8(StatusCell(i)), Utf8(c.abApplied[i] ? "успех" : "ошибка")) << i;
        if (c.abApplied[i]) {
            EXPECT_NE(ReadModule(strModule), strOriginal) << i;
            EXPECT_EQ(ReadModule(strLoadCopy), ReadModule(strModule)) << i;
            EXPECT_EQ(ReadModule(strModule + "0"), strOriginal) << i;
        } else {
            EXPECT_EQ(ReadModule(strModule), strOriginal) << i;
            EXPECT_FALSE(InDump(strLoadCopy)) << i;
            EXPECT_FALSE(InDump(strModule + "0")) << i;
        }
        EXPECT_FALSE(InDump(strModule + "1")) << i;
    }
    EXPECT_EQ(Utf8(MaskShortElapsed(strLog)), Utf8(AsLogBytes(strExpected)));
    for (const std::string& strName : platform::FindFiles(DumpFile("*")))
        EXPECT_EQ(strName.find(".tmp"), std::string::npos) << strName;
}

// A task that gives up after it staged its first steps (here its new text cannot be written)
// takes them back out of the batch: the commit made for the task after it leaves the first
// task's module, backup copy and load copy as they were.
TEST_F(JobInsert, ATaskThatGaveUpLeavesNoStepInTheBatchOfTheNext)
{
    WriteModule("А.txt", DesignerModule(kModule));
    WriteModule("А.LOAD", "the load copy before");
    WriteModule("Б.txt", DesignerModule(kModule));
    AddTask(1, "А.txt", "Процедура А()", "Первый();", "", true);
    AddTask(2, "Б.txt", "Процедура А()", "Второй();", "", true);
    m_dlg.LoadTaskList();
    platform::faults::Reset();
    platform::faults::FailNthCall(platform::Operation::Write, 1);
    RunInPipeline();
    EXPECT_TRUE(platform::faults::Fired());
    platform::faults::Reset();
    EXPECT_FALSE(m_last.Worked());
    EXPECT_EQ(Utf8(StatusCell(0)), Utf8("ошибка"));
    EXPECT_EQ(Utf8(StatusCell(1)), Utf8("успех"));
    EXPECT_EQ(ReadModule("А.txt"), DesignerModule(kModule));
    EXPECT_EQ(ReadModule("А.LOAD"), "the load copy before");
    EXPECT_FALSE(InDump("А.txt0")) << "the module kept its name";
    EXPECT_FALSE(InDump("А.txt1"));
    EXPECT_FALSE(InDump("А.LOAD.tmp"));
    EXPECT_NE(ReadModule("Б.txt").find(platform::Cp1251ToUtf8("Второй();")), std::string::npos);
    EXPECT_EQ(ReadModule("Б.txt0"), DesignerModule(kModule));
}

// Job 2 knows no list: it is given the ticked tasks and returns what each came to, in their order,
// telling each as it ends, before the question that ends a job started by its button.
TEST_F(JobInsert, TakesTheTasksAndReturnsTheirOutcomesTellingEachAsItEnds)
{
    WriteModule("А.txt", DesignerModule(kModule));
    std::vector<project::InsertTaskData> tasks(3);
    tasks[0].nTask = 4;
    tasks[0].strFile = "А.txt";
    tasks[0].strSearch1 = "Процедура А()";
    tasks[0].strCode = "Код();";
    tasks[1].nTask = 9;
    tasks[1].strFile = "Нет.txt";
    tasks[2].nTask = 12;
    tasks[2].strFile = "А.txt";
    tasks[2].aMissing = {"str1", "str2"};
    for (project::InsertTaskData& task : tasks)
        task.bTicked = true;

    std::vector<std::size_t> aTold;
    std::vector<std::size_t> aBoxesWhenTold;
    std::vector<patch::TaskOutcome> told;
    const std::vector<patch::TaskOutcome> outcomes =
        patch::JobInsert(m_dlg.Context(), tasks, [&](std::size_t nIndex, const patch::TaskOutcome& outcome) {
            aTold.push_back(nIndex);
            aBoxesWhenTold.push_back(m_ui.m_aBoxes.size());
            told.push_back(outcome);
        }).tasks;

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(aTold, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(aBoxesWhenTold, (std::vector<std::size_t>{0, 0, 0})) << "told before the job's message box";
    ASSERT_FALSE(m_ui.m_aBoxes.empty());
    const project::TaskStatus aStatus[] = {project::TaskStatus::Success, project::TaskStatus::Error,
                                           project::TaskStatus::Error};
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].nTask, tasks[i].nTask) << i;
        EXPECT_EQ(Utf8(outcomes[i].strFile), Utf8(tasks[i].strFile)) << i;
        EXPECT_EQ(outcomes[i].status, aStatus[i]) << i;
        EXPECT_EQ(outcomes[i].strLog.rfind("\n" + tasks[i].strFile + "\n", 0), 0u) << Utf8(outcomes[i].strLog);
        EXPECT_EQ(told[i].status, outcomes[i].status) << i;
        EXPECT_EQ(told[i].strLog, outcomes[i].strLog) << i;
    }
    EXPECT_NE(outcomes[2].strLog.find("Ошибка: нет записи задания 12 в разделе [str1]\n"
                                      "Ошибка: нет записи задания 12 в разделе [str2]\n"),
              std::string::npos)
        << Utf8(outcomes[2].strLog);
    EXPECT_NE(ReadModule("А.txt").find(platform::Cp1251ToUtf8("Код();")), std::string::npos);
    EXPECT_FALSE(m_dlg.m_bNoChanges);
}

INSTANTIATE_TEST_SUITE_P(Cases, JobInsertBatchFailure, ::testing::ValuesIn(kBatchFailureCases),
                         patchtest::CaseName());

#ifndef _WIN32
// Two modules whose names differ in case only share a load copy name: the second task's change
// waits for the first one's commit, so that each task's steps are its own. Seen in a sync that
// fails: the second sync of the shared load copy name is the first of the second task's batch, and
// the first task stays done.
TEST_F(JobInsert, ModulesWhoseLoadCopiesShareANameAreAppliedOneAfterTheOther)
{
    const std::string strOriginal = DesignerModule(kModule);
    WriteModule("Модуль.txt", strOriginal);
    WriteModule("МОДУЛЬ.TXT", strOriginal);
    AddTask(1, "Модуль.txt", "Процедура А()", "Первый();", "", true);
    AddTask(2, "МОДУЛЬ.TXT", "Процедура А()", "Второй();", "", true);
    m_dlg.LoadTaskList();
    platform::faults::Reset();
    platform::faults::FailCallOn(platform::Operation::Sync, "\\МОДУЛЬ.LOAD", 2);
    RunInPipeline();
    EXPECT_TRUE(platform::faults::Fired());
    platform::faults::Reset();
    EXPECT_EQ(Utf8(StatusCell(0)), Utf8("успех"));
    EXPECT_EQ(Utf8(StatusCell(1)), Utf8("ошибка"));
    EXPECT_NE(ReadModule("Модуль.txt").find(platform::Cp1251ToUtf8("Первый();")), std::string::npos);
    EXPECT_EQ(ReadModule("МОДУЛЬ.LOAD"), ReadModule("Модуль.txt"));
    EXPECT_EQ(ReadModule("Модуль.txt0"), strOriginal);
    EXPECT_EQ(ReadModule("МОДУЛЬ.TXT"), strOriginal);
    EXPECT_FALSE(InDump("МОДУЛЬ.TXT0"));
}
#endif

}  // namespace
