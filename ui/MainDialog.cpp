// The main dialog's window: its data exchange, its buttons, the task list's columns, and the small
// handlers (browse buttons, OK, Cancel, the log viewer, the About box).
#include <cstddef>

#include "ui/MyZarnellDlg.h"
#include "platform/Codepage.h"
#include "platform/Platform.h"
#include "base/TextValues.h"

DataBindings CMyZarnellDlg::GetBindings()
{
    // A password read from its environment variable is not the box's to change, nor to show.
    m_strPasswordShown = "(из переменной " + c_pasw_env + ")";
    return {
        DataBinding::Text(IDC_PATH_EXE, c_path_exe),
        DataBinding::Text(IDC_PATH_1CD, c_path_1cd),
        DataBinding::Text(IDC_PATH_MOD, c_path_mod),
        DataBinding::Text(IDC_NAME, c_name),
        c_pasw_env.empty() ? DataBinding::Text(IDC_PASW, c_pasw) : DataBinding::Shown(IDC_PASW, m_strPasswordShown),
        DataBinding::Text(IDC_CMDLINE, m_strCmdLine),
        DataBinding::Check(IDC_CHECK_DUMP, b_dump),
        DataBinding::Text(IDC_ELAPSED, m_strElapsed),
        DataBinding::Check(IDC_CHECK_INSERT, b_insert),
        DataBinding::Check(IDC_CHECK_LOAD, b_load),
        DataBinding::Check(IDC_CHECK_CHECK, b_check),
        DataBinding::Check(IDC_CHECK_UPDATE, b_update),
        DataBinding::Text(IDC_PATH_CFG, c_path_cfg),
        DataBinding::Check(IDC_CHECK_LOADCF, b_loadcf),
        DataBinding::Text(IDC_EXTENSION, c_extension),
    };
}

std::vector<int> CMyZarnellDlg::ListControls() const
{
    // AttachListView, OnListNotify and OnListCustomDraw test for this same id; a further list
    // would need a branch in each of them.
    return {IDC_LIST_TASKS};
}

void CMyZarnellDlg::AttachListView(int nCtrlId, IListView* pView)
{
    // Null: the control is going away; the list object releases its rows' records while they
    // still exist and returns to its own model.
    if (nCtrlId == IDC_LIST_TASKS)
        m_listTasks.Attach(pView);
}

bool CMyZarnellDlg::OnCommand(int nCtrlId, int nNotifyCode)
{
    // Box 1009 sends change notifications; they mean nothing here.
    if (nCtrlId == IDC_CMDLINE)
        return true;
    if (nNotifyCode != kNotifyClicked)
        return false;
    // The pauses of the operations behind the buttons last what they say only with a fine timer.
    const platform::CFineTimer fineTimer;
    switch (nCtrlId) {
    case kIdOk:
        OnOK();
        return true;
    case kIdCancel:
        OnCancel();
        return true;
    case IDC_BUT_PATH_EXE:
    case IDC_BUT_PATH_1CD:
    case IDC_BUT_PATH_CFG:
        BrowseFile(nCtrlId);
        return true;
    case IDC_BUT_PATH_MOD:
        BrowseFolder();
        return true;
    case IDC_BUT_VIEW_LOG:
        ViewLog();
        return true;
    case IDC_BUT_OPEN_CONFIG:
        OpenConfigForCheck();
        return true;
    case IDC_BUT_DUMP:
        JobDump();
        return true;
    case IDC_BUT_LOAD:
        JobLoadFiles();
        return true;
    case IDC_BUT_CHECK:
        JobCheckModules();
        return true;
    case IDC_BUT_UPDATE:
        JobUpdateDbCfg();
        return true;
    case IDC_BUT_INSERT:
        JobInsert();
        return true;
    case IDC_BUT_LOADCF:
        JobLoadCf();
        return true;
    case IDC_BUT_ROLLBACK_INSERT:
        RollbackInsertions();
        return true;
    case IDC_BUT_RESTORE_1CD:
        RestoreInfobaseCopy();
        return true;
    case IDC_BUT_ROLLBACK_CFG:
        RollbackConfig();
        return true;
    case IDC_BUT_COPY_1CD:
        CopyInfobase();
        return true;
    case IDC_BUT_RUN_ALL:
        RunAll();
        return true;
    case IDC_BUT_PREVIEW:
        OnPreviewButton();
        return true;
    case IDC_BUT_BATCH:
        MakeBatchFile();
        return true;
    case IDC_BUT_TEST_ROLLBACK:
        TestRollbackCfg();
        return true;
    case IDC_BUT_ADD:
        OnAddTask();
        return true;
    case IDC_BUT_EDIT:
        OnEditTask();
        return true;
    case IDC_BUT_COPY:
        OnCopyTask();
        return true;
    case IDC_BUT_DEL:
        OnDeleteTask();
        return true;
    default:
        return false;
    }
}

void CMyZarnellDlg::OnOK()
{
    // The project is saved before the base class closes the dialog. A Yes in OnCancel comes
    // through here as well, so both ways out save alike.
    SaveProject(true);
    CDialogBase::OnOK();
}

