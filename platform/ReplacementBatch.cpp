// CReplacementBatch: the order of a batch's steps and what a failure leaves, step by step. The files themselves
// are written, synced and moved by each system's steps (StagedStep.h).
#include <algorithm>

#include "platform/Platform.h"
#include "platform/ReplacementBatch.h"
#include "platform/StagedStep.h"

namespace platform {

struct CReplacementBatch::Step {
    std::size_t nId = 0;
    std::string strTarget;                // the new name, as the caller gave it
    bool bFile = false;                   // a staged file, not a move
    std::unique_ptr<staging::CStep> pStep;  // gone once a failed commit has removed what it wrote
    StepState state = StepState::Waiting;
};

CReplacementBatch::CReplacementBatch() = default;
CReplacementBatch::~CReplacementBatch() = default;

CReplacementBatch::Step* CReplacementBatch::Find(CStepId step) const
{
    for (const std::unique_ptr<Step>& pStep : m_aSteps) {
        if (pStep->nId == step.m_nId)
            return pStep.get();
    }
    return nullptr;
}

CReplacementBatch::CStepId CReplacementBatch::NewStep(const std::string& strTarget, bool bFile,
                                                      std::unique_ptr<staging::CStep> pFileOrMove)
{
    auto pStep = std::make_unique<Step>();
    pStep->nId = ++m_nLastId;
    pStep->strTarget = strTarget;
    pStep->bFile = bFile;
    pStep->pStep = std::move(pFileOrMove);
    m_aSteps.push_back(std::move(pStep));
    return CStepId(m_nLastId);
}

CReplacementBatch::StagedFile CReplacementBatch::Stage(const std::string& strTarget, NameRule rule,
                                                       const std::string& strPermissionsOf)
{
    std::unique_ptr<staging::CStep> pFile = staging::StageFile(strTarget, rule, strPermissionsOf);
    if (!pFile)
        return StagedFile();
    std::FILE* pStream = pFile->File();
    for (const std::unique_ptr<Step>& pStep : m_aSteps) {
        if (pStep->bFile && pStep->strTarget == strTarget) {
            pStep->pStep = std::move(pFile);
            return StagedFile{pStream, CStepId(pStep->nId)};
        }
    }
    return StagedFile{pStream, NewStep(strTarget, true, std::move(pFile))};
}

CReplacementBatch::CStepId CReplacementBatch::StageBytes(const std::string& strTarget, const std::string& strBytes,
                                                         NameRule rule)
{
    const StagedFile staged = Stage(strTarget, rule);
    if (staged.pFile == nullptr)
        return CStepId();
    if (!strBytes.empty() && !WriteChunk(strBytes, staged.pFile)) {
        Unstage(strTarget);
        return CStepId();
    }
    return staged.step;
}

void CReplacementBatch::Unstage(const std::string& strTarget)
{
    m_aSteps.erase(std::remove_if(m_aSteps.begin(), m_aSteps.end(),
                                  [&strTarget](const std::unique_ptr<Step>& pStep) {
                                      return pStep->bFile && pStep->strTarget == strTarget;
                                  }),
                   m_aSteps.end());
}

void CReplacementBatch::Forget(CStepId step)
{
    m_aSteps.erase(std::remove_if(m_aSteps.begin(), m_aSteps.end(),
                                  [&step](const std::unique_ptr<Step>& pStep) { return pStep->nId == step.m_nId; }),
                   m_aSteps.end());
}

CReplacementBatch::CStepId CReplacementBatch::StageMove(const std::string& strFrom, const std::string& strTo, bool bSync)
{
    return NewStep(strTo, false, staging::StageMove(strFrom, strTo, bSync));
}

bool CReplacementBatch::Commit(bool bSyncFolders)
{
    m_nDone = 0;
    for (const std::unique_ptr<Step>& pStep : m_aSteps)
        pStep->state = StepState::NotReached;
    auto fail = [this](std::size_t nStep, StepState state) {
        m_aSteps[nStep]->state = state;
        // What did not take its name is removed; a move's source is the caller's.
        for (const std::unique_ptr<Step>& pStep : m_aSteps)
            pStep->pStep.reset();
        return false;
    };
    // A batch whose files a failed commit removed has nothing left to commit.
    for (std::size_t i = 0; i < m_aSteps.size(); ++i) {
        if (!m_aSteps[i]->pStep)
            return fail(i, StepState::NotOnDisk);
    }
    // Every file's writing starts before the first sync waits, so that the disk takes them together
    // and each sync finds its data written or on its way.
    for (const std::unique_ptr<Step>& pStep : m_aSteps)
        pStep->pStep->StartWriteback();
    for (std::size_t i = 0; i < m_aSteps.size(); ++i) {
        if (!m_aSteps[i]->pStep->Sync())
            return fail(i, StepState::NotOnDisk);
    }
    for (std::size_t i = 0; i < m_aSteps.size(); ++i) {
        if (!m_aSteps[i]->pStep->Move())
            return fail(i, StepState::NotMoved);
        m_aSteps[i]->state = StepState::Done;
        ++m_nDone;
    }
    if (bSyncFolders) {
        std::vector<std::string> aFolders;
        for (const std::unique_ptr<Step>& pStep : m_aSteps) {
            const std::string strFolder = pStep->pStep->Folder();
            if (!strFolder.empty() && std::find(aFolders.begin(), aFolders.end(), strFolder) == aFolders.end())
                aFolders.push_back(strFolder);
        }
        // Every name has moved (Done() is Steps(), Failed() names no step), but without the folders
        // on disk the moves may not outlast a power loss: that is no durable success.
        return staging::SyncFolders(aFolders);
    }
    return true;
}

CReplacementBatch::StepState CReplacementBatch::State(CStepId step) const
{
    const Step* pStep = Find(step);
    return pStep != nullptr ? pStep->state : StepState::Waiting;
}

const std::string& CReplacementBatch::Target(CStepId step) const
{
    static const std::string strNone;
    const Step* pStep = Find(step);
    return pStep != nullptr ? pStep->strTarget : strNone;
}

}  // namespace platform
