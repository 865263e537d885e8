#include "designer/Infobase.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/TextValues.h"
#include "designer/DesignerText.h"
#include "platform/Codepage.h"
#include "platform/ModuleFileNames.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace designer {
namespace {

// The infobase's folder is handed to the Designer: on POSIX a path of the system's own form
// ("/srv/ib/1Cv8.1CD") holds no backslash, so the Linux build finds the folder of such a setting too,
// while the Windows build keeps the backslash rule exactly.
constexpr platform::PathSeparators kFolderRule = platform::PathSeparators::ProgramAndSystem;

// A connection string begins with one of its keys and "=", as the platform's list of infobases
// writes it; a path never does.
bool LooksLikeConnectionString(const std::string& strSetting)
{
    const std::size_t nEquals = strSetting.find('=');
    if (nEquals == std::string::npos)
        return false;
    // The text before the first "=" must be a known key as a whole, so a folder with "=" in its
    // name is still a path: "C:\a=b\1Cv8.1CD" yields "c:\a", which is no key.
    const std::string strKey = platform::LowerCase1251(Trim(strSetting.substr(0, nEquals)));
    return strKey == "srvr" || strKey == "ref" || strKey == "file";
}

struct Pair {
    std::string strKey;  // lower case
    std::string strValue;
};

// Key=Value; pairs. A value in double quotes may hold ";" and a doubled quote for one quote; an
// unquoted value ends at ";" and is trimmed. False, with the reason, when the text is no such list.
bool SplitPairs(const std::string& strText, std::vector<Pair>& pairs, std::string& strError)
{
    std::size_t nAt = 0;
    while (nAt < strText.size()) {
        while (nAt < strText.size() && (strText[nAt] == ' ' || strText[nAt] == '\t'))
            ++nAt;
        // Blanks after the last ";" end the list normally; without this test they would be
        // reported as a pair lacking its "=".
        if (nAt >= strText.size())
            break;
        const std::size_t nEquals = strText.find('=', nAt);
        if (nEquals == std::string::npos) {
            strError = "нет знака \"=\" после \"" + strText.substr(nAt) + "\"";
            return false;
        }
        Pair pair{platform::LowerCase1251(Trim(strText.substr(nAt, nEquals - nAt))), std::string()};
        nAt = nEquals + 1;
        while (nAt < strText.size() && (strText[nAt] == ' ' || strText[nAt] == '\t'))
            ++nAt;
        if (nAt < strText.size() && strText[nAt] == '"') {
            ++nAt;
            bool bClosed = false;
            while (nAt < strText.size()) {
                if (strText[nAt] == '"') {
                    // The doubled quote has to be tested before the closing one, or the value
                    // would end at its first half. The text "a""b" in its outer quotes is read as
                    // a"b.
                    if (nAt + 1 < strText.size() && strText[nAt + 1] == '"') {
                        pair.strValue += '"';
                        nAt += 2;
                        continue;
                    }
                    bClosed = true;
                    ++nAt;
                    break;
                }
                pair.strValue += strText[nAt++];
            }
            if (!bClosed) {
                strError = "не закрыта кавычка значения " + pair.strKey;
                return false;
            }
            while (nAt < strText.size() && (strText[nAt] == ' ' || strText[nAt] == '\t'))
                ++nAt;
            // Only ";" or the end of the text may follow a closed quote, so a forgotten separator
            // is reported and does not swallow the next key.
            if (nAt < strText.size() && strText[nAt] != ';') {
                strError = "лишние символы после значения " + pair.strKey;
                return false;
            }
        } else {
            const std::size_t nEnd = strText.find(';', nAt);
            pair.strValue = Trim(strText.substr(nAt, nEnd == std::string::npos ? std::string::npos : nEnd - nAt));
            nAt = nEnd == std::string::npos ? strText.size() : nEnd;
        }
        // Both branches leave the position on the ";" or at the end of the text, so one step here
        // moves on to the next key.
        if (nAt < strText.size())
            ++nAt;  // the ";"
        // Keys are already in lower case, so "File" and "FILE" count as the same key. Refusing the
        // second spares Parse from choosing between two values.
        for (const Pair& seen : pairs) {
            if (seen.strKey == pair.strKey) {
                strError = "ключ " + pair.strKey + " задан дважды";
                return false;
            }
        }
        pairs.push_back(pair);
    }
    return true;
}

// A value that goes between the quotes of /S"host\name" must not end that argument, nor move the
// line between host and name: no quote, no backslash, no control character, not empty.
std::string ServerPartError(const std::string& strValue, const char* pszKey)
{
    if (strValue.empty())
        return std::string("пустое значение ") + pszKey;
    for (char ch : strValue) {
        // The cast matters where char is signed: the bytes of Cyrillic letters are negative there
        // and would pass for control characters.
        if (ch == '"' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20)
            return std::string("недопустимый символ в значении ") + pszKey;
    }
    return std::string();
}

// A part of a name as earlier versions made it: what a file name may hold everywhere, the rest as
// "_" (so "trade 1" and "trade_1" met there).
std::string FormerFileNamePart(const std::string& strText)
{
    std::string strResult;
    for (char ch : strText) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool bSafe = byte >= 0x80 || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                           (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '.';
        strResult += bSafe ? ch : '_';
    }
    return strResult;
}

// A readable part of a name derived from the key (in lower case already): Latin and Cyrillic
// letters, digits, "-" and "." as they are, anything else "_", at most 48 bytes. It only has to be
// read by a person; the hash after it keeps names apart.
std::string ReadablePart(const std::string& strText)
{
    std::string strResult;
    for (char ch : strText) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool bSafe = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '.' ||
                           byte >= 0xC0 || byte == 0xA8 || byte == 0xB8;
        strResult += bSafe ? ch : '_';
        if (strResult.size() == 48)
            break;
    }
    return strResult;
}

}  // namespace

