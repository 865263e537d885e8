// A main dialog on the headless back-end, in a fresh folder with its own project file, and the
// scripts of what the user does in it and in the task editors it opens.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/MyZarnellDlg.h"
#include "ui/InsertDlg.h"
#include "tests/support/TestSupport.h"

namespace uitest {

// What a task editor showed when it opened.
struct EditorSeen {
    std::string strStartDir;
    std::string strDumpDir;
    std::string strFile;
    std::string strSearch1;
    std::string strSearch2;
    std::string strCode;
    int nActive = 0;
    std::string strHashShown;
};

using EditorScript = std::function<int(CInsertDlg&, CHeadlessWindow&)>;
using MainScript = std::function<void(CMyZarnellDlg&, CHeadlessWindow&)>;

class MainDialogTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The project file "t.ini": the settings below and then the given task sections.
    void WriteProject(const std::string& strTasks, const std::string& strName = "Иванов");
    std::string ProjectFile() const;
    const std::string& Dir() const { return m_pDir->Path(); }
    // The folder as the program reads it back as its current directory.
    const std::string& StartDir() const { return m_strStartDir; }

    // Runs the main dialog on "t.ini"; the body acts while the window is shown. The dialog's
    // result is returned (Cancel when the body did not end it).
    int RunMain(const MainScript& body);

    // Editor scripts, used in order by the editors that open.
    void OnNextEditor(EditorScript script) { m_editors.push_back(std::move(script)); }
    // Scripts: type into the editor's boxes and press OK; or leave it with Cancel.
    static EditorScript TypeAndOk(std::map<int, std::string> texts, int nActive = -1);
    static EditorScript CancelIt();

    std::vector<EditorSeen> m_aEditorsSeen;
    int m_nAboutRuns = 0;

private:
    std::unique_ptr<testsupport::CTempDir> m_pDir;
    std::unique_ptr<testsupport::CCurrentDir> m_pCurrent;
    std::deque<EditorScript> m_editors;
    MainScript m_main;
    std::string m_strStartDir;
};

// The rows of the task list as "n|cell0|cell1|cell2|cell3|cell4" with n the task number, and a
// leading "x" for a ticked row.
std::vector<std::string> Rows(CMyZarnellDlg& dlg, CHeadlessWindow& window);

}  // namespace uitest
