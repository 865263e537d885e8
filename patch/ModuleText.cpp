#include "patch/ModuleText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "base/TextValues.h"

namespace {

// What a code page 1251 byte of a module line contributes to its comparison form: the folded
// byte, nothing (tab and space), or the stand-in that matches nothing (the module's own "®").
constexpr int kDropped = -1;
constexpr char kNoMatch = ' ';

const std::array<int, 256>& ComparisonTable()
{
    static const std::array<int, 256> s_table = [] {
        std::array<int, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[i] = platform::ToLower1251(static_cast<unsigned char>(i));
        table[static_cast<unsigned char>(' ')] = kDropped;
        table[static_cast<unsigned char>('\t')] = kDropped;
        table[static_cast<unsigned char>(kLineMark)] = static_cast<unsigned char>(kNoMatch);
        return table;
    }();
    return s_table;
}

bool IsBlankUnit(unsigned nUnit)
{
    return nUnit == ' ' || (nUnit >= 0x09 && nUnit <= 0x0D);
}

// The code page 1251 byte of a code point, false when the page has none. The Cyrillic letters of
// a module are by far the most frequent non-ASCII characters, so they skip the general table.
bool ToCp1251(char32_t cp, unsigned char& ch)
{
    if (cp >= 0x0410 && cp <= 0x044F) {
        ch = static_cast<unsigned char>(0xC0 + (cp - 0x0410));
        return true;
    }
    return platform::CodePointToCp1251(cp, ch);
}

bool IsContinuation(unsigned char ch)
{
    return (ch & 0xC0) == 0x80;
}

}  // namespace

// ---- reading ---------------------------------------------------------------------------------------

bool CModuleText::Read(const std::string& strPath)
{
    m_strBytes.clear();
    m_nBodyStart = 0;
    m_form = ModuleForm::Utf8;

    platform::FilePtr file = platform::OpenFile(strPath, "rb");
    if (!file)
        return false;

    // The size is only a hint for one large read; the loop below reads whatever is there.
    long nSize = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0)
        nSize = std::ftell(file.get());
    if (std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;

    std::size_t nRead = 0;
    if (nSize > 0) {
        m_strBytes.resize(static_cast<std::size_t>(nSize));
        nRead = platform::ReadChunk(&m_strBytes[0], m_strBytes.size(), file.get());
        if (nRead < m_strBytes.size() && !std::feof(file.get())) {
            m_strBytes.clear();
            return false;
        }
    }
    m_strBytes.resize(nRead);
    if (nRead == static_cast<std::size_t>(nSize > 0 ? nSize : 0)) {
        char aChunk[1 << 16];
        for (;;) {
            const std::size_t nChunk = platform::ReadChunk(aChunk, sizeof aChunk, file.get());
            m_strBytes.append(aChunk, nChunk);
            if (nChunk < sizeof aChunk) {
                if (!std::feof(file.get())) {
                    m_strBytes.clear();
                    return false;
                }
                break;
            }
        }
    }
    DecideForm();
    return true;
}

void CModuleText::SetBytes(std::string strBytes)
{
    m_strBytes = std::move(strBytes);
    m_nBodyStart = 0;
    DecideForm();
}

void CModuleText::DecideForm()
{
    const std::string& b = m_strBytes;
    if (b.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_form = ModuleForm::Utf8;
        m_nBodyStart = 3;
    } else if (b.compare(0, 2, "\xFF\xFE") == 0) {
        m_form = ModuleForm::Utf16Le;
        m_nBodyStart = 2;
    } else if (b.compare(0, 2, "\xFE\xFF") == 0) {
        m_form = ModuleForm::Utf16Be;
        m_nBodyStart = 2;
    } else if (b.size() % 2 == 0 && std::memchr(b.data(), 0, b.size()) != nullptr) {
        std::size_t nAtEven = 0;
        std::size_t nAtOdd = 0;
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (b[i] == '\0')
                ++(i % 2 == 0 ? nAtEven : nAtOdd);
        }
        m_form = nAtOdd > nAtEven ? ModuleForm::Utf16Le : ModuleForm::Utf16Be;
    } else if (platform::IsValidUtf8(b)) {
        m_form = ModuleForm::Utf8;
    } else {
        m_form = ModuleForm::Cp1251;
    }
}

// ---- lines ------------------------------------------------------------------------------------------

