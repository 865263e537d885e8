/*
 * Runs a program with both output streams captured through pipes, and turns its end, or its
 * killing at a deadline, into a ProcessResult. Spawn yields a process id and two read ends;
 * Collect drains and closes them and reaps the process, so a started program goes through Collect
 * once. Run does both in one call, while CBackgroundProcess holds the id and descriptors between
 * its constructor and Wait.
 */
#include "tests/e2e/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace e2e {

namespace {

int Spawn(const std::vector<std::string>& argv, const std::string& strWorkDir, int& nOutFd, int& nErrFd)
{
    int aOut[2];
    int aErr[2];
    if (pipe(aOut) != 0)
        return -1;
    if (pipe(aErr) != 0) {
        close(aOut[0]);
        close(aOut[1]);
        return -1;
    }
    const pid_t nPid = fork();
    if (nPid == 0) {
        setpgid(0, 0);
        dup2(aOut[1], 1);
        dup2(aErr[1], 2);
        close(aOut[0]);
        close(aErr[0]);
        int nNull = open("/dev/null", O_RDONLY);
        if (nNull >= 0)
            dup2(nNull, 0);
        // A failure from here on happens after the fork, so the caller sees it as exit code 126 or
        // 127 with bStarted true.
        if (chdir(strWorkDir.c_str()) != 0)
            _exit(126);
        std::vector<char*> aArgs;
        for (const std::string& strArg : argv)
            aArgs.push_back(const_cast<char*>(strArg.c_str()));
        aArgs.push_back(nullptr);
        execvp(aArgs[0], aArgs.data());
        _exit(127);
    }
    // While the parent held a write end, the matching read end would never report end of file.
    close(aOut[1]);
    close(aErr[1]);
    if (nPid < 0) {
        close(aOut[0]);
        close(aErr[0]);
        return -1;
    }
    // Set on both sides of the fork: whichever side runs first, the group exists before Collect
    // kills it through -nPid.
    setpgid(nPid, nPid);
    nOutFd = aOut[0];
    nErrFd = aErr[0];
    return nPid;
}

ProcessResult Collect(int nPid, int nOutFd, int nErrFd, int nTimeoutSeconds)
{
    ProcessResult result;
    result.bStarted = nPid > 0;
    if (!result.bStarted)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nTimeoutSeconds);
    pollfd aFds[2] = {{nOutFd, POLLIN, 0}, {nErrFd, POLLIN, 0}};
    int nStatus = 0;
    bool bExited = false;
    // Wine's own service processes may inherit the pipes and keep them open after the program has
    // ended, so the end of the program, not the end of its output, finishes the wait.
    for (;;) {
        if (!bExited && waitpid(nPid, &nStatus, WNOHANG) == nPid)
            bExited = true;
        if (!bExited && std::chrono::steady_clock::now() > deadline) {
            result.bTimedOut = true;
            kill(-nPid, SIGKILL);
            waitpid(nPid, &nStatus, 0);
            break;
        }
        // After the exit a zero timeout only drains what is already buffered; before it, the 50 ms
        // limit brings the loop back to the exit and deadline checks.
        const int nReady = poll(aFds, 2, bExited ? 0 : 50);
        if (nReady <= 0) {
            if (bExited)
                break;
            continue;
        }
        for (pollfd& fd : aFds) {
            if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char aBuffer[4096];
            const ssize_t nRead = read(fd.fd, aBuffer, sizeof aBuffer);
            if (nRead <= 0) {
                close(fd.fd);
                // poll skips negative descriptors, so one stream can end while the other is still
                // read.
                fd.fd = -1;
            } else {
                (fd.fd == nOutFd ? result.strStdout : result.strStderr).append(aBuffer, static_cast<std::size_t>(nRead));
            }
        }
        if (aFds[0].fd < 0 && aFds[1].fd < 0 && bExited)
            break;
    }
    for (pollfd& fd : aFds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    // A program ended by a signal gives -1, as a timeout does; bTimedOut tells the two apart.
    if (!result.bTimedOut)
        result.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return result;
}

}  // namespace

ProcessResult Run(const std::vector<std::string>& argv, const std::string& strWorkDir, int nTimeoutSeconds)
{
    int nOutFd = -1;
    int nErrFd = -1;
    const int nPid = Spawn(argv, strWorkDir, nOutFd, nErrFd);
    return Collect(nPid, nOutFd, nErrFd, nTimeoutSeconds);
}

CBackgroundProcess::CBackgroundProcess(const std::vector<std::string>& argv, const std::string& strWorkDir)
{
    m_nPid = Spawn(argv, strWorkDir, m_nOutFd, m_nErrFd);
}

CBackgroundProcess::~CBackgroundProcess()
{
    if (m_nPid > 0)
        Wait(1);
}

ProcessResult CBackgroundProcess::Wait(int nTimeoutSeconds)
{
    const ProcessResult result = Collect(m_nPid, m_nOutFd, m_nErrFd, nTimeoutSeconds);
    // Makes a second Wait return with bStarted false and keeps the destructor from collecting
    // again.
    m_nPid = -1;
    return result;
}

}  // namespace e2e
