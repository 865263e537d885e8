#include "project/IniFile.h"

#include <climits>
#include <cstdint>

#include "platform/Platform.h"
#include "base/TextValues.h"

namespace {

// The lines of a file as a Windows text-mode read delivers them: split at LF, a CR directly in
// front of the LF taken as part of the line break; a last line without LF still counts.
std::vector<std::string> SplitTextLines(const std::string& strBytes)
{
    std::vector<std::string> aLines;
    std::size_t nStart = 0;
    while (nStart < strBytes.size()) {
        const std::size_t nLf = strBytes.find('\n', nStart);
        if (nLf == std::string::npos) {
            aLines.push_back(strBytes.substr(nStart));
            break;
        }
        std::size_t nEnd = nLf;
        if (nEnd > nStart && strBytes[nEnd - 1] == '\r')
            --nEnd;
        aLines.push_back(strBytes.substr(nStart, nEnd - nStart));
        nStart = nLf + 1;
    }
    return aLines;
}

bool IsPrintableAscii(unsigned char ch)
{
    return ch >= 0x20 && ch <= 0x7E;
}

char FoldLatin(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 0x20) : ch;
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// The C run time's atoi, without its undefined behaviour: out-of-range values are held at the
// limits of int, as the Windows run time does.
int ParseDecimal(const std::string& strText)
{
    std::size_t i = 0;
    while (i < strText.size() && IsBlank(strText[i]))
        ++i;
    bool bNegative = false;
    if (i < strText.size() && (strText[i] == '+' || strText[i] == '-')) {
        bNegative = strText[i] == '-';
        ++i;
    }
    long long nMagnitude = 0;
    const long long nLimit = bNegative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < strText.size() && IsDigit(strText[i]); ++i) {
        nMagnitude = nMagnitude * 10 + (strText[i] - '0');
        if (nMagnitude > nLimit) {
            nMagnitude = nLimit;
            break;
        }
    }
    return static_cast<int>(bNegative ? -nMagnitude : nMagnitude);
}

}  // namespace

CIniFile::CIniFile(const std::string& strPath) : m_strPath(strPath) {}

void CIniFile::SetPath(const std::string& strPath)
{
    m_strPath = strPath;
}

void CIniFile::Clear()
{
    m_aSectionNames.clear();
    m_aSections.clear();
    m_sectionIndex.clear();
    m_aEntryIndexes.clear();
    m_aFileComments.clear();
}

bool CIniFile::Load()
{
    // The file is read whole in binary and the text-mode line ends are undone here, so the result
    // does not depend on how a platform's run time treats CR.
    m_bStoppedAtRejectedLine = false;
    std::string strBytes;
    if (!platform::ReadWholeFile(m_strPath, strBytes))
        return false;

    std::string strSection;
    for (std::string& strLine : SplitTextLines(strBytes)) {
        if (strLine.empty())
            continue;
        if (strLine.back() == '\r')
            strLine.pop_back();
        const unsigned char chFirst = strLine.empty() ? 0 : static_cast<unsigned char>(strLine[0]);
        if (!IsPrintableAscii(chFirst)) {
            platform::WriteStdout("Failing on char " + IntToText(static_cast<signed char>(chFirst)) + "\n");
            m_bStoppedAtRejectedLine = true;
            return false;
        }

        const std::size_t nMark = strLine.find_first_of(";#[=");
        if (nMark == std::string::npos)
            continue;
        switch (strLine[nMark]) {
        case '[': {
            const std::size_t nClose = strLine.rfind(']');
            if (nClose != std::string::npos && nClose > nMark) {
                strSection = strLine.substr(nMark + 1, nClose - nMark - 1);
                AddSection(strSection);
            }
            break;
        }
        case '=':
            SetString(strSection, strLine.substr(0, nMark), strLine.substr(nMark + 1), true);
            break;
        default:  // ';' or '#'
            if (m_aSections.empty())
                AddFileComment(strLine.substr(nMark + 1));
            else
                AddSectionComment(strSection, strLine.substr(nMark + 1));
            break;
        }
    }
    return !m_aSections.empty();
}

