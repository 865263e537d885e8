// Started by the process tests: proves that the parent waits (the pause), that the arguments arrive
// as the command line gave them (the file's lines), and that the exit code comes back.
//
// Other modes: "--crash" ends as a crash does; "--hang <trace>" starts "--tick <trace>" and waits for
// it; "--tick <trace>" appends a dot to <trace> every 50 ms, for ever; "--hold <file> <ready> <ms>"
// holds <file> open as a live replacement holds its temporary file (locked, shared with nobody),
// writes <ready> once it does, and lets it go after <ms> milliseconds.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = platform::ProcessArguments(argc, argv);
    if (arguments.size() < 2)
        return 2;
    if (arguments[1] == "--crash")
        platform::EndThisProcessAbnormally();
    if (arguments.size() == 3 && arguments[1] == "--hang") {
        platform::RunAndWait("\"" + arguments[0] + "\" --tick \"" + arguments[2] + "\"");
        return 5;
    }
    if (arguments.size() == 5 && arguments[1] == "--hold") {
        platform::FilePtr pHeld = platform::OpenFile(arguments[2], "ab", platform::ShareMode::Exclusive);
        if (!pHeld || !platform::WriteWholeFile(arguments[3], "held"))
            return 6;
        platform::Sleep(static_cast<unsigned>(std::stoul(arguments[4])));
        return 0;
    }
    if (arguments.size() == 3 && arguments[1] == "--tick") {
        for (;;) {
            platform::FilePtr pTrace = platform::OpenFile(arguments[2], "ab");
            if (pTrace)
                std::fputc('.', pTrace.get());
            pTrace.reset();
            platform::Sleep(50);
        }
    }
    platform::Sleep(300);
    std::string strText;
    for (std::size_t i = 2; i < arguments.size(); ++i)
        strText += arguments[i] + "\n";
    return platform::WriteWholeFile(arguments[1], strText) ? 3 : 4;
}
