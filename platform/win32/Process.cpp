#include "platform/win32/WindowsApi.h"

#include "platform/Platform.h"
#include "platform/win32/Handle.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// The start of the error range of Windows status codes: an access violation (0xC0000005), a stack
// overflow, a process ended by the system or by a debugger.
constexpr std::uint32_t kErrorStatusRange = 0xC0000000u;

// Waits up to nSeconds (the Win32 wait takes milliseconds in 32 bits, so long limits are waited
// in parts). True when the process ended in time.
bool WaitSeconds(HANDLE hProcess, unsigned nSeconds)
{
    constexpr unsigned kPartSeconds = 24 * 60 * 60;
    while (nSeconds > 0) {
        const unsigned nPart = nSeconds < kPartSeconds ? nSeconds : kPartSeconds;
        if (::WaitForSingleObject(hProcess, static_cast<DWORD>(nPart) * 1000u) != WAIT_TIMEOUT)
            return true;
        nSeconds -= nPart;
    }
    return false;
}

ProcessEnd ExitedWith(HANDLE hProcess)
{
    DWORD dwExitCode = 0;
    if (!::GetExitCodeProcess(hProcess, &dwExitCode))
        dwExitCode = static_cast<DWORD>(-1);
    return ProcessEnd{ProcessEnd::Kind::Exited, static_cast<std::uint32_t>(dwExitCode), 0};
}

}  // namespace

bool ProcessEnd::EndedAbnormally() const
{
    return kind == Kind::Exited && nExitCode >= kErrorStatusRange;
}

ProcessEnd RunAndWaitLimited(const std::string& strCommandLine, unsigned nLimitSeconds)
{
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring strLine = Wide(strCommandLine);
    strLine.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (nLimitSeconds == 0) {
        if (!::CreateProcessW(nullptr, &strLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
            return ProcessEnd();
        const CHandle process(info.hProcess);
        const CHandle thread(info.hThread);
        ::WaitForSingleObject(process.Get(), INFINITE);
        return ExitedWith(process.Get());
    }

    // Suspended until it is in the job, so that nothing it starts can escape the job first. The job
    // only gathers the processes for the limit: one that ends in time leaves whatever it started
    // running, as without a limit.
    CHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!::CreateProcessW(nullptr, &strLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                          &info))
        return ProcessEnd();
    const CHandle process(info.hProcess);
    const CHandle thread(info.hThread);
    // A Windows before 8 cannot put a process into a second job: when this program runs in one
    // already (some schedulers do that), the limit still ends the Designer itself.
    if (job.IsValid() && !::AssignProcessToJobObject(job.Get(), process.Get()))
        job.Close();
    ::ResumeThread(thread.Get());
    if (WaitSeconds(process.Get(), nLimitSeconds))
        return ExitedWith(process.Get());
    if (job.IsValid())
        ::TerminateJobObject(job.Get(), 1);
    else
        ::TerminateProcess(process.Get(), 1);
    ::WaitForSingleObject(process.Get(), INFINITE);
    ProcessEnd end;
    end.kind = ProcessEnd::Kind::TimedOut;
    return end;
}

bool RunAndWait(const std::string& strCommandLine, int* pnExitCode)
{
    const ProcessEnd end = RunAndWaitLimited(strCommandLine, 0);
    if (end.kind == ProcessEnd::Kind::NotStarted)
        return false;
    if (pnExitCode != nullptr)
        *pnExitCode = static_cast<int>(end.nExitCode);
    return true;
}

void EndThisProcessAbnormally()
{
    ::TerminateProcess(::GetCurrentProcess(), 0xC0000005u);
    ::ExitProcess(0xC0000005u);
}

// The C run time builds argv from the ANSI code page, which may not be 1251; the UTF-16 command
// line has every character, and it is split here by the same rules.
std::vector<std::string> ProcessArguments(int /*argc*/, char** /*argv*/)
{
    const wchar_t* pszLine = ::GetCommandLineW();
    return SplitCommandLine(Narrow(pszLine != nullptr ? pszLine : L""));
}

}  // namespace platform
