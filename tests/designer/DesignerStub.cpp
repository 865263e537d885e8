// A Designer for the job tests whose answers the test writes beforehand.
//
// Every start appends its arguments (after the program name, joined by "|") and a line end to
// "stub-calls.txt" in the current directory. The result file named by /Out receives the bytes of
// "stub-<command>.txt" of the current directory, where <command> is the first switch after /Out
// without its slash ("stub-DumpConfigFiles.txt"); when that file is missing, no result file is
// written, as a Designer that fails before it writes anything. Then "stub-end-<command>.txt", when
// there, says how the stub ends: "crash" (as a crash ends a process), "hang" (never), "sleep <ms>"
// (after that pause it writes "stub-woke-<command>.txt" and ends with 0), or the decimal exit code;
// without it the exit code is 0.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Platform.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = platform::ProcessArguments(argc, argv);
    std::string strCall;
    std::string strOut;
    std::string strCommand;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& strArgument = arguments[i];
        strCall += (i > 1 ? "|" : "") + strArgument;
        if (strArgument.compare(0, 4, "/Out") == 0)
            strOut = strArgument.substr(4);
        else if (!strOut.empty() && strCommand.empty() && !strArgument.empty() && strArgument[0] == '/')
            strCommand = strArgument.substr(1);
    }
    std::string strCalls;
    platform::ReadWholeFile("stub-calls.txt", strCalls);
    platform::WriteWholeFile("stub-calls.txt", strCalls + strCall + "\n");

    std::string strAnswer;
    if (!strOut.empty() && platform::ReadWholeFile("stub-" + strCommand + ".txt", strAnswer))
        platform::WriteWholeFile(strOut, strAnswer);

    std::string strEnd;
    if (!platform::ReadWholeFile("stub-end-" + strCommand + ".txt", strEnd))
        return 0;
    if (strEnd == "crash")
        platform::EndThisProcessAbnormally();
    if (strEnd.compare(0, 6, "sleep ") == 0) {
        platform::Sleep(static_cast<unsigned>(std::atoi(strEnd.c_str() + 6)));
        platform::WriteWholeFile("stub-woke-" + strCommand + ".txt", "woke");
        return 0;
    }
    if (strEnd == "hang") {
        for (;;)
            platform::Sleep(1000);
    }
    return std::atoi(strEnd.c_str());
}
