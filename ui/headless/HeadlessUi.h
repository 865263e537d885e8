// The headless window back-end: dialogs on an in-memory copy of their controls, message boxes and
// dialog choices answered from scripts. The Linux build runs on it (message boxes are printed to
// standard error), and the tests drive every dialog handler through it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "seam/DialogBase.h"
#include "seam/ListViewModel.h"
#include "seam/WindowSeam.h"

// The controls of one shown dialog, as data.
class CHeadlessWindow : public IDialogWindow {
public:
    void Exchange(const DataBindings& bindings, bool bTake) override;
    void RedrawNow(int nCtrlId) override { m_aRedrawn.push_back(nCtrlId); }
    void SetCaption(const std::string& strCaption) override { m_strCaption = strCaption; }
    void End(int nResult) override
    {
        m_bEnded = true;
        m_nResult = nResult;
    }

    ListViewModel& List(int nCtrlId) { return m_lists[nCtrlId]; }

    std::map<int, std::string> m_texts;  // edit boxes by control id
    std::map<int, int> m_checks;         // check boxes by control id (0 or 1)
    std::string m_strCaption;
    std::vector<int> m_aRedrawn;
    bool m_bEnded = false;
    int m_nResult = 0;

private:
    std::map<int, ListViewModel> m_lists;
};

// Process-wide services without windows.
class CHeadlessUi : public IUiServices {
public:
    struct ShownBox {
        std::string strText;
        unsigned nFlags;
        unsigned nTimeoutMs;  // 0: the box waits for its answer
    };

    int MessageBox(const std::string& strText, unsigned nFlags) override;
    // Recorded with its time; the scripted answer, or else the default one, is taken at once.
    int TimedMessageBox(const std::string& strText, unsigned nFlags, unsigned nTimeoutMs) override;
    bool DesktopVisible() override { return m_bDesktopVisible; }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool ChooseFile(const FileDialogRequest& request, std::string& strPath) override;
    bool ChooseFolder(const std::string& strTitle, std::string& strPath) override;
    void ShellOpen(const std::string& strFile) override { m_aShellOpened.push_back(strFile); }
    // Creates a CHeadlessWindow, attaches it (and a ListViewModel for each list control), runs
    // OnInitDialog, then, unless the dialog ended itself, hands it to m_onModal (the test's script of
    // what the user does); without a script the run ends with Cancel.
    int RunModal(CDialogBase& dialog) override;
    std::uint32_t SystemColour(int nIndex) override;

    // ---- scripting ----
    // Answers for the next message boxes, in order. Without one: OK for an OK box, No for Yes/No,
    // Cancel for Yes/No/Cancel.
    std::deque<int> m_answers;
    // Results of the next file and folder dialogs; nullopt stands for a cancelled dialog.
    std::deque<std::optional<std::string>> m_fileChoices;
    std::deque<std::optional<std::string>> m_folderChoices;
    // What the user does in a modal dialog: gets the dialog and its window, returns the result
    // (or ends the window itself).
    std::function<int(CDialogBase&, CHeadlessWindow&)> m_onModal;
    // Message boxes are printed to standard error as they are shown (the Linux build).
    bool m_bEchoToStderr = false;
    // Whether a person could see a box: the tests' default; the Linux build has no desktop.
    bool m_bDesktopVisible = true;

    // ---- what happened ----
    std::vector<ShownBox> m_aBoxes;
    std::vector<FileDialogRequest> m_aFileRequests;
    std::vector<std::string> m_aFolderTitles;
    std::vector<std::string> m_aShellOpened;
    int m_nWaitDepth = 0;
    int m_nWaitCursors = 0;
};
