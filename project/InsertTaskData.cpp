#include "project/InsertTaskData.h"

#include <climits>

#include "base/TextValues.h"

namespace {

const char kFile[] = "file";
const char kSearch1[] = "str1";
const char kCode[] = "insert";
const char kSearch2[] = "str2";
const char kCheck[] = "check";

project::InsertTaskData ReadTask(const CIniFile& store, const std::string& strKey, int nTask)
{
    project::InsertTaskData task;
    task.nTask = nTask;
    task.strFile = Trim(store.GetString(kFile, strKey, std::string()));
    task.strSearch1 = DecodeLineMarks(store.GetString(kSearch1, strKey, std::string()));
    task.strCode = DecodeLineMarks(store.GetString(kCode, strKey, std::string()));
    task.strSearch2 = DecodeLineMarks(store.GetString(kSearch2, strKey, std::string()));
    task.bTicked = store.GetInt(kCheck, strKey, 0) != 0;
    // An entry the editor always writes that is not there (deleted by hand, or "1 =" with a
    // space) is no empty text.
    for (const char* pszSection : {kFile, kSearch1, kCode, kSearch2}) {
        if (!store.HasEntry(pszSection, strKey))
            task.aMissing.push_back(pszSection);
    }
    return task;
}

}  // namespace

namespace project {

const std::string& StatusText(TaskStatus status)
{
    static const std::string strNone;
    static const std::string strSuccess = "успех";
    static const std::string strError = "ошибка";
    switch (status) {
    case TaskStatus::Success:
        return strSuccess;
    case TaskStatus::Error:
        return strError;
    case TaskStatus::None:
        break;
    }
    return strNone;
}

int TaskNumberOf(const std::string& strKey)
{
    long long nValue = 0;
    for (char ch : strKey) {
        if (ch < '0' || ch > '9')
            break;
        nValue = nValue * 10 + (ch - '0');
        if (nValue > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(nValue);
}

InsertTaskData LoadTask(const CIniFile& store, int nTask)
{
    return ReadTask(store, IntToText(nTask), nTask);
}

std::vector<InsertTaskData> LoadTickedTasks(const CIniFile& store, const std::vector<TaskTick>& ticks,
                                            std::vector<int>& aRows)
{
    std::vector<InsertTaskData> tasks;
    aRows.clear();
    for (std::size_t nRow = 0; nRow < ticks.size(); ++nRow) {
        if (!ticks[nRow].bTicked)
            continue;
        tasks.push_back(LoadTask(store, ticks[nRow].nTask));
        tasks.back().bTicked = true;
        aRows.push_back(static_cast<int>(nRow));
    }
    return tasks;
}

void ForEachTaskListing(const CIniFile& store, const std::function<void(const TaskListing&)>& onRow)
{
    const long nSection = store.FindSection(kFile);
    if (nSection < 0)
        return;
    const unsigned iSection = static_cast<unsigned>(nSection);
    const unsigned nCount = store.GetEntryCount(iSection);
    TaskListing row;
    for (unsigned k = 0; k < nCount; ++k) {
        const std::string strKey = store.GetEntryName(iSection, k);
        row.nTask = TaskNumberOf(strKey);
        // The entry's own value, should a store ever hold two entries of one name.
        row.strFile = store.GetEntryValue(iSection, k, std::string());
        row.strSearch1 = store.GetString(kSearch1, strKey, std::string());
        row.strCode = store.GetString(kCode, strKey, std::string());
        row.strSearch2 = store.GetString(kSearch2, strKey, std::string());
        row.bTicked = store.GetInt(kCheck, strKey, 0) != 0;
        onRow(row);
    }
}

void StoreTask(CIniFile& store, int nTask, const InsertTaskData& task)
{
    const std::string strKey = IntToText(nTask);
    store.SetString(kFile, strKey, task.strFile, true);
    store.SetString(kSearch1, strKey, EncodeLineMarks(task.strSearch1), true);
    store.SetString(kSearch2, strKey, EncodeLineMarks(task.strSearch2), true);
    store.SetString(kCode, strKey, EncodeLineMarks(task.strCode), true);
    store.SetInt(kCheck, strKey, task.bTicked ? 1 : 0);
}

void StoreTicks(CIniFile& store, const std::vector<TaskTick>& ticks)
{
    for (const TaskTick& tick : ticks)
        store.SetInt(kCheck, IntToText(tick.nTask), tick.bTicked ? 1 : 0);
}

void DeleteTask(CIniFile& store, int nTask)
{
    const std::string strKey = IntToText(nTask);
    for (const char* pszSection : {kFile, kSearch1, kSearch2, kCode, kCheck})
        store.DeleteEntry(pszSection, strKey);
}

}  // namespace project
