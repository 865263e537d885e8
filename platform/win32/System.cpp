#include "platform/win32/WindowsApi.h"

#include <mmsystem.h>

#include <cstdio>
#include <cwchar>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/win32/WideText.h"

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

// Windows 11 may ignore the timer resolution a process asked for while none of its windows can be
// seen, which is the whole of an unattended run. A process can say that its requests hold even
// then (the power-throttling setting "ignore timer resolution" switched off for it). The call
// exists from Windows 8 and the setting from Windows 10; older systems keep their own behaviour,
// which honours the request anyway. Asked once; a refusal changes nothing.
void KeepTimerResolutionWhileHidden()
{
    static bool s_bAsked = false;
    if (s_bAsked)
        return;
    s_bAsked = true;
    struct PowerThrottlingState {
        ULONG Version;
        ULONG ControlMask;
        ULONG StateMask;
    };
    constexpr int kProcessPowerThrottling = 4;         // PROCESS_INFORMATION_CLASS
    constexpr ULONG kThrottlingCurrentVersion = 1;     // PROCESS_POWER_THROTTLING_CURRENT_VERSION
    constexpr ULONG kIgnoreTimerResolution = 0x4;      // PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION
    using SetProcessInformationFn = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
    const HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    if (hKernel == nullptr)
        return;
    const auto pSet = reinterpret_cast<SetProcessInformationFn>(
        reinterpret_cast<void*>(::GetProcAddress(hKernel, "SetProcessInformation")));
    if (pSet == nullptr)
        return;
    PowerThrottlingState state{kThrottlingCurrentVersion, kIgnoreTimerResolution, 0};
    pSet(::GetCurrentProcess(), kProcessPowerThrottling, &state, sizeof state);
}

}  // namespace

void Sleep(unsigned nMilliseconds)
{
    faults::CountPause();
    if (faults::PausesEnabled())
        ::Sleep(nMilliseconds);
}

bool RaiseTimerResolution()
{
    KeepTimerResolutionWhileHidden();
    return ::timeBeginPeriod(1) == TIMERR_NOERROR;
}

void RestoreTimerResolution()
{
    ::timeEndPeriod(1);
}

void WriteStdout(const std::string& strText)
{
    WriteStandard(STD_OUTPUT_HANDLE, stdout, strText);
}

void WriteStderr(const std::string& strText)
{
    WriteStandard(STD_ERROR_HANDLE, stderr, strText);
}

StandardOutput StandardOutputKind()
{
    const HANDLE hStream = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (hStream == nullptr || hStream == INVALID_HANDLE_VALUE)
        return StandardOutput::None;
    DWORD dwMode = 0;
    if (::GetConsoleMode(hStream, &dwMode))
        return StandardOutput::Terminal;
    // A handle of no known kind is one nobody reads (a GUI program's inherited nothing).
    return ::GetFileType(hStream) == FILE_TYPE_UNKNOWN ? StandardOutput::None : StandardOutput::Other;
}

bool ReadEnvironmentVariable(const std::string& strName, std::string& strValue)
{
    const std::wstring strWideName = Wide(strName);
    // The size with the terminating zero; 0 only for a variable that does not exist (an empty one
    // needs 1).
    DWORD dwSize = ::GetEnvironmentVariableW(strWideName.c_str(), nullptr, 0);
    if (dwSize == 0)
        return false;
    // The variable may change between the two calls: ask again while it outgrows the buffer.
    for (;;) {
        std::wstring strWide(dwSize, L'\0');
        // An empty variable also gives 0: only the error tells that it went away.
        ::SetLastError(ERROR_SUCCESS);
        const DWORD dwLength = ::GetEnvironmentVariableW(strWideName.c_str(), &strWide[0], dwSize);
        if (dwLength == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return false;
        if (dwLength < dwSize) {
            strWide.resize(dwLength);
            strValue = Narrow(strWide);
            return true;
        }
        dwSize = dwLength;
    }
}

void MarkStreamFailed(std::FILE* pFile)
{
#ifndef _UCRT
    pFile->_flag |= _IOERR;
#else
    static_cast<void>(pFile);  // the stream is opaque there; the short count alone tells
#endif
}

// The line is split as ProcessArguments splits it, twice: with "?" and with "*" for a character that
// 1251 lacks. Neither is a blank, a quote or a backslash, so both splits give the same arguments,
// and an argument differs between them exactly when it holds such a character.
std::vector<bool> ArgumentsInCodePage(int /*argc*/, char** /*argv*/)
{
    const wchar_t* pszLine = ::GetCommandLineW();
    const std::u16string strLine = pszLine != nullptr ? std::u16string(pszLine, pszLine + std::wcslen(pszLine)) : u"";
    const std::vector<std::string> aQuery = SplitCommandLine(Utf16ToCp1251(strLine, '?'));
    const std::vector<std::string> aStar = SplitCommandLine(Utf16ToCp1251(strLine, '*'));
    std::vector<bool> aInCodePage;
    for (std::size_t i = 0; i < aQuery.size(); ++i)
        aInCodePage.push_back(i < aStar.size() && aQuery[i] == aStar[i]);
    return aInCodePage;
}

}  // namespace platform
