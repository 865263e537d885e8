#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "platform/posix/NativePath.h"

extern char** environ;

namespace platform {

bool RunAndWait(const std::string& strCommandLine, int* pnExitCode)
{
    const std::vector<std::string> arguments = SplitCommandLine(strCommandLine);
    if (arguments.empty())
        return false;
    // Only the program is a path; the arguments are passed as written, backslashes and all.
    std::vector<std::string> nativeArguments;
    nativeArguments.reserve(arguments.size());
    nativeArguments.push_back(NativePath(arguments[0]));
    for (std::size_t i = 1; i < arguments.size(); ++i)
        nativeArguments.push_back(Cp1251ToUtf8(arguments[i]));
    std::vector<char*> argv;
    for (std::string& strArgument : nativeArguments)
        argv.push_back(&strArgument[0]);
    argv.push_back(nullptr);

    // posix_spawnp reports a program that cannot be executed by its result, unlike a bare fork.
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int nStatus = 0;
    while (waitpid(pid, &nStatus, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    if (pnExitCode != nullptr) {
        if (WIFEXITED(nStatus))
            *pnExitCode = WEXITSTATUS(nStatus);
        else if (WIFSIGNALED(nStatus))
            *pnExitCode = 128 + WTERMSIG(nStatus);
        else
            *pnExitCode = -1;
    }
    return true;
}

std::vector<std::string> ProcessArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(Utf8ToCp1251(argv[i]));
    return arguments;
}

}  // namespace platform
