// A Designer for the job tests whose answers the test writes beforehand.
//
// Every start appends its arguments (after the program name, joined by "|") and a line end to
// "stub-calls.txt" in the current directory. The result file named by /Out receives the bytes of
// "stub-<command>.txt" of the current directory, where <command> is the first switch after /Out
// without its slash ("stub-DumpConfigFiles.txt"); when that file is missing, no result file is
// written, as a Designer that fails before it writes anything. Then "stub-end-<command>.txt", when
// there, says how the stub ends: "crash" (as a crash ends a process), "hang" (never), "sleep <ms>"
// (after that pause it writes "stub-woke-<command>.txt" and ends with 0), "wait <file>" (it writes
// "stub-waiting-<command>.txt", then ends with 0 once <file> exists in the current directory: the
// test holds the Designer until it has seen what it wants to see meanwhile), or the decimal exit
// code; without it the exit code is 0. Before any of that, when "stub-keep-<command>.txt" is there, the
// file it names is copied to "stub-kept-<command>.txt", so a test sees what that file held while
// the Designer ran. Before it ends, when "stub-file-<command>.txt" is there, its bytes are written
// into the file named by the argument after the command ("/DumpIB <file>"), as the Designer writes
// it: through whatever stands under that name, a missing file created with the mode a new file gets.
// A file the stub is to write and cannot ends it at once with kCannotWrite and a message on its
// error stream, so a test never mistakes a stub that could not answer for the Designer's answer.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace {

constexpr int kCannotWrite = 99;

int CannotWrite(const std::string& strFile)
{
    std::fprintf(stderr, "designer_test_stub: cannot write %s\n", strFile.c_str());
    return kCannotWrite;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = platform::ProcessArguments(argc, argv);
    std::string strCall;
    std::string strOut;
    std::string strCommand;
    std::string strFile;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& strArgument = arguments[i];
        strCall += (i > 1 ? "|" : "") + strArgument;
        if (strArgument.compare(0, 4, "/Out") == 0) {
            strOut = strArgument.substr(4);
        } else if (!strOut.empty() && strCommand.empty() && !strArgument.empty() && strArgument[0] == '/') {
            strCommand = strArgument.substr(1);
            if (i + 1 < arguments.size())
                strFile = arguments[i + 1];
        }
    }
    std::string strKeep;
    std::string strKept;
    if (platform::ReadWholeFile("stub-keep-" + strCommand + ".txt", strKeep) && platform::ReadWholeFile(strKeep, strKept) &&
        !platform::WriteWholeFile("stub-kept-" + strCommand + ".txt", strKept))
        return CannotWrite("stub-kept-" + strCommand + ".txt");

    std::string strCalls;
    // The first start of a test finds no calls yet.
    static_cast<void>(platform::ReadWholeFile("stub-calls.txt", strCalls));
    if (!platform::WriteWholeFile("stub-calls.txt", strCalls + strCall + "\n"))
        return CannotWrite("stub-calls.txt");

    std::string strAnswer;
    if (!strOut.empty() && platform::ReadWholeFile("stub-" + strCommand + ".txt", strAnswer) &&
        !platform::WriteWholeFile(strOut, strAnswer))
        return CannotWrite(strOut);

    std::string strFileBytes;
    if (!strFile.empty() && platform::ReadWholeFile("stub-file-" + strCommand + ".txt", strFileBytes) &&
        !platform::WriteWholeFile(strFile, strFileBytes))
        return CannotWrite(strFile);

    std::string strEnd;
    if (!platform::ReadWholeFile("stub-end-" + strCommand + ".txt", strEnd))
        return 0;
    if (strEnd == "crash")
        platform::EndThisProcessAbnormally();
    if (strEnd.compare(0, 6, "sleep ") == 0) {
        platform::Sleep(static_cast<unsigned>(std::atoi(strEnd.c_str() + 6)));
        if (!platform::WriteWholeFile("stub-woke-" + strCommand + ".txt", "woke"))
            return CannotWrite("stub-woke-" + strCommand + ".txt");
        return 0;
    }
    if (strEnd.compare(0, 5, "wait ") == 0) {
        // A test waits for this file: without it, it would wait for nothing.
        if (!platform::WriteWholeFile("stub-waiting-" + strCommand + ".txt", "waiting"))
            return CannotWrite("stub-waiting-" + strCommand + ".txt");
        while (!platform::FileExists(strEnd.substr(5)))
            platform::Sleep(20);
        return 0;
    }
    if (strEnd == "hang") {
        for (;;)
            platform::Sleep(1000);
    }
    return std::atoi(strEnd.c_str());
}
