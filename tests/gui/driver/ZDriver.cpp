// zdriver: drives Zarnell.exe from outside for the GUI tests (a console program run under Wine).
//
//   zdriver COMMAND [--option value]...
//
// Window options: --window CAPTION (exact; a trailing '*' makes it a prefix), --process CAPTION
// (only windows of the process that owns a top-level window with that caption, shown or hidden),
// --any-class (the window need not be a dialog: another program's main window),
// --timeout-ms N (deadline of every wait, default 10000).
//
//   answer-box  [--caption C] [--button ID]   wait for a message box, print its text, press ID (default 1)
//   read-box    [--caption C]                 wait for a message box and print its text
//   box-buttons [--caption C]                 print "id<TAB>text" of the buttons of a message box
//   no-box      [--caption C]                 succeed when no message box is shown now
//   wait-window --window C [--hidden]         wait until the window exists (shown, unless --hidden)
//   wait-gone   --window C                    wait until no shown window has that caption
//   get-text    --window C --id N             print the control's text
//   wait-text   --window C --id N --text T [--contains]   wait until the text is (or contains) T
//   set-text    --window C --id N --text T
//   click       --window C --id N             BM_CLICK, posted: a modal box it opens cannot block us
//   get-check   --window C --id N             print 0 or 1
//   focus       --window C --id N             move the keyboard focus to the control
//   key         --window C --vk N             a key press posted to the focused control
//   press       --window C --vk N [--ctrl] [--shift]   a real key press: the window is brought to the
//                                             foreground, the key goes through the system's input queue
//   focused     --window C [--not N | --is N] print the id of the control with the keyboard focus
//                                             (with --not: once it is no longer N; --is: once it is N)
//   close       --window C                    the close box (WM_CLOSE)
//   syscommand  --window C --command N        a system-menu command (WM_SYSCOMMAND)
//   open-system-menu --window C               open the system menu (as Alt+Space) and wait until it shows
//   close-menus --window C                    Esc until no popup menu of the window's process is shown
//   list        --window C --id N             rows: "checked selected<TAB>cell<TAB>cell..."
//   columns     --window C --id N             columns: "width<TAB>heading"
//   select-row  --window C --id N --row R     select row R alone
//   dblclick-row --window C --id N --row R    double-click row R (-1: the empty space below the rows)
//   row-rect    --window C --id N --row R     "x y w h" of row R, relative to the window (as in a screenshot)
//   controls    --window C                    "id<TAB>class<TAB>x,y,w,h<TAB>style<TAB>text" per control (client pixels)
//   rect        --window C [--id N]           "x y w h" of the window or control on the screen
//   screenshot  --window C --out FILE.bmp [--with-menus]   the window (and open menus) as on the screen
//   windows                                   "class<TAB>caption<TAB>x,y,w,h" of every shown top-level window
//   serve                                     read commands from standard input (see Serve below)
//   run-invisible TIMEOUT_MS PROGRAM [ARG]... run the program on a window station of its own that is
//                                             not visible, as a service or a scheduled task that runs
//                                             whether the user is logged on or not; its standard streams
//                                             are ours; exit code: the program's, 3 when it outlasted
//                                             TIMEOUT_MS (it is then ended)
//   desktop-visible                           print 1 when this process's window station is visible, else 0
//
// Texts are printed as UTF-8, one trailing newline. Exit code 0: done; 1: the window, box or
// condition did not come in time or the action failed; 2: wrong usage.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/gui/driver/DriverWindows.h"
#include "tests/gui/driver/RemoteListView.h"
#include "tests/gui/driver/ScreenCapture.h"

using namespace zdriver;

