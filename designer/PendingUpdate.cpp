// The record of a load whose update of the database configuration has not followed yet.
#include <string>

#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "platform/Platform.h"

namespace designer {

// Beside the infobase file, so that every project and every start folder on this infobase sees it,
// and the infobase's own folder tells an administrator what is waiting. An infobase of a server has
// no folder here: its record is in the start folder, named after the infobase.
std::string PendingUpdateRecord(const ProjectSettings& settings)
{
    if (settings.c_path_1cd.empty())
        return std::string();
    return CInfobase::Parse(settings.c_path_1cd).PendingRecordName();
}

bool IsUpdatePending(const ProjectSettings& settings)
{
    const std::string strRecord = PendingUpdateRecord(settings);
    return !strRecord.empty() && platform::FileExists(strRecord);
}

bool RecordPendingUpdate(const JobContext& ctx)
{
    const std::string strRecord = PendingUpdateRecord(ctx.settings);
    if (strRecord.empty())
        return false;
    const std::string strText =
        "Конфигурация загружена, конфигурация базы данных еще не обновлена.\r\n"
        "Запуск: " + ctx.run.m_strStartDir + ", проект " + ctx.run.m_strProjectFile + ", " +
        platform::FormatLocalTime(platform::CalendarSeconds(), "%Y-%m-%d %H:%M:%S") + "\r\n";
    return platform::WriteFileReplacing(strRecord, strText, platform::NameRule::OwnEntry);
}

bool ClearPendingUpdate(const ProjectSettings& settings)
{
    const std::string strRecord = PendingUpdateRecord(settings);
    if (strRecord.empty() || !platform::FileExists(strRecord))
        return true;
    return platform::DeleteFile(strRecord);
}

}  // namespace designer
