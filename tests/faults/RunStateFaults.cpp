// The unattended run of jobs 3 and 5 against the answering Designer, with each file operation and
// each lock failing in turn: the locks, the infobase copy, the record of the load and its removal.
// For a server infobase the copy is the Designer's dump, made through a fresh name of the program's
// own, and the record lives in the state folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "designer/DesignerJobs.h"
#include "designer/Infobase.h"
#include "platform/Platform.h"
#include "tests/faults/FaultFixture.h"
#include "tests/support/TestSupport.h"

namespace faulttest {

namespace {

bool Holds(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

class CLoadAndUpdateRun : public CDialogRun {
public:
    explicit CLoadAndUpdateRun(bool bServer) : CDialogRun(false, "b_load=1\nb_update=1\n"), m_bServer(bServer)
    {
        testsupport::WriteBytes(Infobase(), m_strOriginal);
        if (bServer) {
            // The stub's dump writes the "infobase" into the name it is given, as the Designer does.
            testsupport::WriteBytes(Start("stub-DumpIB.txt"), "Выгрузка информационной базы успешно завершена\r\n");
            testsupport::WriteBytes(Start("stub-file-DumpIB.txt"), m_strOriginal);
        }
        testsupport::WriteBytes(Dump("МОДУЛЬ.LOAD"), "patched module");
        testsupport::WriteBytes(Start("stub-LoadConfigFiles.txt"), "");
        testsupport::WriteBytes(Start("stub-UpdateDBCfg.txt"), "Обновление конфигурации базы данных успешно завершено\r\n");
        testsupport::WriteBytes(Start("stub-RollbackCfg.txt"), "Возврат к конфигурации БД успешно завершен\r\n");
        m_dlg.c_path_exe = testsupport::BuildPath(ZARNELL_DESIGNER_STUB);
        // Records of server infobases share the state folder: each run's infobase is one of its own.
        if (bServer) {
            const std::string strStart = Start("");
            const std::size_t nName = strStart.find_last_not_of("\\/");
            const std::size_t nFrom = strStart.find_last_of("\\/", nName);
            m_dlg.c_path_1cd = "Srvr=\"app01\";Ref=\"trade-" + strStart.substr(nFrom + 1, nName - nFrom) + "\";";
        }
        m_dlg.UpdateData(false);
        m_dlg.m_bBatch = true;
    }

    ~CLoadAndUpdateRun() override
    {
        if (m_bServer)
            (void)designer::ClearPendingUpdate(m_dlg.Context());
    }

    void Run() override { m_dlg.RunAll(); }

    Outcome Judge() override
    {
        Outcome outcome;
        const std::string strLog = LogText();
        const std::string strCalls = Bytes(Start("stub-calls.txt"));
        const std::string strCopyName = designer::CInfobase::Parse(m_dlg.c_path_1cd).CopyName(m_dlg.m_strStartDir);
        const std::string strCopy = Bytes(strCopyName);
        const bool bRecord = designer::IsUpdatePending(m_dlg.Context());
        outcome.strSeen = testsupport::Utf8(strLog) + ShownBoxes() + " calls: " + testsupport::Utf8(strCalls);
        // A record left after a successful update only costs the next run a check and an update; a
        // record missing while a load waits would let the next run take it for done.
        outcome.bDone = m_dlg.m_nExitCode == 0 && strCopy == m_strOriginal && Holds(strCalls, "/UpdateDBCfg");
        outcome.bReportedSuccess = m_dlg.m_nExitCode == 0 || Holds(strLog, "кодом 0 (успех)");
        // The stub changes no infobase file: for a server, what the load would lose lives on in the
        // copy, which must be whole wherever a Designer loaded.
        outcome.bOriginalFound = m_bServer ? strCopy == m_strOriginal || !Holds(Bytes(Start("stub-calls.txt")), "/LoadConfigFiles")
                                           : Bytes(Infobase()) == m_strOriginal || strCopy == m_strOriginal;

        // The stub does what it is asked whatever the run makes of its answer: its calls are the truth.
        const bool bLoaded = Holds(strCalls, "/LoadConfigFiles");
        const bool bUpdated = Holds(strCalls, "/UpdateDBCfg");
        const bool bRolledBack = Holds(strCalls, "/RollbackCfg");
        Promise(!Holds(strLog, "Информационная база не изменена") || (!bLoaded && !bUpdated),
                "the log says the infobase was not changed after a Designer worked on it", outcome.strBroken);
        Promise(!Holds(strLog, "Ошибка восстановления конфигурации!") || bLoaded,
                "a rollback of nothing reported as failed", outcome.strBroken);
        Promise(!bLoaded || bUpdated || bRolledBack || bRecord,
                "a load that waits for its update left no record for the next run", outcome.strBroken);
        if (m_bServer) {
            Promise(!platform::FileExists(strCopyName) || strCopy == m_strOriginal, "a copy that is not the whole dump took the copy's name",
                    outcome.strBroken);
            Promise(platform::FindFiles(strCopyName + ".tmp*").empty(), "the dump's fresh name stayed beside the copy",
                    outcome.strBroken);
        }
        Promise(m_ui.m_aBoxes.empty() || LastBoxIs("Ошибка создания лог файла Zarnell.txt!", MsgIconError),
                "a message box in the unattended run", outcome.strBroken);
        // The locks went with the run: another run can have them at once.
        std::string strMessage;
        Promise(m_runLockAfter.Acquire(m_dlg.Context(), strMessage), "a lock outlived the run", outcome.strBroken);
        ProjectPromise(outcome);
        return outcome;
    }

private:
    const bool m_bServer;
    const std::string m_strOriginal = "infobase before the run";
    designer::CRunLock m_runLockAfter;
};

using RunStateFaults = testsupport::HeadlessTest;

TEST_F(RunStateFaults, UnattendedLoadAndUpdateWithTheirLocksAndTheRecord)
{
    const Tally tally =
        RunCampaign("RunAll, jobs 3 and 5 unattended", [] { return std::make_unique<CLoadAndUpdateRun>(false); });
    EXPECT_GT(tally.nTried, 0);
    EXPECT_EQ(tally.nDataLost, 0);
    EXPECT_EQ(tally.nFalseSuccess, 0);
}

TEST_F(RunStateFaults, UnattendedLoadAndUpdateOfAServerInfobaseWithItsDumpAndItsRecord)
{
    const Tally tally = RunCampaign("RunAll, jobs 3 and 5 unattended, server infobase",
                                    [] { return std::make_unique<CLoadAndUpdateRun>(true); }, true,
                                    {platform::Operation::Contain});
    EXPECT_GT(tally.nTried, 0);
    EXPECT_EQ(tally.nDataLost, 0);
    EXPECT_EQ(tally.nFalseSuccess, 0);
}

}  // namespace

}  // namespace faulttest
