// The infobase a project names in c_path_1cd: a file infobase (the path of its 1Cv8.1CD file, or
// File="folder";) or an infobase of a 1cv8 server cluster (Srvr="host[:port]";Ref="name";).
//
// The setting is parsed once into this value, and every step asks it what differs between the two
// kinds: how the Designer addresses the infobase, how its copy is made and restored, which folder the
// guards protect, what a lock is keyed by. No step asks which kind it is for anything else.
#pragma once

#include <string>

namespace designer {

class CInfobase {
public:
    enum class Kind { File, Server };

    // Never fails: a setting that cannot be parsed gives a value whose Error() says why.
    static CInfobase Parse(const std::string& strSetting);

    Kind GetKind() const { return m_kind; }
    // Empty when the setting is usable; otherwise the reason, one line without the setting's name.
    const std::string& Error() const { return m_strError; }

    // The Designer's argument that names the infobase, in quotes of its own: /F"folder" (in the
    // system's path form) or /S"host\name".
    std::string DesignerAddress() const;

    // The folder of a file infobase, as the setting gives it; empty for a server infobase, which has
    // no folder of its own on this machine for the guards to protect.
    const std::string& Folder() const { return m_strFolder; }
    // The infobase file of a file infobase (Folder + 1Cv8.1CD for File="..."); empty for a server.
    const std::string& DatabaseFile() const { return m_strFile; }

    // The copy made before the first change: the database file's name + "0" beside it, or for a
    // server infobase a dump of it by the Designer, "<host>_<port>_<name>.dt" in the start folder.
    std::string CopyName(const std::string& strStartDir) const;
    bool CopiedByDesigner() const { return m_kind == Kind::Server; }

    // The record of a load whose update has not followed yet: beside the database file, or for a
    // server infobase "<host>_<port>_<name>.zarnell-pending" relative to the start folder (the
    // current directory whenever a run or a button works).
    std::string PendingRecordName() const;

    // What identifies the infobase for a lock shared by every run on this machine, whatever the
    // spelling of the setting: the folder of a file infobase (locked by its identity), or
    // "srvr:<host>:<port>/<name>" in lower case for a server infobase.
    std::string LockKey() const;

    // The infobase as messages name it: the database file, or "host\name".
    std::string Shown() const;

private:
    // "<host>_<port>_<name>" with what a file name cannot hold made "_".
    std::string ServerFileStem() const;

    Kind m_kind = Kind::File;
    std::string m_strError;
    std::string m_strFolder;
    std::string m_strFile;
    std::string m_strHost;  // with ":port" where the setting gives one
    std::string m_strName;
};

}  // namespace designer
