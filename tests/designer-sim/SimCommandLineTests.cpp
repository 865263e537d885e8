/*
 * Runs command lines written as text through designersim::ParseDesignerCommandLine and server
 * addresses through ParseServerAddress, and compares each outcome with one expected string. A line
 * is first split into arguments by platform::SplitCommandLine, then parsed, and Describe turns the
 * whole request into text, so that a row checks switches, commands and errors in a single
 * comparison. The address rows work alike, with host, port, infobase and host folder joined by
 * bars, or the word refused. The tables share no state, and a new case is a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/TestSupport.h"
#include "tools/designer-sim/SimCluster.h"
#include "tools/designer-sim/SimCommandLine.h"

namespace {

using designersim::CDesignerRequest;
using designersim::ECommand;

// The arguments of a whole command line, split as the program receives them, without the program.
std::vector<std::string> ArgumentsOf(const std::string& strLine)
{
    // A whole command line begins with the program, so a quoted path is put in front and the first
    // argument is dropped again. DESIGNER /LoadCfg becomes three arguments, of which the last two
    // are returned. The path yields an argument even for an empty line, so erase has an element to
    // remove.
    std::vector<std::string> arguments = platform::SplitCommandLine("\"C:\\1cv8\\bin\\1cv8.exe\" " + strLine);
    arguments.erase(arguments.begin());
    return arguments;
}

// A request in one line of text, for comparing whole results at once.
std::string Describe(const CDesignerRequest& request)
{
    // The parts come in a fixed order, whatever their order on the command line: mode, /F, /S, /N,
    // /P, /UC, /Out, commands, errors. A dash stands for a start mode other than DESIGNER. A
    // changed word or blank here changes the expected text of the rows.
    std::string strText = request.m_bDesigner ? "DESIGNER" : "-";
    // The flag tells a missing /F, shown as none, from an empty value, which would show as F=[].
    strText += " F=" + (request.m_bHasInfobase ? "[" + request.m_strInfobaseDir + "]" : std::string("none"));
    if (request.m_bHasServer)
        strText += " S=[" + request.m_strServerInfobase + "]";
    // User and password are printed without such a flag, so a line without /N and a line with an
    // empty /N both read N=[].
    strText += " N=[" + request.m_strUser + "] P=[" + request.m_strPassword + "]";
    if (request.m_bHasPermissionCode)
        strText += " UC=[" + request.m_strPermissionCode + "]";
    strText += " Out=" + (request.m_bHasOut ? "[" + request.m_strOutFile + "]" : std::string("none"));
    if (request.m_bNoTruncate)
        strText += " append";
    // Commands keep the order in which they were parsed, but the parts of one command are printed
    // as path, flags, session ending, extension. For -Extension Исправления -Module the text is
    // therefore -Module -Extension[Исправления], and a row cannot tell which came first.
    for (const designersim::CDesignerCommand& command : request.m_commands) {
        strText += std::string(" ") + designersim::CommandName(command.m_kind);
        // Only these five kinds show m_strPath. A new command that takes a path has to be added
        // here, or its rows would pass whatever path was read.
        if (command.m_kind == ECommand::LoadCfg || command.m_kind == ECommand::DumpConfigFiles ||
            command.m_kind == ECommand::LoadConfigFiles || command.m_kind == ECommand::DumpIB ||
            command.m_kind == ECommand::RestoreIB)
            strText += "[" + command.m_strPath + "]";
        // Flags come in the parser's spelling and not the line's: -server -thinclient shows as
        // -Server -ThinClient.
        for (const std::string& strFlag : command.m_flags)
            strText += " " + strFlag;
        // This is a bool, so FORCE and force give the same text. A missing or wrong mode leaves it
        // unset and shows only as an error.
        if (command.m_bTerminateSessions)
            strText += " -SessionTerminate force";
        // The flag is kept apart from the name, so -Extension without a name still shows as
        // -Extension[] beside its error, while a command without the flag shows nothing.
        if (command.m_bHasExtension)
            strText += " -Extension[" + command.m_strExtension + "]";
    }
    // Errors follow all the commands, so the text does not show which command caused one. Where
    // -Extension Испр is not allowed there are two, one for the flag and one for the word after
    // it.
    for (const std::string& strError : request.m_errors)
        strText += " | " + strError;
    return strText;
}

struct LineCase {
    // Becomes the last part of the gtest name, so it must be unique in its table and hold only
    // ASCII letters and digits.
    const char* pszName;
    // The line without the program. C++ escapes are resolved first, so two backslashes in the
    // source are one for the splitter.
    std::string strLine;
    // What Describe must return. A row without a bar also demands that the parser reported no
    // error.
    std::string strExpected;
};

class DesignerCommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(DesignerCommandLine, ReadsTheLineAsThePlatformDoes)
{
    const LineCase& test = GetParam();
    // Both sides go through the same conversion, so the comparison stays fair and a failed row can
    // be printed as UTF-8.
    EXPECT_EQ(testsupport::Utf8(Describe(designersim::ParseDesignerCommandLine(ArgumentsOf(test.strLine)))),
              testsupport::Utf8(test.strExpected));
}

// A value may be glued on or be the next argument, and a path may begin with a slash, as in
// /LoadCfg /tmp/new.cf. After -Extension it is different: in -Extension /UpdateDBCfg the name
// counts as missing and the update is read as a command. A command without its value is left out
// of the result, whereas a bad flag keeps its command, and parsing goes on after an error. Of two
// -Extension flags for one command the last wins, and an error is added.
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

    // A server infobase, its permission code, its dump and restore, ending sessions.
    {"DumpIBOfAServerInfobase",
     "DESIGNER /S\"srv-1c\\Торговля\" /N\"Администратор\" /P\"пароль\" /UC\"код 1\" /Out\"DumpIB.txt\" /DumpIB \"C:\\Копии\\srv-1c_Торговля.dt\"",
     "DESIGNER F=none S=[srv-1c\\Торговля] N=[Администратор] P=[пароль] UC=[код 1] Out=[DumpIB.txt] DumpIB[C:\\Копии\\srv-1c_Торговля.dt]"},
    {"RestoreIBOfAServerWithAPort", "DESIGNER /S\"srv:1541\\base\" /N\"\" /P\"\" /Out\"RestoreIB.txt\" /RestoreIB \"srv_base.dt\"",
     "DESIGNER F=none S=[srv:1541\\base] N=[] P=[] Out=[RestoreIB.txt] RestoreIB[srv_base.dt]"},
    {"DumpAndRestoreOfAFileInfobase", "DESIGNER /F\"C:\\Б\" /DumpIB C:\\к.dt /RestoreIB /tmp/к.dt",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none DumpIB[C:\\к.dt] RestoreIB[/tmp/к.dt]"},
    {"UpdateThatEndsTheSessions", "DESIGNER /S\"srv\\base\" /Out\"UpdateDBCnfg.txt\" /UpdateDBCfg -SessionTerminate force",
     "DESIGNER F=none S=[srv\\base] N=[] P=[] Out=[UpdateDBCnfg.txt] UpdateDBCfg -SessionTerminate force"},
    {"SessionTerminateInAnyLetterCase", "DESIGNER /S srv\\base /uc КОД /updatedbcfg -sessionterminate FORCE",
     "DESIGNER F=none S=[srv\\base] N=[] P=[] UC=[КОД] Out=none UpdateDBCfg -SessionTerminate force"},
    {"GluedServerAndCode", "DESIGNER /Ssrv\\base /UCкод /CheckModules -Server",
     "DESIGNER F=none S=[srv\\base] N=[] P=[] UC=[код] Out=none CheckModules -Server"},

    // Other spellings of the same.
    {"ValuesAsSeparateArguments", "designer /F C:\\Базы /N Иван /P секрет /Out рез.txt -NoTruncate /updatedbcfg",
     "DESIGNER F=[C:\\Базы] N=[Иван] P=[секрет] Out=[рез.txt] append UpdateDBCfg"},
    {"NamesInAnyLetterCase", "Designer /fC:\\Б /nИван /pX /OUTr.txt /CHECKMODULES -server -thinclient",
     "DESIGNER F=[C:\\Б] N=[Иван] P=[X] Out=[r.txt] CheckModules -Server -ThinClient"},
    {"PosixPathsAfterCommands", "DESIGNER /F/tmp/base /LoadCfg /tmp/new.cf /DumpConfigFiles /proj/dump -Module",
     "DESIGNER F=[/tmp/base] N=[] P=[] Out=none LoadCfg[/tmp/new.cf] DumpConfigFiles[/proj/dump] -Module"},
    {"SeveralCommandsInTheirOrder", "DESIGNER /F\"C:\\Б\" /LoadCfg a.cf /UpdateDBCfg /DisableStartupMessages",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none LoadCfg[a.cf] UpdateDBCfg"},

    // A configuration extension: the name as the next argument or glued on, the flag in any letter
    // case, anywhere among the command's flags.
    {"LoadCfeIntoAnExtension",
     "DESIGNER /F\"C:\\Базы\" /N\"\" /P\"\" /Out\"LoadCfgFrmCF.txt\" /LoadCfg \"C:\\cf\\Исправления.cfe\" -Extension \"Исправления\"",
     "DESIGNER F=[C:\\Базы] N=[] P=[] Out=[LoadCfgFrmCF.txt] LoadCfg[C:\\cf\\Исправления.cfe] -Extension[Исправления]"},
    {"DumpOfAnExtension", "DESIGNER /F\"C:\\Б\" /DumpConfigFiles \"C:\\Выгрузка\" -Module -Extension Исправления",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none DumpConfigFiles[C:\\Выгрузка] -Module -Extension[Исправления]"},
    {"ExtensionBeforeTheModuleFlag", "DESIGNER /F\"C:\\Б\" /LoadConfigFiles \"C:\\Выгрузка\" -Extension Исправления -Module",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none LoadConfigFiles[C:\\Выгрузка] -Module -Extension[Исправления]"},
    {"CheckOfAnExtension", "DESIGNER /F\"C:\\Б\" /CheckModules -ThickClientOrdinaryApplication -Extension \"Доработки_Ёлка2\"",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none CheckModules -ThickClientOrdinaryApplication -Extension[Доработки_Ёлка2]"},
    {"UpdateOfAnExtensionThatEndsSessions", "DESIGNER /S\"srv\\base\" /UpdateDBCfg -Extension Испр -SessionTerminate force",
     "DESIGNER F=none S=[srv\\base] N=[] P=[] Out=none UpdateDBCfg -SessionTerminate force -Extension[Испр]"},
    {"RollbackOfAnExtension", "DESIGNER /F\"C:\\Б\" /RollbackCfg -Extension \"Испр\" /UpdateDBCfg",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none RollbackCfg -Extension[Испр] UpdateDBCfg"},
    {"CheckCanApplyOneExtension", "DESIGNER /F\"C:\\Б\" /Out\"r.txt\" /CheckCanApplyConfigurationExtensions -Extension Испр",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=[r.txt] CheckCanApplyConfigurationExtensions -Extension[Испр]"},
    {"CheckCanApplyEveryExtension", "DESIGNER /F\"C:\\Б\" /checkcanapplyconfigurationextensions",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none CheckCanApplyConfigurationExtensions"},
    {"ExtensionGluedOn", "DESIGNER /F\"C:\\Б\" /RollbackCfg -Extension\"Исправления\"",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none RollbackCfg -Extension[Исправления]"},
    {"ExtensionFlagInAnyLetterCase", "DESIGNER /F\"C:\\Б\" /RollbackCfg -EXTENSION исправления /UpdateDBCfg -extensionИспр",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none RollbackCfg -Extension[исправления] UpdateDBCfg -Extension[Испр]"},
    {"ExtensionNameWithBlanksInQuotes", "DESIGNER /F\"C:\\Б\" /LoadCfg a.cfe -Extension \" Моё расширение \"",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none LoadCfg[a.cfe] -Extension[ Моё расширение ]"},
    {"ExtensionEachCommandItsOwn", "DESIGNER /F\"C:\\Б\" /LoadCfg a.cfe -Extension А /UpdateDBCfg -Extension Б /RollbackCfg",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none LoadCfg[a.cfe] -Extension[А] UpdateDBCfg -Extension[Б] RollbackCfg"},
    {"ExtensionWithoutItsName", "DESIGNER /F\"C:\\Б\" /RollbackCfg -Extension",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none RollbackCfg -Extension[] | Не указано значение параметра -Extension"},
    {"ExtensionWithAnEmptyName", "DESIGNER /F\"C:\\Б\" /RollbackCfg -Extension \"\" /UpdateDBCfg",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none RollbackCfg -Extension[] UpdateDBCfg | Не указано значение параметра -Extension"},
    {"ExtensionFollowedByASwitch", "DESIGNER /F\"C:\\Б\" /RollbackCfg -Extension /UpdateDBCfg",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none RollbackCfg -Extension[] UpdateDBCfg | Не указано значение параметра -Extension"},
    {"ExtensionFollowedByAFlag", "DESIGNER /F\"C:\\Б\" /CheckModules -Extension -Server",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none CheckModules -Server -Extension[] | Не указано значение параметра -Extension"},
    {"ExtensionTwiceForOneCommand", "DESIGNER /F\"C:\\Б\" /RollbackCfg -Extension А -extension Б",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none RollbackCfg -Extension[Б] | Параметр -extension указан повторно: Б"},
    {"ExtensionOfTheWholeInfobaseDump", "DESIGNER /F\"C:\\Б\" /DumpIB a.dt -Extension Испр",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none DumpIB[a.dt] | Неизвестный параметр командной строки: -Extension"
     " | Неизвестный параметр командной строки: Испр"},
    {"ExtensionWithoutACommand", "DESIGNER /F\"C:\\Б\" -Extension Испр /RollbackCfg",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none RollbackCfg | Неизвестный параметр командной строки: -Extension"
     " | Неизвестный параметр командной строки: Испр"},
    {"ExtensionOfTheResultFile", "DESIGNER /F\"C:\\Б\" /Out\"r.txt\" -Extension Испр",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=[r.txt] | Неизвестный параметр командной строки: -Extension"
     " | Неизвестный параметр командной строки: Испр"},

    // What the platform rejects.
    {"UnknownSwitch", "DESIGNER /F\"C:\\Б\" /Zzz /UpdateDBCfg",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none UpdateDBCfg | Неизвестный параметр командной строки: /Zzz"},
    {"FlagOfAnotherCommand", "DESIGNER /UpdateDBCfg -Module",
     "DESIGNER F=none N=[] P=[] Out=none UpdateDBCfg | Неизвестный параметр командной строки: -Module"},
    {"StrayWord", "DESIGNER лишнее", "DESIGNER F=none N=[] P=[] Out=none | Неизвестный параметр командной строки: лишнее"},
    {"CommandWithoutItsValue", "DESIGNER /LoadCfg",
     "DESIGNER F=none N=[] P=[] Out=none | Не указано значение параметра /LoadCfg"},
    {"FileAndServerInfobaseTogether", "DESIGNER /F\"C:\\Б\" /S\"srv\\base\" /UpdateDBCfg",
     "DESIGNER F=[C:\\Б] S=[srv\\base] N=[] P=[] Out=none UpdateDBCfg | Параметры /F и /S не могут быть указаны вместе"},
    {"SessionTerminateWithoutItsMode", "DESIGNER /S\"srv\\base\" /UpdateDBCfg -SessionTerminate",
     "DESIGNER F=none S=[srv\\base] N=[] P=[] Out=none UpdateDBCfg | Не указано значение параметра -SessionTerminate"},
    {"SessionTerminateWithAnotherMode", "DESIGNER /S\"srv\\base\" /UpdateDBCfg -SessionTerminate prompt",
     "DESIGNER F=none S=[srv\\base] N=[] P=[] Out=none UpdateDBCfg | Неверное значение параметра -SessionTerminate: prompt"},
    {"SessionTerminateBelongsToTheUpdateOnly", "DESIGNER /S\"srv\\base\" /RestoreIB a.dt -SessionTerminate force",
     "DESIGNER F=none S=[srv\\base] N=[] P=[] Out=none RestoreIB[a.dt] | Неизвестный параметр командной строки: -SessionTerminate"
     " | Неизвестный параметр командной строки: force"},
    {"DumpIBWithoutItsFile", "DESIGNER /F\"C:\\Б\" /DumpIB",
     "DESIGNER F=[C:\\Б] N=[] P=[] Out=none | Не указано значение параметра /DumpIB"},
    {"OtherStartMode", "ENTERPRISE /F\"C:\\Б\"", "- F=[C:\\Б] N=[] P=[] Out=none | Режим запуска не поддерживается: ENTERPRISE"},
    // A folder setting that ends in a backslash escapes the closing quote under the C run-time rules:
    // the flag becomes part of the path, and the dump is refused for want of -Module.
    {"TrailingBackslashSwallowsTheQuote", "DESIGNER /Out\"d.txt\" /DumpConfigFiles \"C:\\dump\\\" -Module",
     "DESIGNER F=none N=[] P=[] Out=[d.txt] DumpConfigFiles[C:\\dump\" -Module]"},
};

// ValuesIn makes one test of each row and the lambda names it by pszName. In the row with the
// swallowed quote the parser itself reports nothing: it returns a path that contains the text
// -Module, and no flag, hence no bar in the expected text.
INSTANTIATE_TEST_SUITE_P(Lines, DesignerCommandLine, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& caseInfo) { return caseInfo.param.pszName; });

struct AddressCase {
    const char* pszName;
    std::string strValue;       // the value of /S
    std::string strExpected;    // "host|port|infobase|host folder", or "refused"
};

class ServerAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddress, IsReadAsTheClusterReadsIt)
{
    // Read only after a successful parse, so the refused rows say nothing about what a failed
    // parse leaves in it.
    designersim::CServerAddress address;
    std::string strActual = "refused";
    // A port left out is reported as 0 and not as 1541. The host folder carries the port only
    // where it differs from the default: 1541 gives srv-1c, 2541 gives srv-1c_2541.
    if (designersim::ParseServerAddress(GetParam().strValue, address))
        strActual = address.m_strHost + "|" + std::to_string(address.m_nPort) + "|" + address.m_strInfobase + "|" +
                    designersim::HostFolderName(address);
    EXPECT_EQ(testsupport::Utf8(strActual), testsupport::Utf8(GetParam().strExpected));
}

// An accepted value is a host, one backslash and an infobase, with an optional port after a colon.
// The port is written in digits alone and lies between 1 and 65535, and both edges are tested:
// 65535 passes, 0 and 65536 do not. Parts that could not stand as a single folder name, such as
// two dots or a/b, are refused as well.
const AddressCase kAddressCases[] = {
    {"HostAndInfobase", "srv-1c\\Торговля", "srv-1c|0|Торговля|srv-1c"},
    {"DefaultPortIsTheHostsFolder", "srv-1c:1541\\Торговля", "srv-1c|1541|Торговля|srv-1c"},
    {"OtherPortIsPartOfTheFolder", "srv-1c:2541\\Торговля", "srv-1c|2541|Торговля|srv-1c_2541"},
    {"HighestPort", "10.0.0.5:65535\\base", "10.0.0.5|65535|base|10.0.0.5_65535"},
    {"CyrillicHost", "Сервер\\База", "Сервер|0|База|Сервер"},
    {"NoInfobase", "srv", "refused"},
    {"EmptyInfobase", "srv\\", "refused"},
    {"EmptyHost", "\\base", "refused"},
    {"PortWithoutHost", ":1541\\base", "refused"},
    {"EmptyPort", "srv:\\base", "refused"},
    {"PortZero", "srv:0\\base", "refused"},
    {"PortTooHigh", "srv:65536\\base", "refused"},
    {"PortNotANumber", "srv:x1\\base", "refused"},
    {"PortWithSign", "srv:+1541\\base", "refused"},
    {"TwoBackslashes", "srv\\base\\more", "refused"},
    {"ParentFolderAsInfobase", "srv\\..", "refused"},
    {"ParentFolderAsHost", "..\\base", "refused"},
    {"SlashInTheInfobase", "srv\\a/b", "refused"},
    {"ColonInTheInfobase", "srv\\a:b", "refused"},
    {"QuoteInTheInfobase", "srv\\a\"b", "refused"},
    {"ControlCharacter", "srv\\a\tb", "refused"},
};

INSTANTIATE_TEST_SUITE_P(Values, ServerAddress, ::testing::ValuesIn(kAddressCases),
                         [](const ::testing::TestParamInfo<AddressCase>& caseInfo) { return caseInfo.param.pszName; });

}  // namespace
