// One end-to-end run folder: a sample infobase made by the stand-in Designer, a project file as a
// user leaves it, and the built program started there, natively or under Wine.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/Process.h"

namespace e2e {

enum class Flavour { Native, Wine };

const char* FlavourName(Flavour flavour);

// The folder of the Windows build, or empty when the test script did not give one.
std::string WindowsBuild();

struct InsertionTask {
    std::string strFile;     // code page 1251, as every text below
    std::string strSearch1;  // multi-line texts with CR LF
    std::string strCode;
    std::string strSearch2;
    bool bActive = true;
};

// The sample of most runs: one object module, its infobase user and password.
extern const char kModule[];
extern const char kUser[];
extern const char kPassword[];
extern const std::string kModuleText;

// The tests of both programs: the Linux build natively, the Windows build under Wine. The Wine runs
// fail without a Windows build when the test script requires one, and are skipped otherwise.
class CProgramTest : public ::testing::TestWithParam<Flavour> {
protected:
    void SetUp() override;
    bool Wine() const { return GetParam() == Flavour::Wine; }
};

// An environment variable for the programs a test starts (the stand-in reads its faults and its
// servers there, Wine its search path), given back as it was afterwards.
class CScopedVariable {
public:
    CScopedVariable(const char* pszName, const std::string& strValue);
    ~CScopedVariable();
    CScopedVariable(const CScopedVariable&) = delete;
    CScopedVariable& operator=(const CScopedVariable&) = delete;

private:
    const char* m_pszName;
    bool m_bHad = false;
    std::string m_strOld;
};

class CE2eRun {
public:
    CE2eRun(Flavour flavour, const std::string& strName);
    ~CE2eRun();
    CE2eRun(const CE2eRun&) = delete;
    CE2eRun& operator=(const CE2eRun&) = delete;

    // The run's folder (a Linux path) and a path inside it as the program sees it.
    const std::string& Dir() const { return m_strDir; }
    std::string Path(const std::string& strName) const { return m_strDir + "/" + strName; }
    std::string ProgramPath(const std::string& strName) const;

    // Module folder "modules" → infobase "base/1Cv8.1CD" with one user, by the stand-in itself.
    // strFolder: where the infobase goes, relative to the run's folder ("servers/app01/trade" for an
    // infobase of the stand-in's server).
    void MakeInfobase(const std::map<std::string, std::string>& modules, const std::string& strUser,
                      const std::string& strPassword, const std::string& strFolder = "base");

    // The project file: header, values (the settings given, others empty), tasks.
    void WriteProject(const std::string& strName, const std::map<std::string, std::string>& values,
                      const std::vector<InsertionTask>& tasks);
    // The settings of a working project on this run's infobase with the switches "01111 1" given
    // as a text of six digits for b_loadcf, b_dump, b_insert, b_load, b_check, b_update.
    std::map<std::string, std::string> Settings(const std::string& strSwitches, const std::string& strUser,
                                                const std::string& strPassword) const;

    // Runs the program (Zarnell.exe under Wine, or zarnell) in the run's folder.
    ProcessResult RunZarnell(const std::vector<std::string>& args, int nTimeoutSeconds = 120);
    // The same in the background, for runs that wait for a message box.
    std::vector<std::string> ZarnellCommand(const std::vector<std::string>& args) const;
    // An unattended start where nobody can see a message box: zarnell as it is (the Linux build has no
    // desktop), Zarnell.exe through the driver on a window station of its own that is not visible, as
    // a scheduled task that runs whether the user is logged on or not. strSubDir: the folder of the
    // run (UTF-8) to start in, "" for the run's own; nTimeoutSeconds: the deadline of the process.
    ProcessResult RunWithoutDesktop(const std::vector<std::string>& args, const std::string& strSubDir = std::string(),
                                    int nTimeoutSeconds = 60);
    // zdriver.exe (Wine only) with its arguments.
    ProcessResult Drive(const std::vector<std::string>& args, int nTimeoutSeconds = 60);

    // A module's text as the stand-in shows it (code page 1251, LF line ends); bDatabase: of the
    // database configuration, else of the configuration.
    std::string ModuleText(const std::string& strModule, bool bDatabase, const std::string& strFolder = "base") const;

    std::string Bytes(const std::string& strName) const;
    bool Exists(const std::string& strName) const;
    std::vector<std::string> Entries() const;

    // Zarnell's state folder of the run's programs (ZARNELL_STATE_DIR, as this run sets it), a
    // Linux path: runs of one test share it, runs of two tests never do.
    std::string StateDir() const { return Path("state"); }

private:
    Flavour m_flavour;
    std::string m_strDir;
    std::unique_ptr<CScopedVariable> m_pState;
};

}  // namespace e2e
