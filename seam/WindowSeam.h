// The window seam: what the portable dialogs need of a windowing system.
//
// Two back-ends implement it: ui/win32 on real windows made from the .rc templates, and ui/headless
// on an in-memory copy of the controls whose message-box answers and dialog choices are scripted by
// tests (and which prints message boxes to standard error in the Linux build).
//
// Values of the message-box flags and results are those of the Windows API, so the Win32 back-end
// passes them through unchanged; the names differ from the API's macros on purpose, so that this
// header and <windows.h> can meet in one translation unit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDialogBase;

// Message-box styles (combine one button set with one icon).
enum MessageBoxFlags : unsigned {
    MsgOk = 0x00000000u,
    MsgYesNoCancel = 0x00000003u,
    MsgYesNo = 0x00000004u,
    MsgIconError = 0x00000010u,
    MsgIconQuestion = 0x00000020u,
    MsgIconWarning = 0x00000030u,
    MsgIconInformation = 0x00000040u,
};

// Dialog and message-box results.
enum DialogResult : int {
    ResultOk = 1,
    ResultCancel = 2,
    ResultYes = 6,
    ResultNo = 7,
};

// One line of a dialog's data exchange: a control and the member it shows.
struct DataBinding {
    enum class Kind {
        Text,   // edit box ⇄ std::string
        Check,  // check box ⇄ int (0 or 1 taken; a value outside 0..2 is made 0 before it is shown)
        Shown,  // edit box ← std::string: shown read-only and in plain letters (a password box
                // too), never taken back into the member
    };
    int nCtrlId;
    Kind kind;
    std::string* pText;
    int* pValue;

    static DataBinding Text(int nId, std::string& strMember) { return {nId, Kind::Text, &strMember, nullptr}; }
    static DataBinding Check(int nId, int& nMember) { return {nId, Kind::Check, nullptr, &nMember}; }
    static DataBinding Shown(int nId, std::string& strMember) { return {nId, Kind::Shown, &strMember, nullptr}; }
};
using DataBindings = std::vector<DataBinding>;

// A shown dialog window. Implemented by the back-end for each dialog it creates.
class IDialogWindow {
public:
    virtual ~IDialogWindow() = default;

    // bTake true: the controls' values into the members; false: the members into the controls.
    virtual void Exchange(const DataBindings& bindings, bool bTake) = 0;
    // Repaints one control at once (invalidate, erase, update now).
    virtual void RedrawNow(int nCtrlId) = 0;
    virtual void SetCaption(const std::string& strCaption) = 0;
    // Ends the modal run with the given result.
    virtual void End(int nResult) = 0;
};

// The open-file dialog's request.
struct FileDialogRequest {
    std::string strFilter;      // class library form: "description|pattern||"
    std::string strInitialDir;  // empty: the system's choice
    bool bOverwritePrompt = false;
    unsigned nFileBuffer = 260;   // characters of the path buffer
    unsigned nTitleBuffer = 0;    // characters of the file-title buffer; 0: none
};

// Process-wide services: message boxes, the wait cursor, common dialogs, the shell and modal runs.
class IUiServices {
public:
    virtual ~IUiServices() = default;

    // A message box owned by the active window; returns the button pressed (DialogResult).
    virtual int MessageBox(const std::string& strText, unsigned nFlags) = 0;
    // A message box that closes itself after nTimeoutMs milliseconds and then gives DefaultAnswer
    // (nFlags), which is also its default button; otherwise as MessageBox.
    virtual int TimedMessageBox(const std::string& strText, unsigned nFlags, unsigned nTimeoutMs) = 0;
    // True when a person can see this process's windows. On Windows: its window station is visible;
    // a scheduled task that runs whether the user is logged on or not, or a service, has none.
    virtual bool DesktopVisible() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // The open-file dialog. False when cancelled; strPath then stays empty.
    virtual bool ChooseFile(const FileDialogRequest& request, std::string& strPath) = 0;
    // The folder browser rooted at the computer's drives. False when cancelled; true with an empty
    // strPath when the chosen item has no file-system path.
    virtual bool ChooseFolder(const std::string& strTitle, std::string& strPath) = 0;
    // Opens a document with the shell's verb "open", shown normally. The result is not reported.
    virtual void ShellOpen(const std::string& strFile) = 0;
    // Runs a dialog modally from its template and returns its result.
    virtual int RunModal(CDialogBase& dialog) = 0;
    // GetSysColor: kColourHighlight or kColourHighlightText, as 0x00BBGGRR.
    virtual std::uint32_t SystemColour(int nIndex) = 0;
};