namespace {

class CArguments {
public:
    CArguments(int argc, wchar_t** argv)
    {
        for (int i = 2; i < argc; ++i) {
            std::wstring strName = argv[i];
            if (strName.rfind(L"--", 0) != 0) {
                m_bValid = false;
                continue;
            }
            strName = strName.substr(2);
            if (strName == L"hidden" || strName == L"contains" || strName == L"with-menus" || strName == L"ctrl" ||
                strName == L"shift" || strName == L"any-class")
                m_flags[strName] = true;
            else if (i + 1 < argc)
                m_values[strName] = argv[++i];
            else
                m_bValid = false;
        }
    }
    bool Valid() const { return m_bValid; }
    bool Has(const std::wstring& strName) const { return m_values.count(strName) != 0; }
    bool Flag(const std::wstring& strName) const { return m_flags.count(strName) != 0; }
    std::wstring Text(const std::wstring& strName, const std::wstring& strDefault = std::wstring()) const
    {
        auto it = m_values.find(strName);
        return it == m_values.end() ? strDefault : it->second;
    }
    long Number(const std::wstring& strName, long nDefault) const
    {
        auto it = m_values.find(strName);
        return it == m_values.end() ? nDefault : wcstol(it->second.c_str(), nullptr, 0);
    }

private:
    std::map<std::wstring, std::wstring> m_values;
    std::map<std::wstring, bool> m_flags;
    bool m_bValid = true;
};

void Print(const std::string& strUtf8)
{
    DWORD nWritten = 0;
    HANDLE hOut = GetStdHandle(STD_OUTPUT_HANDLE);
    WriteFile(hOut, strUtf8.data(), static_cast<DWORD>(strUtf8.size()), &nWritten, nullptr);
}

void PrintLine(const std::wstring& strText)
{
    Print(Utf8(strText) + "\n");
}

int Fail(const std::string& strWhy)
{
    DWORD nWritten = 0;
    const std::string strLine = "zdriver: " + strWhy + "\n";
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), strLine.data(), static_cast<DWORD>(strLine.size()), &nWritten, nullptr);
    return 1;
}

class CCommand {
public:
    explicit CCommand(const CArguments& args)
        : m_args(args), m_deadline(static_cast<unsigned>(args.Number(L"timeout-ms", 10000)))
    {
    }

    // The process filter of --process, resolved once; false when that process did not appear.
    bool ResolveProcess()
    {
        if (!m_args.Has(L"process"))
            return true;
        WindowQuery query;
        query.strCaption = m_args.Text(L"process");
        query.bVisibleOnly = false;
        HWND hwnd = WaitTopLevel(query, m_deadline);
        if (hwnd == nullptr)
            return false;
        m_dwProcessId = ProcessOf(hwnd);
        return true;
    }

    HWND Window(bool bVisibleOnly = true) const
    {
        WindowQuery query;
        query.strCaption = m_args.Text(L"window");
        query.bVisibleOnly = bVisibleOnly;
        query.bDialogClass = !m_args.Flag(L"any-class");
        query.dwProcessId = m_dwProcessId;
        return WaitTopLevel(query, m_deadline);
    }

    WindowQuery BoxQuery() const
    {
        WindowQuery query;
        query.bAnyCaption = !m_args.Has(L"caption");
        query.strCaption = m_args.Text(L"caption");
        query.bMessageBoxOnly = true;
        query.dwProcessId = m_dwProcessId;
        return query;
    }

    HWND Box() const { return WaitTopLevel(BoxQuery(), m_deadline); }

    HWND Control(HWND& hwndWindow) const
    {
        hwndWindow = Window();
        if (hwndWindow == nullptr)
            return nullptr;
        return GetDlgItem(hwndWindow, static_cast<int>(m_args.Number(L"id", 0)));
    }

    const CArguments& Args() const { return m_args; }
    const CDeadline& Deadline() const { return m_deadline; }

private:
    const CArguments& m_args;
    CDeadline m_deadline;
    DWORD m_dwProcessId = 0;
};

std::string Describe(const CArguments& args)
{
    return "window \"" + Utf8(args.Text(L"window")) + "\" control " + Utf8(args.Text(L"id"));
}

int AnswerBox(CCommand& command, bool bPress)
{
    HWND hwndBox = command.Box();
    if (hwndBox == nullptr)
        return Fail("no message box appeared");
    PrintLine(MessageBoxText(hwndBox));
    if (!bPress)
        return 0;
    const int nButton = static_cast<int>(command.Args().Number(L"button", IDOK));
    // WM_COMMAND straight to the box: a button click needs the box to be the active window,
    // which a box of another process need not be.
    PostMessageW(hwndBox, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hwndBox, nButton)));
    if (!PollUntil(command.Deadline(), [&] { return !IsWindow(hwndBox) || !IsWindowVisible(hwndBox); }))
        return Fail("the message box did not close after button " + std::to_string(nButton));
    return 0;
}

