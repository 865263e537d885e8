#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"
#include "tools/designer-sim/SimCommandLine.h"

namespace {

using designersim::CDesignerRequest;
using designersim::ECommand;

// The arguments of a whole command line, split as the program receives them, without the program.
std::vector<std::string> ArgumentsOf(const std::string& strLine)
{
    std::vector<std::string> arguments = platform::SplitCommandLine("\"C:\\1cv8\\bin\\1cv8.exe\" " + strLine);
    arguments.erase(arguments.begin());
    return arguments;
}

// A request in one line of text, for comparing whole results at once.
std::string Describe(const CDesignerRequest& request)
{
    std::string strText = request.m_bDesigner ? "DESIGNER" : "-";
    strText += " F=" + (request.m_bHasInfobase ? "[" + request.m_strInfobaseDir + "]" : std::string("none"));
    strText += " N=[" + request.m_strUser + "] P=[" + request.m_strPassword + "]";
    strText += " Out=" + (request.m_bHasOut ? "[" + request.m_strOutFile + "]" : std::string("none"));
    if (request.m_bNoTruncate)
        strText += " append";
    for (const designersim::CDesignerCommand& command : request.m_commands) {
        strText += std::string(" ") + designersim::CommandName(command.m_kind);
        if (command.m_kind == ECommand::LoadCfg || command.m_kind == ECommand::DumpConfigFiles ||
            command.m_kind == ECommand::LoadConfigFiles)
            strText += "[" + command.m_strPath + "]";
        for (const std::string& strFlag : command.m_flags)
            strText += " " + strFlag;
    }
    for (const std::string& strError : request.m_errors)
        strText += " | " + strError;
    return strText;
}

struct LineCase {
    const char* pszName;
    std::string strLine;
    std::string strExpected;
};

class DesignerCommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(DesignerCommandLine, ReadsTheLineAsThePlatformDoes)
{
    const LineCase& test = GetParam();
    EXPECT_EQ(testsupport::Utf8(Describe(designersim::ParseDesignerCommandLine(ArgumentsOf(test.strLine)))),
              testsupport::Utf8(test.strExpected));
}

const LineCase kLineCases[] = {
    // The six lines as Zarnell builds them.
    {"LoadCfgAsZarnellWritesIt",
     "DESIGNER /F\"C:\\Базы\\Торговля\" /N\"Администратор\" /P\"пароль 1\" /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"C:\\cf\\Новая.cf\"",
     "DESIGNER F=[C:\\Базы\\Торговля] N=[Администратор] P=[пароль 1] Out=[LoadCfgFrmCF.txt] LoadCfg[C:\\cf\\Новая.cf]"},
    {"DumpAsZarnellWritesIt",
     "DESIGNER /F\"C:\\Базы\" /N\"\" /P\"\" /Out\"DumpCfgFiles.txt\" /DumpConfigFiles \"C:\\Выгрузка\" -Module",
     "DESIGNER F=[C:\\Базы] N=[] P=[] Out=[DumpCfgFiles.txt] DumpConfigFiles[C:\\Выгрузка] -Module"},
    {"LoadFilesAsZarnellWritesIt",
     "DESIGNER /F\"C:\\Базы\" /N\"Иван\" /P\"\" /Out\"LoadCfgFiles.txt\" /LoadConfigFiles \"C:\\Выгрузка\" -Module",
     "DESIGNER F=[C:\\Базы] N=[Иван] P=[] Out=[LoadCfgFiles.txt] LoadConfigFiles[C:\\Выгрузка] -Module"},
    {"CheckAsZarnellWritesIt",
     "DESIGNER /F\"C:\\Базы\" /N\"\" /P\"\" /Out\"CheckModules.txt\" /CheckModules -ThickClientOrdinaryApplication",
     "DESIGNER F=[C:\\Базы] N=[] P=[] Out=[CheckModules.txt] CheckModules -ThickClientOrdinaryApplication"},
    {"UpdateAsZarnellWritesIt", "DESIGNER /F\"C:\\Базы\" /N\"\" /P\"\" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg",
     "DESIGNER F=[C:\\Базы] N=[] P=[] Out=[UpdateDBCnfg.txt] UpdateDBCfg"},
    {"RollbackAsZarnellWritesIt", "DESIGNER /F\"C:\\Базы\" /N\"\" /P\"\" /Out\"RollbackCfg.txt\" /RollbackCfg",
     "DESIGNER F=[C:\\Базы] N=[] P=[] Out=[RollbackCfg.txt] RollbackCfg"},
    {"OpenForCheckingHasNoCommand", "DESIGNER /F\"C:\\Базы\" /N\"\" /P\"\"", "DESIGNER F=[C:\\Базы] N=[] P=[] Out=none"},
    {"EmptyCfPathStaysAnEmptyValue", "DESIGNER /F\"C:\\Б\" /N\"\" /P\"\" /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"\"",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=[LoadCfgFrmCF.txt] LoadCfg[]"},

    // Other spellings of the same.
    {"ValuesAsSeparateArguments", "designer /F C:\\Базы /N Иван /P секрет /Out рез.txt -NoTruncate /updatedbcfg",
     "DESIGNER F=[C:\\Базы] N=[Иван] P=[секрет] Out=[рез.txt] append UpdateDBCfg"},
    {"NamesInAnyLetterCase", "Designer /fC:\\Б /nИван /pX /OUTr.txt /CHECKMODULES -server -thinclient",
     "DESIGNER F=[C:\\Б] N=[Иван] P=[X] Out=[r.txt] CheckModules -Server -ThinClient"},
    {"PosixPathsAfterCommands", "DESIGNER /F/tmp/base /LoadCfg /tmp/new.cf /DumpConfigFiles /proj/dump -Module",
     "DESIGNER F=[/tmp/base] N=[] P=[] Out=none LoadCfg[/tmp/new.cf] DumpConfigFiles[/proj/dump] -Module"},
    {"SeveralCommandsInTheirOrder", "DESIGNER /F\"C:\\Б\" /LoadCfg a.cf /UpdateDBCfg /DisableStartupMessages",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none LoadCfg[a.cf] UpdateDBCfg"},

    // What the platform rejects.
    {"UnknownSwitch", "DESIGNER /F\"C:\\Б\" /Zzz /UpdateDBCfg",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none UpdateDBCfg | Неизвестный параметр командной строки: /Zzz"},
    {"FlagOfAnotherCommand", "DESIGNER /UpdateDBCfg -Module",
     "DESIGNER F=none N=[] P=[] Out=none UpdateDBCfg | Неизвестный параметр командной строки: -Module"},
    {"StrayWord", "DESIGNER лишнее", "DESIGNER F=none N=[] P=[] Out=none | Неизвестный параметр командной строки: лишнее"},
    {"CommandWithoutItsValue", "DESIGNER /LoadCfg",
     "DESIGNER F=none N=[] P=[] Out=none | Не указано значение параметра /LoadCfg"},
    {"OtherStartMode", "ENTERPRISE /F\"C:\\Б\"", "- F=[C:\\Б] N=[] P=[] Out=none | Режим запуска не поддерживается: ENTERPRISE"},
    // A folder setting that ends in a backslash escapes the closing quote under the C run-time rules:
    // the flag becomes part of the path, and the dump is refused for want of -Module.
    {"TrailingBackslashSwallowsTheQuote", "DESIGNER /Out\"d.txt\" /DumpConfigFiles \"C:\\dump\\\" -Module",
     "DESIGNER F=none N=[] P=[] Out=[d.txt] DumpConfigFiles[C:\\dump\" -Module]"},
};

INSTANTIATE_TEST_SUITE_P(Lines, DesignerCommandLine, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& caseInfo) { return caseInfo.param.pszName; });

}  // namespace
