// The portable base of every dialog: the main dialog, the task editor and the About box.
//
// A dialog is a plain object. Its window, when it has one, is attached by the back-end for the
// time of a modal run; without a window the data exchange is an empty step, which is how the
// unattended run and the hidden task editor work.
#pragma once

#include "seam/WindowSeam.h"

class IListView;
struct ListCustomDraw;

class CDialogBase {
public:
    explicit CDialogBase(int nTemplateId) : m_nTemplateId(nTemplateId) {}
    virtual ~CDialogBase() = default;
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    int TemplateId() const { return m_nTemplateId; }

    // Runs the dialog modally (through the services in use) and returns its result.
    int DoModal() { return Ui().RunModal(*this); }

    // bSaveAndValidate true: take the controls' values; false: show the members. No-op without window.
    void UpdateData(bool bSaveAndValidate = true)
    {
        if (m_pWindow != nullptr)
            m_pWindow->Exchange(GetBindings(), bSaveAndValidate);
    }
    void EndDialog(int nResult)
    {
        if (m_pWindow != nullptr)
            m_pWindow->End(nResult);
    }
    void RedrawControl(int nCtrlId)
    {
        if (m_pWindow != nullptr)
            m_pWindow->RedrawNow(nCtrlId);
    }
    void SetWindowText(const std::string& strCaption)
    {
        if (m_pWindow != nullptr)
            m_pWindow->SetCaption(strCaption);
    }
    bool HasWindow() const { return m_pWindow != nullptr; }

    // ---- called by the back-end ----
    void AttachWindow(IDialogWindow* pWindow) { m_pWindow = pWindow; }
    // The list-view controls of the template that the dialog binds to its list objects; called
    // after AttachWindow and before OnInitDialog, with the list-view for each id of ListControls().
    virtual std::vector<int> ListControls() const { return {}; }
    virtual void AttachListView(int /*nCtrlId*/, IListView* /*pView*/) {}

    // The data exchange list, in exchange order.
    virtual DataBindings GetBindings() { return {}; }

    // Window initialisation; the base shows the members. The result says whether the default
    // focus handling applies.
    virtual bool OnInitDialog()
    {
        UpdateData(false);
        return true;
    }
    // A command from a control (button click, edit notification). True when handled.
    virtual bool OnCommand(int /*nCtrlId*/, int /*nNotifyCode*/) { return false; }
    // OK (button 1, Enter): take the values and end with OK.
    virtual void OnOK()
    {
        UpdateData(true);
        EndDialog(ResultOk);
    }
    // Cancel (button 2, Esc, the close box).
    virtual void OnCancel() { EndDialog(ResultCancel); }
    // A system-menu command; true when handled (otherwise the default handling applies).
    virtual bool OnSysCommand(unsigned /*nId*/) { return false; }
    // A list-view notification (double-click with the clicked row, or a column click); the
    // result code of the handler.
    virtual int OnListNotify(int /*nCtrlId*/, int /*nCode*/, int /*nItem*/) { return 0; }
    // The custom draw of a list control of ListControls(), reflected to the list object that paints
    // it; returns the draw result code (0: the list-view's default drawing).
    virtual unsigned OnListCustomDraw(int /*nCtrlId*/, ListCustomDraw& /*draw*/) { return 0; }

private:
    int m_nTemplateId;
    IDialogWindow* m_pWindow = nullptr;
};

// The OK and Cancel buttons of every dialog.
constexpr int kIdOk = 1;      // IDOK
constexpr int kIdCancel = 2;  // IDCANCEL
// Edit-control notification: focus left the control.
constexpr int kNotifyKillFocus = 0x0200;  // EN_KILLFOCUS
// Button notification: clicked.
constexpr int kNotifyClicked = 0;         // BN_CLICKED
// List notifications forwarded to OnListNotify.
constexpr int kListDblClick = -3;         // NM_DBLCLK
constexpr int kListColumnClick = -108;    // LVN_COLUMNCLICK
// System-menu command of the About entry.
constexpr unsigned kIdmAboutBox = 0x0010;
