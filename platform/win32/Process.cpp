#include "platform/win32/WindowsApi.h"

#include "platform/Faults.h"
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

ProcessEnd EndOfKind(ProcessEnd::Kind kind)
{
    ProcessEnd end;
    end.kind = kind;
    return end;
}

// A job that ends every process in it when its last handle closes, and lets none break away:
// this program holds the only handle, so its end, however it comes, ends the tree.
CHandle CreateKillingJob()
{
    if (faults::ShouldFail(Operation::Contain))
        return CHandle();
    CHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.IsValid())
        return CHandle();
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (faults::ShouldFail(Operation::Contain) ||
        !::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return CHandle();
    return job;
}

// Ends every process of the job and waits until none is left, so that nothing of the tree writes
// after the call has returned.
void EndJob(HANDLE hJob, HANDLE hProcess)
{
    ::TerminateJobObject(hJob, 1);
    ::WaitForSingleObject(hProcess, INFINITE);
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        if (!::QueryInformationJobObject(hJob, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                         nullptr) ||
            accounting.ActiveProcesses == 0)
            return;
        ::Sleep(2);
    }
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
    const CHandle job = CreateKillingJob();
    if (!job.IsValid())
        return EndOfKind(ProcessEnd::Kind::NotContained);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Suspended until it is in the job, so that nothing it starts can escape the job first.
    if (!::CreateProcessW(nullptr, &strLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                          &info))
        return ProcessEnd();
    const CHandle process(info.hProcess);
    const CHandle thread(info.hThread);
    // Not let run untied: it could outlive this program, or the limit.
    if (faults::ShouldFail(Operation::Contain) || !::AssignProcessToJobObject(job.Get(), process.Get())) {
        ::TerminateProcess(process.Get(), 1);
        ::WaitForSingleObject(process.Get(), INFINITE);
        return EndOfKind(ProcessEnd::Kind::NotContained);
    }
    ::ResumeThread(thread.Get());
    const bool bEnded = nLimitSeconds == 0 ? ::WaitForSingleObject(process.Get(), INFINITE) != WAIT_TIMEOUT
                                           : WaitSeconds(process.Get(), nLimitSeconds);
    // Read before the job ends what the process left running, which does not change it.
    const ProcessEnd end = bEnded ? ExitedWith(process.Get()) : EndOfKind(ProcessEnd::Kind::TimedOut);
    EndJob(job.Get(), process.Get());
    return end;
}

ProcessEnd RunAndWaitFree(const std::string& strCommandLine)
{
    std::wstring strLine = Wide(strCommandLine);
    strLine.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, &strLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return ProcessEnd();
    const CHandle process(info.hProcess);
    const CHandle thread(info.hThread);
    ::WaitForSingleObject(process.Get(), INFINITE);
    return ExitedWith(process.Get());
}

bool RunAndWait(const std::string& strCommandLine, int* pnExitCode)
{
    const ProcessEnd end = RunAndWaitFree(strCommandLine);
    if (end.kind == ProcessEnd::Kind::NotStarted)
        return false;
    if (pnExitCode != nullptr)
        *pnExitCode = static_cast<int>(end.nExitCode);
    return true;
}

bool StartEscapingProcess(const std::string& strCommandLine, std::uint32_t* pnProcessId)
{
    std::wstring strLine = Wide(strCommandLine);
    strLine.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // A job without breakaway refuses the first try; the process then starts inside it.
    if (!::CreateProcessW(nullptr, &strLine[0], nullptr, nullptr, FALSE, CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr,
                          &startup, &info) &&
        !::CreateProcessW(nullptr, &strLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    const CHandle process(info.hProcess);
    const CHandle thread(info.hThread);
    if (pnProcessId != nullptr)
        *pnProcessId = static_cast<std::uint32_t>(info.dwProcessId);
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
