#include <gtest/gtest.h>

#include <string>

#include "patch/Fingerprint.h"
#include "platform/Platform.h"
#include "tests/patch/PatchFixture.h"

using patchtest::AsLogBytes;
using patchtest::DesignerModule;
using patchtest::MaskShortElapsed;
using testsupport::Utf8;

namespace {

const std::string kModule = "Процедура А()\r\nКонецПроцедуры\r\n";

class JobInsert : public patchtest::MainDialogTest {
protected:
    // Job 2 inside the pipeline; returns the job's text in the run log.
    std::string RunInPipeline()
    {
        OpenLog();
        m_dlg.m_bJobOk = true;
        m_dlg.m_bNoChanges = false;
        m_tBefore = platform::CalendarSeconds();
        m_dlg.JobInsert();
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
    EXPECT_TRUE(m_dlg.m_bJobOk);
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
    EXPECT_FALSE(m_dlg.m_bJobOk);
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
    EXPECT_TRUE(m_dlg.m_bJobOk);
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
    EXPECT_TRUE(m_dlg.m_bJobOk);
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
    EXPECT_FALSE(m_dlg.m_bJobOk);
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
    EXPECT_TRUE(m_dlg.m_bJobOk);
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
    EXPECT_FALSE(m_dlg.m_bJobOk);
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
    EXPECT_FALSE(m_dlg.m_bJobOk);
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
    m_dlg.m_bJobOk = false;

    m_ui.m_answers = {ResultNo};
    m_dlg.JobInsert();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u);
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText), Utf8("Задание не выполнено: Посмотреть лог?"));
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgYesNo | MsgIconWarning));
    EXPECT_NE(ProjectFileBytes().find("[values]"), std::string::npos) << "the project was saved first";
    EXPECT_FALSE(m_dlg.m_bJobOk);

    m_ui.m_aBoxes.clear();
    m_ui.m_answers = {ResultYes};
    m_dlg.JobInsert();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 2u);
    EXPECT_EQ(m_ui.m_aBoxes[1].nFlags, static_cast<unsigned>(MsgIconInformation));
    EXPECT_EQ(Utf8(MaskShortElapsed(m_ui.m_aBoxes[1].strText)),
              Utf8("\nНет.txt\nОшибка открытия файла:\nНет.txt\nЗавершено (<elapsed>), статус: ошибка\n"));

    m_ui.m_aBoxes.clear();
    WriteModule("Нет.txt", DesignerModule(kModule));
    m_dlg.JobInsert();
    ASSERT_EQ(m_ui.m_aBoxes.size(), 1u) << "the default answer is No";
    EXPECT_EQ(Utf8(m_ui.m_aBoxes[0].strText), Utf8("Задание выполнено успешно. Посмотреть лог?"));
    EXPECT_EQ(m_ui.m_aBoxes[0].nFlags, static_cast<unsigned>(MsgYesNo | MsgIconInformation));
    EXPECT_EQ(Utf8(StatusCell(0)), Utf8("успех"));
}

}  // namespace
