// The copy of the infobase file and the ways back to it, with each file operation failing in turn.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "platform/Platform.h"
#include "tests/faults/FaultFixture.h"

namespace faulttest {

namespace {

// Bytes of an infobase: binary, with zero bytes and line ends, larger than one copy buffer.
std::string InfobaseBytes(unsigned nSeed)
{
    std::string strBytes(200000, '\0');
    unsigned nState = nSeed;
    for (char& ch : strBytes) {
        nState = nState * 1103515245u + 12345u;
        ch = static_cast<char>(nState >> 24);
    }
    return strBytes;
}

enum class Action {
    Make,               // InfobaseBackup making the copy
    MakeOverOldCopy,    // the same, a copy of an earlier run of the program beside the infobase
    Restore,            // InfobaseBackup restoring the copy of this run
    CopyButton,         // CopyInfobase, button 1033
    RestoreButton,      // RestoreInfobaseCopy, button 1028
    RollbackConfig,     // the Designer's rollback fails (no Designer), the copy is put back
};

// What an earlier run of "Тест Rollback Cfg" from its button leaves in the start directory.
const char kOldRollbackAnswer[] = "Возврат к конфигурации БД успешно завершен\r\n";

struct BackupCase {
    const char* pszName;
    Action action;
    bool bPipeline;
    bool bOldRollbackAnswer = false;  // "RollbackCfg.txt" of an earlier run in the start directory
};

bool Restores(Action action)
{
    return action == Action::Restore || action == Action::RestoreButton || action == Action::RollbackConfig;
}

class CBackupRun : public CDialogRun {
public:
    explicit CBackupRun(const BackupCase& test) : CDialogRun(test.bPipeline), m_test(test)
    {
        m_strCopy = Infobase() + "0";
        if (Restores(test.action)) {
            // A job of this run made the copy, then the Designer changed the infobase.
            testsupport::WriteBytes(m_strCopy, m_strOriginal);
            testsupport::WriteBytes(Infobase(), m_strChanged);
            m_dlg.m_strInfobaseCopy = m_strCopy;
        } else {
            testsupport::WriteBytes(Infobase(), m_strOriginal);
            if (test.action == Action::MakeOverOldCopy)
                testsupport::WriteBytes(m_strCopy, m_strChanged);
        }
        m_strCopyBefore = Bytes(m_strCopy);
        if (test.bOldRollbackAnswer)
            testsupport::WriteBytes(Start("RollbackCfg.txt"), kOldRollbackAnswer);
    }

    void Run() override
    {
        switch (m_test.action) {
        case Action::Make:
        case Action::MakeOverOldCopy:
            m_bResult = designer::MakeInfobaseCopy(Context(), m_strError);
            break;
        case Action::Restore:
            m_bResult = designer::RestoreInfobaseFromCopy(Context(), m_strError);
            break;
        case Action::CopyButton:
            m_last = designer::CopyInfobase(Context());
            break;
        case Action::RestoreButton:
            m_last = designer::RestoreInfobaseCopy(Context());
            break;
        case Action::RollbackConfig:
            m_last = designer::RollbackConfig(Context());
            break;
        }
    }

    Outcome Judge() override
    {
        const std::string strInfobase = Bytes(Infobase());
        const std::string strCopy = Bytes(m_strCopy);
        Outcome outcome;
        if (Restores(m_test.action)) {
            outcome.bDone = strInfobase == m_strOriginal;
            outcome.bOriginalFound = strInfobase == m_strOriginal || strCopy == m_strOriginal;
            Promise(strCopy == m_strCopyBefore, "the copy changed", outcome.strBroken);
        } else {
            outcome.bDone = strCopy == m_strOriginal && m_dlg.m_strInfobaseCopy == m_strCopy;
            outcome.bOriginalFound = strInfobase == m_strOriginal;
            // A copy that is not whole must never count as this run's copy.
            Promise(m_dlg.m_strInfobaseCopy.empty() || strCopy == m_strOriginal,
                    "a copy that is not the infobase counts as made", outcome.strBroken);
        }

        switch (m_test.action) {
        case Action::Make:
        case Action::MakeOverOldCopy:
        case Action::Restore:
            outcome.bReportedSuccess = m_bResult;
            if (!m_bResult && m_test.bPipeline)
                Promise(!m_strError.empty() && LogText().find(m_strError) != std::string::npos,
                        "the failure is not in the run log as the caller has it", outcome.strBroken);
            if (!m_bResult && !m_test.bPipeline)
                Promise(!m_strError.empty(), "the failure has no message", outcome.strBroken);
            outcome.strSeen = testsupport::Utf8(m_test.bPipeline ? LogText() : m_strError);
            break;
        case Action::CopyButton:
            outcome.bReportedSuccess =
                LastBoxIs("Создана резервная копия базы данных:\n" + platform::SystemPathForm(m_strCopy), MsgIconInformation);
            break;
        case Action::RestoreButton:
            outcome.bReportedSuccess = LastBoxIs("Откат базы данных (1cd) выполнен успешно.", MsgIconInformation);
            break;
        case Action::RollbackConfig: {
            const std::string strLog = LogText();
            outcome.bReportedSuccess = m_last.Worked() || strLog.find("выполнен успешно") != std::string::npos ||
                                       strLog.find("выполнено успешно") != std::string::npos;
            outcome.strSeen = testsupport::Utf8(strLog);
            break;
        }
        }
        if (!m_test.bPipeline) {
            outcome.strSeen += ShownBoxes();
            ProjectPromise(outcome);
        }
        return outcome;
    }

private:
    const BackupCase& m_test;
    const std::string m_strOriginal = InfobaseBytes(1);
    const std::string m_strChanged = InfobaseBytes(2);
    std::string m_strCopy;
    std::string m_strCopyBefore;
    bool m_bResult = false;
    std::string m_strError;
};

const BackupCase kCases[] = {
    {"make, pipeline", Action::Make, true},
    {"make, from a button", Action::Make, false},
    {"make beside a copy of an earlier run", Action::MakeOverOldCopy, true},
    {"restore, pipeline", Action::Restore, true},
    {"restore, from a button", Action::Restore, false},
    {"CopyInfobase", Action::CopyButton, false},
    {"RestoreInfobaseCopy", Action::RestoreButton, false},
    {"RollbackConfig without a Designer, pipeline", Action::RollbackConfig, true},
    {"RollbackConfig without a Designer, an old answer beside it", Action::RollbackConfig, true, true},
};

// Names the case in the test's output.
void PrintTo(const BackupCase& test, std::ostream* pStream)
{
    *pStream << test.pszName;
}

class InfobaseBackupFaults : public testsupport::HeadlessTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(InfobaseBackupFaults, NoFailureReadsAsSuccessAndTheInfobaseSurvives)
{
    const BackupCase& test = GetParam();
    const Tally tally = RunCampaign(std::string("InfobaseBackup, ") + test.pszName,
                                    [&test] { return std::make_unique<CBackupRun>(test); });
    EXPECT_GT(tally.nTried, 0);
    EXPECT_EQ(tally.nDataLost, 0);
    EXPECT_EQ(tally.nFalseSuccess, 0);
}

std::string CaseName(const ::testing::TestParamInfo<BackupCase>& info)
{
    std::string strName;
    for (const char* p = info.param.pszName; *p != '\0'; ++p)
        strName += (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ? *p : '_';
    return strName;
}

INSTANTIATE_TEST_SUITE_P(Cases, InfobaseBackupFaults, ::testing::ValuesIn(kCases), CaseName);

}  // namespace

}  // namespace faulttest
