#include "ui/win32/Win32Ui.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "ui/win32/Win32Dialog.h"
#include "ui/win32/Win32Handles.h"
#include "platform/win32/WideText.h"

// <windows.h> would rename the seam's MessageBox to MessageBoxW.
#undef MessageBox

namespace win32 {

static_assert(MsgYesNoCancel == MB_YESNOCANCEL && MsgYesNo == MB_YESNO && MsgIconError == MB_ICONERROR &&
                  MsgIconQuestion == MB_ICONQUESTION && MsgIconWarning == MB_ICONWARNING &&
                  MsgIconInformation == MB_ICONINFORMATION,
              "message-box flags pass through unchanged");
static_assert(ResultOk == IDOK && ResultCancel == IDCANCEL && ResultYes == IDYES && ResultNo == IDNO,
              "dialog results pass through unchanged");
static_assert(kColourHighlight == COLOR_HIGHLIGHT && kColourHighlightText == COLOR_HIGHLIGHTTEXT,
              "colour indices pass through unchanged");

namespace {

// The caption of every message box: the program's name, as the class library gives it.
constexpr const wchar_t* kBoxCaption = L"Zarnell";

int g_nWaitDepth = 0;
HCURSOR g_hCursorBeforeWait = nullptr;

// The one timed box of the thread: message boxes are modal, so a second one cannot start before the
// first has closed. MessageBoxTimeoutW would do the same on Windows, but Wine ignores its time.
struct TimedBox {
    HHOOK hHook = nullptr;
    HWND hBox = nullptr;
    unsigned nTimeoutMs = 0;
    int nAnswer = IDOK;
    bool bTimedOut = false;
};
TimedBox g_timedBox;
constexpr UINT_PTR kTimedBoxTimer = 1;

// The box's modal loop dispatches its timer's message here; the box ends as if its default button
// had been pressed.
void CALLBACK TimedBoxExpired(HWND hWnd, UINT, UINT_PTR idTimer, DWORD)
{
    KillTimer(hWnd, idTimer);
    g_timedBox.bTimedOut = true;
    PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(g_timedBox.nAnswer, BN_CLICKED), 0);
}

// The first dialog window the thread activates while the hook is in place is the box: its time runs
// from the moment it shows, however long the system took to make it.
LRESULT CALLBACK TimedBoxHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE && g_timedBox.hBox == nullptr) {
        const HWND hWnd = reinterpret_cast<HWND>(wParam);
        wchar_t szClass[16] = {};
        if (GetClassNameW(hWnd, szClass, 16) > 0 && lstrcmpW(szClass, L"#32770") == 0) {
            g_timedBox.hBox = hWnd;
            SetTimer(hWnd, kTimedBoxTimer, g_timedBox.nTimeoutMs, TimedBoxExpired);
        }
    }
    return CallNextHookEx(g_timedBox.hHook, nCode, wParam, lParam);
}

// The default button that matches DefaultAnswer: the second of Yes/No (No), the third of
// Yes/No/Cancel (Cancel), the first otherwise.
UINT WithDefaultButton(unsigned nFlags)
{
    const UINT nStyle = nFlags & ~static_cast<UINT>(MB_DEFMASK);
    switch (nFlags & MB_TYPEMASK) {
    case MB_YESNO:
        return nStyle | MB_DEFBUTTON2;
    case MB_YESNOCANCEL:
        return nStyle | MB_DEFBUTTON3;
    default:
        return nStyle | MB_DEFBUTTON1;
    }
}

}  // namespace

bool WaitCursorShown()
{
    return g_nWaitDepth > 0;
}

int CWin32Ui::MessageBox(const std::string& strText, unsigned nFlags)
{
    return MessageBoxW(GetActiveWindow(), platform::Wide(strText).c_str(), kBoxCaption, nFlags);
}

