// The task list control: a report-view list whose rows each carry a record with the row's item
// data and task number, and whose selected rows are painted in colours of its own.
//
// It speaks list-view operations to a back-end (IListView). Until the dialog attaches the real
// control, an in-memory ListViewModel of its own serves, so the task list works the same in the
// unattended run and in tests.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "seam/ListView.h"

struct iLS_item {
    std::intptr_t lParam = 0;  // item data given with the row
    bool bParamSet = false;    // the item data was given
    int nTag = 0;              // the request's iImage: the task number
    std::size_t nSlot = 0;     // its place among the control's records
};

class CListCtrlStyled {
public:
    CListCtrlStyled();
    virtual ~CListCtrlStyled();
    CListCtrlStyled(const CListCtrlStyled&) = delete;
    CListCtrlStyled& operator=(const CListCtrlStyled&) = delete;

    // Binds the control to a list-view (the dialog's control 1021); null returns to the own model.
    // Rows of the model in use are not carried over.
    void Attach(IListView* pView);
    IListView& View() const { return *m_pView; }

    int InsertItem(const ListItem& item);
    bool SetItem(const ListItem& item);
    int InsertColumn(int iColumn, const std::string& strHeading, int nWidth = -1);
    int GetItemTag(int iItem) const;
    // The record of a row (the address the list-view item carries), null when there is none.
    iLS_item* GetItemRecord(int iItem) const;

    // The reflected NM_CUSTOMDRAW; returns the draw result code.
    unsigned OnCustomDraw(ListCustomDraw& draw);
    // WM_DESTROY: frees every record and empties the list.
    void OnDestroy();

    // Thin pass-throughs used by the task list operations.
    int GetItemCount() const { return m_pView->GetItemCount(); }
    int GetNextItem(int iStart, unsigned nFlags) const { return m_pView->GetNextItem(iStart, nFlags); }
    bool GetCheck(int iItem) const { return m_pView->GetCheck(iItem); }
    bool SetCheck(int iItem, bool bCheck) { return m_pView->SetCheck(iItem, bCheck); }
    // Removes the row and releases its record; a row the list-view keeps keeps its record.
    bool DeleteItem(int iItem);

    bool m_bSelected = false;
    Colour m_crSelBack;
    Colour m_crSelText;

private:
    void SetDrawColours(ListCustomDraw& draw) const;
    iLS_item* NewItemRecord();
    void ReleaseItemRecord(const iLS_item* pRecord);

    std::unique_ptr<IListView> m_pOwnModel;
    IListView* m_pView;
    // The records of the rows, owned here: a list-view item carries only the address (its item
    // data), so whatever happens to the rows, the control's end releases what is left. Each record
    // knows its slot, so that releasing one costs no search.
    std::vector<std::unique_ptr<iLS_item>> m_records;
};

// Records alive at the moment; tests use it to prove that every record is released.
long LiveItemRecords();
