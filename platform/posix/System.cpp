#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/Codepage.h"
#include "platform/Faults.h"
#include "platform/Platform.h"

namespace platform {

void Sleep(unsigned nMilliseconds)
{
    faults::CountPause();
    if (!faults::PausesEnabled())
        return;
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a nanosecond part of a full second
    // or more.
    timespec remaining{static_cast<time_t>(nMilliseconds / 1000), static_cast<long>(nMilliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the unslept rest back into remaining, so the loop resumes
    // with that and not the full time.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

// nanosleep is as fine as the kernel's timers, well under a millisecond: nothing to raise.
bool RaiseTimerResolution()
{
    return false;
}

void RestoreTimerResolution() {}

void WriteStdout(const std::string& strText)
{
    const std::string strUtf8 = Cp1251ToUtf8(strText);
    std::fwrite(strUtf8.data(), 1, strUtf8.size(), stdout);
    std::fflush(stdout);
}

void WriteStderr(const std::string& strText)
{
    const std::string strUtf8 = Cp1251ToUtf8(strText);
    std::fwrite(strUtf8.data(), 1, strUtf8.size(), stderr);
    std::fflush(stderr);
}

StandardOutput StandardOutputKind()
{
    if (isatty(STDOUT_FILENO))
        return StandardOutput::Terminal;
    // EBADF: the descriptor is closed, so there is nobody to write to.
    return errno == EBADF ? StandardOutput::None : StandardOutput::Other;
}

bool ReadEnvironmentVariable(const std::string& strName, std::string& strValue)
{
    const char* pszValue = std::getenv(Cp1251ToUtf8(strName).c_str());
    if (pszValue == nullptr)
        return false;
    strValue = Utf8ToCp1251(pszValue);
    return true;
}

void MarkStreamFailed(std::FILE* pFile)
{
#if defined(__GLIBC__) && defined(_IO_ERR_SEEN)
    // Sets the error flag in glibc's stream itself, so ferror reports a failure without a failed
    // write.
    pFile->_flags |= _IO_ERR_SEEN;
#else
    static_cast<void>(pFile);
#endif
}

std::vector<bool> ArgumentsInCodePage(int argc, char** argv)
{
    std::vector<bool> aInCodePage;
    std::string strText;
    for (int i = 0; i < argc; ++i)
        aInCodePage.push_back(Utf8ToCp1251Exact(argv[i], strText));
    return aInCodePage;
}

}  // namespace platform