int CWin32Ui::TimedMessageBox(const std::string& strText, unsigned nFlags, unsigned nTimeoutMs)
{
    g_timedBox = TimedBox{};
    g_timedBox.nTimeoutMs = nTimeoutMs;
    g_timedBox.nAnswer = DefaultAnswer(nFlags);
    g_timedBox.hHook = SetWindowsHookExW(WH_CBT, TimedBoxHook, nullptr, GetCurrentThreadId());
    // Without its hook the box could not close itself: it is not shown, and the run goes on with the
    // answer nobody gave, as where no desktop is.
    if (g_timedBox.hHook == nullptr)
        return DefaultAnswer(nFlags);
    const int nResult =
        MessageBoxW(GetActiveWindow(), platform::Wide(strText).c_str(), kBoxCaption, WithDefaultButton(nFlags));
    UnhookWindowsHookEx(g_timedBox.hHook);
    const bool bTimedOut = g_timedBox.bTimedOut;
    g_timedBox = TimedBox{};
    if (nResult == 0 || bTimedOut)
        return DefaultAnswer(nFlags);
    return nResult;
}

bool CWin32Ui::DesktopVisible()
{
    USEROBJECTFLAGS flags{};
    DWORD dwNeeded = 0;
    const HWINSTA hStation = GetProcessWindowStation();
    if (hStation == nullptr || !GetUserObjectInformationW(hStation, UOI_FLAGS, &flags, sizeof flags, &dwNeeded))
        return false;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void CWin32Ui::BeginWaitCursor()
{
    HCURSOR hPrevious = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (g_nWaitDepth++ == 0)
        g_hCursorBeforeWait = hPrevious;
}

void CWin32Ui::EndWaitCursor()
{
    if (g_nWaitDepth == 0)
        return;
    if (--g_nWaitDepth == 0)
        SetCursor(g_hCursorBeforeWait != nullptr ? g_hCursorBeforeWait : LoadCursorW(nullptr, IDC_ARROW));
}

bool CWin32Ui::ChooseFile(const FileDialogRequest& request, std::string& strPath)
{
    strPath.clear();
    // The class library's filter form: '|' separates description and pattern and ends the list.
    std::wstring strFilter = platform::Wide(request.strFilter);
    for (wchar_t& ch : strFilter) {
        if (ch == L'|')
            ch = L'\0';
    }
    strFilter.push_back(L'\0');
    const std::wstring strInitialDir = platform::Wide(request.strInitialDir);
    std::vector<wchar_t> aFile(request.nFileBuffer > 0 ? request.nFileBuffer : 1, L'\0');
    std::vector<wchar_t> aTitle(request.nTitleBuffer > 0 ? request.nTitleBuffer : 1, L'\0');

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = strFilter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = aFile.data();
    ofn.nMaxFile = static_cast<DWORD>(aFile.size());
    if (request.nTitleBuffer > 0) {
        ofn.lpstrFileTitle = aTitle.data();
        ofn.nMaxFileTitle = static_cast<DWORD>(aTitle.size());
    }
    ofn.lpstrInitialDir = strInitialDir.empty() ? nullptr : strInitialDir.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | (request.bOverwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    if (!GetOpenFileNameW(&ofn))
        return false;
    strPath = platform::Narrow(aFile.data());
    return true;
}

bool CWin32Ui::ChooseFolder(const std::string& strTitle, std::string& strPath)
{
    strPath.clear();
    HWND hwndOwner = GetActiveWindow();
    CItemIdList root;
    SHGetSpecialFolderLocation(hwndOwner, CSIDL_DRIVES, root.Receive());
    const std::wstring strWideTitle = platform::Wide(strTitle);
    wchar_t szDisplayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = hwndOwner;
    info.pidlRoot = root.Get();
    info.pszDisplayName = szDisplayName;
    info.lpszTitle = strWideTitle.c_str();
    CItemIdList chosen(SHBrowseForFolderW(&info));
    if (chosen.Get() == nullptr)
        return false;
    wchar_t szPath[MAX_PATH] = {};
    if (SHGetPathFromIDListW(chosen.Get(), szPath))
        strPath = platform::Narrow(szPath);
    return true;
}

void CWin32Ui::ShellOpen(const std::string& strFile)
{
    ShellExecuteW(GetActiveWindow(), L"open", platform::Wide(strFile).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int CWin32Ui::RunModal(CDialogBase& dialog)
{
    return RunModalDialog(dialog);
}

std::uint32_t CWin32Ui::SystemColour(int nIndex)
{
    return GetSysColor(nIndex);
}

}  // namespace win32
