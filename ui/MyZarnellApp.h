// CMyZarnellApp: the process entry of the program.
//
// Reads the command line, refuses a project name that does not end in ".ini", runs the main dialog
// modally and turns its m_nExitCode into the process exit code.
#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"

class CMyZarnellApp {
public:
    // bHasWindow false (the Linux build): an interactive start is refused with one line on
    // standard error and exit code 1; everything else is the same.
    explicit CMyZarnellApp(bool bHasWindow = true) : m_bHasWindow(bHasWindow) {}

    // Always returns false: the program runs no message loop of its own. aInCodePage: one flag per
    // argument, false for one that code page 1251 could not hold (platform::ArgumentsInCodePage);
    // empty when all could.
    bool InitInstance(const std::vector<std::string>& arguments, const std::vector<bool>& aInCodePage = {});
    // The process exit code.
    int ExitInstance() const { return m_nExitCode; }

private:
    bool m_bHasWindow;
    int m_nExitCode = 0;
};
