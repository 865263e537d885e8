#include "tests/e2e/E2eRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Codepage.h"
#include "tests/support/TestSupport.h"

namespace e2e {

namespace fs = std::filesystem;

// The name goes into the run folder's name and into the parameterised tests' names, where
// GoogleTest takes only letters, digits and underscores.
const char* FlavourName(Flavour flavour)
{
    return flavour == Flavour::Native ? "Native" : "Wine";
}

std::string WindowsBuild()
{
    // An unset variable and an empty one both mean that there is no Windows build.
    const char* pszBuild = std::getenv("ZARNELL_WINDOWS_BUILD");
    return pszBuild != nullptr ? pszBuild : "";
}

const char kModule[] = "Документ.Заказ.МодульОбъекта";
const char kUser[] = "Администратор";
const char kPassword[] = "пароль 7";
const std::string kModuleText =
    "Процедура ПриЗаписи(Отказ)\r\n"
    "\tЕсли Отказ Тогда\r\n"
    "\t\tВозврат;\r\n"
    "\tКонецЕсли;\r\n"
    "КонецПроцедуры\r\n";

void CProgramTest::SetUp()
{
    // FAIL and GTEST_SKIP both return from SetUp, and GoogleTest then leaves out the test body, so
    // no Wine test goes on with an empty build path.
    if (GetParam() == Flavour::Wine && WindowsBuild().empty()) {
        if (std::getenv("ZARNELL_REQUIRE_WINE") != nullptr)
            FAIL() << "ZARNELL_WINDOWS_BUILD is not set";
        GTEST_SKIP() << "no Windows build given (ZARNELL_WINDOWS_BUILD)";
    }
}

namespace {

std::string WineRun()
{
    return std::string(ZARNELL_SOURCE_DIR) + "/scripts/wine-run";
}

void WriteFile(const std::string& strPath, const std::string& strBytes)
{
    // Binary mode keeps CR LF and code page 1251 bytes exactly as given; an existing file is
    // replaced.
    std::ofstream file(strPath, std::ios::binary);
    file << strBytes;
}

std::string ReadFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    // The marker tells a missing file from an empty one and shows up readably in a failed
    // comparison.
    if (!file)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Puts a multi-line text on one line of the project file: each CR LF pair becomes the single byte
// AE, so "a\r\nb" shrinks from four bytes to three. A lone CR or LF is copied as it is.
std::string Encoded(const std::string& strText)
{
    std::string strResult;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n') {
            strResult += '\xAE';
            ++i;
        } else {
            strResult += strText[i];
        }
    }
    return strResult;
}

}  // namespace

// Only the pointer to the name is kept, so the name must outlive the object, as a string literal
// does.
CScopedVariable::CScopedVariable(const char* pszName, const std::string& strValue) : m_pszName(pszName)
{
    // The old value is copied before setenv, which may invalidate the pointer from getenv. m_bHad
    // tells a variable that was empty from one that was not set, and the destructor needs that to
    // choose between setenv and unsetenv.
    if (const char* pszOld = std::getenv(pszName)) {
        m_bHad = true;
        m_strOld = pszOld;
    }
    setenv(pszName, strValue.c_str(), 1);
}

CScopedVariable::~CScopedVariable()
{
    if (m_bHad)
        setenv(m_pszName, m_strOld.c_str(), 1);
    else
        unsetenv(m_pszName);
}

CE2eRun::CE2eRun(Flavour flavour, const std::string& strName) : m_flavour(flavour)
{
    // Keeps the last nine digits of the clock count, so 12345678901 gives 345678901 and a folder
    // such as "run-server-Native-345678901".
    const auto nStamp = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000000;
    // Under the build folder whatever the current directory is, so that a run started by hand from the
    // source tree leaves nothing there; a failed run's folder stays for a look.
    testsupport::KeepSystemTemporaryFolderInBuild();
    m_strDir = (fs::path(E2E_RUNS_DIR) / ("run-" + strName + "-" + FlavourName(flavour) + "-" + std::to_string(nStamp))).string();
    fs::create_directories(m_strDir);
    // Must come after m_strDir is set, because ProgramPath builds on it. The variable belongs to
    // the whole process: with two runs alive the later one's folder counts, and destroying them in
    // reverse order brings the earlier one back.
    m_pState = std::make_unique<CScopedVariable>("ZARNELL_STATE_DIR", ProgramPath("state"));
}

