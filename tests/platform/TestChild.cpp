// Started by the process tests: proves that the parent waits (the pause), that the arguments arrive
// as the command line gave them (the file's lines), and that the exit code comes back.
//
// Other modes:
//   --crash                       ends as a crash does;
//   --hang <trace> <pid>          starts "--tick <trace> <pid>" and waits for it (exit code 8 when
//                                 it cannot start it);
//   --tick <trace> [<pid>]        writes its own process id to <pid> when given, then appends a dot
//                                 to <trace> every 50 ms, for ever;
//   --escape <trace> <pids> <end> starts "--tick <trace>" as a process that leaves this one's group
//                                 and session (or job), writes its process id and its own to <pids>
//                                 (separated by a blank; exit code 4 when it cannot write them), then
//                                 "hang"s for ever, or pauses <end> ms and ends with exit code 6
//                                 (leaving the ticker running);
//   --sleep <ms> <out>            pauses <ms>, writes "done" to <out>, ends with exit code 7;
//   --hold <file> <ready> <ms>    holds <file> open as a live replacement holds its temporary file
//                                 (locked, shared with nobody), writes <ready> once it does, and
//                                 lets it go after <ms> milliseconds;
//   --run <limit> <command>...    a program of ours in small: runs the rest of its arguments as
//                                 one command line under RunAndWaitLimited with <limit> seconds and
//                                 ends with exit code 10 + the kind of end it got.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

unsigned long OwnProcessId()
{
#ifdef _WIN32
    return ::GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

std::string Quoted(const std::string& strArgument)
{
    return "\"" + strArgument + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = platform::ProcessArguments(argc, argv);
    if (arguments.size() < 2)
        return 2;
    if (arguments[1] == "--crash")
        platform::EndThisProcessAbnormally();
    if (arguments.size() == 4 && arguments[1] == "--hang") {
        if (!platform::RunAndWait(Quoted(arguments[0]) + " --tick " + Quoted(arguments[2]) + " " + Quoted(arguments[3])))
            return 8;
        return 5;
    }
    if (arguments.size() == 5 && arguments[1] == "--hold") {
        platform::FilePtr pHeld = platform::OpenFile(arguments[2], "ab", platform::ShareMode::Exclusive);
        if (!pHeld || !platform::WriteWholeFile(arguments[3], "held"))
            return 6;
        platform::Sleep(static_cast<unsigned>(std::stoul(arguments[4])));
        return 0;
    }
    if ((arguments.size() == 3 || arguments.size() == 4) && arguments[1] == "--tick") {
        // The test waits for this process to be gone: it must know which one that is. Without the id
        // the test fails on it, so a ticker whose id cannot be written need not tick at all.
        if (arguments.size() == 4 && !platform::WriteWholeFile(arguments[3], std::to_string(OwnProcessId())))
            return 4;
        for (;;) {
            platform::FilePtr pTrace = platform::OpenFile(arguments[2], "ab");
            if (pTrace)
                std::fputc('.', pTrace.get());
            pTrace.reset();
            platform::Sleep(50);
        }
    }
    if (arguments.size() == 5 && arguments[1] == "--escape") {
        std::uint32_t nPid = 0;
        if (!platform::StartEscapingProcess(Quoted(arguments[0]) + " --tick " + Quoted(arguments[2]), &nPid))
            return 4;
        if (!platform::WriteWholeFile(arguments[3], std::to_string(nPid) + " " + std::to_string(OwnProcessId())))
            return 4;
        if (arguments[4] == "hang") {
            for (;;)
                platform::Sleep(1000);
        }
        platform::Sleep(static_cast<unsigned>(std::atoi(arguments[4].c_str())));
        return 6;
    }
    if (arguments.size() == 4 && arguments[1] == "--sleep") {
        platform::Sleep(static_cast<unsigned>(std::atoi(arguments[2].c_str())));
        return platform::WriteWholeFile(arguments[3], "done") ? 7 : 4;
    }
    if (arguments.size() >= 4 && arguments[1] == "--run") {
        std::string strCommand;
        for (std::size_t i = 3; i < arguments.size(); ++i)
            strCommand += (i > 3 ? " " : "") + Quoted(arguments[i]);
        const platform::ProcessEnd end =
            platform::RunAndWaitLimited(strCommand, static_cast<unsigned>(std::atoi(arguments[2].c_str())));
        return 10 + static_cast<int>(end.kind);
    }
    platform::Sleep(300);
    std::string strText;
    for (std::size_t i = 2; i < arguments.size(); ++i)
        strText += arguments[i] + "\n";
    return platform::WriteWholeFile(arguments[1], strText) ? 3 : 4;
}
