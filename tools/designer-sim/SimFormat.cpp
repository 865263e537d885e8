/*
 * Turns infobases, single configurations and dumps into bytes and back. Writing puts out keyword
 * lines with counts and sizes, followed by their blocks; reading takes the same sequence through a
 * CReader that the section readers share and advance, so both sides must change together. The
 * parsers fill a local object and copy it to the caller's only when everything has matched. A dump
 * puts a length and a checksum before the bytes of an infobase file, and its parser passes that
 * payload on to ParseInfobase.
 */
#include "tools/designer-sim/SimFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>

#include "platform/Codepage.h"

namespace designersim {

namespace {

const char kInfobaseHeader[] = "1CV8-SIM INFOBASE 1";
const char kConfigurationFileHeader[] = "1CV8-SIM CF 1";
// A dump names its family first and its version after it, so that a dump of a later version is
// told from a foreign file and from a damaged one.
const char kDumpFamily[] = "1CV8-SIM DT ";
const char kDumpVersion[] = "1";
const char kLineEnd[] = "\r\n";

// Sizes are taken from the name after conversion: three Cyrillic letters are 3 bytes in code page
// 1251 but go out as size 6. An empty configuration still writes its line with count 0, because
// ReadModules requires it.
void WriteModules(const char* pszSection, const CSimConfiguration& config, std::string& strOut)
{
    strOut += std::string(pszSection) + " " + std::to_string(config.Modules().size()) + kLineEnd;
    for (const CSimModule& module : config.Modules()) {
        const std::string strName = platform::Cp1251ToUtf8(module.m_strName);
        strOut += "MODULE " + std::to_string(strName.size()) + " " + std::to_string(module.m_strText.size()) +
                  kLineEnd;
        strOut += strName + kLineEnd;
        // The text may itself hold CR LF or a line END; the size written before it, not the line
        // end, tells the reader where it stops.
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

    // nSize comes from the file and may be huge. Comparing it with Remaining() first keeps the
    // subtraction from wrapping; the 2 is the CR LF that must follow. With 5 bytes left a block of
    // 3 fits and one of 4 does not.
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
        // The keyword is matched as a prefix only; the space demanded before a number is what
        // tells "USER" from "USERS 2".
        if (!ReadLine(strLine) || strLine.compare(0, strKeyword.size(), strKeyword) != 0)
            return false;
        const char* p = strLine.data() + strKeyword.size();
        const char* pEnd = strLine.data() + strLine.size();
        for (std::size_t i = 0; i < nCount; ++i) {
            if (p == pEnd || *p != ' ')
                return false;
            ++p;
            // from_chars takes no sign or leading blank and reports a number too large for size_t,
            // so "-1", a doubled space and an overflow all fail.
            const auto result = std::from_chars(p, pEnd, pnNumbers[i]);
            if (result.ec != std::errc() || result.ptr == p)
                return false;
            p = result.ptr;
        }
        return p == pEnd;
    }

    std::size_t Remaining() const { return m_strBytes.size() - m_nPos; }

    // For a section that may or may not stand next: where the reader is, and back there.
    std::size_t Position() const { return m_nPos; }
    void Rewind(std::size_t nPos) { m_nPos = nPos; }

private:
    // Held by reference, so the bytes must outlive the reader.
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

// On failure config keeps the modules read so far, so callers pass a part of an object they
// discard when this returns false.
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
        // SetModule would silently replace the text of a name already there, so a repeat in any
        // letter case must be caught first.
        if (config.Find(strName) != nullptr)
            return false;
        config.SetModule(strName, strText);
    }
    return true;
}

// The extensions section, when there is one: it stands only where there is an extension, so a
// count of none is no file of ours.
bool ReadExtensions(CReader& reader, CSimInfobase& infobase)
{
    const std::size_t nStart = reader.Position();
    std::size_t nExtensions = 0;
    if (!reader.ReadKeywordLine("EXTENSIONS", &nExtensions, 1)) {
        // ReadLine has already moved past the line that did not match, normally END, so the reader
        // goes back for ReadEnd to see it. A malformed EXTENSIONS line also returns true here and
        // then fails in ReadEnd.
        reader.Rewind(nStart);
        return true;
    }
    if (nExtensions == 0 || nExtensions > reader.Remaining() / 10)
        return false;
    for (std::size_t i = 0; i < nExtensions; ++i) {
        std::size_t numbers[2] = {0, 0};
        std::string strName;
        if (!reader.ReadKeywordLine("EXTENSION", numbers, 2) || numbers[0] == 0 || numbers[1] > 1 ||
            !ReadNamedBlock(reader, numbers[0], strName) || !IsExtensionName(strName) ||
            infobase.FindExtension(strName) != nullptr)
            return false;
        // AddExtension does not look for duplicates, hence the search above. The reference holds
        // only until the next insertion, which comes in the next round.
        CSimExtension& extension = infobase.AddExtension(strName);
        extension.m_bApplicable = numbers[1] == 1;
        if (!ReadModules(reader, "CONFIGURATION", extension.m_config) ||
            !ReadModules(reader, "DBCONFIGURATION", extension.m_dbConfig))
            return false;
    }
    return true;
}

bool ReadEnd(CReader& reader)
{
    std::string strLine;
    return reader.ReadLine(strLine) && strLine == "END" && reader.AtEnd();
}

// Each entry is its index after eight shift steps. For 0x80, seven steps move the bit down to 1
// and the eighth replaces it with the polynomial, so the entry is 0xEDB88320.
std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t nValue = n;
        for (int nBit = 0; nBit < 8; ++nBit)
            nValue = (nValue & 1) != 0 ? 0xEDB88320u ^ (nValue >> 1) : nValue >> 1;
        table[n] = nValue;
    }
    return table;
}