CInfobase CInfobase::Parse(const std::string& strSetting)
{
    CInfobase infobase;
    const std::string strText = Trim(strSetting);
    if (!LooksLikeConnectionString(strText)) {
        infobase.m_strFile = strSetting;
        infobase.m_strFolder = platform::FolderOfPath(strSetting, kFolderRule);
        if (infobase.m_strFolder.find('"') != std::string::npos)
            infobase.m_strError = TrimRight(UnsafeSettingMessage("c_path_1cd"));
        return infobase;
    }
    infobase.m_bConnectionString = true;

    std::vector<Pair> pairs;
    std::string strReason;
    if (!SplitPairs(strText, pairs, strReason)) {
        infobase.m_strError = "Неверная строка соединения в параметре c_path_1cd: " + strReason;
        return infobase;
    }
    const Pair* pFile = nullptr;
    const Pair* pServer = nullptr;
    const Pair* pName = nullptr;
    for (const Pair& pair : pairs) {
        if (pair.strKey == "file")
            pFile = &pair;
        else if (pair.strKey == "srvr")
            pServer = &pair;
        else if (pair.strKey == "ref")
            pName = &pair;
        else
            strReason = "неизвестный ключ " + pair.strKey;
    }
    if (strReason.empty() && pFile != nullptr && (pServer != nullptr || pName != nullptr))
        strReason = "заданы и File, и Srvr/Ref";
    if (strReason.empty() && pFile == nullptr && (pServer == nullptr || pName == nullptr))
        strReason = pServer == nullptr ? "нет ключа Srvr" : "нет ключа Ref";
    if (strReason.empty() && pFile != nullptr) {
        infobase.m_strFolder = TrimRight(pFile->strValue);
        while (infobase.m_strFolder.size() > 1 && platform::IsPathSeparator(infobase.m_strFolder.back(), kFolderRule))
            infobase.m_strFolder.pop_back();
        if (infobase.m_strFolder.empty())
            strReason = "пустое значение file";
        else if (infobase.m_strFolder.find('"') != std::string::npos)
            strReason = "недопустимый символ в значении file";
        infobase.m_strFile = infobase.m_strFolder + "\\1Cv8.1CD";
    }
    if (strReason.empty() && pServer != nullptr) {
        infobase.m_kind = Kind::Server;
        infobase.m_strHost = pServer->strValue;
        infobase.m_strName = pName->strValue;
        strReason = ServerPartError(infobase.m_strHost, "srvr");
        if (strReason.empty())
            strReason = ServerPartError(infobase.m_strName, "ref");
    }
    if (!strReason.empty())
        infobase.m_strError = "Неверная строка соединения в параметре c_path_1cd: " + strReason;
    return infobase;
}