namespace {

bool IsWide(ModuleForm form)
{
    return form == ModuleForm::Utf16Le || form == ModuleForm::Utf16Be;
}

unsigned UnitAt(const std::string& b, std::size_t nPos, ModuleForm form)
{
    const unsigned char c0 = static_cast<unsigned char>(b[nPos]);
    const unsigned char c1 = static_cast<unsigned char>(b[nPos + 1]);
    return form == ModuleForm::Utf16Le ? (c0 | (c1 << 8)) : ((c0 << 8) | c1);
}

}  // namespace

std::string CModuleText::LineInUtf8(const ModuleLine& line) const
{
    const std::string strBytes = m_strBytes.substr(line.nStart, line.nLength);
    switch (m_form) {
    case ModuleForm::Utf8:
        return strBytes;
    case ModuleForm::Cp1251:
        return platform::Cp1251ToUtf8(strBytes);
    case ModuleForm::Utf16Le:
    case ModuleForm::Utf16Be: {
        std::u16string strUnits;
        strUnits.reserve(strBytes.size() / 2);
        for (std::size_t i = 0; i + 1 < strBytes.size(); i += 2)
            strUnits += static_cast<char16_t>(UnitAt(strBytes, i, m_form));
        return platform::Utf16ToUtf8(strUnits);
    }
    }
    return strBytes;
}

bool CModuleText::NextLine(std::size_t& nPos, ModuleLine& line) const
{
    const std::string& b = m_strBytes;
    if (nPos < m_nBodyStart)
        nPos = m_nBodyStart;
    if (nPos >= b.size())
        return false;

    line.nStart = nPos;
    if (!IsWide(m_form)) {
        const void* pLf = std::memchr(b.data() + nPos, '\n', b.size() - nPos);
        if (pLf != nullptr) {
            const std::size_t nLf = static_cast<const char*>(pLf) - b.data();
            const std::size_t nEnd = (nLf > nPos && b[nLf - 1] == '\r') ? nLf - 1 : nLf;
            line.nLength = nEnd - nPos;
            line.nEndSize = nLf + 1 - nEnd;
            nPos = nLf + 1;
        } else {
            const std::size_t nEnd = b.back() == '\r' ? b.size() - 1 : b.size();
            line.nLength = nEnd - nPos;
            line.nEndSize = b.size() - nEnd;
            nPos = b.size();
        }
        return true;
    }

    // UTF-16: units stand at even offsets (the mark, when there is one, has two bytes).
    const std::size_t nUnitsEnd = b.size() - (b.size() % 2);
    std::size_t nScan = nPos;
    while (nScan < nUnitsEnd) {
        const void* pHit = std::memchr(b.data() + nScan, '\n', nUnitsEnd - nScan);
        if (pHit == nullptr)
            break;
        const std::size_t nHit = static_cast<const char*>(pHit) - b.data();
        const std::size_t nUnit = m_form == ModuleForm::Utf16Le ? nHit : nHit - 1;
        if (nUnit % 2 == 0 && nUnit >= nPos && UnitAt(b, nUnit, m_form) == 0x000A) {
            const bool bCr = nUnit >= nPos + 2 && UnitAt(b, nUnit - 2, m_form) == 0x000D;
            const std::size_t nEnd = bCr ? nUnit - 2 : nUnit;
            line.nLength = nEnd - nPos;
            line.nEndSize = nUnit + 2 - nEnd;
            nPos = nUnit + 2;
            return true;
        }
        nScan = nHit + 1;
    }
    std::size_t nEnd = b.size();
    if (b.size() == nUnitsEnd && nEnd >= nPos + 2 && UnitAt(b, nEnd - 2, m_form) == 0x000D)
        nEnd -= 2;
    line.nLength = nEnd - nPos;
    line.nEndSize = b.size() - nEnd;
    nPos = b.size();
    return true;
}

bool CModuleText::HoldsFingerprint(const std::string& strFingerprint) const
{
    if (strFingerprint.empty())
        return false;
    if (!IsWide(m_form))
        return m_strBytes.find(strFingerprint, m_nBodyStart) != std::string::npos;

    std::string strWide;
    for (char ch : strFingerprint) {
        if (m_form == ModuleForm::Utf16Le) {
            strWide += ch;
            strWide += '\0';
        } else {
            strWide += '\0';
            strWide += ch;
        }
    }
    for (std::size_t nAt = m_strBytes.find(strWide, m_nBodyStart); nAt != std::string::npos;
         nAt = m_strBytes.find(strWide, nAt + 1)) {
        if (nAt % 2 == 0)
            return true;
    }
    return false;
}