CE2eRun::~CE2eRun()
{
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!::testing::Test::HasFailure())
        fs::remove_all(m_strDir, error);
}

std::string CE2eRun::ProgramPath(const std::string& strName) const
{
    const std::string strPath = Path(strName);
    if (m_flavour == Flavour::Native)
        return strPath;
    // Wine maps drive Z: to the Linux root by default, so "/tmp/run/state" becomes
    // "Z:\tmp\run\state".
    std::string strWindows = "Z:" + strPath;
    for (char& ch : strWindows) {
        if (ch == '/')
            ch = '\\';
    }
    return strWindows;
}

void CE2eRun::MakeInfobase(const std::map<std::string, std::string>& modules, const std::string& strUser,
                           const std::string& strPassword, const std::string& strFolder)
{
    fs::create_directories(Path("modules"));
    // Name and text are both converted, and the text gets a UTF-8 byte order mark. Files from an
    // earlier call stay in the folder.
    for (const auto& [strModule, strText] : modules)
        WriteFile(Path("modules/" + platform::Cp1251ToUtf8(strModule) + ".txt"), "\xEF\xBB\xBF" + platform::Cp1251ToUtf8(strText));
    const ProcessResult result = Run({DESIGNER_SIM_EXE, "/sim-create-infobase", Path(strFolder), Path("modules"), "/user",
                                      platform::Cp1251ToUtf8(strUser), "/password", platform::Cp1251ToUtf8(strPassword)},
                                     m_strDir, 60);
    // A failed ASSERT returns from this method only; the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(result.nExitCode, 0) << result.strStderr;
}

std::map<std::string, std::string> CE2eRun::Settings(const std::string& strSwitches, const std::string& strUser,
                                                     const std::string& strPassword) const
{
    const std::string strSim =
        m_flavour == Flavour::Native ? std::string(DESIGNER_SIM_EXE) : ProgramPath("1cv8.exe");
    // Although const, the method writes to the run folder. Tests call it more than once per run,
    // and without overwrite_existing the second copy would throw.
    if (m_flavour == Flavour::Wine)
        fs::copy_file(WindowsBuild() + "/tools/designer-sim/1cv8.exe", Path("1cv8.exe"), fs::copy_options::overwrite_existing);
    std::map<std::string, std::string> values{
        {"c_path_exe", strSim},          {"c_path_1cd", ProgramPath("base/1Cv8.1CD")},
        {"c_path_mod", ProgramPath("dump")}, {"c_name", strUser},
        {"c_pasw", strPassword},
    };
    static const char* const aSwitches[] = {"b_loadcf", "b_dump", "b_insert", "b_load", "b_check", "b_update"};
    // The position in strSwitches picks the key: "011110" turns b_loadcf and b_update off and the
    // other four on. Missing digits count as '0', and those after the sixth are ignored.
    for (std::size_t i = 0; i < 6; ++i)
        values[aSwitches[i]] = std::string(1, i < strSwitches.size() ? strSwitches[i] : '0');
    return values;
}

void CE2eRun::WriteProject(const std::string& strName, const std::map<std::string, std::string>& values,
                           const std::vector<InsertionTask>& tasks)
{
    auto value = [&](const char* pszKey) {
        auto it = values.find(pszKey);
        return it == values.end() ? std::string() : it->second;
    };
    std::string strFile = "[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\n";
    // These keys are written even when the map lacks them, as "key=" with nothing after it;
    // Settings gives no c_path_cfg, for instance.
    for (const char* pszKey : {"c_path_exe", "c_path_1cd", "c_path_mod", "c_path_cfg", "c_name", "c_pasw", "b_dump",
                               "b_insert", "b_load", "b_check", "b_update", "b_loadcf"})
        strFile += std::string(pszKey) + "=" + value(pszKey) + "\r\n";
    // Optional settings only when given, as a user's file would hold them.
    for (const char* pszKey : {"n_timeout", "c_report", "c_uc", "b_terminate", "c_pasw_env", "c_extension"}) {
        // Tests for the key and not its value, so a setting given as empty is still written.
        if (values.count(pszKey) != 0)
            strFile += std::string(pszKey) + "=" + value(pszKey) + "\r\n";
    }
    strFile += "\r\n";
    if (!tasks.empty()) {
        // Each section lists one field of all tasks, and the number ties them together: the second
        // task is line "2=" in every section, [check] included. [check] has its own loop because
        // bActive is not a string.
        const struct {
            const char* pszSection;
            std::string InsertionTask::*pField;
        } aSections[] = {{"file", &InsertionTask::strFile},
                         {"str1", &InsertionTask::strSearch1},
                         {"insert", &InsertionTask::strCode},
                         {"str2", &InsertionTask::strSearch2}};
        for (const auto& section : aSections) {
            strFile += std::string("[") + section.pszSection + "]\r\n";
            for (std::size_t i = 0; i < tasks.size(); ++i)
                strFile += std::to_string(i + 1) + "=" + Encoded(tasks[i].*section.pField) + "\r\n";
            strFile += "\r\n";
        }
        strFile += "[check]\r\n";
        for (std::size_t i = 0; i < tasks.size(); ++i)
            strFile += std::to_string(i + 1) + "=" + (tasks[i].bActive ? "1" : "0") + "\r\n";
        strFile += "\r\n";
    }
    // strName may lead into a subfolder, as "a/x.ini" does, but that folder must already exist.
    WriteFile(Path(strName), strFile);
}

