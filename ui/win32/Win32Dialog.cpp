#include "ui/win32/Win32Dialog.h"

#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <memory>
#include <vector>

#include "seam/DialogBase.h"
#include "seam/ListView.h"
#include "ui/resource.h"
#include "ui/win32/MainWindowChrome.h"
#include "ui/win32/Win32ListView.h"
#include "platform/win32/WideText.h"
#include "ui/win32/Win32Ui.h"

namespace win32 {

// The codes are handed to the dialogs unconverted, so a difference between the two sets of
// constants must stop the build; otherwise handlers would react to the wrong event.
static_assert(kNotifyKillFocus == EN_KILLFOCUS && kNotifyClicked == BN_CLICKED, "notification codes pass through");
static_assert(kListDblClick == static_cast<int>(NM_DBLCLK) && kListColumnClick == static_cast<int>(LVN_COLUMNCLICK),
              "list notification codes pass through");
static_assert(DrawPrePaint == CDDS_PREPAINT && DrawItemPrePaint == CDDS_ITEMPREPAINT &&
                  DrawItemPostPaint == CDDS_ITEMPOSTPAINT && DrawSubItem == CDDS_SUBITEM,
              "draw stages pass through");
static_assert(DrawNotifyItemDraw == CDRF_NOTIFYITEMDRAW && DrawNotifyPostPaint == CDRF_NOTIFYPOSTPAINT &&
                  DrawNotifySubItemDraw == CDRF_NOTIFYSUBITEMDRAW && DrawDoDefault == CDRF_DODEFAULT,
              "draw results pass through");
static_assert(kDrawItemSelected == CDIS_SELECTED, "draw item state bits pass through");

namespace {

// The controls of a shown dialog.
class CWin32DialogWindow final : public IDialogWindow {
public:
    explicit CWin32DialogWindow(HWND hwnd) : m_hwnd(hwnd) {}
    CWin32DialogWindow(const CWin32DialogWindow&) = delete;
    CWin32DialogWindow& operator=(const CWin32DialogWindow&) = delete;

    void Exchange(const DataBindings& bindings, bool bTake) override
    {
        for (const DataBinding& binding : bindings) {
            // A control that is gone (the window is being destroyed) neither gives nor takes.
            HWND hwndControl = GetDlgItem(m_hwnd, binding.nCtrlId);
            if (hwndControl == nullptr)
                continue;
            if (binding.kind == DataBinding::Kind::Shown) {
                if (bTake)
                    continue;
                // What the box says must be read, not hidden behind a password's dots, and it
                // must not be typed over.
                SendMessageW(hwndControl, EM_SETPASSWORDCHAR, 0, 0);
                SendMessageW(hwndControl, EM_SETREADONLY, TRUE, 0);
                ShowText(hwndControl, platform::Wide(*binding.pText));
                InvalidateRect(hwndControl, nullptr, TRUE);
            } else if (binding.kind == DataBinding::Kind::Text) {
                if (bTake)
                    *binding.pText = platform::Narrow(TextOf(hwndControl));
                else
                    ShowText(hwndControl, platform::Wide(*binding.pText));
            } else if (bTake) {
                *binding.pValue = static_cast<int>(SendMessageW(hwndControl, BM_GETCHECK, 0, 0));
            } else {
                if (*binding.pValue < 0 || *binding.pValue > 2)
                    *binding.pValue = 0;
                SendMessageW(hwndControl, BM_SETCHECK, static_cast<WPARAM>(*binding.pValue), 0);
            }
        }
    }

