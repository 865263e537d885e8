// The infobase an operation works on, as its steps ask it. The job context holds it, parsed from
// c_path_1cd when the operation takes its settings, so that no step parses the setting again and
// none asks which kind of infobase it is: what differs between a file infobase and one of a server
// cluster is answered here.
//
// Implemented by designer::CInfobase (the parsed value); this layer only names the questions, so
// that the context, which is shared below the Designer's layer, can hold the answer.
#pragma once

#include <string>

struct JobContext;

class IInfobase {
public:
    virtual ~IInfobase() = default;

    // Empty when the setting is usable; otherwise the reason, one line without the setting's name.
    virtual const std::string& Error() const = 0;
    // The Designer's argument that names the infobase: /F"folder" or /S"host\name".
    virtual std::string DesignerAddress() const = 0;
    // The folder of a file infobase as the setting gives it; empty for a server infobase.
    virtual const std::string& Folder() const = 0;
    // The infobase file of a file infobase; empty for a server infobase.
    virtual const std::string& DatabaseFile() const = 0;
    // The infobase as messages name it, without secrets.
    virtual std::string Shown() const = 0;

    // The name of the run lock on the infobase; empty without an infobase setting.
    virtual std::string LockName() const = 0;

    // Where the record of a load waiting for its update is written, and in bWritable whether that
    // place may be written (a server infobase's only in a state folder that is Zarnell's own).
    virtual std::string PendingRecord(bool& bWritable) const = 0;
    // The record's name in earlier versions, relative to the start folder; empty where it is today's.
    virtual std::string FormerPendingRecordName() const = 0;

    // The copy made before the first change, and the name earlier versions gave it (empty where
    // there was none other).
    virtual std::string CopyName(const std::string& strStartDir) const = 0;
    virtual std::string FormerCopyName(const std::string& strStartDir) const = 0;
    // What the messages on the copy say is copied: "файла" (the infobase file) or "базы" (the
    // whole infobase, dumped by the Designer).
    virtual std::string CopiedWhat() const = 0;
    // Makes the copy under CopyName(ctx.run.m_strStartDir) in one step, or puts it back over the
    // infobase. False on failure; strDetail then holds what the Designer or the program said (empty
    // where the messages need nothing more than the infobase's name).
    [[nodiscard]] virtual bool MakeCopy(const JobContext& ctx, std::string& strDetail) const = 0;
    [[nodiscard]] virtual bool RestoreCopy(const JobContext& ctx, std::string& strDetail) const = 0;
};
