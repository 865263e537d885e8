#include "tests/designer-sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "tests/support/TestSupport.h"
#include "tools/designer-sim/SimFiles.h"

namespace simtest {

std::string SimProgram()
{
    return testsupport::BuildPath(DESIGNER_SIM_EXE);
}

std::string SampleFolder()
{
    return testsupport::BuildPath(DESIGNER_SIM_SAMPLE);
}

int RunSim(const std::string& strArguments)
{
    int nExitCode = -1;
    if (!platform::RunAndWait("\"" + SimProgram() + "\" " + strArguments, &nExitCode))
        return -1;
    return nExitCode;
}

std::string DesignerLine(const std::string& strInfobaseDir, const std::string& strUser,
                         const std::string& strPassword, const std::string& strTail)
{
    // Nothing is escaped, and strTail has to bring its own leading space: " /UpdateDBCfg" after an
    // empty password gives /P"" /UpdateDBCfg.
    return "DESIGNER /F\"" + strInfobaseDir + "\" /N\"" + strUser + "\" /P\"" + strPassword + "\"" + strTail;
}

std::string ModuleFileBytes(const std::string& strText1251)
{
    return "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(strText1251);
}

std::string KeptText(const std::string& strText1251)
{
    return platform::Cp1251ToUtf8(strText1251);
}

designersim::CSimInfobase ReadInfobase(const std::string& strInfobaseDir)
{
    designersim::CSimInfobase infobase;
    const std::string strFile = designersim::JoinPath(strInfobaseDir, designersim::kInfobaseFileName);
    // EXPECT, because googletest's ASSERT macros need a function that returns void; after a
    // failure the caller still gets an object.
    EXPECT_EQ(designersim::LoadInfobase(strFile, infobase), designersim::ELoadResult::Loaded)
        << testsupport::Utf8(strFile);
    return infobase;
}

std::vector<std::pair<std::string, std::string>> Contents(const designersim::CSimConfiguration& config)
{
    std::vector<std::pair<std::string, std::string>> contents;
    for (const designersim::CSimModule& module : config.Modules())
        contents.emplace_back(module.m_strName, platform::Utf8ToCp1251(module.m_strText));
    return contents;
}

void SetEnvironment(const char* pszName, const char* pszValue)
{
#ifdef _WIN32
    // On Windows an empty value removes the variable, whereas setenv below would keep it with an
    // empty value.
    _putenv_s(pszName, pszValue != nullptr ? pszValue : "");
#else
    if (pszValue != nullptr)
        setenv(pszName, pszValue, 1);
    else
        unsetenv(pszName);
#endif
}

}  // namespace simtest
