// The stand-in Designer: a program that answers the batch command lines of the 1cv8 platform's
// Designer with an infobase of its own (README.md of this folder).
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tools/designer-sim/SimCommandLine.h"
#include "tools/designer-sim/SimDesigner.h"
#include "tools/designer-sim/SimTools.h"

namespace {

// ZARNELL_SIM_ARGS_LOG=<file>: every start as the Designer appends its arguments there,
// joined by "|" (code page 1251), one line each, so that a test sees every command a caller gave.
// The program's name is taken off already.
void RecordArguments(const std::vector<std::string>& arguments)
{
    std::string strLog;
    if (!platform::ReadEnvironmentVariable("ZARNELL_SIM_ARGS_LOG", strLog) || strLog.empty())
        return;
    std::string strLine;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        strLine += (i > 0 ? "|" : "") + arguments[i];
    std::string strBytes;
    static_cast<void>(platform::ReadWholeFile(strLog, strBytes));
    static_cast<void>(platform::WriteFileReplacing(strLog, strBytes + strLine + "\r\n"));
}

}  // namespace

int main(int argc, char** argv)
{
    // On Windows the arguments come from the wide command line, so 1251 paths arrive whole.
    std::vector<std::string> arguments = platform::ProcessArguments(argc, argv);
    std::string strProgram;
    if (!arguments.empty()) {
        strProgram = arguments.front();
        arguments.erase(arguments.begin());
    }
    if (arguments.empty()) {
        platform::WriteStdout(designersim::UsageText());
        return 0;
    }
    if (designersim::IsSimToolCommand(arguments[0]))
        return designersim::RunSimTool(arguments);
    RecordArguments(arguments);
    designersim::CDesignerRequest request = designersim::ParseDesignerCommandLine(arguments);
    request.m_strProgram = strProgram;
    return designersim::RunDesigner(request);
}
