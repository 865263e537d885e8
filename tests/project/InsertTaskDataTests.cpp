/*
 * Checks how insert tasks are read from, listed from and written to an ini store, where the
 * sections file, str1, insert, str2 and check each hold one field and the key is the task's
 * number. Loading and storing turn the one-character line mark of the store into CR LF and back,
 * while the listing passes it on unchanged. Loading by number looks under the plain number, "7",
 * but the listing reads each row under its key as written, such as "007". Each test fills a store
 * of its own, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/TextValues.h"
#include "project/IniFile.h"
#include "project/InsertTaskData.h"
#include "tests/support/TestSupport.h"

using project::InsertTaskData;
using project::TaskStatus;
using testsupport::Utf8;

namespace {

// A string rather than a character, so that it can be joined to literals with +; a literal plus a
// bare character would move a pointer instead.
const std::string kMark(1, kLineMark);

// Gives the names in index order, which lets a test compare the order of the sections as well as
// their presence.
std::vector<std::string> SectionNames(const CIniFile& store)
{
    std::vector<std::string> aNames;
    for (unsigned i = 0; i < store.GetSectionCount(); ++i)
        aNames.push_back(store.GetSectionName(i));
    return aNames;
}

TEST(TaskStatusText, EachStatusHasTheTextTheListShows)
{
    EXPECT_EQ(project::StatusText(TaskStatus::None), "");
    EXPECT_EQ(Utf8(project::StatusText(TaskStatus::Success)), Utf8("успех"));
    EXPECT_EQ(Utf8(project::StatusText(TaskStatus::Error)), Utf8("ошибка"));
}

TEST(TaskNumber, LeadingDigitsHeldAtTheLargestInt)
{
    struct Case {
        const char* pszKey;
        int nTask;
    };
    // Reading stops at the first character that is no digit, so "12abc" gives 12, and " 5" gives 0
    // because a leading blank is not skipped. Leading zeros do not mean octal. 2147483646 comes
    // through exactly, while 2147483648, one above the largest int, is held at 2147483647 instead
    // of wrapping to a negative number.
    const Case aCases[] = {
        {"1", 1},           {"007", 7},
        {"12abc", 12},      {"abc", 0},
        {"", 0},            {" 5", 0},
        {"2147483646", 2147483646}, {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},    {"99999999999", INT_MAX},
    };
    for (const Case& test : aCases)
        EXPECT_EQ(project::TaskNumberOf(test.pszKey), test.nTask) << test.pszKey;
}

TEST(LoadTask, ReadsTheTaskUnderItsPlainNumberWithItsRules)
{
    CIniFile store;
    store.SetString("file", "3", " \tОбщийМодуль.Модуль.txt ", true);
    store.SetString("str1", "3", "Процедура А()" + kMark + "КонецПроцедуры", true);
    store.SetString("insert", "3", "Код();" + kMark, true);
    // Present but empty: the text comes back empty, yet the entry is not reported as missing.
    store.SetString("str2", "3", "", true);
    store.SetString("check", "3", "1", true);
    // "03" also reads as number 3, but the task must come from the key "3", so this name must not
    // appear in the result.
    store.SetString("file", "03", "Другой.txt", true);

    const InsertTaskData task = project::LoadTask(store, 3);
    EXPECT_EQ(task.nTask, 3);
    EXPECT_EQ(Utf8(task.strFile), Utf8("ОбщийМодуль.Модуль.txt")) << "the module's name is trimmed";
    EXPECT_EQ(Utf8(task.strSearch1), Utf8("Процедура А()\r\nКонецПроцедуры"));
    EXPECT_EQ(Utf8(task.strCode), Utf8("Код();\r\n")) << "a block keeps its blanks";
    EXPECT_EQ(task.strSearch2, "");
    EXPECT_TRUE(task.bTicked);
    EXPECT_TRUE(task.aMissing.empty());
}

// The names come in the order file, str1, insert, str2, whatever order the entries were added in.
// The tick is not among them: a task without one is merely not ticked.
TEST(LoadTask, NamesEveryMissingEntryInItsOrder)
{
    struct Case {
        std::vector<const char*> aPresent;
        std::vector<std::string> aMissing;
    };
    const Case aCases[] = {
        {{"file", "str1", "insert", "str2"}, {}},
        {{"file", "str1", "insert"}, {"str2"}},
        {{"str2", "insert"}, {"file", "str1"}},
        {{}, {"file", "str1", "insert", "str2"}},
    };
    for (const Case& test : aCases) {
        CIniFile store;
        // Another task's entry keeps the "file" section in being, so a missing entry must be found
        // by its key and not by the absence of the section.
        store.SetString("file", "8", "Другая задача.txt", true);
        // The values are empty on purpose: an entry counts as present by existing, not by having
        // text.
        for (const char* pszSection : test.aPresent)
            store.SetString(pszSection, "7", "", true);
        EXPECT_EQ(project::LoadTask(store, 7).aMissing, test.aMissing) << test.aPresent.size();
    }
}

TEST(LoadTask, TickIsAnyNonZeroNumber)
{
    struct Case {
        const char* pszValue;
        bool bTicked;
    };
    // The null case writes no entry at all, and "abc" holds no number; both read as not ticked.
    const Case aCases[] = {{"1", true}, {"2", true}, {"0", false}, {"abc", false}, {nullptr, false}};
    for (const Case& test : aCases) {
        CIniFile store;
        store.SetString("file", "1", "М.txt", true);
        if (test.pszValue != nullptr)
            store.SetString("check", "1", test.pszValue, true);
        EXPECT_EQ(project::LoadTask(store, 1).bTicked, test.bTicked) << (test.pszValue ? test.pszValue : "none");
    }
}

// Job 2 takes the ticked rows' tasks in the rows' order, each by its number, and knows their rows.
TEST(LoadTickedTasks, TheTicksTasksInTheirOrderWithTheirRows)
{
    CIniFile store;
    store.SetString("file", "3", "Три.txt", true);
    store.SetString("file", "8", "Восемь.txt", true);
    store.SetString("str1", "8", "Процедура А()", true);
    // Starts with a stale row, which must be replaced and not added to.
    std::vector<int> aRows{42};
    // Rows count from 0, so the ticks are in rows 1 and 3. Task 3 is listed twice and loaded only
    // for its ticked row; the unticked task 5, which the store does not hold, gives no task.
    const std::vector<InsertTaskData> aTasks =
        project::LoadTickedTasks(store, {{3, false}, {8, true}, {5, false}, {3, true}}, aRows);
    ASSERT_EQ(aTasks.size(), 2u);
    EXPECT_EQ(aTasks[0].nTask, 8);
    EXPECT_EQ(Utf8(aTasks[0].strSearch1), Utf8("Процедура А()"));
    EXPECT_TRUE(aTasks[0].bTicked) << "the row's tick, not the store's";
    EXPECT_EQ(aTasks[1].nTask, 3);
    EXPECT_EQ(aRows, (std::vector<int>{1, 3}));
    // With no ticks the rows left from the call before are cleared too, so tasks and rows keep the
    // same length.
    EXPECT_TRUE(project::LoadTickedTasks(store, {}, aRows).empty());
    EXPECT_TRUE(aRows.empty());
}

// Every row the store lists, in its order.
std::vector<project::TaskListing> ListingOf(const CIniFile& store)
{
    std::vector<project::TaskListing> aRows;
    project::ForEachTaskListing(store, [&aRows](const project::TaskListing& row) { aRows.push_back(row); });
    return aRows;
}

TEST(TaskListing, OneRowForEachFileEntryReadUnderItsNameAsWritten)
{
    CIniFile store;
    EXPECT_TRUE(ListingOf(store).empty()) << "no \"file\" section, no rows";

    // The keys are added as 5, 007, abc and the rows are expected in that order; 007 before 5
    // would mean sorting by text.
    store.SetString("file", "5", " Пять.txt", true);
    store.SetString("file", "007", "Семь.txt", true);
    store.SetString("file", "abc", "Ноль.txt", true);
    store.SetString("str1", "007", "по ключу" + kMark + "как записан", true);
    // A decoy: it has the same number as "007" but another key, so its text must not reach that
    // row, and without a "file" entry it makes no row of its own.
    store.SetString("str1", "7", "по номеру", true);
    store.SetString("insert", "007", "Код();", true);
    store.SetString("str2", "007", "Конец", true);
    store.SetString("check", "007", "1", true);
    store.SetString("check", "5", "0", true);

    const std::vector<project::TaskListing> aRows = ListingOf(store);
    ASSERT_EQ(aRows.size(), 3u);
    EXPECT_EQ(aRows[0].nTask, 5);
    EXPECT_EQ(Utf8(aRows[0].strFile), Utf8(" Пять.txt")) << "the list shows the name as the file holds it";
    EXPECT_FALSE(aRows[0].bTicked);
    EXPECT_EQ(aRows[1].nTask, 7);
    EXPECT_EQ(Utf8(aRows[1].strSearch1), Utf8("по ключу" + kMark + "как записан"))
        << "the list shows the line mark as the file holds it, under the key as written";
    EXPECT_EQ(Utf8(aRows[1].strCode), Utf8("Код();"));
    EXPECT_EQ(Utf8(aRows[1].strSearch2), Utf8("Конец"));
    EXPECT_TRUE(aRows[1].bTicked);
    // A key without leading digits still gives a row, with number 0, and the texts it has no
    // entries for are empty.
    EXPECT_EQ(aRows[2].nTask, 0);
    EXPECT_TRUE(aRows[2].strSearch1.empty());
}

TEST(StoreTask, WritesTheSchemaUnderTheNumberAndReadsBack)
{
    CIniFile store;
    InsertTaskData task;
    // The key is the number passed to StoreTask, here 4; the check for "99" below shows that this
    // field is not used.
    task.nTask = 99;  // not the key
    task.strFile = " Модуль.txt ";
    task.strSearch1 = "А\r\nБ";
    task.strCode = "Код();\r\n";
    // Only the pair CR LF becomes a line mark, so this text, with a lone CR and a lone LF, must be
    // stored and read back unchanged.
    task.strSearch2 = "В\rГ\n";
    task.bTicked = true;
    project::StoreTask(store, 4, task);

    EXPECT_EQ(SectionNames(store), (std::vector<std::string>{"file", "str1", "str2", "insert", "check"}))
        << "a new project gets the sections in this order";
    EXPECT_EQ(Utf8(store.GetString("file", "4", "-")), Utf8(" Модуль.txt ")) << "stored as the editor gives it";
    EXPECT_EQ(Utf8(store.GetString("str1", "4", "-")), Utf8("А" + kMark + "Б"));
    EXPECT_EQ(Utf8(store.GetString("insert", "4", "-")), Utf8("Код();" + kMark));
    EXPECT_EQ(Utf8(store.GetString("str2", "4", "-")), Utf8("В\rГ\n")) << "a lone CR or LF stays";
    EXPECT_EQ(store.GetString("check", "4", "-"), "1");
    EXPECT_FALSE(store.HasEntry("file", "99"));

    // The module's name is the one field that does not come back as given: it is stored with its
    // blanks and trimmed on loading.
    const InsertTaskData back = project::LoadTask(store, 4);
    EXPECT_EQ(Utf8(back.strFile), Utf8("Модуль.txt"));
    EXPECT_EQ(back.strSearch1, task.strSearch1);
    EXPECT_EQ(back.strCode, task.strCode);
    EXPECT_EQ(back.strSearch2, task.strSearch2);
    EXPECT_TRUE(back.bTicked);

    // Storing over an existing task overwrites its tick with "0"; the entry is not removed.
    task.bTicked = false;
    project::StoreTask(store, 4, task);
    EXPECT_EQ(store.GetString("check", "4", "-"), "0");
}

TEST(StoreTicks, KeyedByThePlainNumber)
{
    CIniFile store;
    store.SetString("file", "007", "М.txt", true);
    // The ticks go under "7" although the file entry is written as "007", and task 2 gets its
    // entry although it has no file.
    project::StoreTicks(store, {{7, true}, {2, false}});
    EXPECT_EQ(store.GetString("check", "7", "-"), "1");
    EXPECT_EQ(store.GetString("check", "2", "-"), "0");
    EXPECT_FALSE(store.HasEntry("check", "007"));
}

TEST(DeleteTask, RemovesEveryEntryOfTheTaskOnly)
{
    CIniFile store;
    InsertTaskData task;
    // Only the file name is set. The checks on task 2 below thus also show that StoreTask writes
    // all five entries even when a text is empty or the tick is off.
    task.strFile = "М.txt";
    project::StoreTask(store, 1, task);
    project::StoreTask(store, 2, task);
    project::DeleteTask(store, 1);
    for (const char* pszSection : {"file", "str1", "insert", "str2", "check"}) {
        EXPECT_FALSE(store.HasEntry(pszSection, "1")) << pszSection;
        EXPECT_TRUE(store.HasEntry(pszSection, "2")) << pszSection;
    }
}

}  // namespace
