// Running the built stand-in Designer from the tests, and reading what it leaves.
#pragma once

#include <string>
#include <vector>

#include "tools/designer-sim/SimInfobase.h"

namespace simtest {

// The built program, and the sample module folder of the source tree; in the Windows build run
// under Wine, a Unix path is reached through drive Z:.
std::string SimProgram();
std::string SampleFolder();

// Runs "<program>" + strArguments (a command line of the Microsoft C run-time form) in the current
// directory; the exit code, or -1 when it could not start.
int RunSim(const std::string& strArguments);

// The line exactly as Zarnell builds it: "<exe>" DESIGNER /F"<dir>" /N"<user>" /P"<password>" + tail.
std::string DesignerLine(const std::string& strInfobaseDir, const std::string& strUser,
                         const std::string& strPassword, const std::string& strTail);

// A module file as the Designer dumps it: byte-order mark, the 1251 text as UTF-8.
std::string ModuleFileBytes(const std::string& strText1251);

// The kept text of a module written from 1251: UTF-8.
std::string KeptText(const std::string& strText1251);

// The infobase of a folder, read with the stand-in's own reader; fails the test when unreadable.
designersim::CSimInfobase ReadInfobase(const std::string& strInfobaseDir);

// Names and 1251 texts of a configuration, for readable comparisons.
std::vector<std::pair<std::string, std::string>> Contents(const designersim::CSimConfiguration& config);

// Sets or clears an environment variable of this process (the child inherits it).
void SetEnvironment(const char* pszName, const char* pszValue);

// An environment variable set for the length of a test, cleared at its end.
class CEnvironmentVariable {
public:
    CEnvironmentVariable(const char* pszName, const std::string& strValue) : m_pszName(pszName)
    {
        SetEnvironment(m_pszName, strValue.c_str());
    }
    ~CEnvironmentVariable() { SetEnvironment(m_pszName, nullptr); }
    CEnvironmentVariable(const CEnvironmentVariable&) = delete;
    CEnvironmentVariable& operator=(const CEnvironmentVariable&) = delete;

private:
    const char* m_pszName;
};

}  // namespace simtest
