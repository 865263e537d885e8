// An in-memory list-view in report view, with the semantics of the Windows control for the
// operations of IListView: rows with cells, item data, state bits (selection, check-box image),
// columns with widths. Used by CListCtrlStyled without a window, by the headless back-end and by tests.
#pragma once

#include <string>
#include <vector>

#include "seam/ListView.h"

class ListViewModel : public IListView {
public:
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
    Colour GetTextColor() const override { return m_crText; }
    Colour GetTextBkColor() const override { return m_crTextBk; }
    void SetExtendedStyle(unsigned nStyle) override { m_nExtendedStyle = nStyle; }
    int GetStringWidth(const std::string& strText) const override;
    int GetWindowWidth() const override { return m_nWindowWidth; }
    // The bar shows once the rows are more than fit (SetVisibleRows; without it, all fit).
    int GetVerticalScrollBarWidth() const override;

    // ---- for tests ----
    std::string GetItemText(int iItem, int iSubItem) const;
    std::string GetColumnHeading(int iColumn) const;
    int GetColumnCount() const { return static_cast<int>(m_aColumns.size()); }
    unsigned GetExtendedStyle() const { return m_nExtendedStyle; }
    void SetWindowWidth(int nWidth) { m_nWindowWidth = nWidth; }
    void SetCharWidth(int nWidth) { m_nCharWidth = nWidth; }
    void SetColours(Colour crText, Colour crTextBk) { m_crText = crText; m_crTextBk = crTextBk; }
    // How many rows fit below the headings (-1: any number), and the width of the vertical scroll bar.
    void SetVisibleRows(int nRows, int nScrollBarWidth = 17)
    {
        m_nVisibleRows = nRows;
        m_nScrollBarWidth = nScrollBarWidth;
    }

private:
    struct Row {
        std::vector<std::string> aCells;
        unsigned nState = 0;
        std::intptr_t lParam = 0;
        int iImage = 0;
    };
    struct Column {
        std::string strHeading;
        int nWidth = 0;
    };
    std::vector<Row> m_aRows;
    std::vector<Column> m_aColumns;
    unsigned m_nExtendedStyle = 0;
    int m_nWindowWidth = 666;  // control 1021 (333 dialog units) at the 8-point "MS Shell Dlg"
    int m_nCharWidth = 6;
    int m_nVisibleRows = -1;
    int m_nScrollBarWidth = 17;
    Colour m_crText = 0x00000000;
    Colour m_crTextBk = 0x00FFFFFF;
};
