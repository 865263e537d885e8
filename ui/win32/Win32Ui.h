// The process-wide services of the window seam on Windows: message boxes, the wait cursor, the
// common dialogs, the shell, and modal runs of the dialogs from their templates.
#pragma once

#include "seam/WindowSeam.h"

namespace win32 {

class CWin32Ui final : public IUiServices {
public:
    int MessageBox(const std::string& strText, unsigned nFlags) override;
    int TimedMessageBox(const std::string& strText, unsigned nFlags, unsigned nTimeoutMs) override;
    bool DesktopVisible() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool ChooseFile(const FileDialogRequest& request, std::string& strPath) override;
    bool ChooseFolder(const std::string& strTitle, std::string& strPath) override;
    void ShellOpen(const std::string& strFile) override;
    int RunModal(CDialogBase& dialog) override;
    std::uint32_t SystemColour(int nIndex) override;
};

// True while an operation keeps the wait cursor; the dialogs then show it over their windows.
bool WaitCursorShown();

}  // namespace win32
