// Started by the process tests: proves that the parent waits (the pause), that the arguments arrive
// as the command line gave them (the file's lines), and that the exit code comes back.
#include <string>
#include <vector>

#include "platform/Platform.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = platform::ProcessArguments(argc, argv);
    if (arguments.size() < 2)
        return 2;
    platform::Sleep(300);
    std::string strText;
    for (std::size_t i = 2; i < arguments.size(); ++i)
        strText += arguments[i] + "\n";
    return platform::WriteWholeFile(arguments[1], strText) ? 3 : 4;
}