void CMyZarnellDlg::OnCancel()
{
    // No closes without saving. Any answer other than Yes or No reaches the default branch and the
    // dialog stays open.
    switch (AfxMessageBox("Сохранить данные?", MsgYesNoCancel | MsgIconQuestion)) {
    case ResultYes:
        OnOK();
        break;
    case ResultNo:
        CDialogBase::OnCancel();
        break;
    default:
        break;
    }
}

bool CMyZarnellDlg::OnSysCommand(unsigned nId)
{
    // Windows uses the low four bits of a system command id internally, so they are masked off
    // before the comparison. An id of 0x0013 is therefore compared as 0x0010, and kIdmAboutBox
    // itself must have these bits clear to match at all.
    if ((nId & 0xFFF0u) != kIdmAboutBox)
        return false;
    ShowAboutBox();
    return true;
}

int CMyZarnellDlg::OnListNotify(int nCtrlId, int nCode, int nItem)
{
    if (nCtrlId != IDC_LIST_TASKS)
        return 0;
    if (nCode == kListDblClick)
        return OnDblclkTaskList(nItem);
    if (nCode == kListColumnClick)
        return OnColumnClickTaskList();
    return 0;
}

unsigned CMyZarnellDlg::OnListCustomDraw(int nCtrlId, ListCustomDraw& draw)
{
    if (nCtrlId != IDC_LIST_TASKS)
        return DrawDoDefault;
    return m_listTasks.OnCustomDraw(draw);
}

void CMyZarnellDlg::SetupTaskList()
{
    IListView& view = m_listTasks.View();
    view.SetExtendedStyle(ListExGridLines | ListExCheckBoxes | ListExFullRowSelect | ListExFlatScrollBars);
    // The untitled last column is as wide as "000", and the rest is divided into nine units: two
    // for each of the four text columns and one for the status. With a window 930 wide and "000"
    // taking 30, a unit is 100 and the widths add up to 930. The integer division can leave up to
    // eight pixels over.
    const int nLast = view.GetStringWidth("000");
    const int nUnit = (view.GetWindowWidth() - nLast) / 9;
    m_listTasks.InsertColumn(0, "  Файл ", 2 * nUnit);
    m_listTasks.InsertColumn(1, "  Строка 1 ", 2 * nUnit);
    m_listTasks.InsertColumn(2, "  Вставка  ", 2 * nUnit);
    m_listTasks.InsertColumn(3, "  Строка 2 ", 2 * nUnit);
    m_listTasks.InsertColumn(4, "Статус", nUnit);
    m_listTasks.InsertColumn(5, "", nLast);
    m_listTasks.m_crSelBack = Rgb(160, 210, 210);
    m_listTasks.m_crSelText = Rgb(0, 0, 0);
}

void CMyZarnellDlg::ViewLog()
{
    SaveProject(true);
    // Back to the start folder as far as it goes; the names used are full paths.
    static_cast<void>(platform::SetCurrentDirectory(m_strStartDir));
    Ui().ShellOpen(m_strLogFile);
}

void CMyZarnellDlg::BrowseFile(int nButton)
{
    struct Target {
        const char* pszFilter;
        const char* pszEnding;
        std::string* pMember;
        bool bPlaceholder;
    };
    UpdateData(true);
    Target target{"1cv8.exe|*.exe||", ".EXE", &c_path_exe, true};
    if (nButton == IDC_BUT_PATH_1CD)
        target = {"1cv8.1cd|*.1cd||", ".1CD", &c_path_1cd, true};
    else if (nButton == IDC_BUT_PATH_CFG && Trim(c_extension).empty())
        target = {"1cv8.cf|*.cf||", ".CF", &c_path_cfg, false};
    else if (nButton == IDC_BUT_PATH_CFG)
        // Job 0 loads an extension from its own file, a .cfe.
        target = {"1cv8.cfe|*.cfe||", ".CFE", &c_path_cfg, false};

    const std::string strKept = Trim(*target.pMember);

    FileDialogRequest request;
    request.strFilter = target.pszFilter;
    request.nFileBuffer = 260;
    std::string strChosen;
    Ui().ChooseFile(request, strChosen);
    strChosen = Trim(strChosen);
    *target.pMember = platform::EndsWithNoCase(strChosen, target.pszEnding) ? strChosen : strKept;

    static_cast<void>(platform::SetCurrentDirectory(m_strStartDir));
    SaveProject(false);
    if (target.bPlaceholder && target.pMember->empty())
        *target.pMember = kRequiredField;
    UpdateData(false);
}

void CMyZarnellDlg::BrowseFolder()
{
    std::string strPath;
    if (!Ui().ChooseFolder("Choose a folder", strPath))
        return;
    if (!strPath.empty())
        c_path_mod = strPath;
    SaveProject(false);
    UpdateData(false);
    static_cast<void>(platform::SetCurrentDirectory(m_strStartDir));
}

void CMyZarnellDlg::ShowAboutBox()
{
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
}
