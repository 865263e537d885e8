/*
 * Reads columns, rows and rectangles from a list view in another process, and sets its selection,
 * through message records placed in memory allocated inside that process. A request that carries a
 * pointer writes its record at offset 0, sends the message with the remote address and, where an
 * answer is expected, reads it back. Such requests share the one record and the text buffer behind
 * it, so each must finish before the next begins.
 */
#include "tests/gui/driver/RemoteListView.h"

#include <commctrl.h>

#include "tests/gui/driver/DriverWindows.h"

namespace zdriver {

namespace {
// This is also the offset of the text buffer, so a larger record would run into the text. The
// whole block is 256 + 1024 * 2 = 2304 bytes.
constexpr std::size_t kRecordBytes = 256;  // room for LVITEMW, LVCOLUMNW or RECT
}

CRemoteListView::CRemoteListView(HWND hwndList) : m_hwnd(hwndList)
{
    // The three rights cover allocating and freeing, reading, and writing. If opening or
    // allocating fails, m_pRemote stays null and IsOpen returns false.
    m_hProcess = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, ProcessOf(hwndList));
    if (m_hProcess != nullptr)
        m_pRemote = VirtualAllocEx(m_hProcess, nullptr, kRecordBytes + kTextChars * sizeof(wchar_t),
                                   MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

CRemoteListView::~CRemoteListView()
{
    // The memory must go first, while the process handle is still open. MEM_RELEASE requires a
    // size of 0.
    if (m_pRemote != nullptr)
        VirtualFreeEx(m_hProcess, m_pRemote, 0, MEM_RELEASE);
    if (m_hProcess != nullptr)
        CloseHandle(m_hProcess);
}

bool CRemoteListView::Write(std::size_t nOffset, const void* pData, std::size_t nBytes) const
{
    SIZE_T nDone = 0;
    return WriteProcessMemory(m_hProcess, RemoteAt(nOffset), pData, nBytes, &nDone) && nDone == nBytes;
}

bool CRemoteListView::Read(std::size_t nOffset, void* pData, std::size_t nBytes) const
{
    SIZE_T nDone = 0;
    return ReadProcessMemory(m_hProcess, RemoteAt(nOffset), pData, nBytes, &nDone) && nDone == nBytes;
}

LRESULT CRemoteListView::Send(UINT nMessage, WPARAM wParam, LPARAM lParam) const
{
    DWORD_PTR nResult = 0;
    // A hung or slow list gives -1 instead of blocking the driver. ItemCount passes it on, and the
    // loop in Rows then runs zero times.
    if (!SendMessageTimeoutW(m_hwnd, nMessage, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &nResult))
        return -1;
    return static_cast<LRESULT>(nResult);
}

int CRemoteListView::ItemCount() const
{
    return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0));
}

std::vector<ListColumn> CRemoteListView::Columns() const
{
    std::vector<ListColumn> aColumns;
    if (!IsOpen())
        return aColumns;
    for (int iColumn = 0;; ++iColumn) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = reinterpret_cast<LPWSTR>(RemoteAt(kRecordBytes));
        column.cchTextMax = static_cast<int>(kTextChars);
        // Ending the remote text at its first character keeps a previous column's heading from
        // being read as this one's.
        const wchar_t chNothing = 0;
        if (!Write(0, &column, sizeof column) || !Write(kRecordBytes, &chNothing, sizeof chNothing))
            break;
        // There is no count to ask for: the first index without a column answers 0 and ends the
        // loop.
        if (Send(LVM_GETCOLUMNW, static_cast<WPARAM>(iColumn), reinterpret_cast<LPARAM>(RemoteAt(0))) <= 0)
            break;
        std::wstring strText(kTextChars, L'\0');
        if (!Read(0, &column, sizeof column) || !Read(kRecordBytes, strText.data(), kTextChars * sizeof(wchar_t)))
            break;
        // The whole buffer was copied, so the heading is cut at its terminator, or at kTextChars
        // if there is none.
        strText.resize(wcsnlen(strText.c_str(), kTextChars));
        aColumns.push_back({column.cx, strText});
    }
    return aColumns;
}

std::vector<ListRow> CRemoteListView::Rows() const
{
    std::vector<ListRow> aRows;
    if (!IsOpen())
        return aRows;
    const int nColumns = static_cast<int>(Columns().size());
    const int nItems = ItemCount();
    for (int iItem = 0; iItem < nItems; ++iItem) {
        ListRow row;
        const LRESULT nState = Send(LVM_GETITEMSTATE, static_cast<WPARAM>(iItem), LVIS_STATEIMAGEMASK | LVIS_SELECTED);
        // The state image index sits in bits 12 to 15, and a list with check boxes uses 1 for
        // clear and 2 for checked: 0x2000 >> 12 is 2.
        row.bChecked = ((nState & LVIS_STATEIMAGEMASK) >> 12) == 2;
        row.bSelected = (nState & LVIS_SELECTED) != 0;
        for (int iSubItem = 0; iSubItem < nColumns; ++iSubItem) {
            LVITEMW item{};
            item.iSubItem = iSubItem;
            item.pszText = reinterpret_cast<LPWSTR>(RemoteAt(kRecordBytes));
            item.cchTextMax = static_cast<int>(kTextChars);
            // Stays empty when the write fails or the cell has no text, and is still added below,
            // so that cell positions keep matching the columns.
            std::wstring strText;
            if (Write(0, &item, sizeof item)) {
                const LRESULT nLength =
                    Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(iItem), reinterpret_cast<LPARAM>(RemoteAt(0)));
                if (nLength > 0) {
                    strText.assign(static_cast<std::size_t>(nLength), L'\0');
                    Read(kRecordBytes, strText.data(), static_cast<std::size_t>(nLength) * sizeof(wchar_t));
                }
            }
            row.aCells.push_back(strText);
        }
        aRows.push_back(row);
    }
    return aRows;
}

bool CRemoteListView::SelectOnly(int nRow) const
{
    if (!IsOpen())
        return false;
    LVITEMW item{};
    // stateMask names the bits to change and state gives their new values. Item index -1 addresses
    // every row, so this clears them all before the one row is set.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    if (!Write(0, &item, sizeof item) || Send(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(RemoteAt(0))) == 0)
        return false;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    return Write(0, &item, sizeof item) &&
           Send(LVM_SETITEMSTATE, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(RemoteAt(0))) != 0;
}

bool CRemoteListView::ItemRect(int nRow, RECT& rect) const
{
    if (!IsOpen())
        return false;
    // The rectangle is both request and answer: the list reads the wanted part from its left
    // field, then overwrites all four fields.
    rect = RECT{LVIR_BOUNDS, 0, 0, 0};
    return Write(0, &rect, sizeof rect) &&
           Send(LVM_GETITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(RemoteAt(0))) > 0 &&
           Read(0, &rect, sizeof rect);
}

}  // namespace zdriver
