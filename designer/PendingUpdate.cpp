// The record of a load whose update of the database configuration has not followed yet.
#include <string>

#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"

namespace designer {

// A server infobase's record only in a state folder that is Zarnell's own; a file infobase's
// beside its file.
std::string CInfobase::PendingRecord(bool& bWritable) const
{
    std::string strStateFolder;
    bWritable = m_kind != Kind::Server || platform::GetStateFolder(strStateFolder);
    return PendingRecordName(strStateFolder);
}

namespace {

// A load into a configuration extension waits for the extension's own update, which brings nothing
// of the configuration's with it, and the configuration's update nothing of the extension's: each
// target has a record of its own. The extension's name is folded as the platform compares names.
std::string RecordOfTarget(const JobContext& ctx, const std::string& strRecord)
{
    if (strRecord.empty() || ctx.settings.c_extension.empty())
        return strRecord;
    return strRecord + "-" + NameHash(platform::UpperCase1251(ctx.settings.c_extension));
}

// The name earlier versions used, relative to the start folder; empty where it is the same as
// today's. Earlier versions knew no extension: their record is the configuration's.
std::string FormerRecord(const JobContext& ctx)
{
    if (ctx.settings.c_path_1cd.empty() || !ctx.settings.c_extension.empty())
        return std::string();
    return ctx.infobase.FormerPendingRecordName();
}

}  // namespace

// Beside the infobase file, so that every project and every start folder on this infobase sees it,
// and the infobase's own folder tells an administrator what is waiting. An infobase of a server has
// no folder here: its record is in Zarnell's state folder, named after the infobase's key.
std::string PendingUpdateRecord(const JobContext& ctx)
{
    if (ctx.settings.c_path_1cd.empty())
        return std::string();
    bool bWritable = false;
    return RecordOfTarget(ctx, ctx.infobase.PendingRecord(bWritable));
}

std::string WaitingUpdateRecord(const JobContext& ctx)
{
    const std::string strRecord = PendingUpdateRecord(ctx);
    const std::string strFormer = FormerRecord(ctx);
    if (!strFormer.empty() && !platform::FileExists(strRecord) && platform::FileExists(strFormer))
        return strFormer;
    return strRecord;
}

// A record left under the former name by an earlier version still says that a load waits: taking
// the run for done would lose its update.
bool IsUpdatePending(const JobContext& ctx)
{
    const std::string strRecord = PendingUpdateRecord(ctx);
    const std::string strFormer = FormerRecord(ctx);
    return (!strRecord.empty() && platform::FileExists(strRecord)) ||
           (!strFormer.empty() && platform::FileExists(strFormer));
}

bool RecordPendingUpdate(const JobContext& ctx)
{
    if (ctx.settings.c_path_1cd.empty())
        return false;
    bool bWritable = false;
    const std::string strRecord = RecordOfTarget(ctx, ctx.infobase.PendingRecord(bWritable));
    if (!bWritable)
        return false;
    const std::string strTarget =
        ctx.settings.c_extension.empty() ? std::string() : "Расширение конфигурации: " + ctx.settings.c_extension + "\r\n";
    const std::string strText =
        "Конфигурация загружена, конфигурация базы данных еще не обновлена.\r\n" + strTarget +
        "Запуск: " + ctx.run.m_strStartDir + ", проект " + ctx.run.m_strProjectFile + ", " +
        platform::FormatLocalTime(platform::CalendarSeconds(), "%Y-%m-%d %H:%M:%S") + "\r\n";
    return platform::WriteFileReplacing(strRecord, strText, platform::NameRule::OwnEntry);
}

// Both names go: what ends the wait ends it also for a record an earlier version left.
bool ClearPendingUpdate(const JobContext& ctx)
{
    bool bCleared = true;
    for (const std::string& strRecord : {PendingUpdateRecord(ctx), FormerRecord(ctx)}) {
        if (!strRecord.empty() && platform::FileExists(strRecord) && !platform::DeleteFile(strRecord))
            bCleared = false;
    }
    return bCleared;
}

}  // namespace designer
