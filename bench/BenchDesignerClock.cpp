// bench_designer_clock: takes the Designer's place for bench_pipeline and times the stand-in.
//
// Started by the pipeline with the Designer's command line, in the start directory, it reads the
// path of the stand-in Designer from "bench-designer-clock.cfg" there, runs it with the same
// arguments, waits for it, and appends one line to "bench-designer-clock.txt": when the stand-in
// started and when it ended, in nanoseconds of the steady clock (which every process of the machine
// shares, so that the pipeline can tell what it did between two Designer runs), and its command
// (the first switch after /Out), each after a space. Its exit code is the stand-in's.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"

int main(int argc, char** argv)
{
    std::string strDesigner;
    if (!platform::ReadWholeFile("bench-designer-clock.cfg", strDesigner) || strDesigner.empty())
        return 2;
    const std::vector<std::string> arguments = platform::ProcessArguments(argc, argv);
    // The Designer's arguments hold no double quote (the program refuses such settings), so each
    // can be quoted as it is.
    std::string strCommand = "\"" + strDesigner + "\"";
    std::string strSwitch;
    bool bAfterOut = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        strCommand += " \"" + arguments[i] + "\"";
        if (arguments[i].compare(0, 4, "/Out") == 0)
            bAfterOut = true;
        else if (bAfterOut && strSwitch.empty() && !arguments[i].empty() && arguments[i][0] == '/')
            strSwitch = arguments[i].substr(1);
    }

    using std::chrono::duration_cast;
    using std::chrono::nanoseconds;
    const auto nStart = duration_cast<nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    int nExitCode = 1;
    const bool bStarted = platform::RunAndWait(strCommand, &nExitCode);
    const auto nEnd = duration_cast<nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();

    std::string strTimes;
    // The first Designer run of a pipeline finds no times yet.
    static_cast<void>(platform::ReadWholeFile("bench-designer-clock.txt", strTimes));
    if (!platform::WriteWholeFile("bench-designer-clock.txt",
                                  strTimes + std::to_string(nStart) + " " + std::to_string(nEnd) + " " + (strSwitch.empty() ? "-" : strSwitch) + "\n")) {
        // A run whose times are lost would skew the pipeline's figures: it fails instead.
        std::fprintf(stderr, "bench_designer_clock: cannot write bench-designer-clock.txt\n");
        return 1;
    }
    return bStarted ? nExitCode : 1;
}