bool CIniFile::Save()
{
    std::string strText;
    for (const std::string& strComment : m_aFileComments)
        strText += ";" + strComment + "\r\n";
    if (!m_aFileComments.empty())
        strText += "\r\n";
    for (std::size_t i = 0; i < m_aSections.size(); ++i) {
        const IniSection& section = m_aSections[i];
        if (section.aNames.empty() && section.aComments.empty())
            continue;
        strText += "[" + m_aSectionNames[i] + "]\r\n";
        for (const std::string& strComment : section.aComments)
            strText += ";" + strComment + "\r\n";
        for (std::size_t j = 0; j < section.aNames.size(); ++j)
            strText += section.aNames[j] + "=" + section.aValues[j] + "\r\n";
        strText += "\r\n";
    }
    // Truncating the file and then failing to write it (a full disk) would leave the project cut
    // short while the store still read as saved. The text goes to a file of its own first and takes
    // the project file's name only once it is whole on disk; the project keeps its permissions (it
    // may hold the password), a link to it stays a link, and a file the user made read-only is not
    // replaced.
    return platform::WriteFileReplacing(m_strPath, strText);
}

unsigned CIniFile::GetSectionCount() const
{
    return static_cast<unsigned>(m_aSections.size());
}

unsigned CIniFile::GetEntryCount(unsigned iSection) const
{
    if (iSection >= m_aSections.size())
        return 0;
    return static_cast<unsigned>(m_aSections[iSection].aNames.size());
}

long CIniFile::FindSection(const std::string& strSection) const
{
    const auto found = m_sectionIndex.find(strSection);
    return found == m_sectionIndex.end() ? -1 : static_cast<long>(found->second);
}

long CIniFile::FindEntry(unsigned iSection, const std::string& strEntry) const
{
    if (iSection >= m_aEntryIndexes.size())
        return -1;
    const NameIndex& index = m_aEntryIndexes[iSection];
    const auto found = index.find(strEntry);
    return found == index.end() ? -1 : static_cast<long>(found->second);
}

unsigned CIniFile::AddSection(const std::string& strSection)
{
    const unsigned iSection = static_cast<unsigned>(m_aSections.size());
    m_aSectionNames.push_back(strSection);
    m_aSections.emplace_back();
    m_aEntryIndexes.push_back(NewIndex());
    // A later section of a name already there is kept in the file but never found: the first wins.
    m_sectionIndex.emplace(strSection, iSection);
    return iSection;
}

std::string CIniFile::GetEntryName(unsigned iSection, unsigned iEntry) const
{
    if (iSection >= m_aSections.size() || iEntry >= m_aSections[iSection].aNames.size())
        return std::string();
    return m_aSections[iSection].aNames[iEntry];
}

std::string CIniFile::GetEntryValue(unsigned iSection, unsigned iEntry, const std::string& strDefault) const
{
    if (iSection >= m_aSections.size() || iEntry >= m_aSections[iSection].aValues.size())
        return strDefault;
    return m_aSections[iSection].aValues[iEntry];
}

std::string CIniFile::GetSectionName(unsigned iSection) const
{
    if (iSection >= m_aSectionNames.size())
        return std::string();
    return m_aSectionNames[iSection];
}

std::string CIniFile::GetString(const std::string& strSection, const std::string& strEntry,
                                const std::string& strDefault) const
{
    const long iSection = FindSection(strSection);
    if (iSection < 0)
        return strDefault;
    const long iEntry = FindEntry(static_cast<unsigned>(iSection), strEntry);
    if (iEntry < 0)
        return strDefault;
    return m_aSections[iSection].aValues[iEntry];
}

int CIniFile::GetInt(const std::string& strSection, const std::string& strEntry, int nDefault) const
{
    return ParseDecimal(GetString(strSection, strEntry, IntToText(nDefault)));
}

bool CIniFile::SetString(const std::string& strSection, const std::string& strEntry, const std::string& strValue,
                         bool bCreate)
{
    long iSection = FindSection(strSection);
    if (iSection < 0) {
        if (!bCreate)
            return false;
        iSection = static_cast<long>(AddSection(strSection));
    }
    IniSection& section = m_aSections[iSection];
    const long iEntry = FindEntry(static_cast<unsigned>(iSection), strEntry);
    if (iEntry < 0) {
        if (!bCreate)
            return false;
        section.aNames.push_back(strEntry);
        section.aValues.push_back(strValue);
        m_aEntryIndexes[iSection].emplace(strEntry, static_cast<unsigned>(section.aNames.size() - 1));
    } else {
        section.aValues[iEntry] = strValue;
    }
    return true;
}

