// The list-view operations that CListCtrlStyled speaks, and their two back-ends: the real
// list-view control (ui/win32) and ListViewModel, an in-memory model with the same semantics
// (seam/ListViewModel.h), used without a window and in tests.
//
// Field names and flag values follow the Windows list-view (LVITEM, LVIF_*, LVIS_*, CDDS_*, CDRF_*),
// under names of our own so that this header and <windows.h> can meet.
#pragma once

#include <cstdint>
#include <string>

using Colour = std::uint32_t;  // 0x00BBGGRR, as COLORREF
constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

enum ListItemMask : unsigned {
    ListText = 0x0001,   // LVIF_TEXT
    ListImage = 0x0002,  // LVIF_IMAGE
    ListParam = 0x0004,  // LVIF_PARAM
    ListState = 0x0008,  // LVIF_STATE
};

enum ListItemStateBits : unsigned {
    ListSelected = 0x0002,        // LVIS_SELECTED
    ListStateImageMask = 0xF000,  // LVIS_STATEIMAGEMASK: 1 << 12 unticked, 2 << 12 ticked
};

constexpr unsigned kListNextSelected = 0x0002;  // LVNI_SELECTED

// LVS_EX_* used by the task list.
enum ListExtendedStyle : unsigned {
    ListExGridLines = 0x00000001,
    ListExCheckBoxes = 0x00000004,
    ListExFullRowSelect = 0x00000020,
    ListExFlatScrollBars = 0x00000100,
};

// One item request or answer, as LVITEM.
struct ListItem {
    unsigned mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    unsigned state = 0;
    unsigned stateMask = 0;
    std::string strText;
    std::intptr_t lParam = 0;
    int iImage = 0;
};

// Custom-draw stages and results, as CDDS_* and CDRF_*.
enum CustomDrawStage : unsigned {
    DrawPrePaint = 0x00000001,
    DrawPostPaint = 0x00000002,
    DrawItem = 0x00010000,
    DrawItemPrePaint = 0x00010001,
    DrawItemPostPaint = 0x00010002,
    DrawSubItem = 0x00020000,
};
enum CustomDrawResult : unsigned {
    DrawDoDefault = 0x00000000,
    DrawNotifyPostPaint = 0x00000010,
    DrawNotifyItemDraw = 0x00000020,
    DrawNotifySubItemDraw = 0x00000020,  // the same bit as CDRF_NOTIFYITEMDRAW, as in the API
};

// Item state bits of a custom-draw notification, as CDIS_*.
constexpr unsigned kDrawItemSelected = 0x0001;  // CDIS_SELECTED

// What a custom-draw notification carries, as the parts of NMLVCUSTOMDRAW that are used.
struct ListCustomDraw {
    unsigned dwDrawStage = 0;
    std::uintptr_t dwItemSpec = 0;  // row
    unsigned uItemState = 0;        // CDIS_* bits
    int iSubItem = 0;
    Colour clrText = 0;
    Colour clrTextBk = 0;
};

// A list-view control in report view.
class IListView {
public:
    virtual ~IListView() = default;

    // LVM_INSERTITEM: the new row's index, or -1.
    virtual int InsertItem(const ListItem& item) = 0;
    // LVM_SETITEM: the fields of the mask (text of a sub-item, item data, state).
    virtual bool SetItem(const ListItem& item) = 0;
    // LVM_GETITEM: fills the fields of item.mask for item.iItem / item.iSubItem.
    virtual bool GetItem(ListItem& item) const = 0;
    virtual int GetItemCount() const = 0;
    virtual bool DeleteItem(int iItem) = 0;
    virtual bool DeleteAllItems() = 0;
    virtual unsigned GetItemState(int iItem, unsigned nMask) const = 0;
    virtual bool SetItemState(int iItem, unsigned nState, unsigned nMask) = 0;
    // LVM_GETNEXTITEM from iStart (-1: from the top) with LVNI_* flags; -1 when none.
    virtual int GetNextItem(int iStart, unsigned nFlags) const = 0;
    // LVM_INSERTCOLUMN, left-aligned; nWidth -1: no width given. Index or -1.
    virtual int InsertColumn(int iColumn, const std::string& strHeading, int nWidth) = 0;
    virtual int GetColumnWidth(int iColumn) const = 0;
    // LVM_SETCOLUMNWIDTH.
    virtual bool SetColumnWidth(int iColumn, int nWidth) = 0;
    virtual Colour GetTextColor() const = 0;
    virtual Colour GetTextBkColor() const = 0;
    virtual void SetExtendedStyle(unsigned nStyle) = 0;
    // Pixel width of a text in the list's font, and of the list window.
    virtual int GetStringWidth(const std::string& strText) const = 0;
    virtual int GetWindowWidth() const = 0;
    // The width the vertical scroll bar takes from the rows while it shows; 0 while it does not.
    virtual int GetVerticalScrollBarWidth() const = 0;

    // The check box of a row (the state image), as CListCtrl::GetCheck / SetCheck.
    bool GetCheck(int iItem) const { return ((GetItemState(iItem, ListStateImageMask) >> 12) - 1) == 1; }
    bool SetCheck(int iItem, bool bCheck) { return SetItemState(iItem, (bCheck ? 2u : 1u) << 12, ListStateImageMask); }
};
