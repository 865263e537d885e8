// Reading and steering a list-view control of another process.
//
// The list-view messages that carry a pointer (LVITEM, LVCOLUMN, RECT) are not marshalled between
// processes, so their records live in memory allocated inside the owning process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zdriver {

struct ListRow {
    bool bChecked = false;
    bool bSelected = false;
    std::vector<std::wstring> aCells;
};

struct ListColumn {
    int nWidth = 0;
    std::wstring strHeading;
};

class CRemoteListView {
public:
    explicit CRemoteListView(HWND hwndList);
    ~CRemoteListView();
    CRemoteListView(const CRemoteListView&) = delete;
    CRemoteListView& operator=(const CRemoteListView&) = delete;

    bool IsOpen() const { return m_pRemote != nullptr; }
    int ItemCount() const;
    std::vector<ListColumn> Columns() const;
    std::vector<ListRow> Rows() const;
    // Selects row nRow alone (every other row loses its selection) and gives it the focus state.
    bool SelectOnly(int nRow) const;
    // The row's rectangle in the list's client coordinates.
    bool ItemRect(int nRow, RECT& rect) const;

private:
    static constexpr std::size_t kTextChars = 1024;
    bool Write(std::size_t nOffset, const void* pData, std::size_t nBytes) const;
    bool Read(std::size_t nOffset, void* pData, std::size_t nBytes) const;
    LRESULT Send(UINT nMessage, WPARAM wParam, LPARAM lParam) const;
    char* RemoteAt(std::size_t nOffset) const { return static_cast<char*>(m_pRemote) + nOffset; }

    HWND m_hwnd;
    HANDLE m_hProcess = nullptr;
    void* m_pRemote = nullptr;  // one record followed by a text buffer
};

}  // namespace zdriver