int BoxButtons(CCommand& command)
{
    HWND hwndBox = command.Box();
    if (hwndBox == nullptr)
        return Fail("no message box appeared");
    for (HWND hwndChild : Children(hwndBox)) {
        if (_wcsicmp(ClassName(hwndChild).c_str(), L"Button") == 0 && IsWindowVisible(hwndChild))
            Print(std::to_string(GetDlgCtrlID(hwndChild)) + "\t" + Utf8(WindowText(hwndChild)) + "\n");
    }
    return 0;
}

int WaitText(CCommand& command)
{
    HWND hwndWindow = nullptr;
    HWND hwndControl = command.Control(hwndWindow);
    if (hwndControl == nullptr)
        return Fail("no " + Describe(command.Args()));
    const std::wstring strWanted = command.Args().Text(L"text");
    const bool bContains = command.Args().Flag(L"contains");
    std::wstring strText;
    const bool bSeen = PollUntil(command.Deadline(), [&] {
        strText = WindowText(hwndControl);
        return bContains ? strText.find(strWanted) != std::wstring::npos : strText == strWanted;
    });
    PrintLine(strText);
    return bSeen ? 0 : Fail("the text did not become \"" + Utf8(strWanted) + "\"");
}

int ListCommand(CCommand& command, const std::wstring& strVerb)
{
    HWND hwndWindow = nullptr;
    HWND hwndList = command.Control(hwndWindow);
    if (hwndList == nullptr)
        return Fail("no " + Describe(command.Args()));
    CRemoteListView list(hwndList);
    if (!list.IsOpen())
        return Fail("cannot reach the list's process memory");
    if (strVerb == L"columns") {
        for (const ListColumn& column : list.Columns())
            Print(std::to_string(column.nWidth) + "\t" + Utf8(column.strHeading) + "\n");
        return 0;
    }
    if (strVerb == L"list") {
        for (const ListRow& row : list.Rows()) {
            std::string strLine = std::string(row.bChecked ? "1" : "0") + " " + (row.bSelected ? "1" : "0");
            for (const std::wstring& strCell : row.aCells)
                strLine += "\t" + Utf8(strCell);
            Print(strLine + "\n");
        }
        return 0;
    }
    const int nRow = static_cast<int>(command.Args().Number(L"row", 0));
    if (strVerb == L"select-row")
        return list.SelectOnly(nRow) ? 0 : Fail("cannot select row " + std::to_string(nRow));
    if (strVerb == L"row-rect") {
        RECT rect{};
        if (!list.ItemRect(nRow, rect))
            return Fail("no row " + std::to_string(nRow));
        MapWindowPoints(hwndList, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        RECT rectWindow{};
        GetWindowRect(hwndWindow, &rectWindow);
        Print(std::to_string(rect.left - rectWindow.left) + " " + std::to_string(rect.top - rectWindow.top) + " " +
              std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top) + "\n");
        return 0;
    }
    // dblclick-row
    POINT point{};
    RECT rect{};
    if (nRow >= 0) {
        if (!list.ItemRect(nRow, rect))
            return Fail("no row " + std::to_string(nRow));
        point = {rect.left + 10, (rect.top + rect.bottom) / 2};
    } else {
        RECT client{};
        GetClientRect(hwndList, &client);
        const int nItems = list.ItemCount();
        int nTop = client.top + 30;  // below the column headings
        if (nItems > 0 && list.ItemRect(nItems - 1, rect))
            nTop = rect.bottom;
        if (nTop >= client.bottom - 2)
            return Fail("the rows leave no empty space to click");
        point = {client.left + 10, (nTop + client.bottom) / 2};
    }
    const LPARAM lPoint = MAKELPARAM(point.x, point.y);
    PostMessageW(hwndList, WM_LBUTTONDBLCLK, MK_LBUTTON, lPoint);
    PostMessageW(hwndList, WM_LBUTTONUP, 0, lPoint);
    return 0;
}