// ---- comparison form ----------------------------------------------------------------------------------

namespace {

// What a two-byte UTF-8 sequence (lead C2..DF, then a continuation byte) contributes to the
// comparison form, as ComparisonTable does for a byte: most letters of a module are Cyrillic and
// take this path, so it is one look-up.
const std::array<int, 30 * 64>& TwoByteTable()
{
    static const std::array<int, 30 * 64> s_table = [] {
        std::array<int, 30 * 64> table{};
        for (unsigned nLead = 0xC2; nLead <= 0xDF; ++nLead) {
            for (unsigned nTail = 0; nTail < 64; ++nTail) {
                unsigned char ch = 0;
                const char32_t cp = ((nLead & 0x1F) << 6) | nTail;
                table[(nLead - 0xC2) * 64 + nTail] =
                    ToCp1251(cp, ch) ? ComparisonTable()[ch] : static_cast<unsigned char>(kNoMatch);
            }
        }
        return table;
    }();
    return s_table;
}

// Puts the comparison byte of a code page 1251 byte at pOut and returns the position after what
// it put. A dropped byte is written too but not counted, which keeps the loops free of branches.
inline char* PutFolded(const std::array<int, 256>& table, unsigned char ch, char* pOut)
{
    const int nValue = table[ch];
    *pOut = static_cast<char>(nValue);
    return pOut + (nValue != kDropped ? 1 : 0);
}

inline char* PutCodePoint(const std::array<int, 256>& table, char32_t cp, char* pOut)
{
    unsigned char ch = 0;
    if (ToCp1251(cp, ch))
        return PutFolded(table, ch, pOut);
    *pOut = kNoMatch;
    return pOut + 1;
}

// Writes the comparison form of one line at pOut, which has room for the line's length plus one
// byte (the form is never longer than the line, and one line mark follows); returns the new end.
char* PutLineForm(const std::string& strBytes, ModuleForm form, const ModuleLine& line, char* pOut)
{
    const std::array<int, 256>& table = ComparisonTable();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(strBytes.data()) + line.nStart;
    const unsigned char* pEnd = p + line.nLength;

    if (!IsWide(form)) {
        // White space is ASCII, and an ASCII byte is always a character of its own in both forms.
        while (p < pEnd && IsBlankUnit(*p))
            ++p;
        while (pEnd > p && IsBlankUnit(pEnd[-1]))
            --pEnd;
        if (form == ModuleForm::Cp1251) {
            for (; p < pEnd; ++p)
                pOut = PutFolded(table, *p, pOut);
        } else {
            const std::array<int, 30 * 64>& twoByte = TwoByteTable();
            while (p < pEnd) {
                const unsigned char ch = *p;
                if (ch < 0x80) {
                    pOut = PutFolded(table, ch, pOut);
                    ++p;
                } else if (ch >= 0xC2 && ch <= 0xDF && IsContinuation(p[1])) {
                    // p[1] may lie past the line: then it is a line end, trimmed white space or
                    // the terminating zero of the bytes, never a continuation byte.
                    *pOut++ = static_cast<char>(twoByte[(ch - 0xC2) * 64 + (p[1] & 0x3F)]);
                    p += 2;
                } else {
                    // A malformed byte is a character of its own that matches nothing.
                    char32_t cp = 0;
                    const std::size_t nTaken = platform::DecodeUtf8(p, pEnd, cp);
                    if (nTaken == 0) {
                        *pOut++ = kNoMatch;
                        ++p;
                    } else {
                        pOut = PutCodePoint(table, cp, pOut);
                        p += nTaken;
                    }
                }
            }
        }
        *pOut++ = kLineMark;
        return pOut;
    }

    const std::size_t nUnits = line.nLength / 2;
    const bool bOddByte = line.nLength % 2 != 0;
    std::size_t nFirst = 0;
    std::size_t nLast = nUnits;
    auto unit = [&](std::size_t i) { return UnitAt(strBytes, line.nStart + 2 * i, form); };
    while (nFirst < nLast && IsBlankUnit(unit(nFirst)))
        ++nFirst;
    if (!bOddByte) {
        while (nLast > nFirst && IsBlankUnit(unit(nLast - 1)))
            --nLast;
    }
    for (std::size_t i = nFirst; i < nLast; ++i) {
        const unsigned u = unit(i);
        if (u < 0x80) {
            pOut = PutFolded(table, static_cast<unsigned char>(u), pOut);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Characters beyond the basic plane are not in code page 1251; a pair is one of them.
            if (u <= 0xDBFF && i + 1 < nLast && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF)
                ++i;
            *pOut++ = kNoMatch;
        } else {
            pOut = PutCodePoint(table, u, pOut);
        }
    }
    if (bOddByte)
        *pOut++ = kNoMatch;
    *pOut++ = kLineMark;
    return pOut;
}

// Builds the combined text a block of lines at a time through a buffer of its own: appending it
// byte by byte would cost more than all the rest of the work on a large module.
class CComparisonSink {
public:
    CComparisonSink(std::string& strOut, std::size_t nBuffer) : m_strOut(strOut), m_strBuffer(nBuffer, '\0') {}
    ~CComparisonSink() { Flush(); }
    CComparisonSink(const CComparisonSink&) = delete;
    CComparisonSink& operator=(const CComparisonSink&) = delete;