std::string CInfobase::DesignerAddress() const
{
    // ServerPartError lets no backslash into either part, so the one added here is the only one
    // and marks where the host ends.
    if (m_kind == Kind::Server)
        return "/S" + QuotedArgument(m_strHost + "\\" + m_strName);
    return "/F" + QuotedArgument(platform::SystemPathForm(m_strFolder));
}

void CInfobase::KeyParts(std::string& strHost, std::string& strPort, std::string& strName) const
{
    strHost = m_strHost;
    strPort.clear();
    // The port follows the last colon, but not one inside the brackets of an IPv6 address.
    const std::size_t nColon = strHost.rfind(':');
    const std::size_t nBracket = strHost.rfind(']');
    const bool bBracketed = !strHost.empty() && strHost[0] == '[';
    if (nColon != std::string::npos && (!bBracketed || (nBracket != std::string::npos && nColon > nBracket))) {
        strPort = Trim(strHost.substr(nColon + 1));
        strHost.erase(nColon);
    }
    strHost = platform::LowerCase1251(Trim(strHost));
    // The cluster reads the port as a number: "01541" is 1541, and no port is its default.
    std::size_t nZeros = 0;
    while (nZeros + 1 < strPort.size() && strPort[nZeros] == '0')
        ++nZeros;
    strPort.erase(0, nZeros);
    if (strPort.empty())
        strPort = "1541";
    strName = platform::LowerCase1251(Trim(m_strName));
}

std::string CInfobase::Key() const
{
    if (m_kind == Kind::File)
        return m_strFolder;
    std::string strHost;
    std::string strPort;
    std::string strName;
    KeyParts(strHost, strPort, strName);
    return "srvr:" + strHost + ":" + strPort + "/" + strName;
}

std::string CInfobase::ServerFileStem() const
{
    std::string strHost;
    std::string strPort;
    std::string strName;
    KeyParts(strHost, strPort, strName);
    return ReadablePart(strHost) + "_" + ReadablePart(strPort) + "_" + ReadablePart(strName) + "-" + NameHash(Key());
}

std::string CInfobase::CopyName(const std::string& strStartDir) const
{
    if (m_kind == Kind::File)
        return platform::BackupCopyName(m_strFile);
    return strStartDir + "\\" + ServerFileStem() + ".dt";
}

std::string CInfobase::PendingRecordName(const std::string& strStateFolder) const
{
    if (m_kind == Kind::File)
        return m_strFile + ".zarnell-pending";
    return strStateFolder + "\\" + ServerFileStem() + ".zarnell-pending";
}

std::string CInfobase::FormerServerFileStem() const
{
    if (m_kind == Kind::File)
        return std::string();
    std::string strHost = m_strHost;
    std::string strPort;
    const std::size_t nColon = strHost.rfind(':');
    if (nColon != std::string::npos) {
        strPort = strHost.substr(nColon + 1);
        strHost.erase(nColon);
    }
    return FormerFileNamePart(strHost) + "_" + FormerFileNamePart(strPort) + "_" + FormerFileNamePart(m_strName);
}

std::string CInfobase::FormerPendingRecordName() const
{
    const std::string strStem = FormerServerFileStem();
    return strStem.empty() ? strStem : strStem + ".zarnell-pending";
}

std::string CInfobase::FormerCopyName(const std::string& strStartDir) const
{
    const std::string strStem = FormerServerFileStem();
    return strStem.empty() ? strStem : strStartDir + "\\" + strStem + ".dt";
}

std::string CInfobase::Shown() const
{
    if (m_kind == Kind::Server)
        return m_strHost + "\\" + m_strName;
    return platform::SystemPathForm(m_strFile);
}

std::string NameHash(const std::string& strText)
{
    std::uint64_t nHash = 14695981039346656037ull;
    for (char ch : strText) {
        nHash ^= static_cast<unsigned char>(ch);
        nHash *= 1099511628211ull;
    }
    char szText[17];
    std::snprintf(szText, sizeof szText, "%016llx", static_cast<unsigned long long>(nHash));
    return szText;
}

}  // namespace designer