int Controls(CCommand& command)
{
    HWND hwndWindow = command.Window();
    if (hwndWindow == nullptr)
        return Fail("no window \"" + Utf8(command.Args().Text(L"window")) + "\"");
    for (HWND hwndChild : Children(hwndWindow)) {
        RECT rect{};
        GetWindowRect(hwndChild, &rect);
        MapWindowPoints(nullptr, hwndWindow, reinterpret_cast<POINT*>(&rect), 2);
        char szStyle[32];
        snprintf(szStyle, sizeof szStyle, "0x%08lX", static_cast<unsigned long>(GetWindowLongW(hwndChild, GWL_STYLE)));
        Print(std::to_string(GetDlgCtrlID(hwndChild)) + "\t" + Utf8(ClassName(hwndChild)) + "\t" +
              std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right - rect.left) +
              "," + std::to_string(rect.bottom - rect.top) + "\t" + szStyle + "\t" + Utf8(WindowText(hwndChild)) + "\n");
    }
    return 0;
}

// A key press posted to the control that has the focus in the window's thread.
void PressKey(HWND hwndWindow, WPARAM nKey)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(hwndWindow, nullptr), &info);
    HWND hwndTarget = info.hwndFocus != nullptr ? info.hwndFocus : hwndWindow;
    PostMessageW(hwndTarget, WM_KEYDOWN, nKey, 1);
    PostMessageW(hwndTarget, WM_KEYUP, nKey, static_cast<LPARAM>(0xC0000001u));
}

// The control of the window that holds the keyboard focus of the window's thread (the window's
// own child that contains the focused window), or null.
HWND FocusedControl(HWND hwndWindow)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(hwndWindow, nullptr), &info) || info.hwndFocus == nullptr)
        return nullptr;
    HWND hwnd = info.hwndFocus;
    while (hwnd != nullptr && GetParent(hwnd) != hwndWindow)
        hwnd = GetParent(hwnd);
    return hwnd;
}

// A key pressed as a user presses it: the window becomes the foreground window, and the key (with
// its modifiers) goes into the system's input queue, so the program's own message loop and dialog
// manager see it exactly as from a keyboard, with the key state that goes with it.
int PressRealKey(CCommand& command, HWND hwndWindow)
{
    const CArguments& args = command.Args();
    const bool bSeen = PollUntil(command.Deadline(), [&] {
        if (GetForegroundWindow() == hwndWindow)
            return true;
        SetForegroundWindow(hwndWindow);
        return GetForegroundWindow() == hwndWindow;
    });
    if (!bSeen)
        return Fail("the window did not come to the foreground");
    std::vector<WORD> aModifiers;
    if (args.Flag(L"ctrl"))
        aModifiers.push_back(VK_CONTROL);
    if (args.Flag(L"shift"))
        aModifiers.push_back(VK_SHIFT);
    std::vector<INPUT> aInputs;
    auto add = [&](WORD nKey, bool bUp) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = nKey;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(nKey, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
        aInputs.push_back(input);
    };
    for (WORD nKey : aModifiers)
        add(nKey, false);
    add(static_cast<WORD>(args.Number(L"vk", 0)), false);
    add(static_cast<WORD>(args.Number(L"vk", 0)), true);
    for (auto it = aModifiers.rbegin(); it != aModifiers.rend(); ++it)
        add(*it, true);
    const UINT nSent = SendInput(static_cast<UINT>(aInputs.size()), aInputs.data(), sizeof(INPUT));
    return nSent == aInputs.size() ? 0 : Fail("the key input was not taken");
}

// A popup menu of the window's process is shown.
bool MenuShown(HWND hwndWindow)
{
    WindowQuery query;
    query.bAnyCaption = true;
    query.bDialogClass = false;
    query.dwProcessId = ProcessOf(hwndWindow);
    for (HWND hwnd : FindTopLevel(query)) {
        if (ClassName(hwnd) == L"#32768")
            return true;
    }
    return false;
}