    void RedrawNow(int nCtrlId) override
    {
        // RDW_UPDATENOW paints before the call returns. A job that runs inside a handler keeps the
        // message loop waiting, so a mere invalidation would show up only after it.
        if (HWND hwndControl = GetDlgItem(m_hwnd, nCtrlId))
            RedrawWindow(hwndControl, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }

    void SetCaption(const std::string& strCaption) override { SetWindowTextW(m_hwnd, platform::Wide(strCaption).c_str()); }

    // EndDialog only marks the dialog as ended; the window goes away after the dialog procedure
    // returns, so the calling handler still runs to its end.
    void End(int nResult) override { EndDialog(m_hwnd, nResult); }

private:
    static std::wstring TextOf(HWND hwnd)
    {
        // The length leaves out the closing null, so a text of 5 characters needs a buffer of 6.
        std::wstring strText(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
        // Cut to the number of characters really copied, which drops the null; a failed read gives
        // 0 and so an empty text.
        strText.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, strText.data(), static_cast<int>(strText.size()))));
        return strText;
    }

    // Sets a text only when it differs, so that showing the members does not make boxes flicker
    // or lose their caret.
    static void ShowText(HWND hwnd, const std::wstring& strText)
    {
        if (TextOf(hwnd) != strText)
            SetWindowTextW(hwnd, strText.c_str());
    }

    HWND m_hwnd;
};

// Everything one modal run owns; it lives on the stack of RunModalDialog.
struct ModalRun {
    explicit ModalRun(CDialogBase& dialogToRun) : dialog(dialogToRun) {}

    CDialogBase& dialog;
    HWND hwnd = nullptr;
    // Made in InitDialog, because the window handle does not exist earlier.
    std::unique_ptr<CWin32DialogWindow> pWindow;
    // The views must outlive the controls, whose WM_DESTROY makes the dialog let go of them. Each
    // sits on the heap, so the address given to the dialog stays valid when the vector grows.
    std::vector<std::pair<int, std::unique_ptr<CWin32ListView>>> aLists;
    // Stays null for every dialog but the main one, so its users test it first.
    std::unique_ptr<CMainWindowChrome> pChrome;

