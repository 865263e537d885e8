/*
 * Turns list requests into list-view messages and the replies back into seam types. Text crosses
 * as UTF-16, through platform::Wide going in and platform::Narrow coming out. InsertItem and
 * SetItem share ToRecord, while GetItem builds its own record because the control needs a buffer
 * to write into. The window and scroll bar widths are read from the window itself, not by message.
 */
#include "ui/win32/Win32ListView.h"

#include <commctrl.h>

#include <vector>

#include "platform/win32/WideText.h"

namespace win32 {

// Masks, state bits and styles are copied into the Win32 records as plain numbers, so a seam
// constant that differed would select the wrong field; the build stops instead.
static_assert(ListText == LVIF_TEXT && ListImage == LVIF_IMAGE && ListParam == LVIF_PARAM && ListState == LVIF_STATE,
              "item masks pass through unchanged");
static_assert(ListSelected == LVIS_SELECTED && ListStateImageMask == LVIS_STATEIMAGEMASK, "state bits pass through");
static_assert(kListNextSelected == LVNI_SELECTED, "LVNI_SELECTED passes through");
static_assert(ListExGridLines == LVS_EX_GRIDLINES && ListExCheckBoxes == LVS_EX_CHECKBOXES &&
                  ListExFullRowSelect == LVS_EX_FULLROWSELECT && ListExFlatScrollBars == LVS_EX_FLATSB,
              "extended styles pass through");

namespace {

// An LVITEMW for a request; the text lives in strText, which must outlive the record.
LVITEMW ToRecord(const ListItem& item, std::wstring& strText)
{
    LVITEMW record{};
    record.mask = item.mask;
    record.iItem = item.iItem;
    record.iSubItem = item.iSubItem;
    record.state = item.state;
    record.stateMask = item.stateMask;
    // Without LVIF_TEXT in the mask pszText stays null and strText is left untouched.
    if ((item.mask & LVIF_TEXT) != 0) {
        strText = platform::Wide(item.strText);
        record.pszText = strText.data();
    }
    record.lParam = item.lParam;
    record.iImage = item.iImage;
    return record;
}

}  // namespace

// Returns the index the row really got, which in a sorted list can differ from item.iItem, or -1
// on failure.
int CWin32ListView::InsertItem(const ListItem& item)
{
    std::wstring strText;
    LVITEMW record = ToRecord(item, strText);
    return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&record)));
}

bool CWin32ListView::SetItem(const ListItem& item)
{
    std::wstring strText;
    LVITEMW record = ToRecord(item, strText);
    return Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record)) != 0;
}

// On failure the caller's item is left unchanged. On success state, lParam and iImage are all
// overwritten, so one that the mask did not ask for comes back as 0; strText changes only when
// asked for.
bool CWin32ListView::GetItem(ListItem& item) const
{
    // The text is fetched into a buffer that grows until the whole text fits.
    std::vector<wchar_t> aBuffer((item.mask & LVIF_TEXT) != 0 ? 256 : 1, L'\0');
    for (;;) {
        LVITEMW record{};
        record.mask = item.mask;
        record.iItem = item.iItem;
        record.iSubItem = item.iSubItem;
        record.stateMask = item.stateMask;
        if ((item.mask & LVIF_TEXT) != 0) {
            record.pszText = aBuffer.data();
            record.cchTextMax = static_cast<int>(aBuffer.size());
        }
        if (Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)) == 0)
            return false;
        if ((item.mask & LVIF_TEXT) != 0) {
            // The control may point pszText at its own storage instead of filling the buffer; such
            // text was not cut, so the length test below applies only to our buffer.
            const wchar_t* pszText = record.pszText != nullptr ? record.pszText : L"";
            const std::wstring strText(pszText);
            // A full buffer may mean cut text: 255 characters plus the terminator fill 256, so the
            // fetch is repeated with 1024. Growth ends at 1048576 characters, where the text is
            // taken as it is.
            if (pszText == aBuffer.data() && strText.size() + 1 >= aBuffer.size() && aBuffer.size() < (1u << 20)) {
                aBuffer.assign(aBuffer.size() * 4, L'\0');
                continue;
            }
            item.strText = platform::Narrow(strText);
        }
        item.state = record.state;
        item.lParam = record.lParam;
        item.iImage = record.iImage;
        return true;
    }
}

int CWin32ListView::GetItemCount() const
{
    return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0));
}

// Later rows move up by one: after deleting row 2, the old row 3 is row 2. Delete several rows
// from the highest index down.
bool CWin32ListView::DeleteItem(int iItem)
{
    return Send(LVM_DELETEITEM, static_cast<WPARAM>(iItem), 0) != 0;
}

bool CWin32ListView::DeleteAllItems()
{
    return Send(LVM_DELETEALLITEMS, 0, 0) != 0;
}

unsigned CWin32ListView::GetItemState(int iItem, unsigned nMask) const
{
    return static_cast<unsigned>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(iItem), nMask));
}

// Only the bits in nMask change. An iItem of -1 applies the change to every row.
bool CWin32ListView::SetItemState(int iItem, unsigned nState, unsigned nMask)
{
    LVITEMW record{};
    record.state = nState;
    record.stateMask = nMask;
    return Send(LVM_SETITEMSTATE, static_cast<WPARAM>(iItem), reinterpret_cast<LPARAM>(&record)) != 0;
}

// The search begins after iStart, so -1 includes row 0; feeding each result back in walks the
// matches until -1 is returned.
int CWin32ListView::GetNextItem(int iStart, unsigned nFlags) const
{
    return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(iStart), MAKELPARAM(nFlags, 0)));
}

int CWin32ListView::InsertColumn(int iColumn, const std::string& strHeading, int nWidth)
{
    std::wstring strText = platform::Wide(strHeading);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.pszText = strText.data();
    // A width of -1 leaves LVCF_WIDTH out of the mask, so the control chooses the width itself.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    return static_cast<int>(Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(iColumn), reinterpret_cast<LPARAM>(&column)));
}

int CWin32ListView::GetColumnWidth(int iColumn) const
{
    return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(iColumn), 0));
}

bool CWin32ListView::SetColumnWidth(int iColumn, int nWidth)
{
    return Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(iColumn), MAKELPARAM(nWidth, 0)) != 0;
}

Colour CWin32ListView::GetTextColor() const
{
    return static_cast<Colour>(Send(LVM_GETTEXTCOLOR, 0, 0));
}

Colour CWin32ListView::GetTextBkColor() const
{
    return static_cast<Colour>(Send(LVM_GETTEXTBKCOLOR, 0, 0));
}

void CWin32ListView::SetExtendedStyle(unsigned nStyle)
{
    // A zero wParam means no style mask: nStyle replaces the whole extended style, and bits
    // missing from it are switched off.
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(nStyle));
}

// Measures in the control's current font and adds no cell padding, so a column sized to fit needs
// extra room.
int CWin32ListView::GetStringWidth(const std::string& strText) const
{
    const std::wstring strWide = platform::Wide(strText);
    return static_cast<int>(Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(strWide.c_str())));
}

// This is the outer width, borders included: edges at 100 and 420 give 320.
int CWin32ListView::GetWindowWidth() const
{
    RECT rect{};
    GetWindowRect(m_hwnd, &rect);
    return rect.right - rect.left;
}

int CWin32ListView::GetVerticalScrollBarWidth() const
{
    // The list-view shows and hides its scroll bars as rows come and go, through the window style.
    return (GetWindowLongW(m_hwnd, GWL_STYLE) & WS_VSCROLL) != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
}

}  // namespace win32
