/*
 * Starts a program by fork and exec, optionally talks to it line by line over two pipes, and ends
 * it along with its process group. CDriver sits on top of CChildProcess: Do() sends one escaped,
 * tab-separated line and gathers the reply until a marker line brings the exit code. The exit
 * status can be collected from the system just once, so Running() and Kill() store it with
 * m_bEnded and later calls use the stored value. Bytes read past a line feed wait in m_strPending
 * for the next ReadLine().
 */
#include "tests/gui/GuiProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace gui {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point end)
{
    // poll() takes a negative timeout as an endless wait, so a deadline already passed must give
    // 0.
    const auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return nLeft > 0 ? static_cast<int>(nLeft) : 0;
}

// Fields of a served command line, escaped as the driver reads them.
std::string Escape(const std::string& strField)
{
    // A tab separates fields and a line feed ends the command, so neither may appear raw. The
    // backslash is doubled too, or the path C:\new would be read back with a line feed in it.
    std::string strText;
    for (char ch : strField) {
        switch (ch) {
        case '\\':
            strText += "\\\\";
            break;
        case '\t':
            strText += "\\t";
            break;
        case '\r':
            strText += "\\r";
            break;
        case '\n':
            strText += "\\n";
            break;
        default:
            strText += ch;
        }
    }
    return strText;
}

}  // namespace

CChildProcess::CChildProcess(const std::vector<std::string>& argv, const std::string& strWorkDir, bool bPipes)
{
    int aIn[2] = {-1, -1};
    int aOut[2] = {-1, -1};
    if (bPipes && (pipe(aIn) != 0 || pipe(aOut) != 0))
        return;
    std::vector<char*> aArgs;
    for (const std::string& strArg : argv)
        aArgs.push_back(const_cast<char*>(strArg.c_str()));
    aArgs.push_back(nullptr);

    m_nPid = fork();
    if (m_nPid == 0) {
        // Parent and child both call setpgid, so the group exists whichever of them runs first;
        // Kill() signals that group.
        setpgid(0, 0);
        if (chdir(strWorkDir.c_str()) != 0)
            _exit(126);
        const int nNull = open("/dev/null", O_RDWR);
        dup2(bPipes ? aIn[0] : nNull, STDIN_FILENO);
        dup2(bPipes ? aOut[1] : nNull, STDOUT_FILENO);
        if (bPipes) {
            // The originals go once they are duplicated. A child that kept aIn[1] would hold its
            // own input open and never see it end.
            close(aIn[0]);
            close(aIn[1]);
            close(aOut[0]);
            close(aOut[1]);
        }
        execvp(aArgs[0], aArgs.data());
        _exit(127);
    }
    if (m_nPid > 0)
        setpgid(m_nPid, m_nPid);
    if (bPipes) {
        // With the parent's copy of aOut[1] closed, ReadLine() can see the end of the pipe when
        // the child exits.
        close(aIn[0]);
        close(aOut[1]);
        m_nInFd = aIn[1];
        m_nOutFd = aOut[0];
        // Writing to a child that has gone then fails in write(), and WriteLine() returns false,
        // instead of the signal ending the test process. The setting holds for the whole process.
        signal(SIGPIPE, SIG_IGN);
    }
}

CChildProcess::~CChildProcess()
{
    // Closing the input first lets a child that reads commands see their end and leave by itself
    // within the 3 s.
    if (m_nInFd >= 0)
        close(m_nInFd);
    if (Started() && WaitExit(3000) < 0 && !m_bEnded)
        Kill();
    if (m_nOutFd >= 0)
        close(m_nOutFd);
}

bool CChildProcess::Running()
{
    if (!Started() || m_bEnded)
        return false;
    int nStatus = 0;
    const pid_t nDone = waitpid(m_nPid, &nStatus, WNOHANG);
    if (nDone == m_nPid) {
        m_bEnded = true;
        // An end by signal is reported as the shell does: signal 15 gives 143.
        m_nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
        return false;
    }
    return nDone == 0;
}

int CChildProcess::WaitExit(int nTimeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (Running()) {
        if (Clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Running() is also false when the program never started or waitpid failed; m_bEnded tells
    // those cases from a real exit.
    return m_bEnded ? m_nExitCode : -1;
}

void CChildProcess::Kill()
{
    if (!Started() || m_bEnded)
        return;
    kill(-m_nPid, SIGKILL);
    int nStatus = 0;
    waitpid(m_nPid, &nStatus, 0);
    m_bEnded = true;
    m_nExitCode = 128 + SIGKILL;
}

bool CChildProcess::WriteLine(const std::string& strLine)
{
    const std::string strBytes = strLine + "\n";
    std::size_t nDone = 0;
    while (nDone < strBytes.size()) {
        const ssize_t nWritten = write(m_nInFd, strBytes.data() + nDone, strBytes.size() - nDone);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        // write() may take just part of the bytes, so the loop goes on from nDone.
        nDone += static_cast<std::size_t>(nWritten);
    }
    return true;
}

bool CChildProcess::ReadLine(std::string& strLine, int nTimeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    for (;;) {
        const std::size_t nEnd = m_strPending.find('\n');
        if (nEnd != std::string::npos) {
            strLine = m_strPending.substr(0, nEnd + 1);
            m_strPending.erase(0, nEnd + 1);
            return true;
        }
        pollfd wait{m_nOutFd, POLLIN, 0};
        // The remaining time is worked out anew each round, so partial lines and interrupted calls
        // do not extend the deadline.
        const int nReady = poll(&wait, 1, MillisecondsLeft(end));
        if (nReady < 0 && errno == EINTR)
            continue;
        if (nReady <= 0)
            return false;
        char aBuffer[4096];
        const ssize_t nRead = read(m_nOutFd, aBuffer, sizeof aBuffer);
        if (nRead <= 0)
            return false;
        m_strPending.append(aBuffer, static_cast<std::size_t>(nRead));
    }
}

CDriver::CDriver(const std::string& strWineRun, const std::string& strDriverExe, const std::string& strWorkDir)
    : m_process({strWineRun, strDriverExe, "serve"}, strWorkDir, true)
{
}

DriveResult CDriver::Do(const std::vector<std::string>& args)
{
    DriveResult result;
    std::string strLine;
    for (const std::string& strArg : args) {
        if (!strLine.empty())
            strLine += '\t';
        strLine += Escape(strArg);
    }
    if (!m_process.WriteLine(strLine))
        return result;
    // Every command keeps its own deadline (10 s unless it names one); this one only guards against
    // a driver that stopped answering.
    const std::string strDone = "@zdriver-done ";
    std::string strOutput;
    while (m_process.ReadLine(strLine, 120000)) {
        if (strLine.compare(0, strDone.size(), strDone) == 0) {
            // stoi stops at the line feed: "@zdriver-done 0\n" gives 0. Without a marker line the
            // result keeps its -1 and the gathered output is dropped.
            result.nExitCode = std::stoi(strLine.substr(strDone.size()));
            if (!strOutput.empty() && strOutput.back() == '\n')
                strOutput.pop_back();
            result.strOutput = strOutput;
            return result;
        }
        strOutput += strLine;
    }
    return result;
}

}  // namespace gui
