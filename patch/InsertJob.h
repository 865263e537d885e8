// Job 2, which applies every ticked task of the list to its module, and its rollback.
#pragma once

#include "project/JobContext.h"
#include "seam/ListCtrlStyled.h"

namespace patch {

// Applies the task of every ticked row of tasks (read from the store by the row's task number) and
// writes each task's status into column 4 of its row. Sets m_bNoChanges when every task found its
// fingerprint in place.
void JobInsert(const JobContext& ctx, CListCtrlStyled& tasks);

// Puts every module of the dump folder back from its backup copy.
void RollbackInsertions(const JobContext& ctx);

}  // namespace patch
