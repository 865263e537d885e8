#include "platform/win32/WindowsApi.h"

#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/WideText.h"

namespace platform {

bool RunAndWait(const std::string& strCommandLine, int* pnExitCode)
{
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring strLine = Wide(strCommandLine);
    strLine.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, &strLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    const CHandle process(info.hProcess);
    const CHandle thread(info.hThread);
    ::WaitForSingleObject(process.Get(), INFINITE);
    DWORD dwExitCode = 0;
    if (!::GetExitCodeProcess(process.Get(), &dwExitCode))
        dwExitCode = static_cast<DWORD>(-1);
    if (pnExitCode != nullptr)
        *pnExitCode = static_cast<int>(dwExitCode);
    return true;
}

// The C run time builds argv from the ANSI code page, which may not be 1251; the UTF-16 command
// line has every character, and it is split here by the same rules.
std::vector<std::string> ProcessArguments(int /*argc*/, char** /*argv*/)
{
    const wchar_t* pszLine = ::GetCommandLineW();
    return SplitCommandLine(Narrow(pszLine != nullptr ? pszLine : L""));
}

}  // namespace platform
