#include "seam/ListCtrlStyled.h"

#include <atomic>
#include <vector>

#include "seam/ListViewModel.h"
#include "seam/WindowSeam.h"

namespace {

std::atomic<long> g_nLiveRecords{0};

// The selection colours of a standard Windows theme, for a list built before any window services
// exist (the main dialog object is constructed before the back-end starts).
constexpr Colour kDefaultSelBack = Rgb(0, 120, 215);
constexpr Colour kDefaultSelText = Rgb(255, 255, 255);

}  // namespace

long LiveItemRecords()
{
    return g_nLiveRecords;
}

CListCtrlStyled::CListCtrlStyled()
    : m_crSelBack(HasUi() ? Ui().SystemColour(kColourHighlight) : kDefaultSelBack),
      m_crSelText(HasUi() ? Ui().SystemColour(kColourHighlightText) : kDefaultSelText),
      m_pOwnModel(std::make_unique<ListViewModel>()),
      m_pView(m_pOwnModel.get())
{
}

CListCtrlStyled::~CListCtrlStyled()
{
    // An attached list-view frees its records when its window is destroyed; the own model has
    // no window, so its rows are released here.
    if (m_pView == m_pOwnModel.get())
        OnDestroy();
    g_nLiveRecords -= static_cast<long>(m_records.size());
}

iLS_item* CListCtrlStyled::NewItemRecord()
{
    m_records.push_back(std::make_unique<iLS_item>());
    iLS_item* pRecord = m_records.back().get();
    pRecord->nSlot = m_records.size() - 1;
    ++g_nLiveRecords;
    return pRecord;
}

void CListCtrlStyled::ReleaseItemRecord(const iLS_item* pRecord)
{
    // Every row gets its item data from InsertItem, so a row's item data is null or a record of
    // this control's; the slot check keeps a record from being released twice.
    if (pRecord == nullptr || pRecord->nSlot >= m_records.size() || m_records[pRecord->nSlot].get() != pRecord)
        return;
    const std::size_t nSlot = pRecord->nSlot;
    if (nSlot + 1 != m_records.size()) {
        m_records[nSlot] = std::move(m_records.back());
        m_records[nSlot]->nSlot = nSlot;
    }
    m_records.pop_back();
    --g_nLiveRecords;
}

void CListCtrlStyled::Attach(IListView* pView)
{
    IListView* pNew = pView != nullptr ? pView : m_pOwnModel.get();
    if (pNew == m_pView)
        return;
    // The rows do not move to the new list-view; their records are released before the switch,
    // as the destroy handling of the list-view being left would.
    OnDestroy();
    m_pView = pNew;
}

int CListCtrlStyled::InsertItem(const ListItem& item)
{
    iLS_item* pRecord = NewItemRecord();
    if (item.mask & ListParam) {
        pRecord->lParam = item.lParam;
        pRecord->bParamSet = true;
        pRecord->nTag = item.iImage;
    }
    ListItem request = item;
    request.mask |= ListParam;
    request.lParam = reinterpret_cast<std::intptr_t>(pRecord);
    const int nIndex = m_pView->InsertItem(request);
    // A row that was not inserted cannot carry its record: release it now.
    if (nIndex < 0)
        ReleaseItemRecord(pRecord);
    return nIndex;
}

bool CListCtrlStyled::SetItem(const ListItem& item)
{
    if (!(item.mask & ListParam))
        return m_pView->SetItem(item);
    if (iLS_item* pRecord = GetItemRecord(item.iItem)) {
        pRecord->lParam = item.lParam;
        pRecord->bParamSet = true;
    }
    ListItem request = item;
    request.mask &= ~static_cast<unsigned>(ListParam);
    return m_pView->SetItem(request);
}

int CListCtrlStyled::InsertColumn(int iColumn, const std::string& strHeading, int nWidth)
{
    return m_pView->InsertColumn(iColumn, strHeading, nWidth);
}

bool CListCtrlStyled::DeleteItem(int iItem)
{
    const iLS_item* pRecord = GetItemRecord(iItem);
    if (!m_pView->DeleteItem(iItem))
        return false;
    ReleaseItemRecord(pRecord);
    return true;
}

iLS_item* CListCtrlStyled::GetItemRecord(int iItem) const
{
    ListItem item;
    item.mask = ListParam;
    item.iItem = iItem;
    if (!m_pView->GetItem(item))
        return nullptr;
    return reinterpret_cast<iLS_item*>(item.lParam);
}

int CListCtrlStyled::GetItemTag(int iItem) const
{
    const iLS_item* pRecord = GetItemRecord(iItem);
    return (pRecord != nullptr && pRecord->bParamSet) ? pRecord->nTag : 0;
}

unsigned CListCtrlStyled::OnCustomDraw(ListCustomDraw& draw)
{
    const int nRow = static_cast<int>(draw.dwItemSpec);
    switch (draw.dwDrawStage) {
    case DrawPrePaint:
        return DrawNotifyItemDraw;
    case DrawItemPrePaint: {
        unsigned nResult = DrawNotifySubItemDraw;
        m_bSelected = (m_pView->GetItemState(nRow, ListSelected) & ListSelected) != 0;
        if (m_bSelected) {
            // Painted as unselected by the list-view, in our colours; selected again afterwards.
            m_pView->SetItemState(nRow, 0, ListSelected);
            nResult |= DrawNotifyPostPaint;
        }
        SetDrawColours(draw);
        return nResult;
    }
    case DrawSubItem | DrawItemPrePaint:
        SetDrawColours(draw);
        return DrawDoDefault;
    case DrawItemPostPaint:
        if (m_bSelected) {
            m_bSelected = false;
            m_pView->SetItemState(nRow, ListSelected, ListSelected);
        }
        return DrawDoDefault;
    default:
        return DrawDoDefault;
    }
}

void CListCtrlStyled::SetDrawColours(ListCustomDraw& draw) const
{
    if (m_bSelected) {
        // A list-view may paint from the notification's own item state rather than the row's (Wine
        // does, in its highlight colours while the list has the focus): the row is unselected there too.
        draw.uItemState &= ~kDrawItemSelected;
        draw.clrText = m_crSelText;
        draw.clrTextBk = m_crSelBack;
    } else {
        draw.clrText = m_pView->GetTextColor();
        draw.clrTextBk = m_pView->GetTextBkColor();
    }
}

void CListCtrlStyled::OnDestroy()
{
    // Every record is taken first and the rows go in one step: deleting them one by one from the
    // front moves all the rows after each one, which makes the teardown of a long list quadratic.
    const int nCount = m_pView->GetItemCount();
    std::vector<iLS_item*> aRecords;
    aRecords.reserve(static_cast<std::size_t>(nCount > 0 ? nCount : 0));
    for (int i = 0; i < nCount; ++i)
        aRecords.push_back(GetItemRecord(i));
    m_pView->DeleteAllItems();
    for (const iLS_item* pRecord : aRecords)
        ReleaseItemRecord(pRecord);
}