int Run(const std::wstring& strVerb, CCommand& command)
{
    const CArguments& args = command.Args();
    if (strVerb == L"answer-box")
        return AnswerBox(command, true);
    if (strVerb == L"read-box")
        return AnswerBox(command, false);
    if (strVerb == L"box-buttons")
        return BoxButtons(command);
    if (strVerb == L"no-box")
        return FindTopLevel(command.BoxQuery()).empty() ? 0 : Fail("a message box is shown");
    if (strVerb == L"wait-window") {
        HWND hwnd = command.Window(!args.Flag(L"hidden"));
        if (hwnd == nullptr)
            return Fail("no window \"" + Utf8(args.Text(L"window")) + "\"");
        return 0;
    }
    if (strVerb == L"wait-gone") {
        WindowQuery query;
        query.strCaption = args.Text(L"window");
        query.bDialogClass = false;
        return PollUntil(command.Deadline(), [&] { return FindTopLevel(query).empty(); })
                   ? 0
                   : Fail("the window \"" + Utf8(args.Text(L"window")) + "\" is still shown");
    }
    if (strVerb == L"wait-text")
        return WaitText(command);
    if (strVerb == L"list" || strVerb == L"columns" || strVerb == L"select-row" || strVerb == L"dblclick-row" ||
        strVerb == L"row-rect")
        return ListCommand(command, strVerb);
    if (strVerb == L"controls")
        return Controls(command);
    if (strVerb == L"windows") {
        WindowQuery query;
        query.bAnyCaption = true;
        query.bDialogClass = false;
        query.dwProcessId = 0;
        for (HWND hwnd : FindTopLevel(query)) {
            RECT rect{};
            GetWindowRect(hwnd, &rect);
            Print(Utf8(ClassName(hwnd)) + "\t" + Utf8(WindowText(hwnd)) + "\t" + std::to_string(rect.left) + "," +
                  std::to_string(rect.top) + "," + std::to_string(rect.right - rect.left) + "," +
                  std::to_string(rect.bottom - rect.top) + "\n");
        }
        return 0;
    }

    HWND hwndWindow = command.Window();
    if (hwndWindow == nullptr)
        return Fail("no window \"" + Utf8(args.Text(L"window")) + "\"");
    if (strVerb == L"close") {
        PostMessageW(hwndWindow, WM_CLOSE, 0, 0);
        return 0;
    }
    if (strVerb == L"syscommand") {
        PostMessageW(hwndWindow, WM_SYSCOMMAND, static_cast<WPARAM>(args.Number(L"command", 0)), 0);
        return 0;
    }
    if (strVerb == L"key") {
        PressKey(hwndWindow, static_cast<WPARAM>(args.Number(L"vk", 0)));
        return 0;
    }
    if (strVerb == L"press")
        return PressRealKey(command, hwndWindow);
    if (strVerb == L"focused") {
        const int nNot = static_cast<int>(args.Number(L"not", 0));
        const int nIs = static_cast<int>(args.Number(L"is", 0));
        HWND hwndFocus = nullptr;
        const bool bSeen = PollUntil(command.Deadline(), [&] {
            hwndFocus = FocusedControl(hwndWindow);
            if (hwndFocus == nullptr)
                return false;
            const int nId = GetDlgCtrlID(hwndFocus);
            return (!args.Has(L"not") || nId != nNot) && (!args.Has(L"is") || nId == nIs);
        });
        if (!bSeen) {
            Print((hwndFocus != nullptr ? std::to_string(GetDlgCtrlID(hwndFocus)) : std::string("0")) + "\n");
            return Fail(hwndFocus == nullptr ? "no control has the focus" : "the focus did not move as expected");
        }
        Print(std::to_string(GetDlgCtrlID(hwndFocus)) + "\n");
        return 0;
    }
    if (strVerb == L"rect" && !args.Has(L"id")) {
        RECT rect{};
        GetWindowRect(hwndWindow, &rect);
        Print(std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
              " " + std::to_string(rect.bottom - rect.top) + "\n");
        return 0;
    }
    if (strVerb == L"screenshot") {
        const bool bTaken = args.Flag(L"with-menus") ? CaptureWindowWithMenus(hwndWindow, args.Text(L"out"))
                                                     : CaptureWindow(hwndWindow, args.Text(L"out"));
        return bTaken ? 0 : Fail("the picture could not be taken");
    }
    if (strVerb == L"open-system-menu") {
        PostMessageW(hwndWindow, WM_SYSCOMMAND, SC_KEYMENU, L' ');
        return PollUntil(command.Deadline(), [&] { return MenuShown(hwndWindow); }) ? 0
                                                                                   : Fail("the system menu did not open");
    }
    if (strVerb == L"close-menus") {
        // One Esc closes one level of menus; each is given a moment to take effect.
        return PollUntil(command.Deadline(),
                         [&] {
                             if (!MenuShown(hwndWindow))
                                 return true;
                             PressKey(hwndWindow, VK_ESCAPE);
                             PollUntil(CDeadline(1000), [&] { return !MenuShown(hwndWindow); });
                             return !MenuShown(hwndWindow);
                         })
                   ? 0
                   : Fail("the menus did not close");
    }

    HWND hwndControl = GetDlgItem(hwndWindow, static_cast<int>(args.Number(L"id", 0)));
    if (hwndControl == nullptr)
        return Fail("no " + Describe(args));
    if (strVerb == L"get-text") {
        PrintLine(WindowText(hwndControl));
        return 0;
    }
    if (strVerb == L"set-text")
        return SetText(hwndControl, args.Text(L"text")) ? 0 : Fail("cannot set the text of " + Describe(args));
    if (strVerb == L"click") {
        PostMessageW(hwndControl, BM_CLICK, 0, 0);
        return 0;
    }
    if (strVerb == L"get-check") {
        DWORD_PTR nState = 0;
        SendMessageTimeoutW(hwndControl, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &nState);
        Print(std::to_string(nState) + "\n");
        return 0;
    }
    if (strVerb == L"focus") {
        PostMessageW(hwndWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hwndControl), TRUE);
        return 0;
    }
    if (strVerb == L"rect") {
        RECT rect{};
        GetWindowRect(hwndControl, &rect);
        Print(std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
              " " + std::to_string(rect.bottom - rect.top) + "\n");
        return 0;
    }
    return -1;
}

