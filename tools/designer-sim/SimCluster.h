// What a 1cv8 server cluster holds around its infobases, as the stand-in plays it:
//
// - server infobases: the folder that ZARNELL_SIM_SERVERS names holds one folder per host and in
//   it one folder per infobase, each with a 1Cv8.1CD of the stand-in's format, so /S"srv\base" is
//   <servers>/srv/base. A port other than the cluster's default 1541 is part of the host's folder
//   name (srv:2541 is <servers>/srv_2541); host and infobase names are matched without regard to
//   letter case, as the cluster matches them;
// - the lock on starting sessions that an administrator sets: sim-lock.txt in the infobase's
//   folder, its first line the permission code that /UC must give;
// - the sessions of users: sim-sessions.txt in the infobase's folder, one session a line, as
//   "<number>;<user>;<computer>;<application>".
// The lock and the sessions work for file infobases too, whose folder is the one of /F.
#pragma once

#include <string>
#include <vector>

namespace designersim {

extern const char kServersVariable[];     // "ZARNELL_SIM_SERVERS"
extern const char kLockFileName[];        // "sim-lock.txt"
extern const char kSessionsFileName[];    // "sim-sessions.txt"
constexpr unsigned kDefaultClusterPort = 1541;

class CServerAddress {
public:
    std::string m_strHost;      // "srv", as written
    unsigned m_nPort = 0;       // 0 when none was written
    std::string m_strInfobase;  // "base", as written
};

// "host[:port]\infobase" as /S takes it. False for an empty host or infobase, a port that is not a
// number from 1 to 65535, a second backslash, or a character no folder name may hold (/ \ : * ? " < > |
// and control characters), and for the names "." and "..".
bool ParseServerAddress(const std::string& strValue, CServerAddress& address);

// The name of the host's folder: the host, with "_<port>" for a port other than 1541.
std::string HostFolderName(const CServerAddress& address);

enum class ELocate { Found, NoServers, NoHost, NoInfobase };

// The infobase folder of the address below strServersDir (empty: no servers at all). The folder of
// the host and then of the infobase is the entry whose name is the same without regard to letter
// case (the exact spelling first); only folders count.
ELocate LocateServerInfobase(const std::string& strServersDir, const CServerAddress& address,
                             std::string& strInfobaseDir);

// The folder of ZARNELL_SIM_SERVERS in code page 1251; empty when it is not set.
std::string ServersFolder();

// Whether a session may start: true when the infobase's folder holds no lock, or /UC gave the lock's
// code exactly. A lock whose code is empty, or that cannot be read, lets nobody in.
bool SessionStartAllowed(const std::string& strInfobaseDir, bool bHasCode, const std::string& strCode);

// The active sessions, each as the line the exclusive-lock failure lists:
// "Сеанс 3: Иванов, компьютер BUH-01, 1С:Предприятие". No file, no sessions. False (with the message
// in strError) for a file that cannot be read or a line that is not of the form.
bool ReadSessions(const std::string& strInfobaseDir, std::vector<std::string>& sessions, std::string& strError);

// Ends every session: the list is removed. True when none is left.
bool EndSessions(const std::string& strInfobaseDir);

}  // namespace designersim