    void Add(const std::string& strBytes, ModuleForm form, const ModuleLine& line)
    {
        const std::size_t nRoom = line.nLength + 1;
        if (m_strBuffer.size() - m_nUsed < nRoom) {
            Flush();
            if (m_strBuffer.size() < nRoom)
                m_strBuffer.resize(nRoom);
        }
        char* pStart = &m_strBuffer[0];
        m_nUsed = static_cast<std::size_t>(PutLineForm(strBytes, form, line, pStart + m_nUsed) - pStart);
    }

private:
    void Flush()
    {
        m_strOut.append(m_strBuffer, 0, m_nUsed);
        m_nUsed = 0;
    }

    std::string& m_strOut;
    std::string m_strBuffer;
    std::size_t m_nUsed = 0;
};

}  // namespace

void CModuleText::AppendComparisonForm(const ModuleLine& line, std::string& strCombined) const
{
    CComparisonSink sink(strCombined, line.nLength + 1);
    sink.Add(m_strBytes, m_form, line);
}

std::string CModuleText::ComparisonForm() const
{
    CComparisonText combined(*this);
    combined.Complete();
    return combined.Built();
}

std::string CModuleText::ComparisonFormOf(const std::string& strCp1251) const
{
    CModuleText written;
    written.m_strBytes = Encode(strCp1251);
    written.m_nBodyStart = 0;
    written.m_form = m_form;
    return written.ComparisonForm();
}

CComparisonText::CComparisonText(const CModuleText& text) : m_text(text)
{
    // The comparison form of a line is never longer than the line with its line end; pages of
    // the reservation that are never filled are never touched.
    m_strText.reserve(text.Bytes().size() + 1);
}

bool CComparisonText::Grow()
{
    constexpr std::size_t kBlockBytes = 1 << 18;
    const std::size_t nStop = m_nPos + kBlockBytes;
    CComparisonSink sink(m_strText, 1 << 16);
    bool bGrown = false;
    ModuleLine line;
    while (m_nPos < nStop && m_text.NextLine(m_nPos, line)) {
        sink.Add(m_text.Bytes(), m_text.Form(), line);
        bGrown = true;
    }
    return bGrown;
}

std::size_t CComparisonText::Find(const std::string& strNeedle)
{
    std::size_t nFrom = 0;
    for (;;) {
        const std::size_t nAt = m_strText.find(strNeedle, nFrom);
        if (nAt != std::string::npos)
            return nAt;
        // Everything that starts before this point has been tried against the whole needle.
        nFrom = m_strText.size() >= strNeedle.size() ? m_strText.size() - strNeedle.size() + 1 : 0;
        if (!Grow())
            return std::string::npos;
    }
}

long long CComparisonText::LineMarksBefore(std::size_t nEnd) const
{
    return std::count(m_strText.begin(), m_strText.begin() + static_cast<std::ptrdiff_t>(nEnd), kLineMark);
}

void CComparisonText::Complete()
{
    while (Grow()) {
    }
}

// ---- writing ------------------------------------------------------------------------------------------