bool KnownVerb(const std::wstring& strVerb)
{
    static const wchar_t* const s_aVerbs[] = {
        L"answer-box", L"read-box", L"box-buttons", L"no-box", L"wait-window", L"wait-gone", L"get-text",
        L"wait-text", L"set-text", L"click", L"get-check", L"focus", L"key", L"press", L"focused", L"close",
        L"syscommand", L"list", L"columns", L"select-row", L"dblclick-row", L"row-rect", L"controls", L"rect", L"screenshot", L"windows", L"open-system-menu", L"close-menus"};
    for (const wchar_t* pszVerb : s_aVerbs) {
        if (strVerb == pszVerb)
            return true;
    }
    return false;
}

int RunOne(int argc, wchar_t** argv)
{
    const std::wstring strVerb = argv[1];
    if (!KnownVerb(strVerb)) {
        Fail("unknown command " + Utf8(strVerb));
        return 2;
    }
    CArguments args(argc, argv);
    if (!args.Valid())
        return Fail("wrong options"), 2;
    CCommand command(args);
    if (!command.ResolveProcess())
        return Fail("no process with a window \"" + Utf8(args.Text(L"process")) + "\"");
    const int nResult = Run(strVerb, command);
    return nResult < 0 ? 2 : nResult;
}

bool ReadLine(std::string& strLine)
{
    strLine.clear();
    HANDLE hIn = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        char ch = 0;
        DWORD nRead = 0;
        if (!ReadFile(hIn, &ch, 1, &nRead, nullptr) || nRead == 0)
            return !strLine.empty();
        if (ch == '\n')
            return true;
        if (ch != '\r')
            strLine += ch;
    }
}

// A field of a served line: "\\", "\t", "\r" and "\n" stand for a backslash, a tab, CR and LF.
std::string Unescape(const std::string& strField)
{
    std::string strText;
    for (std::size_t i = 0; i < strField.size(); ++i) {
        if (strField[i] != '\\' || i + 1 == strField.size()) {
            strText += strField[i];
            continue;
        }
        const char ch = strField[++i];
        strText += ch == 't' ? '\t' : ch == 'r' ? '\r' : ch == 'n' ? '\n' : ch;
    }
    return strText;
}