std::vector<std::string> CE2eRun::ZarnellCommand(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv;
    if (m_flavour == Flavour::Native) {
        argv.push_back(ZARNELL_NATIVE_EXE);
    } else {
        // wine-run takes the program's Linux path, unlike the driver in RunWithoutDesktop, which
        // is handed the Windows form.
        argv.push_back(WineRun());
        argv.push_back(WindowsBuild() + "/ui/win32/Zarnell.exe");
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

ProcessResult CE2eRun::RunZarnell(const std::vector<std::string>& args, int nTimeoutSeconds)
{
    return Run(ZarnellCommand(args), m_strDir, nTimeoutSeconds);
}

// Under Wine a limit of 60 seconds hands the driver 55000 and leaves Run the full 60, so
// nTimeoutSeconds must be above 5.
ProcessResult CE2eRun::RunWithoutDesktop(const std::vector<std::string>& args, const std::string& strSubDir,
                                         int nTimeoutSeconds)
{
    const std::string strDir = strSubDir.empty() ? m_strDir : Path(strSubDir);
    if (m_flavour == Flavour::Native)
        return Run(ZarnellCommand(args), strDir, nTimeoutSeconds);
    std::string strExe = "Z:" + WindowsBuild() + "/ui/win32/Zarnell.exe";
    for (char& ch : strExe) {
        if (ch == '/')
            ch = '\\';
    }
    // The driver ends the program a little before the deadline of the whole command.
    std::vector<std::string> argv{WineRun(), WindowsBuild() + "/tests/gui/zdriver.exe", "run-invisible",
                                  std::to_string((nTimeoutSeconds - 5) * 1000), strExe};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, strDir, nTimeoutSeconds);
}

// The arguments go through unchanged, so a caller passes paths already in the form ProgramPath
// gives.
ProcessResult CE2eRun::Drive(const std::vector<std::string>& args, int nTimeoutSeconds)
{
    std::vector<std::string> argv{WineRun(), WindowsBuild() + "/tests/gui/zdriver.exe"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, m_strDir, nTimeoutSeconds);
}

std::string CE2eRun::ModuleText(const std::string& strModule, bool bDatabase, const std::string& strFolder) const
{
    std::vector<std::string> argv{DESIGNER_SIM_EXE, "/sim-show", Path(strFolder)};
    // The switch has to be added before the module name, which comes last.
    if (bDatabase)
        argv.push_back("/db");
    argv.push_back(platform::Cp1251ToUtf8(strModule));
    const ProcessResult result = Run(argv, m_strDir, 60);
    return platform::Utf8ToCp1251(result.strStdout);
}

std::string CE2eRun::Bytes(const std::string& strName) const
{
    // No conversion takes place, and a file not yet there gives "<missing>", so a test can poll
    // for a log before the program has created it.
    return ReadFile(Path(strName));
}

bool CE2eRun::Exists(const std::string& strName) const
{
    // Follows symbolic links, so a link whose target is gone counts as absent.
    return fs::exists(Path(strName));
}

std::vector<std::string> CE2eRun::Entries() const
{
    std::vector<std::string> aNames;
    // Lists the top level only, folders included, in no specified order.
    for (const auto& entry : fs::directory_iterator(m_strDir))
        aNames.push_back(entry.path().filename().string());
    return aNames;
}

}  // namespace e2e