std::string CModuleText::Encode(const std::string& strCp1251) const
{
    switch (m_form) {
    case ModuleForm::Cp1251:
        return strCp1251;
    case ModuleForm::Utf8:
        return platform::Cp1251ToUtf8(strCp1251);
    case ModuleForm::Utf16Le:
    case ModuleForm::Utf16Be: {
        const std::u16string strWide = platform::Cp1251ToUtf16(strCp1251);
        std::string strBytes;
        strBytes.reserve(strWide.size() * 2);
        for (char16_t u : strWide) {
            const char chLow = static_cast<char>(u & 0xFF);
            const char chHigh = static_cast<char>(u >> 8);
            if (m_form == ModuleForm::Utf16Le) {
                strBytes += chLow;
                strBytes += chHigh;
            } else {
                strBytes += chHigh;
                strBytes += chLow;
            }
        }
        return strBytes;
    }
    }
    return strCp1251;
}

std::string CModuleText::WrittenMark() const
{
    switch (m_form) {
    case ModuleForm::Utf8:
        return "\xEF\xBB\xBF";
    case ModuleForm::Utf16Le:
    case ModuleForm::Utf16Be:
        return ReadMark();
    case ModuleForm::Cp1251:
        break;
    }
    return std::string();
}

CModuleWriter::~CModuleWriter() = default;

bool CModuleWriter::Create(const std::string& strPath, const std::string& strPermissionsOf)
{
    // The new text is the program's own file: a link of its name is replaced, never written through,
    // and a FIFO or a device of its name is refused instead of waited on.
    m_file = platform::OpenFile(strPath, "wb", platform::ShareMode::Shared, platform::NameRule::OwnEntry);
    if (!m_file)
        return false;
    if (!strPermissionsOf.empty() && !platform::TakeReplacedFilePermissions(m_file.get(), strPermissionsOf)) {
        // Empty still, and no file of anyone's: it was opened as a regular file of the program's own.
        m_file.reset();
        // Empty and the program's own: one that cannot be removed holds nothing of anyone's.
        static_cast<void>(platform::DeleteFile(strPath));
        return false;
    }
    std::setvbuf(m_file.get(), nullptr, _IOFBF, 1 << 16);
    m_strCrLf = m_source.Encode("\r\n");
    m_nPendingStart = m_nPendingEnd = 0;
    m_bFailed = false;
    m_pCopy = nullptr;
    m_bCopyFailed = false;
    m_strMark = m_source.WrittenMark();
    return true;
}

void CModuleWriter::WriteLine(const ModuleLine& line)
{
    if (m_nPendingEnd != line.nStart) {
        Flush();
        m_nPendingStart = m_nPendingEnd = line.nStart;
    }
    // A line end of two units is CR LF; such lines are copied together with their line end.
    if (line.nEndSize == m_strCrLf.size()) {
        m_nPendingEnd = line.nStart + line.nLength + line.nEndSize;
        return;
    }
    m_nPendingEnd = line.nStart + line.nLength;
    Flush();
    Put(m_strCrLf.data(), m_strCrLf.size());
    m_nPendingStart = m_nPendingEnd = line.nStart + line.nLength + line.nEndSize;
}

void CModuleWriter::WriteText(const std::string& strCp1251)
{
    Flush();
    const std::string strBytes = m_source.Encode(strCp1251);
    Put(strBytes.data(), strBytes.size());
}

void CModuleWriter::Flush()
{
    if (m_nPendingEnd > m_nPendingStart)
        Put(m_source.Bytes().data() + m_nPendingStart, m_nPendingEnd - m_nPendingStart);
    m_nPendingStart = m_nPendingEnd;
}

void CModuleWriter::Put(const char* pData, std::size_t nSize)
{
    if (!m_strMark.empty()) {
        // The mark goes out with the first bytes, so that a copy given after Create gets it too.
        const std::string strMark = std::move(m_strMark);
        m_strMark.clear();
        Put(strMark.data(), strMark.size());
    }
    if (nSize == 0)
        return;
    if (!m_bFailed && m_file && !platform::WriteChunk(pData, nSize, m_file.get()))
        m_bFailed = true;
    if (m_pCopy != nullptr && !m_bCopyFailed && !platform::WriteChunk(pData, nSize, m_pCopy))
        m_bCopyFailed = true;
}

bool CModuleWriter::Close()
{
    Flush();
    Put(nullptr, 0);
    if (!m_file)
        return false;
    if (!platform::CloseFile(m_file.release()))
        m_bFailed = true;
    return !m_bFailed;
}