// Leading zeros are kept because ParseDumpFile wants exactly 8 digits: 0x1A becomes "0000001A".
// The ninth byte is the terminating zero.
std::string Hex8(std::uint32_t nValue)
{
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(nValue));
    return buffer;
}

}  // namespace

// The table is built on the first call and kept. Empty input gives 0, since the start value and
// the final XOR cancel out.
std::uint32_t Crc32(const std::string& strBytes)
{
    static const std::array<std::uint32_t, 256> kTable = MakeCrcTable();
    std::uint32_t nCrc = 0xFFFFFFFFu;
    for (char ch : strBytes)
        nCrc = kTable[(nCrc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (nCrc >> 8);
    return nCrc ^ 0xFFFFFFFFu;
}

// No line end follows the payload; ParseDumpFile counts on it running to the end of the file.
std::string SerializeDumpFile(const std::string& strInfobaseBytes)
{
    return std::string(kDumpFamily) + kDumpVersion + kLineEnd + "PAYLOAD " + std::to_string(strInfobaseBytes.size()) +
           " " + Hex8(Crc32(strInfobaseBytes)) + kLineEnd + strInfobaseBytes;
}

// Foreign comes only from the family and version checks; once the version is known to be ours,
// every later failure is Damaged. An empty file counts as cut short inside the family name, so it
// is Damaged too.
EDumpParse ParseDumpFile(const std::string& strBytes, std::string& strInfobaseBytes, CSimInfobase& infobase)
{
    const std::string strFamily = kDumpFamily;
    // A file cut short inside the family name is a damaged dump; anything else that does not begin
    // with it is no dump of ours.
    if (strBytes.compare(0, strFamily.size(), strFamily) != 0)
        return strFamily.compare(0, strBytes.size(), strBytes) == 0 ? EDumpParse::Damaged : EDumpParse::Foreign;
    // The version: another one is a format this stand-in does not read; ours followed by anything
    // but the line end, or cut short, is a damaged dump.
    const std::string strRest = strBytes.substr(strFamily.size());
    const std::size_t nDigits = std::min(strRest.find_first_not_of("0123456789"), strRest.size());
    const std::string strVersion = strRest.substr(0, nDigits);
    // The bytes end within the version. Nothing or "1" can be the start of ours and is Damaged;
    // "2" or "12" cannot and is Foreign.
    if (nDigits == strRest.size())
        return std::string(kDumpVersion).compare(0, nDigits, strVersion) == 0 ? EDumpParse::Damaged : EDumpParse::Foreign;
    if (strVersion != kDumpVersion)
        return EDumpParse::Foreign;
    if (strRest.compare(nDigits, 2, kLineEnd) != 0)
        return EDumpParse::Damaged;
    // The reader starts again at the first byte, so the header, already checked, is read only to
    // get past it.
    CReader reader(strBytes);
    std::string strHeader;
    if (!reader.ReadLine(strHeader))
        return EDumpParse::Damaged;
    std::string strLine;
    if (!reader.ReadLine(strLine))
        return EDumpParse::Damaged;
    // "PAYLOAD <bytes> <crc>": the number in decimal, the checksum in exactly 8 hexadecimal digits.
    const std::string strKeyword = "PAYLOAD ";
    if (strLine.compare(0, strKeyword.size(), strKeyword) != 0)
        return EDumpParse::Damaged;
    const char* p = strLine.data() + strKeyword.size();
    const char* pEnd = strLine.data() + strLine.size();
    std::size_t nLength = 0;
    const auto length = std::from_chars(p, pEnd, nLength);
    if (length.ec != std::errc() || length.ptr == p || length.ptr == pEnd || *length.ptr != ' ')
        return EDumpParse::Damaged;
    const std::string strCrc(length.ptr + 1, pEnd);
    std::uint32_t nCrc = 0;
    const auto crc = std::from_chars(strCrc.data(), strCrc.data() + strCrc.size(), nCrc, 16);
    // Both tests are needed: "1A" converts but is too short, and "1234567G" has 8 characters but
    // stops at the G.
    if (strCrc.size() != 8 || crc.ec != std::errc() || crc.ptr != strCrc.data() + strCrc.size())
        return EDumpParse::Damaged;
    // Equality also keeps the subtraction below from wrapping, as nLength cannot then exceed the
    // file's size.
    if (reader.Remaining() != nLength)
        return EDumpParse::Damaged;
    const std::string strPayload = strBytes.substr(strBytes.size() - nLength);
    if (Crc32(strPayload) != nCrc)
        return EDumpParse::Damaged;
    CSimInfobase parsed;
    if (!ParseInfobase(strPayload, parsed))
        return EDumpParse::Damaged;
    strInfobaseBytes = strPayload;
    infobase = parsed;
    return EDumpParse::Valid;
}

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
    // Only an infobase that has extensions has the section, so one without is the file it always was.
    if (!infobase.m_extensions.empty()) {
        strOut += "EXTENSIONS " + std::to_string(infobase.m_extensions.size()) + kLineEnd;
        for (const CSimExtension& extension : infobase.m_extensions) {
            const std::string strName = platform::Cp1251ToUtf8(extension.m_strName);
            strOut += "EXTENSION " + std::to_string(strName.size()) + " " + (extension.m_bApplicable ? "1" : "0") +
                      kLineEnd;
            strOut += strName + kLineEnd;
            WriteModules("CONFIGURATION", extension.m_config, strOut);
            WriteModules("DBCONFIGURATION", extension.m_dbConfig, strOut);
        }
    }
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
    // A user takes at least 14 bytes ("USER 0 0", two empty blocks, three line ends), so the
    // division by 10 refuses no genuine count but stops a huge one before the loop.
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
    // The calls run left to right and each moves the reader on, so their order is the order of the
    // sections in the file.
    if (!ReadModules(reader, "CONFIGURATION", parsed.m_config) ||
        !ReadModules(reader, "DBCONFIGURATION", parsed.m_dbConfig) || !ReadExtensions(reader, parsed) ||
        !ReadEnd(reader))
        return false;
    infobase = parsed;
    return true;
}

// Only one section is read, so a DBCONFIGURATION section after it fails in ReadEnd.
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
