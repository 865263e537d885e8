// IListView on a real list-view control: every operation is the list-view message of its name.
#pragma once

#include <windows.h>

#include "seam/ListView.h"

namespace win32 {

// The control is borrowed: nothing here destroys the window, so it must exist for as long as calls
// are made. No rows or columns are cached; each query asks the control again and so sees changes
// made by the user.
class CWin32ListView final : public IListView {
public:
    explicit CWin32ListView(HWND hwndList) : m_hwnd(hwndList) {}
    CWin32ListView(const CWin32ListView&) = delete;
    CWin32ListView& operator=(const CWin32ListView&) = delete;

    HWND Handle() const { return m_hwnd; }

    int InsertItem(const ListItem& item) override;
    bool SetItem(const ListItem& item) override;
    bool GetItem(ListItem& item) const override;
    int GetItemCount() const override;
    bool DeleteItem(int iItem) override;
    bool DeleteAllItems() override;
    unsigned GetItemState(int iItem, unsigned nMask) const override;
    bool SetItemState(int iItem, unsigned nState, unsigned nMask) override;
    int GetNextItem(int iStart, unsigned nFlags) const override;
    int InsertColumn(int iColumn, const std::string& strHeading, int nWidth) override;
    int GetColumnWidth(int iColumn) const override;
    bool SetColumnWidth(int iColumn, int nWidth) override;
    Colour GetTextColor() const override;
    Colour GetTextBkColor() const override;
    void SetExtendedStyle(unsigned nStyle) override;
    int GetStringWidth(const std::string& strText) const override;
    int GetWindowWidth() const override;
    int GetVerticalScrollBarWidth() const override;

private:
    // SendMessageW returns only after the control has handled the message, which is why callers
    // can pass pointers to local records and strings.
    LRESULT Send(UINT nMessage, WPARAM wParam, LPARAM lParam) const { return SendMessageW(m_hwnd, nMessage, wParam, lParam); }

    HWND m_hwnd;
};

}  // namespace win32
