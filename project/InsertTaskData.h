// The insertion tasks of a project as the project file holds them, and the status a task's last
// application came to. The one home of the task schema: the sections "file", "str1", "insert",
// "str2" and "check", each keyed by the task, with the module's name trimmed and the line breaks of
// the texts stored as line marks. The task list, the editor, job 2 and the report all ask here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/IniFile.h"

namespace project {

// What a task's last application came to: none yet, or the texts the task list and the editor
// show, "успех" and "ошибка".
enum class TaskStatus { None, Success, Error };

// The shown text of a status: "" for None.
const std::string& StatusText(TaskStatus status);

struct InsertTaskData {
    int nTask = 0;           // the task's number
    std::string strFile;     // the module file in the dump folder, trimmed
    std::string strSearch1;  // anchor 1, with its line breaks
    std::string strCode;     // the block
    std::string strSearch2;  // anchor 2
    bool bTicked = false;    // applied by job 2
    // The sections that hold no entry of the task for its texts, in the order "file", "str1",
    // "insert", "str2". Such a task is incomplete: an empty anchor read for a missing entry would
    // let the block replace the whole module.
    std::vector<std::string> aMissing;
};

// Whether a task is applied by job 2, by its number.
struct TaskTick {
    int nTask = 0;
    bool bTicked = false;
};

// The task number of an entry name: the value of its leading decimal digits, 0 without any. A
// number too large for an int is held at the largest int rather than wrapped into another task's.
int TaskNumberOf(const std::string& strKey);

// The task numbered nTask, read under the number in its plain decimal form.
InsertTaskData LoadTask(const CIniFile& store, int nTask);
// The tasks job 2 takes: those of the ticked rows, in their order, each loaded by its number; aRows
// receives the place in ticks of each.
std::vector<InsertTaskData> LoadTickedTasks(const CIniFile& store, const std::vector<TaskTick>& ticks,
                                            std::vector<int>& aRows);

// A task as the task list shows it: its texts as the project file holds them, the module's name
// untrimmed and the line breaks as line marks, so that a hand-edited file shows what it holds.
// Building the whole model for each row would decode and encode every text of a large project at
// each start.
struct TaskListing {
    int nTask = 0;
    std::string strFile;
    std::string strSearch1;
    std::string strCode;
    std::string strSearch2;
    bool bTicked = false;
};

// The rows of the task list, one for each entry of the "file" section, in its order, numbered by
// TaskNumberOf of the entry's name and read under that name as written: each is handed to onRow in
// turn and not kept, so a large project's rows are never held twice.
void ForEachTaskListing(const CIniFile& store, const std::function<void(const TaskListing&)>& onRow);

// Stores task under the number nTask (the task's own nTask is not used): the module's name as it
// is, the texts with line marks, the tick as 1 or 0. Does not save the file.
void StoreTask(CIniFile& store, int nTask, const InsertTaskData& task);

// Stores the ticks, keyed by each task number in its plain decimal form. Does not save the file.
void StoreTicks(CIniFile& store, const std::vector<TaskTick>& ticks);

// Removes every entry of the task numbered nTask. Does not save the file.
void DeleteTask(CIniFile& store, int nTask);

}  // namespace project
