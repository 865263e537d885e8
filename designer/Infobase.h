// The infobase a project names in c_path_1cd: a file infobase (the path of its 1Cv8.1CD file, or
// File="folder";) or an infobase of a 1cv8 server cluster (Srvr="host[:port]";Ref="name";).
//
// The setting is parsed once into this value, which the job context holds (see project/Infobase.h),
// and every step asks it what differs between the two kinds: how the Designer addresses the
// infobase, how its copy is made and restored, which folder the guards protect, what a lock is
// keyed by. No step asks which kind it is for anything else.
#pragma once

#include <string>

#include "project/Infobase.h"

namespace designer {

class CInfobase : public IInfobase {
public:
    enum class Kind { File, Server };

    // Never fails: a setting that cannot be parsed gives a value whose Error() says why.
    static CInfobase Parse(const std::string& strSetting);

    Kind GetKind() const { return m_kind; }
    // Empty when the setting is usable; otherwise the reason, one line without the setting's name.
    const std::string& Error() const override { return m_strError; }

    // The Designer's argument that names the infobase, in quotes of its own: /F"folder" (in the
    // system's path form) or /S"host\name".
    std::string DesignerAddress() const override;

    // The folder of a file infobase, as the setting gives it; empty for a server infobase, which has
    // no folder of its own on this machine for the guards to protect.
    const std::string& Folder() const override { return m_strFolder; }
    // The infobase file of a file infobase (Folder + 1Cv8.1CD for File="..."); empty for a server.
    const std::string& DatabaseFile() const override { return m_strFile; }

    // The one key of the infobase, whatever the spelling of the setting: the folder of a file
    // infobase (which the run lock then names by its identity), or "srvr:<host>:<port>/<name>" for a
    // server infobase, compared as the cluster compares them: host and name in lower case and
    // trimmed, the port as a number with 1541 where none is given. Two settings that name one
    // infobase give one key; two infobases never do.
    std::string Key() const;

    // The copy made before the first change: the database file's name + "0" beside it, or for a
    // server infobase a dump of it by the Designer in the start folder, named after the key
    // ("app01_1541_trade-<hash>.dt").
    std::string CopyName(const std::string& strStartDir) const override;
    bool CopiedByDesigner() const { return m_kind == Kind::Server; }
    // A file infobase is copied as a file; an infobase of a server only the Designer can copy, as a
    // .dt dump (InfobaseBackup.cpp).
    std::string CopiedWhat() const override;
    [[nodiscard]] bool MakeCopy(const JobContext& ctx, std::string& strDetail) const override;
    [[nodiscard]] bool RestoreCopy(const JobContext& ctx, std::string& strDetail) const override;

    // The record of a load whose update has not followed yet: beside the database file, or for a
    // server infobase in Zarnell's state folder strStateFolder, named after the key
    // ("app01_1541_trade-<hash>.zarnell-pending"), so that every run of the user on this machine
    // finds it whatever its start folder and its spelling of the setting.
    std::string PendingRecordName(const std::string& strStateFolder) const;
    // PendingRecordName, for a server infobase in Zarnell's state folder: bWritable is false where
    // that folder is refused (PendingUpdate.cpp).
    std::string PendingRecord(bool& bWritable) const override;
    // The name earlier versions gave the record of a server infobase, relative to the start folder:
    // "<host>_<port>_<name>.zarnell-pending" in the setting's own spelling. Empty for a file
    // infobase, whose record keeps its name.
    std::string FormerPendingRecordName() const override;
    // The name earlier versions gave the copy of a server infobase: "<host>_<port>_<name>.dt" in the
    // start folder, in the setting's own spelling. No run makes, restores or removes it any more; it
    // is the administrator's, and nothing of a run may write over it. Empty for a file infobase.
    std::string FormerCopyName(const std::string& strStartDir) const override;

    // The lock of the infobase's folder (of the current directory for a bare file name), or for an
    // infobase of a server the lock of its key, which every run on this machine builds alike from
    // any spelling of the connection string (RunLock.cpp).
    std::string LockName() const override;

    // The infobase as messages name it: the database file in the system's path form, or "host\name".
    std::string Shown() const override;

private:
    // "<host>_<port>_<name>-<hash>": the key's parts, readable, and a hash of the whole key that
    // keeps two infobases apart where the readable parts meet ("trade 1" and "trade_1").
    std::string ServerFileStem() const;
    // The host, the port and the name of the key.
    void KeyParts(std::string& strHost, std::string& strPort, std::string& strName) const;
    // "<host>_<port>_<name>" as earlier versions made it; empty for a file infobase.
    std::string FormerServerFileStem() const;

    Kind m_kind = Kind::File;
    bool m_bConnectionString = false;  // the setting is Key=Value; pairs, not a path
    std::string m_strError;
    std::string m_strFolder;
    std::string m_strFile;
    std::string m_strHost;  // with ":port" where the setting gives one
    std::string m_strName;
};

// A hash of a text as 16 hex digits (FNV-1a, 64 bits): the same text gives the same name in every
// run and on every machine. What names derived from keys and paths are made unique by.
std::string NameHash(const std::string& strText);

}  // namespace designer
