#include "platform/win32/WindowsApi.h"

#include <cstdio>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"

namespace platform {

namespace {

// A console shows UTF-16 whatever its code page; anything else (a pipe, a file) gets UTF-8 bytes,
// the same bytes the POSIX build writes, so a captured stream reads the same on both. The handle
// is written directly: the C run time's text mode would turn LF into CR LF.
void WriteStandard(DWORD dwStream, std::FILE* pCrtStream, const std::string& strText)
{
    std::fflush(pCrtStream);
    const HANDLE hStream = ::GetStdHandle(dwStream);
    if (hStream == nullptr || hStream == INVALID_HANDLE_VALUE || strText.empty())
        return;
    DWORD dwMode = 0;
    if (::GetConsoleMode(hStream, &dwMode)) {
        const std::u16string strUtf16 = Cp1251ToUtf16(strText);
        DWORD dwWritten = 0;
        ::WriteConsoleW(hStream, strUtf16.data(), static_cast<DWORD>(strUtf16.size()), &dwWritten, nullptr);
        return;
    }
    const std::string strUtf8 = Cp1251ToUtf8(strText);
    DWORD dwWritten = 0;
    ::WriteFile(hStream, strUtf8.data(), static_cast<DWORD>(strUtf8.size()), &dwWritten, nullptr);
}

}  // namespace

void Sleep(unsigned nMilliseconds)
{
    if (faults::PausesEnabled())
        ::Sleep(nMilliseconds);
}

void WriteStdout(const std::string& strText)
{
    WriteStandard(STD_OUTPUT_HANDLE, stdout, strText);
}

void WriteStderr(const std::string& strText)
{
    WriteStandard(STD_ERROR_HANDLE, stderr, strText);
}

void MarkStreamFailed(std::FILE* pFile)
{
#ifndef _UCRT
    pFile->_flag |= _IOERR;
#else
    static_cast<void>(pFile);  // the stream is opaque there; the short count alone tells
#endif
}

}  // namespace platform