// One command per line of standard input, its fields separated by tabs (and escaped as Unescape
// reads them); after each, the line "@zdriver-done <exit code>". A Wine start costs about a second,
// a served command milliseconds.
int Serve()
{
    std::string strLine;
    while (ReadLine(strLine)) {
        std::vector<std::wstring> aFields{L"zdriver"};
        std::size_t nStart = 0;
        for (;;) {
            const std::size_t nTab = strLine.find('\t', nStart);
            aFields.push_back(
                Wide(Unescape(strLine.substr(nStart, nTab == std::string::npos ? std::string::npos : nTab - nStart))));
            if (nTab == std::string::npos)
                break;
            nStart = nTab + 1;
        }
        std::vector<wchar_t*> aArgs;
        for (std::wstring& strField : aFields)
            aArgs.push_back(strField.data());
        const int nResult = aFields.size() < 2 || aFields[1].empty() ? 2 : RunOne(static_cast<int>(aArgs.size()), aArgs.data());
        Print("@zdriver-done " + std::to_string(nResult) + "\n");
    }
    return 0;
}

// One argument of a command line by the C run-time rules (the arguments of the tests hold no quote).
std::wstring Quoted(const std::wstring& strArg)
{
    if (!strArg.empty() && strArg.find_first_of(L" \t") == std::wstring::npos)
        return strArg;
    std::wstring strQuoted = L"\"" + strArg;
    // Backslashes before the closing quote would escape it.
    std::size_t nTrailing = 0;
    while (nTrailing < strArg.size() && strArg[strArg.size() - 1 - nTrailing] == L'\\')
        ++nTrailing;
    strQuoted.append(nTrailing, L'\\');
    return strQuoted + L"\"";
}

bool WindowStationVisible()
{
    USEROBJECTFLAGS flags{};
    DWORD dwNeeded = 0;
    return GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, &dwNeeded) &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

int RunInvisible(int argc, wchar_t** argv)
{
    if (argc < 4)
        return Fail("usage: zdriver run-invisible TIMEOUT_MS PROGRAM [ARG]..."), 2;
    const DWORD dwTimeout = static_cast<DWORD>(_wtoi(argv[2]));
    std::wstring strLine;
    for (int i = 3; i < argc; ++i)
        strLine += (strLine.empty() ? L"" : L" ") + Quoted(argv[i]);

    const wchar_t* const pszStation = L"ZarnellInvisible";
    HWINSTA hStation = CreateWindowStationW(pszStation, 0, WINSTA_ALL_ACCESS, nullptr);
    if (hStation == nullptr)
        return Fail("CreateWindowStation failed: " + std::to_string(GetLastError()));
    // A desktop is made on the station current to the caller.
    HWINSTA hOwn = GetProcessWindowStation();
    if (!SetProcessWindowStation(hStation))
        return Fail("SetProcessWindowStation failed: " + std::to_string(GetLastError()));
    HDESK hDesktop = CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    SetProcessWindowStation(hOwn);
    if (hDesktop == nullptr)
        return Fail("CreateDesktop failed: " + std::to_string(GetLastError()));

    std::wstring strDesktop = std::wstring(pszStation) + L"\\Default";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = strDesktop.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, strLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        return Fail("cannot start " + Utf8(strLine) + ": " + std::to_string(GetLastError()));
    CloseHandle(info.hThread);
    int nResult = 3;
    if (WaitForSingleObject(info.hProcess, dwTimeout) == WAIT_OBJECT_0) {
        DWORD dwCode = 0;
        GetExitCodeProcess(info.hProcess, &dwCode);
        nResult = static_cast<int>(dwCode);
    } else {
        Fail("the program outlasted " + std::to_string(dwTimeout) + " ms and was ended");
        TerminateProcess(info.hProcess, 3);
        WaitForSingleObject(info.hProcess, 5000);
    }
    CloseHandle(info.hProcess);
    CloseDesktop(hDesktop);
    CloseWindowStation(hStation);
    return nResult;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        Fail("usage: zdriver COMMAND [--option value]... (see the head of ZDriver.cpp)");
        return 2;
    }
    if (std::wstring(argv[1]) == L"serve")
        return Serve();
    if (std::wstring(argv[1]) == L"run-invisible")
        return RunInvisible(argc, argv);
    if (std::wstring(argv[1]) == L"desktop-visible") {
        Print(WindowStationVisible() ? "1\n" : "0\n");
        return 0;
    }
    return RunOne(argc, argv);
}
