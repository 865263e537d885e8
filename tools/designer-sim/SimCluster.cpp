/*
 * Finds the folder that stands for a server infobase, and reads or clears the lock and session
 * files kept inside an infobase folder. The text after /S is first split by ParseServerAddress
 * into host, port and infobase, then LocateServerInfobase walks from the servers folder to the
 * host's folder and on to the infobase's folder. The lock and session functions take the infobase
 * folder itself, so they do not depend on how it was found. Nothing is cached: a call looks at the
 * disk again, so a changed file takes effect at the next call.
 */
#include "tools/designer-sim/SimCluster.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tools/designer-sim/SimFiles.h"

namespace designersim {

// The extern declarations in the header give these const arrays external linkage; without that
// include they would be private to this source.
const char kServersVariable[] = "ZARNELL_SIM_SERVERS";
const char kLockFileName[] = "sim-lock.txt";
const char kSessionsFileName[] = "sim-sessions.txt";

namespace {

// A name that can be one entry of a folder on every system, never a path.
bool IsFolderName(const std::string& strName)
{
    // "." and ".." consist of permitted characters, so they need a test of their own; they would
    // lead out of the intended folder level.
    if (strName.empty() || strName == "." || strName == "..")
        return false;
    for (char ch : strName) {
        if (static_cast<unsigned char>(ch) < 0x20 || std::string("/\\:*?\"<>|").find(ch) != std::string::npos)
            return false;
    }
    return true;
}

// The entry of strDir named strName without regard to letter case, the exact spelling first, that
// is a folder. Entries are names read from the folder, never paths, so no name leads elsewhere.
bool FindFolder(const std::string& strDir, const std::string& strName, std::string& strFolder)
{
    // Sorting makes the second pass repeatable: when "Base" and "base" both exist and "BASE" is
    // asked for, "Base" is taken, whatever order the system lists them in.
    std::vector<std::string> entries = platform::FindFiles(JoinPath(strDir, "*"));
    std::sort(entries.begin(), entries.end());
    const std::string strKey = platform::UpperCase1251(strName);
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (const std::string& strEntry : entries) {
            const bool bFits = nPass == 0 ? strEntry == strName : platform::UpperCase1251(strEntry) == strKey;
            // The kind is asked only for a name that fits. A plain file with the exact spelling is
            // passed over, and the second pass may still find a folder spelled otherwise.
            if (bFits && platform::GetFileKind(JoinPath(strDir, strEntry)) == platform::FileKind::Directory) {
                strFolder = JoinPath(strDir, strEntry);
                return true;
            }
        }
    }
    return false;
}

bool IsDigits(const std::string& strText)
{
    // all_of is true for an empty range, so the empty text has to be refused separately.
    return !strText.empty() && std::all_of(strText.begin(), strText.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

// Works on local copies and fills address only at the end, so a refused value leaves it unchanged.
// For "srv:2541\base" the backslash splits off "base", the colon splits off "2541", and the host
// shrinks to "srv".
bool ParseServerAddress(const std::string& strValue, CServerAddress& address)
{
    const std::size_t nSeparator = strValue.find('\\');
    if (nSeparator == std::string::npos)
        return false;
    std::string strHost = strValue.substr(0, nSeparator);
    const std::string strInfobase = strValue.substr(nSeparator + 1);
    unsigned nPort = 0;
    // Only the last colon separates a port; an earlier one stays in the host and is refused by
    // IsFolderName.
    const std::size_t nColon = strHost.rfind(':');
    if (nColon != std::string::npos) {
        const std::string strPort = strHost.substr(nColon + 1);
        // At most five digits keep the number at 99999 or less, so from_chars cannot overflow and
        // its result needs no check.
        if (!IsDigits(strPort) || strPort.size() > 5)
            return false;
        std::from_chars(strPort.data(), strPort.data() + strPort.size(), nPort);
        if (nPort == 0 || nPort > 65535)
            return false;
        strHost.erase(nColon);
    }
    // The search above stops at the first backslash, so a second one ends up in the infobase name
    // and is refused here.
    if (!IsFolderName(strHost) || !IsFolderName(strInfobase))
        return false;
    address.m_strHost = strHost;
    address.m_nPort = nPort;
    address.m_strInfobase = strInfobase;
    return true;
}

std::string HostFolderName(const CServerAddress& address)
{
    // No port and a written 1541 give the same folder, so "srv" and "srv:1541" are one host.
    if (address.m_nPort == 0 || address.m_nPort == kDefaultClusterPort)
        return address.m_strHost;
    return address.m_strHost + "_" + std::to_string(address.m_nPort);
}

ELocate LocateServerInfobase(const std::string& strServersDir, const CServerAddress& address,
                             std::string& strInfobaseDir)
{
    if (strServersDir.empty() || platform::GetFileKind(strServersDir) != platform::FileKind::Directory)
        return ELocate::NoServers;
    // The result tells which level failed; strInfobaseDir is set only with ELocate::Found.
    std::string strHostDir;
    if (!FindFolder(strServersDir, HostFolderName(address), strHostDir))
        return ELocate::NoHost;
    if (!FindFolder(strHostDir, address.m_strInfobase, strInfobaseDir))
        return ELocate::NoInfobase;
    return ELocate::Found;
}

std::string ServersFolder()
{
    // The environment gives UTF-8 on POSIX and the ANSI code page (1251 here) on Windows.
    const char* pszValue = std::getenv(kServersVariable);
    if (pszValue == nullptr)
        return std::string();
    return platform::IsValidUtf8(pszValue) ? platform::Utf8ToCp1251(pszValue) : std::string(pszValue);
}

bool SessionStartAllowed(const std::string& strInfobaseDir, bool bHasCode, const std::string& strCode)
{
    const std::string strLockFile = JoinPath(strInfobaseDir, kLockFileName);
    std::string strBytes;
    switch (ReadFileBytes(strLockFile, strBytes)) {
    case ELoadResult::Missing: return true;
    case ELoadResult::Loaded: break;
    default: return false;
    }
    const std::vector<std::string> lines = TextLines(strBytes);
    const std::string strLockCode = lines.empty() ? std::string() : lines.front();
    // The code is compared byte for byte, so letter case counts here, unlike in host and infobase
    // names.
    return bHasCode && !strLockCode.empty() && strCode == strLockCode;
}

// On a malformed line the sessions read before it stay in the list, so the list is complete only
// when the result is true.
bool ReadSessions(const std::string& strInfobaseDir, std::vector<std::string>& sessions, std::string& strError)
{
    sessions.clear();
    const std::string strFile = JoinPath(strInfobaseDir, kSessionsFileName);
    std::string strBytes;
    switch (ReadFileBytes(strFile, strBytes)) {
    case ELoadResult::Missing: return true;
    case ELoadResult::Loaded: break;
    default: strError = "Ошибка чтения файла сеансов: " + strFile; return false;
    }
    for (const std::string& strLine : TextLines(strBytes)) {
        if (strLine.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::vector<std::string> fields;
        std::size_t nStart = 0;
        // Splits at each semicolon and keeps empty fields: "3;A;PC;" gives four fields, the last
        // one empty, while "3;A;PC;App;" gives five and is refused below.
        for (;;) {
            const std::size_t nEnd = strLine.find(';', nStart);
            fields.push_back(strLine.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
            if (nEnd == std::string::npos)
                break;
            nStart = nEnd + 1;
        }
        if (fields.size() != 4 || !IsDigits(fields[0])) {
            strError = "Неверная строка файла сеансов " + strFile + ": " + strLine;
            return false;
        }
        sessions.push_back("Сеанс " + fields[0] + ": " + fields[1] + ", компьютер " + fields[2] + ", " + fields[3]);
    }
    return true;
}

bool EndSessions(const std::string& strInfobaseDir)
{
    const std::string strFile = JoinPath(strInfobaseDir, kSessionsFileName);
    // Whether the file is gone is what counts, and that is asked below.
    static_cast<void>(platform::DeleteFile(strFile));
    return !platform::FileExists(strFile);
}

}  // namespace designersim
