/*
 * Plays the user's part in the main dialog without a screen. SetUp makes a fresh folder the
 * current directory and installs one handler for modal dialogs, which chooses its action by
 * template id: the main dialog runs the body given to RunMain, a task editor takes the next script
 * from a queue, and the about box is counted. A test therefore writes the project file and queues
 * its editor scripts first, then calls RunMain, and reads the list with Rows inside the body,
 * while the dialog exists. TearDown reports scripts that no editor used.
 */
#include "tests/ui/UiFixture.h"

#include "platform/Platform.h"
#include "ui/resource.h"

namespace uitest {

void MainDialogTest::SetUp()
{
    HeadlessTest::SetUp();
    m_pDir = std::make_unique<testsupport::CTempDir>("ui");
    m_pCurrent = std::make_unique<testsupport::CCurrentDir>(m_pDir->Path());
    // Read back after the change of directory, so tests compare with the spelling the platform
    // reports.
    m_strStartDir = platform::GetCurrentDirectory();
    // A static member outlives the dialog, so a value left by one test would reach the next.
    CMyZarnellDlg::s_nCopyMax = 0;
    // The lambda holds this, so it sees m_main and m_editors as they are when a dialog opens, not
    // as they were in SetUp.
    m_ui.m_onModal = [this](CDialogBase& dialog, CHeadlessWindow& window) -> int {
        switch (dialog.TemplateId()) {
        case IDD_ZARNELL_DIALOG:
            if (m_main)
                m_main(static_cast<CMyZarnellDlg&>(dialog), window);
            return ResultCancel;
        case IDD_INSERT_DIALOG: {
            auto& editor = static_cast<CInsertDlg&>(dialog);
            // Recorded before the script runs, so the entry holds what the editor opened with and
            // not what the script typed.
            m_aEditorsSeen.push_back({editor.m_strStartDir, editor.m_strDumpDir, editor.m_strFile, editor.m_strSearch1,
                                      editor.m_strSearch2, editor.m_strCode, editor.m_bActive, window.m_texts[IDC_INS_HASH]});
            if (m_editors.empty()) {
                ADD_FAILURE() << "an editor opened that the test did not expect";
                return ResultCancel;
            }
            // Taken off the queue before it runs, so an editor opened from within the script gets
            // the next one.
            EditorScript script = std::move(m_editors.front());
            m_editors.pop_front();
            return script(editor, window);
        }
        case IDD_ABOUTBOX:
            ++m_nAboutRuns;
            return ResultOk;
        default:
            ADD_FAILURE() << "unexpected dialog " << dialog.TemplateId();
            return ResultCancel;
        }
    };
}

void MainDialogTest::TearDown()
{
    EXPECT_TRUE(m_editors.empty()) << m_editors.size() << " scripted editors did not open";
    // Undone in the reverse order of SetUp: Windows does not remove a folder that is still a
    // current directory.
    m_pCurrent.reset();
    m_pDir.reset();
    HeadlessTest::TearDown();
}

void MainDialogTest::WriteProject(const std::string& strTasks, const std::string& strName)
{
    // The task text lands after the blank line that closes [values], so it has to bring its own
    // section headers.
    testsupport::WriteBytes(m_pDir->File("t.ini"),
                            "[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\nc_path_exe=C:\\1c\\1cv8.exe\r\n"
                            "c_path_1cd=C:\\base\\1Cv8.1CD\r\nc_path_mod=" + m_pDir->File("dump") +
                                "\r\nc_path_cfg=\r\nc_name=" + strName +
                                "\r\nc_pasw=\r\nb_dump=0\r\nb_insert=0\r\nb_load=0\r\nb_check=0\r\n"
                                "b_update=0\r\nb_loadcf=0\r\n\r\n" + strTasks);
}

std::string MainDialogTest::ProjectFile() const
{
    return testsupport::ReadBytes(m_pDir->File("t.ini"));
}

int MainDialogTest::RunMain(const MainScript& body)
{
    m_main = body;
    CMyZarnellDlg dlg;
    dlg.m_strProjectFile = "t.ini";
    const int nResult = dlg.DoModal();
    // The body may refer to locals of the test, so it is not kept after the run.
    m_main = nullptr;
    return nResult;
}

EditorScript MainDialogTest::TypeAndOk(std::map<int, std::string> texts, int nActive)
{
    return [texts, nActive](CInsertDlg& editor, CHeadlessWindow& window) {
        for (const auto& text : texts)
            window.m_texts[text.first] = text.second;
        // A negative value leaves the check box as the editor set it.
        if (nActive >= 0)
            window.m_checks[IDC_INS_ACTIVE] = nActive;
        editor.OnCommand(1, kNotifyClicked);
        return ResultCancel;  // unused: OK has ended the dialog
    };
}

EditorScript MainDialogTest::CancelIt()
{
    return [](CInsertDlg&, CHeadlessWindow&) { return ResultCancel; };
}

std::vector<std::string> Rows(CMyZarnellDlg& dlg, CHeadlessWindow& window)
{
    ListViewModel& list = window.List(IDC_LIST_TASKS);
    std::vector<std::string> aRows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        // A ticked row with tag 3 starts as "x3", an unticked one as "3"; the five cells follow.
        std::string strRow = (list.GetCheck(i) ? "x" : "") + std::to_string(dlg.m_listTasks.GetItemTag(i));
        for (int c = 0; c < 5; ++c)
            strRow += "|" + list.GetItemText(i, c);
        aRows.push_back(strRow);
    }
    return aRows;
}

}  // namespace uitest
