/*
 * Opens the message file in the chosen encoding and writes each line with a flush, falling back to
 * standard error while no file is open.
 */
#include "tools/designer-sim/SimResultFile.h"

#include <cstdlib>
#include <cstring>

#include "platform/Codepage.h"
#include "platform/Platform.h"

namespace designersim {

bool ResultFileInUtf8()
{
    const char* pszValue = std::getenv("ZARNELL_SIM_OUT_UTF8");
    return pszValue != nullptr && std::strcmp(pszValue, "1") == 0;
}

bool CResultFile::Open(const std::string& strPath, bool bAppend, bool bUtf8)
{
    m_bUtf8 = bUtf8;
    m_bWritten = true;
    bool bEmpty = true;
    if (bAppend) {
        std::string strOld;
        // Looked at before opening, so that appending puts no second mark into the middle of a
        // file; one that cannot be read counts as empty.
        bEmpty = !platform::ReadWholeFile(strPath, strOld) || strOld.empty();
    }
    m_pFile = platform::OpenFile(strPath, bAppend ? "ab" : "wb");
    if (!m_pFile)
        return false;
    if (m_bUtf8 && bEmpty)
        m_bWritten = platform::WriteChunk("\xEF\xBB\xBF", 3, m_pFile.get()) && std::fflush(m_pFile.get()) == 0;
    return true;
}

void CResultFile::WriteLine(const std::string& strLine)
{
    const std::string strText = (m_bUtf8 ? platform::Cp1251ToUtf8(strLine) : strLine) + "\r\n";
    if (!m_pFile) {
        platform::WriteStderr(strLine + "\n");
        return;
    }
    // The failure is remembered until the next Open, even if later lines succeed.
    if (!platform::WriteChunk(strText, m_pFile.get()) || std::fflush(m_pFile.get()) != 0)
        m_bWritten = false;
}

}  // namespace designersim
