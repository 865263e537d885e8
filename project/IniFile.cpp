#include "project/IniFile.h"

#include <climits>
#include <cstdint>

#include "platform/Platform.h"
#include "base/TextValues.h"

namespace {

// The lines of a file as the platform's own profile functions see them: a line ends at LF, at CR
// LF, or at a lone CR (a file with CR-only line ends, as older editors write it, is many lines, not
// one); a last line without a line end still counts. A line never holds a CR or an LF.
std::vector<std::string> SplitTextLines(const std::string& strBytes)
{
    std::vector<std::string> aLines;
    std::size_t nStart = 0;
    while (nStart < strBytes.size()) {
        const std::size_t nEnd = strBytes.find_first_of("\r\n", nStart);
        if (nEnd == std::string::npos) {
            aLines.push_back(strBytes.substr(nStart));
            break;
        }
        aLines.push_back(strBytes.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
        if (strBytes[nEnd] == '\r' && nStart < strBytes.size() && strBytes[nStart] == '\n')
            ++nStart;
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
    m_sectionIndex.Clear();
    m_aEntryIndexes.clear();
    m_aFileComments.clear();
}

bool CIniFile::Load()
{
    // The file is read whole in binary and the line ends are found here, so the result does not
    // depend on how a platform's run time treats CR.
    m_bStoppedAtRejectedLine = false;
    std::string strBytes;
    if (!platform::ReadWholeFile(m_strPath, strBytes))
        return false;

    const auto reject = [this](unsigned char ch) {
        platform::WriteStdout("Failing on char " + IntToText(static_cast<signed char>(ch)) + "\n");
        m_bStoppedAtRejectedLine = true;
        return false;
    };
    std::string strSection;
    for (const std::string& strLine : SplitTextLines(strBytes)) {
        if (strLine.empty())
            continue;
        const unsigned char chFirst = static_cast<unsigned char>(strLine[0]);
        if (!IsPrintableAscii(chFirst))
            return reject(chFirst);

        // A header that lost one of its brackets ("[str2", "str2]") would leave the entries below it
        // in the section above, where they overwrite that section's own: such a line is rejected
        // like a line that cannot be read, and the diagnostic names the bracket that stands alone.
        const std::size_t nMark = strLine.find_first_of(";#[=");
        if (nMark == std::string::npos) {
            if (strLine.find(']') != std::string::npos)
                return reject(']');
            continue;
        }
        switch (strLine[nMark]) {
        case '[': {
            const std::size_t nClose = strLine.rfind(']');
            if (nClose == std::string::npos || nClose < nMark)
                return reject('[');
            strSection = strLine.substr(nMark + 1, nClose - nMark - 1);
            AddSection(strSection);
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
    return m_sectionIndex.Find(m_aSectionNames, strSection);
}

bool CIniFile::HasEntry(const std::string& strSection, const std::string& strEntry) const
{
    const long iSection = FindSection(strSection);
    return iSection >= 0 && FindEntry(static_cast<unsigned>(iSection), strEntry) >= 0;
}

long CIniFile::FindEntry(unsigned iSection, const std::string& strEntry) const
{
    if (iSection >= m_aEntryIndexes.size())
        return -1;
    return m_aEntryIndexes[iSection].Find(m_aSections[iSection].aNames, strEntry);
}

unsigned CIniFile::AddSection(const std::string& strSection)
{
    const unsigned iSection = static_cast<unsigned>(m_aSections.size());
    m_aSectionNames.push_back(strSection);
    m_aSections.emplace_back();
    m_aEntryIndexes.emplace_back(m_bCaseInsensitive);
    // A later section of a name already there is kept in the file but never found: the first wins.
    m_sectionIndex.Add(m_aSectionNames, iSection);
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
        m_aEntryIndexes[iSection].Add(section.aNames, static_cast<unsigned>(section.aNames.size() - 1));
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
    // SetString never adds a second entry of a name, so no other entry takes the removed one's place.
    m_aEntryIndexes[iSection].RemoveAt(section.aNames, static_cast<unsigned>(iEntry));
    section.aNames.erase(section.aNames.begin() + iEntry);
    section.aValues.erase(section.aValues.begin() + iEntry);
    return true;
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

// ---- the index of names ----

// A polynomial hash of the folded bytes. Names of tasks are numbers, and the store is read, looked
// up and written in their order: this hash gives neighbouring numbers neighbouring slots, so a run
// through the tasks walks the table in order instead of all over the memory.
std::uint32_t CIniFile::NameIndex::Hash(const std::string& strName) const
{
    std::uint32_t nHash = 0;
    for (char ch : strName)
        nHash = nHash * 31 + static_cast<unsigned char>(m_bFold ? FoldLatin(ch) : ch);
    return nHash;
}

bool CIniFile::NameIndex::Same(const std::string& strLeft, const std::string& strRight) const
{
    if (strLeft.size() != strRight.size())
        return false;
    if (!m_bFold)
        return strLeft == strRight;
    for (std::size_t i = 0; i < strLeft.size(); ++i) {
        if (FoldLatin(strLeft[i]) != FoldLatin(strRight[i]))
            return false;
    }
    return true;
}

long CIniFile::NameIndex::Find(const std::vector<std::string>& aNames, const std::string& strName) const
{
    if (m_aSlots.empty())
        return -1;
    const std::size_t nMask = m_aSlots.size() - 1;
    const std::uint32_t nHash = Hash(strName);
    for (std::size_t i = nHash & nMask; m_aSlots[i].nPlacePlusOne != 0; i = (i + 1) & nMask) {
        const Slot& slot = m_aSlots[i];
        if (slot.nHash == nHash && Same(aNames[slot.nPlacePlusOne - 1], strName))
            return static_cast<long>(slot.nPlacePlusOne - 1);
    }
    return -1;
}

void CIniFile::NameIndex::Add(const std::vector<std::string>& aNames, unsigned iPlace)
{
    if (Find(aNames, aNames[iPlace]) >= 0)
        return;
    if ((m_nCount + 1) * 2 > m_aSlots.size())
        Grow();
    const std::size_t nMask = m_aSlots.size() - 1;
    const std::uint32_t nHash = Hash(aNames[iPlace]);
    std::size_t i = nHash & nMask;
    while (m_aSlots[i].nPlacePlusOne != 0)
        i = (i + 1) & nMask;
    m_aSlots[i] = Slot{nHash, iPlace + 1};
    ++m_nCount;
}

std::size_t CIniFile::NameIndex::SlotOf(std::uint32_t nHash, unsigned iPlace) const
{
    const std::size_t nMask = m_aSlots.size() - 1;
    for (std::size_t i = nHash & nMask; m_aSlots[i].nPlacePlusOne != 0; i = (i + 1) & nMask) {
        if (m_aSlots[i].nPlacePlusOne == iPlace + 1)
            return i;
    }
    return m_aSlots.size();
}

void CIniFile::NameIndex::RemoveAt(const std::vector<std::string>& aNames, unsigned iPlace)
{
    if (m_aSlots.empty())
        return;
    const std::size_t nMask = m_aSlots.size() - 1;
    std::size_t iFree = SlotOf(Hash(aNames[iPlace]), iPlace);
    if (iFree == m_aSlots.size())
        return;
    // The slots after the freed one that their probe would no longer reach move into it, so every
    // probe still finds its name before the first free slot.
    for (std::size_t j = (iFree + 1) & nMask; m_aSlots[j].nPlacePlusOne != 0; j = (j + 1) & nMask) {
        const std::size_t nHome = m_aSlots[j].nHash & nMask;
        const bool bReached = iFree <= j ? (iFree < nHome && nHome <= j) : (iFree < nHome || nHome <= j);
        if (!bReached) {
            m_aSlots[iFree] = m_aSlots[j];
            iFree = j;
        }
    }
    m_aSlots[iFree] = Slot{};
    --m_nCount;

    // The names after it move one place towards the front. Few are put right one by one (nothing to
    // do for the last name), many in one walk of the table: either way no more than the removal
    // from the list itself costs.
    const std::size_t nMoved = aNames.size() - 1 - iPlace;
    if (nMoved * 8 < m_aSlots.size()) {
        for (std::size_t j = iPlace + 1; j < aNames.size(); ++j) {
            const std::size_t iSlot = SlotOf(Hash(aNames[j]), static_cast<unsigned>(j));
            if (iSlot != m_aSlots.size())
                --m_aSlots[iSlot].nPlacePlusOne;
        }
        return;
    }
    for (Slot& slot : m_aSlots) {
        if (slot.nPlacePlusOne > iPlace + 1)
            --slot.nPlacePlusOne;
    }
}

void CIniFile::NameIndex::Clear()
{
    m_aSlots.clear();
    m_nCount = 0;
}

void CIniFile::NameIndex::Grow()
{
    std::vector<Slot> aOld;
    aOld.swap(m_aSlots);
    m_aSlots.assign(aOld.empty() ? 16 : 2 * aOld.size(), Slot{});
    const std::size_t nMask = m_aSlots.size() - 1;
    for (const Slot& slot : aOld) {
        if (slot.nPlacePlusOne == 0)
            continue;
        std::size_t i = slot.nHash & nMask;
        while (m_aSlots[i].nPlacePlusOne != 0)
            i = (i + 1) & nMask;
        m_aSlots[i] = slot;
    }
}

std::string CIniFile::FoldCase(std::string strText) const
{
    if (!m_bCaseInsensitive)
        return strText;
    for (char& ch : strText)
        ch = FoldLatin(ch);
    return strText;
}
