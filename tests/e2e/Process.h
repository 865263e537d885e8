// Running the built programs from the end-to-end tests (Linux only): with a deadline, so a program
// that waits for an answer nobody gives fails the test instead of hanging it.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
    bool bStarted = false;
    bool bTimedOut = false;
    int nExitCode = -1;
    std::string strStdout;  // as the program wrote it
    std::string strStderr;
};

// Runs argv (UTF-8) in strWorkDir and waits at most nTimeoutSeconds; a program still running then
// is killed with its process group.
ProcessResult Run(const std::vector<std::string>& argv, const std::string& strWorkDir, int nTimeoutSeconds);

// Starts argv in the background; Wait collects it (killing it at the deadline).
class CBackgroundProcess {
public:
    CBackgroundProcess(const std::vector<std::string>& argv, const std::string& strWorkDir);
    ~CBackgroundProcess();
    CBackgroundProcess(const CBackgroundProcess&) = delete;
    CBackgroundProcess& operator=(const CBackgroundProcess&) = delete;

    ProcessResult Wait(int nTimeoutSeconds);
    // The started program's process id (it leads a process group of its own); -1 after Wait.
    int Pid() const { return m_nPid; }

private:
    int m_nPid = -1;
    int m_nOutFd = -1;
    int m_nErrFd = -1;
};

}  // namespace e2e
