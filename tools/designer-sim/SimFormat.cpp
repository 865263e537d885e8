#include "tools/designer-sim/SimFormat.h"

#include <charconv>
#include <cstddef>

#include "platform/Codepage.h"

namespace designersim {

namespace {

const char kInfobaseHeader[] = "1CV8-SIM INFOBASE 1";
const char kConfigurationFileHeader[] = "1CV8-SIM CF 1";
const char kLineEnd[] = "\r\n";

void WriteModules(const char* pszSection, const CSimConfiguration& config, std::string& strOut)
{
    strOut += std::string(pszSection) + " " + std::to_string(config.Modules().size()) + kLineEnd;
    for (const CSimModule& module : config.Modules()) {
        const std::string strName = platform::Cp1251ToUtf8(module.m_strName);
        strOut += "MODULE " + std::to_string(strName.size()) + " " + std::to_string(module.m_strText.size()) +
                  kLineEnd;
        strOut += strName + kLineEnd;
        strOut += module.m_strText + kLineEnd;
    }
}

// Reads the format front to back; every step fails on the first byte that does not fit.
class CReader {
public:
    explicit CReader(const std::string& strBytes) : m_strBytes(strBytes) {}

    bool AtEnd() const { return m_nPos == m_strBytes.size(); }

    // A line without CR or LF inside, ended by CR LF.
    bool ReadLine(std::string& strLine)
    {
        const std::size_t nEnd = m_strBytes.find(kLineEnd, m_nPos);
        if (nEnd == std::string::npos)
            return false;
        strLine = m_strBytes.substr(m_nPos, nEnd - m_nPos);
        if (strLine.find_first_of("\r\n") != std::string::npos)
            return false;
        m_nPos = nEnd + 2;
        return true;
    }

    bool ReadBlock(std::size_t nSize, std::string& strBlock)
    {
        if (nSize > Remaining() || Remaining() - nSize < 2)
            return false;
        if (m_strBytes.compare(m_nPos + nSize, 2, kLineEnd) != 0)
            return false;
        strBlock = m_strBytes.substr(m_nPos, nSize);
        m_nPos += nSize + 2;
        return true;
    }

    // "KEYWORD n1 n2 ..." with exactly nCount decimal numbers.
    bool ReadKeywordLine(const std::string& strKeyword, std::size_t* pnNumbers, std::size_t nCount)
    {
        std::string strLine;
        if (!ReadLine(strLine) || strLine.compare(0, strKeyword.size(), strKeyword) != 0)
            return false;
        const char* p = strLine.data() + strKeyword.size();
        const char* pEnd = strLine.data() + strLine.size();
        for (std::size_t i = 0; i < nCount; ++i) {
            if (p == pEnd || *p != ' ')
                return false;
            ++p;
            const auto result = std::from_chars(p, pEnd, pnNumbers[i]);
            if (result.ec != std::errc() || result.ptr == p)
                return false;
            p = result.ptr;
        }
        return p == pEnd;
    }

    std::size_t Remaining() const { return m_strBytes.size() - m_nPos; }

private:
    const std::string& m_strBytes;
    std::size_t m_nPos = 0;
};

bool ReadNamedBlock(CReader& reader, std::size_t nSize, std::string& strName)
{
    std::string strUtf8;
    if (!reader.ReadBlock(nSize, strUtf8) || !platform::IsValidUtf8(strUtf8))
        return false;
    strName = platform::Utf8ToCp1251(strUtf8);
    return true;
}

bool ReadModules(CReader& reader, const char* pszSection, CSimConfiguration& config)
{
    std::size_t nModules = 0;
    if (!reader.ReadKeywordLine(pszSection, &nModules, 1))
        return false;
    // Each module takes more than 10 bytes, so a larger count cannot be honest.
    if (nModules > reader.Remaining() / 10)
        return false;
    for (std::size_t i = 0; i < nModules; ++i) {
        std::size_t sizes[2] = {0, 0};
        std::string strName;
        std::string strText;
        if (!reader.ReadKeywordLine("MODULE", sizes, 2) || sizes[0] == 0 || !ReadNamedBlock(reader, sizes[0], strName) ||
            !reader.ReadBlock(sizes[1], strText))
            return false;
        if (config.Find(strName) != nullptr)
            return false;
        config.SetModule(strName, strText);
    }
    return true;
}

bool ReadEnd(CReader& reader)
{
    std::string strLine;
    return reader.ReadLine(strLine) && strLine == "END" && reader.AtEnd();
}

}  // namespace

std::string SerializeInfobase(const CSimInfobase& infobase)
{
    std::string strOut = std::string(kInfobaseHeader) + kLineEnd;
    strOut += "USERS " + std::to_string(infobase.m_users.size()) + kLineEnd;
    for (const CSimUser& user : infobase.m_users) {
        const std::string strName = platform::Cp1251ToUtf8(user.m_strName);
        const std::string strPassword = platform::Cp1251ToUtf8(user.m_strPassword);
        strOut += "USER " + std::to_string(strName.size()) + " " + std::to_string(strPassword.size()) + kLineEnd;
        strOut += strName + kLineEnd;
        strOut += strPassword + kLineEnd;
    }
    WriteModules("CONFIGURATION", infobase.m_config, strOut);
    WriteModules("DBCONFIGURATION", infobase.m_dbConfig, strOut);
    strOut += std::string("END") + kLineEnd;
    return strOut;
}

std::string SerializeConfigurationFile(const CSimConfiguration& config)
{
    std::string strOut = std::string(kConfigurationFileHeader) + kLineEnd;
    WriteModules("CONFIGURATION", config, strOut);
    strOut += std::string("END") + kLineEnd;
    return strOut;
}

bool ParseInfobase(const std::string& strBytes, CSimInfobase& infobase)
{
    CReader reader(strBytes);
    CSimInfobase parsed;
    std::string strHeader;
    if (!reader.ReadLine(strHeader) || strHeader != kInfobaseHeader)
        return false;
    std::size_t nUsers = 0;
    if (!reader.ReadKeywordLine("USERS", &nUsers, 1) || nUsers > reader.Remaining() / 10)
        return false;
    for (std::size_t i = 0; i < nUsers; ++i) {
        std::size_t sizes[2] = {0, 0};
        CSimUser user;
        if (!reader.ReadKeywordLine("USER", sizes, 2) || !ReadNamedBlock(reader, sizes[0], user.m_strName) ||
            !ReadNamedBlock(reader, sizes[1], user.m_strPassword))
            return false;
        parsed.m_users.push_back(user);
    }
    if (!ReadModules(reader, "CONFIGURATION", parsed.m_config) ||
        !ReadModules(reader, "DBCONFIGURATION", parsed.m_dbConfig) || !ReadEnd(reader))
        return false;
    infobase = parsed;
    return true;
}

bool ParseConfigurationFile(const std::string& strBytes, CSimConfiguration& config)
{
    CReader reader(strBytes);
    CSimConfiguration parsed;
    std::string strHeader;
    if (!reader.ReadLine(strHeader) || strHeader != kConfigurationFileHeader)
        return false;
    if (!ReadModules(reader, "CONFIGURATION", parsed) || !ReadEnd(reader))
        return false;
    config = parsed;
    return true;
}

}  // namespace designersim
