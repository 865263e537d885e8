// One run of the stand-in Designer in its DESIGNER mode: the result file is opened, the infobase of
// /F or /S is found, the lock on starting sessions is checked against /UC, the user is authenticated,
// and the commands run one after another until one fails. Every command that changes the infobase
// writes it back at once, in one step. A command with -Extension works on that configuration
// extension alone and leaves the configuration as it is.
#pragma once

#include <string>
#include <vector>

#include "tools/designer-sim/SimCommandLine.h"
#include "tools/designer-sim/SimInfobase.h"
#include "tools/designer-sim/SimResultFile.h"

namespace designersim {

// Runs the request; the process exit code: 0 when every command succeeded (or, with no command,
// the interactive Designer could be opened), 1 otherwise.
int RunDesigner(const CDesignerRequest& request);

// What one command works on: the infobase's configuration and database configuration, or those of
// the extension that its -Extension names.
class CSimTarget {
public:
    CSimConfiguration* m_pConfig = nullptr;
    CSimConfiguration* m_pDbConfig = nullptr;
    CSimExtension* m_pExtension = nullptr;  // null for the configuration itself
};

class CDesignerSession {
public:
    CDesignerSession(const CDesignerRequest& request, CResultFile& result);
    CDesignerSession(const CDesignerSession&) = delete;
    CDesignerSession& operator=(const CDesignerSession&) = delete;

    // True when every step succeeded; the messages are in the result file.
    bool Run();

private:
    bool Authenticate();
    bool Execute(const CDesignerCommand& command);
    bool LoadCfg(const CDesignerCommand& command);
    bool DumpConfigFiles(const CDesignerCommand& command);
    bool LoadConfigFiles(const CDesignerCommand& command);
    bool CheckModules(const CDesignerCommand& command);
    bool UpdateDBCfg(const CDesignerCommand& command);
    bool RollbackCfg(const CDesignerCommand& command);
    bool CheckCanApplyConfigurationExtensions(const CDesignerCommand& command);
    bool FindTarget(const CDesignerCommand& command, CSimTarget& target);
    bool DumpIB(const CDesignerCommand& command);
    bool RestoreIB(const CDesignerCommand& command);
    bool LocateInfobase();
    bool HasExclusiveAccess(bool bTerminateSessions);
    bool Save();
    bool Fail(const std::string& strMessage);

    const CDesignerRequest& m_request;
    CResultFile& m_result;
    std::string m_strInfobaseDir;
    std::string m_strInfobaseFile;
    std::string m_strInfobaseBytes;  // the infobase file as it is on disk now
    CSimInfobase m_infobase;
};

}  // namespace designersim
