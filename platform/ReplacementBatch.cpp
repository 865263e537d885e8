// CReplacementBatch: the order of a batch's steps and what a failure leaves. The files themselves
// are written, synced and moved by each system's steps (StagedStep.h).
#include <algorithm>

#include "platform/Faults.h"
#include "platform/Platform.h"
#include "platform/StagedStep.h"

namespace platform {

struct CReplacementBatch::Step {
    std::string strTarget;                // the new name, as the caller gave it
    bool bFile = false;                   // a staged file, not a move
    std::unique_ptr<staging::CStep> pStep;  // gone once a failed commit has removed what it wrote
};

CReplacementBatch::CReplacementBatch() = default;
CReplacementBatch::~CReplacementBatch() = default;

std::FILE* CReplacementBatch::Stage(const std::string& strTarget, NameRule rule, const std::string& strPermissionsOf)
{
    std::unique_ptr<staging::CStep> pFile = staging::StageFile(strTarget, rule, strPermissionsOf);
    if (!pFile)
        return nullptr;
    std::FILE* pStream = pFile->File();
    for (const std::unique_ptr<Step>& pStep : m_aSteps) {
        if (pStep->bFile && pStep->strTarget == strTarget) {
            pStep->pStep = std::move(pFile);
            return pStream;
        }
    }
    auto pStep = std::make_unique<Step>();
    pStep->strTarget = strTarget;
    pStep->bFile = true;
    pStep->pStep = std::move(pFile);
    m_aSteps.push_back(std::move(pStep));
    return pStream;
}

bool CReplacementBatch::StageBytes(const std::string& strTarget, const std::string& strBytes, NameRule rule)
{
    std::FILE* pFile = Stage(strTarget, rule);
    if (pFile == nullptr)
        return false;
    if (!strBytes.empty() && !WriteChunk(strBytes, pFile)) {
        Unstage(strTarget);
        return false;
    }
    return true;
}

void CReplacementBatch::Unstage(const std::string& strTarget)
{
    m_aSteps.erase(std::remove_if(m_aSteps.begin(), m_aSteps.end(),
                                  [&strTarget](const std::unique_ptr<Step>& pStep) {
                                      return pStep->bFile && pStep->strTarget == strTarget;
                                  }),
                   m_aSteps.end());
}

void CReplacementBatch::Truncate(std::size_t nSteps)
{
    if (nSteps < m_aSteps.size())
        m_aSteps.resize(nSteps);
}

void CReplacementBatch::StageMove(const std::string& strFrom, const std::string& strTo, bool bSync)
{
    auto pStep = std::make_unique<Step>();
    pStep->strTarget = strTo;
    pStep->pStep = staging::StageMove(strFrom, strTo, bSync);
    m_aSteps.push_back(std::move(pStep));
}

bool CReplacementBatch::Commit(bool bSyncFolders)
{
    m_nDone = 0;
    m_nFailed = m_aSteps.size();
    auto fail = [this](std::size_t nStep) {
        m_nFailed = nStep;
        // What did not take its name is removed; a move's source is the caller's.
        for (const std::unique_ptr<Step>& pStep : m_aSteps)
            pStep->pStep.reset();
        return false;
    };
    // A batch whose files a failed commit removed has nothing left to commit.
    for (std::size_t i = 0; i < m_aSteps.size(); ++i) {
        if (!m_aSteps[i]->pStep)
            return fail(i);
    }
    // Every file's writing starts before the first sync waits, so that the disk takes them together
    // and each sync finds its data written or on its way.
    for (const std::unique_ptr<Step>& pStep : m_aSteps)
        pStep->pStep->StartWriteback();
    for (std::size_t i = 0; i < m_aSteps.size(); ++i) {
        if (!m_aSteps[i]->pStep->Sync())
            return fail(i);
    }
    for (std::size_t i = 0; i < m_aSteps.size(); ++i) {
        if (!m_aSteps[i]->pStep->Move())
            return fail(i);
        ++m_nDone;
    }
    if (bSyncFolders) {
        std::vector<std::string> aFolders;
        for (const std::unique_ptr<Step>& pStep : m_aSteps) {
            const std::string strFolder = pStep->pStep->Folder();
            if (!strFolder.empty() && std::find(aFolders.begin(), aFolders.end(), strFolder) == aFolders.end())
                aFolders.push_back(strFolder);
        }
        staging::SyncFolders(aFolders);
    }
    return true;
}

const std::string& CReplacementBatch::Target(std::size_t nStep) const
{
    return m_aSteps[nStep]->strTarget;
}

}  // namespace platform