bool CIniFile::SetInt(const std::string& strSection, const std::string& strEntry, int nValue)
{
    return SetString(strSection, strEntry, IntToText(nValue), true);
}

bool CIniFile::DeleteEntry(const std::string& strSection, const std::string& strEntry)
{
    const long iSection = FindSection(strSection);
    if (iSection < 0)
        return false;
    const long iEntry = FindEntry(static_cast<unsigned>(iSection), strEntry);
    if (iEntry < 0)
        return false;
    IniSection& section = m_aSections[iSection];
    const std::string strRemoved = section.aNames[iEntry];
    section.aNames.erase(section.aNames.begin() + iEntry);
    section.aValues.erase(section.aValues.begin() + iEntry);
    ReindexAfterRemoval(static_cast<unsigned>(iSection), static_cast<unsigned>(iEntry), strRemoved);
    return true;
}

// The entry at iRemoved is gone and those after it have moved one place towards the front: their
// indexes follow. No other entry has the removed name (SetString never adds a second entry of a
// name), so nothing takes its place. As costly as the removal from the ordered lists itself: few
// moved entries are set one by one (nothing to do for the last entry), many in one walk of the index.
void CIniFile::ReindexAfterRemoval(unsigned iSection, unsigned iRemoved, const std::string& strRemoved)
{
    NameIndex& index = m_aEntryIndexes[iSection];
    index.erase(strRemoved);
    const std::vector<std::string>& aNames = m_aSections[iSection].aNames;
    if ((aNames.size() - iRemoved) * 8 < index.size()) {
        for (std::size_t j = iRemoved; j < aNames.size(); ++j)
            index[aNames[j]] = static_cast<unsigned>(j);
        return;
    }
    for (auto& entry : index) {
        if (entry.second > iRemoved)
            --entry.second;
    }
}

void CIniFile::AddFileComment(const std::string& strText)
{
    m_aFileComments.push_back(strText);
}

bool CIniFile::AddSectionComment(unsigned iSection, const std::string& strText)
{
    if (iSection >= m_aSections.size())
        return false;
    m_aSections[iSection].aComments.push_back(strText);
    return true;
}

bool CIniFile::AddSectionComment(const std::string& strSection, const std::string& strText)
{
    const long iSection = FindSection(strSection);
    if (iSection < 0)
        return false;
    return AddSectionComment(static_cast<unsigned>(iSection), strText);
}

const IniSection* CIniFile::GetSection(unsigned iSection) const
{
    if (iSection >= m_aSections.size())
        return nullptr;
    return &m_aSections[iSection];
}

CIniFile::NameIndex CIniFile::NewIndex() const
{
    return NameIndex(0, FoldedHash{m_bCaseInsensitive}, FoldedEqual{m_bCaseInsensitive});
}

std::size_t CIniFile::FoldedHash::operator()(const std::string& strName) const
{
    // FNV-1a over the folded bytes, in 64 bits whatever the width of size_t.
    std::uint64_t nHash = 14695981039346656037ull;
    for (char ch : strName) {
        nHash ^= static_cast<unsigned char>(bFold ? FoldLatin(ch) : ch);
        nHash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(nHash ^ (nHash >> 32));
}

bool CIniFile::FoldedEqual::operator()(const std::string& strLeft, const std::string& strRight) const
{
    if (strLeft.size() != strRight.size())
        return false;
    if (!bFold)
        return strLeft == strRight;
    for (std::size_t i = 0; i < strLeft.size(); ++i) {
        if (FoldLatin(strLeft[i]) != FoldLatin(strRight[i]))
            return false;
    }
    return true;
}

std::string CIniFile::FoldCase(std::string strText) const
{
    if (!m_bCaseInsensitive)
        return strText;
    for (char& ch : strText)
        ch = FoldLatin(ch);
    return strText;
}