constexpr int kColourHighlight = 13;      // COLOR_HIGHLIGHT
constexpr int kColourHighlightText = 14;  // COLOR_HIGHLIGHTTEXT

// The services in use. The back-end installs them at start-up; tests install scripted ones.
IUiServices& Ui();
void SetUi(IUiServices* pServices);
// True once services are installed (objects built before the back-end starts ask this first).
bool HasUi();

// Keeps the wait cursor for a scope.
class CWaitCursor {
public:
    explicit CWaitCursor(IUiServices& ui) : m_ui(ui) { m_ui.BeginWaitCursor(); }
    CWaitCursor() : CWaitCursor(Ui()) {}
    ~CWaitCursor() { m_ui.EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    IUiServices& m_ui;
};

// AfxMessageBox of the class library: a message box through the services in use.
int AfxMessageBox(const std::string& strText, unsigned nFlags = MsgOk);

// The answer of a message box that nobody answers: OK for an OK box, No for Yes/No, Cancel for
// Yes/No/Cancel, so that nothing is done on nobody's word.
int DefaultAnswer(unsigned nFlags);

// A message as one line of text: each line break (with the blanks around it) becomes a blank after
// a colon and "; " elsewhere; blanks and line breaks at both ends go.
std::string MessageLine(const std::string& strText);
// The line a message gets on standard error: "Zarnell: ", the kind of its icon ("error", "warning",
// "information", "question", or "message" without one), ": " and its MessageLine, with a line end.
std::string MessageReport(const std::string& strText, unsigned nFlags);

// How long a message box of an unattended run waits for a person before it takes its default answer.
constexpr unsigned kUnattendedBoxTimeoutMs = 60000;
// Test seam: the wait of those boxes (kUnattendedBoxTimeoutMs unless a test shortened it); 0 gives
// the constant back. The program itself never shortens it.
void SetUnattendedBoxTimeout(unsigned nTimeoutMs);
unsigned UnattendedBoxTimeout();

// The services of an unattended run ("/p"): a scheduler started it, and nobody may be there to
// answer. Each message box becomes one line on standard error (MessageReport) and, while the run
// log is open, its MessageLine in the log; a box is shown as well only where a person can see
// it (DesktopVisible of the services underneath), and it closes itself after UnattendedBoxTimeout()
// with its default answer. Every other service goes to the services underneath unchanged.
class CUnattendedUi final : public IUiServices {
public:
    // Writes a line (without its line end) to the run log when the log is open.
    using LogWriter = std::function<void(const std::string&)>;

    explicit CUnattendedUi(IUiServices& shown) : m_shown(shown) {}
    void SetLogWriter(LogWriter writer) { m_writeLog = std::move(writer); }

    int MessageBox(const std::string& strText, unsigned nFlags) override;
    int TimedMessageBox(const std::string& strText, unsigned nFlags, unsigned nTimeoutMs) override;
    bool DesktopVisible() override { return m_shown.DesktopVisible(); }
    void BeginWaitCursor() override { m_shown.BeginWaitCursor(); }
    void EndWaitCursor() override { m_shown.EndWaitCursor(); }
    bool ChooseFile(const FileDialogRequest& request, std::string& strPath) override
    {
        return m_shown.ChooseFile(request, strPath);
    }
    bool ChooseFolder(const std::string& strTitle, std::string& strPath) override
    {
        return m_shown.ChooseFolder(strTitle, strPath);
    }
    void ShellOpen(const std::string& strFile) override { m_shown.ShellOpen(strFile); }
    int RunModal(CDialogBase& dialog) override { return m_shown.RunModal(dialog); }
    std::uint32_t SystemColour(int nIndex) override { return m_shown.SystemColour(nIndex); }

private:
    IUiServices& m_shown;
    LogWriter m_writeLog;
};

// Installs services for a scope and puts the ones before back when it ends.
class CUiScope {
public:
    explicit CUiScope(IUiServices& services);
    ~CUiScope();
    CUiScope(const CUiScope&) = delete;
    CUiScope& operator=(const CUiScope&) = delete;

private:
    IUiServices* m_pPrevious;
};
