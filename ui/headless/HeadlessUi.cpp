#include "ui/headless/HeadlessUi.h"

#include "platform/Platform.h"

void CHeadlessWindow::Exchange(const DataBindings& bindings, bool bTake)
{
    for (const DataBinding& binding : bindings) {
        if (binding.kind == DataBinding::Kind::Shown) {
            if (!bTake)
                m_texts[binding.nCtrlId] = *binding.pText;
        } else if (binding.kind == DataBinding::Kind::Text) {
            if (bTake)
                *binding.pText = m_texts[binding.nCtrlId];
            else
                m_texts[binding.nCtrlId] = *binding.pText;
        } else {
            if (bTake) {
                *binding.pValue = m_checks[binding.nCtrlId] != 0 ? 1 : 0;
            } else {
                // A check box shows 0, 1 or 2 (indeterminate); anything else is first made 0 in
                // the member, as the Windows back-end does.
                if (*binding.pValue < 0 || *binding.pValue > 2)
                    *binding.pValue = 0;
                m_checks[binding.nCtrlId] = *binding.pValue;
            }
        }
    }
}


int CHeadlessUi::MessageBox(const std::string& strText, unsigned nFlags)
{
    return TimedMessageBox(strText, nFlags, 0);
}

int CHeadlessUi::TimedMessageBox(const std::string& strText, unsigned nFlags, unsigned nTimeoutMs)
{
    m_aBoxes.push_back({strText, nFlags, nTimeoutMs});
    if (m_bEchoToStderr)
        platform::WriteStderr(MessageReport(strText, nFlags));
    // With no script left the flags decide, so an unattended run goes on.
    if (m_answers.empty())
        return DefaultAnswer(nFlags);
    const int nAnswer = m_answers.front();
    m_answers.pop_front();
    return nAnswer;
}

void CHeadlessUi::BeginWaitCursor()
{
    // The depth falls again with each end, the total does not: two nested pairs leave 0 and 2.
    ++m_nWaitDepth;
    ++m_nWaitCursors;
}

void CHeadlessUi::EndWaitCursor()
{
    if (m_nWaitDepth > 0)
        --m_nWaitDepth;
}

bool CHeadlessUi::ChooseFile(const FileDialogRequest& request, std::string& strPath)
{
    m_aFileRequests.push_back(request);
    // Cleared first, so a cancelled choice leaves an empty path and not the caller's old one.
    strPath.clear();
    if (m_fileChoices.empty())
        return false;
    std::optional<std::string> choice = m_fileChoices.front();
    m_fileChoices.pop_front();
    // A cancelled entry has still used up its place in the queue.
    if (!choice)
        return false;
    strPath = *choice;
    return true;
}

bool CHeadlessUi::ChooseFolder(const std::string& strTitle, std::string& strPath)
{
    m_aFolderTitles.push_back(strTitle);
    strPath.clear();
    if (m_folderChoices.empty())
        return false;
    std::optional<std::string> choice = m_folderChoices.front();
    m_folderChoices.pop_front();
    if (!choice)
        return false;
    strPath = *choice;
    return true;
}

int CHeadlessUi::RunModal(CDialogBase& dialog)
{
    CHeadlessWindow window;
    // Window and lists are attached before OnInitDialog, which already shows members and may fill
    // rows.
    dialog.AttachWindow(&window);
    for (int nId : dialog.ListControls())
        dialog.AttachListView(nId, &window.List(nId));
    dialog.OnInitDialog();
    int nResult = ResultCancel;
    if (window.m_bEnded)
        nResult = window.m_nResult;
    else if (m_onModal) {
        const int nScripted = m_onModal(dialog, window);
        // An End called by the script wins over its return value.
        nResult = window.m_bEnded ? window.m_nResult : nScripted;
    }
    // The window goes away: the dialog's list objects return to their own models, as a destroyed
    // list-view leaves them.
    for (int nId : dialog.ListControls())
        dialog.AttachListView(nId, nullptr);
    // The window is a local object, so the dialog must drop its pointer before the return.
    dialog.AttachWindow(nullptr);
    return nResult;
}

std::uint32_t CHeadlessUi::SystemColour(int nIndex)
{
    // The colours of a standard Windows 10 theme.
    return nIndex == kColourHighlight ? 0x00D77800u : 0x00FFFFFFu;
}
