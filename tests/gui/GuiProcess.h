// The two processes of a GUI scenario (Linux side): Zarnell.exe under Wine, and the test driver
// zdriver.exe serving commands over pipes. Every wait has a deadline; a process still running at
// the end is killed with its process group.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace gui {

// A program started in the background in its own process group.
class CChildProcess {
public:
    // bPipes: the child's standard input and output are pipes to us; otherwise /dev/null.
    CChildProcess(const std::vector<std::string>& argv, const std::string& strWorkDir, bool bPipes);
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_nPid > 0; }
    // The exit code once the process has ended; -1 while it runs past the deadline (it keeps running).
    int WaitExit(int nTimeoutMs);
    bool Running();
    void Kill();

    // Pipes (bPipes only).
    bool WriteLine(const std::string& strLine);
    // Reads up to and including the next line feed; false at the deadline or the end of the pipe.
    bool ReadLine(std::string& strLine, int nTimeoutMs);

private:
    pid_t m_nPid = -1;
    int m_nExitCode = -1;
    bool m_bEnded = false;
    int m_nInFd = -1;   // the child's standard input
    int m_nOutFd = -1;  // the child's standard output
    std::string m_strPending;
};

struct DriveResult {
    int nExitCode = -1;
    std::string strOutput;  // what the command printed, without the last line feed
};

// zdriver.exe in its serving mode: one Wine start for all the commands of a scenario.
class CDriver {
public:
    CDriver(const std::string& strWineRun, const std::string& strDriverExe, const std::string& strWorkDir);

    bool Started() const { return m_process.Started(); }
    // One command: its name and options, as on zdriver's command line.
    DriveResult Do(const std::vector<std::string>& args);

private:
    CChildProcess m_process;
};

}  // namespace gui