    bool IsList(int nCtrlId) const
    {
        // A list is entered only after it has been attached, so notifications sent during the
        // attachment are not forwarded.
        for (const auto& list : aLists) {
            if (list.first == nCtrlId && list.second)
                return true;
        }
        return false;
    }
};

// Takes the text of an exception that was stopped at a callback. It goes to the debugger output
// only; the dialog carries on.
void ReportEscapedFailure(const char* pszWhat)
{
    OutputDebugStringA("Zarnell: a window handler failed: ");
    OutputDebugStringA(pszWhat);
    OutputDebugStringA("\n");
}

// A list control of the dialog going away: the dialog's list object lets go of it first, freeing
// its row records while the rows still exist.
LRESULT CALLBACK ListSubclassProc(HWND hwnd, UINT nMessage, WPARAM wParam, LPARAM lParam, UINT_PTR nCtrlId,
                                  DWORD_PTR pRunData)
{
    if (nMessage == WM_DESTROY) {
        auto* pRun = reinterpret_cast<ModalRun*>(pRunData);
        // Windows calls this procedure, and an exception must not travel through its frames.
        try {
            pRun->dialog.AttachListView(static_cast<int>(nCtrlId), nullptr);
        } catch (const std::exception& error) {
            ReportEscapedFailure(error.what());
        } catch (...) {
            ReportEscapedFailure("unknown");
        }
        // The subclass has to be removed before the window is gone. The message still goes on to
        // the control below.
        RemoveWindowSubclass(hwnd, ListSubclassProc, nCtrlId);
    }
    return DefSubclassProc(hwnd, nMessage, wParam, lParam);
}

// Modal dialogs appear centred on their owner, or on the work area when they have none, unless
// their initialisation placed them itself.
void CentreWindow(HWND hwnd)
{
    RECT rectWindow{};
    GetWindowRect(hwnd, &rectWindow);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT rectAround = monitor.rcWork;
    HWND hwndOwner = GetWindow(hwnd, GW_OWNER);
    // A hidden or minimised owner gives no useful place on the screen, so the work area is kept.
    if (hwndOwner != nullptr && IsWindowVisible(hwndOwner) && !IsIconic(hwndOwner))
        GetWindowRect(hwndOwner, &rectAround);
    const int nWidth = rectWindow.right - rectWindow.left;
    const int nHeight = rectWindow.bottom - rectWindow.top;
    int x = (rectAround.left + rectAround.right - nWidth) / 2;
    int y = (rectAround.top + rectAround.bottom - nHeight) / 2;
    // Right and bottom are corrected before left and top, so a window too large for the work area
    // keeps its upper left corner visible. With a work area from 0 to 1000 and a width of 1200, x
    // goes from -100 to -200 and then to 0.
    if (x + nWidth > monitor.rcWork.right)
        x = monitor.rcWork.right - nWidth;
    if (y + nHeight > monitor.rcWork.bottom)
        y = monitor.rcWork.bottom - nHeight;
    if (x < monitor.rcWork.left)
        x = monitor.rcWork.left;
    if (y < monitor.rcWork.top)
        y = monitor.rcWork.top;
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR InitDialog(ModalRun& run)
{
    // Attached before OnInitDialog, whose base part already shows the members through it.
    run.pWindow = std::make_unique<CWin32DialogWindow>(run.hwnd);
    run.dialog.AttachWindow(run.pWindow.get());
    for (int nCtrlId : run.dialog.ListControls()) {
        HWND hwndList = GetDlgItem(run.hwnd, nCtrlId);
        if (hwndList == nullptr)
            continue;
        auto pView = std::make_unique<CWin32ListView>(hwndList);
        // The subclass keeps the address of the run, which stays valid because the run lies on the
        // stack of RunModalDialog until the window is destroyed.
        SetWindowSubclass(hwndList, ListSubclassProc, static_cast<UINT_PTR>(nCtrlId), reinterpret_cast<DWORD_PTR>(&run));
        run.dialog.AttachListView(nCtrlId, pView.get());
        // Only the pointer moves; the view stays where the dialog was told it is.
        run.aLists.emplace_back(nCtrlId, std::move(pView));
    }
    // Made before OnInitDialog, which in a batch run does not return until the pipeline is
    // through.
    if (run.dialog.TemplateId() == IDD_ZARNELL_DIALOG)
        run.pChrome = std::make_unique<CMainWindowChrome>(run.hwnd);

    RECT rectBefore{};
    // The position is noted before and after the initialisation, to tell whether the dialog moved
    // itself.
    GetWindowRect(run.hwnd, &rectBefore);
    const bool bDefaultFocus = run.dialog.OnInitDialog();
    RECT rectAfter{};
    GetWindowRect(run.hwnd, &rectAfter);
    // Only the upper left corner is compared, so a dialog that merely resized itself is still
    // centred. One that is already visible stays put.
    if (IsWindow(run.hwnd) && !IsWindowVisible(run.hwnd) && rectBefore.left == rectAfter.left &&
        rectBefore.top == rectAfter.top)
        CentreWindow(run.hwnd);
    // TRUE lets Windows give the focus to the default control; FALSE keeps the focus that the
    // dialog has set.
    return bDefaultFocus ? TRUE : FALSE;
}

INT_PTR Notify(ModalRun& run, const NMHDR& header)
{
    const int nCtrlId = static_cast<int>(header.idFrom);
    if (!run.IsList(nCtrlId))
        return FALSE;
    LRESULT nResult = 0;
    switch (header.code) {
    case NM_CUSTOMDRAW: {
        // The list reads its answer from this same record, so the const has to go for the new
        // state and colours to be written back.
        auto& record = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
        ListCustomDraw draw;
        draw.dwDrawStage = record.nmcd.dwDrawStage;
        draw.dwItemSpec = record.nmcd.dwItemSpec;
        draw.uItemState = record.nmcd.uItemState;
        draw.iSubItem = record.iSubItem;
        draw.clrText = record.clrText;
        draw.clrTextBk = record.clrTextBk;
        nResult = static_cast<LRESULT>(run.dialog.OnListCustomDraw(nCtrlId, draw));
        record.nmcd.uItemState = draw.uItemState;
        record.clrText = draw.clrText;
        record.clrTextBk = draw.clrTextBk;
        break;
    }
    // The row is -1 when the click hit none, and it is passed on like that.
    case NM_DBLCLK:
        nResult = run.dialog.OnListNotify(nCtrlId, static_cast<int>(NM_DBLCLK),
                                          reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
        break;
    case LVN_COLUMNCLICK:
        nResult = run.dialog.OnListNotify(nCtrlId, static_cast<int>(LVN_COLUMNCLICK),
                                          reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        break;
    default:
        return FALSE;
    }
    // The TRUE below only says that the message was handled; the result itself travels in this
    // slot. It is written last because messages handled during the calls above, such as those of a
    // nested draw, may write the slot too.
    SetWindowLongPtrW(run.hwnd, DWLP_MSGRESULT, nResult);
    return TRUE;
}

INT_PTR Dispatch(ModalRun& run, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_INITDIALOG:
        return InitDialog(run);
    case WM_COMMAND: {
        const int nCtrlId = LOWORD(wParam);
        // The dialog is asked first, even about OK and Cancel, so it can replace the standard
        // handling by returning true.
        if (!run.dialog.OnCommand(nCtrlId, HIWORD(wParam))) {
            // The Enter key, Esc and the close box arrive as IDOK and IDCANCEL.
            if (nCtrlId == IDOK)
                run.dialog.OnOK();
            else if (nCtrlId == IDCANCEL)
                run.dialog.OnCancel();
            else
                return FALSE;
        }
        return TRUE;
    }
    case WM_NOTIFY:
        return Notify(run, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_SYSCOMMAND:
        // Windows uses the low four bits itself, so they are masked off; the About command 16
        // (0x10) passes unchanged. FALSE leaves moving, closing and the like to the default
        // handling.
        return run.dialog.OnSysCommand(static_cast<unsigned>(wParam & 0xFFF0)) ? TRUE : FALSE;
    case WM_PAINT:
        return run.pChrome && run.pChrome->PaintMinimised() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
        // One of the messages whose result a dialog procedure returns directly.
        return run.pChrome ? reinterpret_cast<INT_PTR>(run.pChrome->DragIcon()) : FALSE;
    case WM_SETCURSOR:
        // With no wait in progress Windows picks the cursor as usual.
        if (!WaitCursorShown())
            return FALSE;
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // A result of TRUE stops further cursor handling, which could replace the wait cursor.
        SetWindowLongPtrW(run.hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    ModalRun* pRun = nullptr;
    if (nMessage == WM_INITDIALOG) {
        pRun = reinterpret_cast<ModalRun*>(lParam);
        // Set before the dispatch, since InitDialog looks up the controls through it.
        pRun->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    } else {
        pRun = reinterpret_cast<ModalRun*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when the slot is still 0;
    // they get the default handling.
    if (pRun == nullptr)
        return FALSE;
    try {
        return Dispatch(*pRun, nMessage, wParam, lParam);
    } catch (const std::exception& error) {
        ReportEscapedFailure(error.what());
    } catch (...) {
        ReportEscapedFailure("unknown");
    }
    // After a failed handler the message counts as not handled.
    return FALSE;
}

}  // namespace

int RunModalDialog(CDialogBase& dialog)
{
    ModalRun run(dialog);
    // The owner is this thread's active window: the main dialog when it opens another, null when
    // there is none. If the window cannot be created the result is -1, which the caller receives
    // as it is.
    const INT_PTR nResult = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialog.TemplateId()),
                                            GetActiveWindow(), DialogProc, reinterpret_cast<LPARAM>(&run));
    // The list controls have let go at their WM_DESTROY.
    dialog.AttachWindow(nullptr);
    return static_cast<int>(nResult);
}

}  // namespace win32
