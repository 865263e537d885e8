// The keyboard and the task list as a user meets them: real key presses (the driver's "press" puts
// them into Wine's input queue, as the X server's keyboard events go, so the dialog manager and the
// controls see them with their key state), the focus read back after each one, and the pixels of
// the list's pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gui/GuiFixture.h"

namespace gui {
namespace {

constexpr const char* kTab = "9";
constexpr const char* kEnter = "13";
constexpr const char* kEnd = "35";
constexpr const char* kDigitOne = "49";

constexpr unsigned kHorizontalScrollBar = 0x00100000;  // WS_HSCROLL
constexpr unsigned kVerticalScrollBar = 0x00200000;    // WS_VSCROLL

const std::string kSelectionColour = "160,210,210";

// Tasks 1 to nCount, each with a module file name and nothing else.
std::string Tasks(int nCount)
{
    std::string strFile = "[file]\r\n";
    std::string strCheck = "[check]\r\n";
    for (int i = 1; i <= nCount; ++i) {
        strFile += std::to_string(i) + "=Модуль" + std::to_string(i) + ".txt\r\n";
        strCheck += std::to_string(i) + "=1\r\n";
    }
    return strFile + "\r\n" + strCheck;
}

class KeyboardGui : public ZarnellGui {
protected:
    // A real key press into the window that has the focus of the window's thread.
    void Press(const std::string& strWindow, const char* pszKey, bool bShift = false)
    {
        std::vector<std::string> args{"press", "--window", strWindow, "--vk", pszKey};
        if (bShift)
            args.push_back("--shift");
        Do(args);
    }
    int Focused(const std::string& strWindow) { return Id(Do({"focused", "--window", strWindow})); }
    // The focused control once it is nCtrlId (or whichever has it at the deadline).
    int FocusIs(const std::string& strWindow, int nCtrlId)
    {
        return Id(Try({"focused", "--window", strWindow, "--is", std::to_string(nCtrlId)}).strOutput);
    }
    static int Id(const std::string& strText)
    {
        const std::vector<int> aNumbers = Numbers(strText);
        return aNumbers.empty() ? 0 : aNumbers.front();
    }
    // The rows of the task list once there are nCount of them (polled: a click is posted).
    std::size_t WaitRows(std::size_t nCount)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::size_t nRows = Rows().size();
        while (nRows != nCount && std::chrono::steady_clock::now() < end)
            nRows = Rows().size();
        return nRows;
    }
    // Tab, then the control that has the focus once it has left nFrom.
    int TabFrom(const std::string& strWindow, int nFrom)
    {
        Press(strWindow, kTab);
        return Id(Do({"focused", "--window", strWindow, "--not", std::to_string(nFrom)}));
    }
    // The style of a control, from the driver's list of the window's controls.
    unsigned Style(const std::string& strWindow, int nCtrlId)
    {
        for (const std::string& strLine : SplitLines(Do({"controls", "--window", strWindow}))) {
            const std::vector<std::string> aFields = SplitTabs(strLine);
            if (aFields.size() > 3 && aFields[0] == std::to_string(nCtrlId))
                return static_cast<unsigned>(std::stoul(aFields[3], nullptr, 16));
        }
        ADD_FAILURE() << "no control " << nCtrlId << " in " << strWindow;
        return 0;
    }
    std::vector<int> ColumnWidths()
    {
        std::vector<int> aWidths;
        for (const std::string& strLine : SplitLines(Do({"columns", "--window", MainCaption(), "--id", "1021"})))
            aWidths.push_back(std::stoi(SplitTabs(strLine).at(0)));
        return aWidths;
    }
};

// Both ways the issue was met: Enter in the user name box, and Enter on a selected task row. Every
// job is switched on and the Designer records each call, so a pipeline started by Enter would
// leave its traces: calls, an emptied dump folder, a run log.
TEST_F(KeyboardGui, EnterInTheUserBoxOrOnARowIsOkAndStartsNoJob)
{
    std::filesystem::create_directories(Path("_Modules"));
    const std::string strModule = "\xEF\xBB\xBFПроцедура А()\r\nКонецПроцедуры\r\n";
    WriteBytes(Path("_Modules/ОбщийМодуль.Модуль1.Модуль.txt"), strModule);
    std::string strProject = ProjectText(WinDir() + "\\_Modules", Tasks(3));
    strProject.replace(strProject.find("C:\\1c\\bin\\1cv8.exe"), 18, DesignerStubExe());
    for (const char* pszSwitch : {"b_dump=0", "b_load=0", "b_check=0", "b_update=0"})
        strProject.replace(strProject.find(pszSwitch), 8, std::string(pszSwitch, 7) + "1");
    WriteCp1251("gui_enter.ini", strProject);

    struct Case {
        const char* pszWhere;
        int nFocus;
    };
    for (const Case& test : {Case{"the user box", 1006}, Case{"a selected row", 1021}}) {
        SCOPED_TRACE(test.pszWhere);
        Start({"gui_enter.ini"}, "gui_enter.ini");
        Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});
        if (test.nFocus == 1021)
            Do({"select-row", "--window", MainCaption(), "--id", "1021", "--row", "1"});
        Do({"set-text", "--window", MainCaption(), "--id", "1006", "--text", std::string("Петров ") + test.pszWhere});
        Do({"focus", "--window", MainCaption(), "--id", std::to_string(test.nFocus)});
        ASSERT_EQ(test.nFocus, FocusIs(MainCaption(), test.nFocus));
        Shot(MainCaption(), test.nFocus == 1006 ? "main-window-enter-in-user-box" : "main-window-enter-on-row");

        Press(MainCaption(), kEnter);
        // OK: the dialog closes at once, without a question, and saves what was typed.
        EXPECT_EQ(0, WaitExit());
        EXPECT_TRUE(Contains(ReadCp1251("gui_enter.ini"), std::string("c_name=Петров ") + test.pszWhere + "\r\n"))
            << ReadCp1251("gui_enter.ini");
        EXPECT_FALSE(Exists(Path("stub-calls.txt"))) << ReadBytes(Path("stub-calls.txt"));
        EXPECT_FALSE(Exists(Path("_Modules/stub-calls.txt")));
        EXPECT_EQ(strModule, ReadBytes(Path("_Modules/ОбщийМодуль.Модуль1.Модуль.txt"))) << "the dump folder is untouched";
        EXPECT_FALSE(Exists(Path("Zarnell.txt"))) << "no run log: no pipeline ran";
    }
}

TEST_F(KeyboardGui, TabWalksTheMainDialogInScreenOrder)
{
    WriteCp1251("gui_tab.ini", ProjectText(WinDir() + "\\_Modules", Tasks(2)));
    Start({"gui_tab.ini"}, "gui_tab.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});

    // Row by row from the top, each row from the left; the Add, Edit, Copy, Del column beside the
    // list comes right after it. After the last control the walk starts again at the first.
    const std::vector<int> aOrder{1001, 1000, 1003, 1002, 1005, 1004, 1035, 1019, 1039, 1006, 1007, 1008,
                                  1036, 1037, 1038, 1010, 1011, 1033, 1022, 1023, 1027, 1021, 1024,
                                  1030, 1025, 1026, 1013, 1014, 1029, 1015, 1016, 1017, 1018, 1028,
                                  1020, 1012, 1009, 1040, 1,    1034, 1031, 2,    1001};
    EXPECT_EQ(aOrder.front(), Focused(MainCaption())) << "the first control has the focus at the start";
    std::vector<int> aWalked{Focused(MainCaption())};
    for (std::size_t i = 1; i < aOrder.size(); ++i)
        aWalked.push_back(TabFrom(MainCaption(), aWalked.back()));
    EXPECT_EQ(aOrder, aWalked);

    // Shift+Tab walks back.
    Press(MainCaption(), kTab, true);
    EXPECT_EQ(2, Id(Do({"focused", "--window", MainCaption(), "--not", "1001"})));

    Do({"click", "--window", MainCaption(), "--id", "1"});
    EXPECT_EQ(0, WaitExit());
}

TEST_F(KeyboardGui, EditorTakesEnterAsANewLineInItsBoxesAndTabFollowsTheScreen)
{
    WriteCp1251("gui_editkeys.ini", ProjectText(WinDir() + "\\_Modules", ""));
    Start({"gui_editkeys.ini"}, "gui_editkeys.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});
    Do({"click", "--window", MainCaption(), "--id", "1024"});
    Do({"wait-window", "--window", kEditor});

    const std::vector<int> aOrder{1023, 1022, 1029, 1024, 1031, 1026, 1025, 1028, 1032, 1030, 1033, 1, 1015, 2, 1023};
    EXPECT_EQ(aOrder.front(), Focused(kEditor));
    std::vector<int> aWalked{Focused(kEditor)};
    for (std::size_t i = 1; i < aOrder.size(); ++i)
        aWalked.push_back(TabFrom(kEditor, aWalked.back()));
    EXPECT_EQ(aOrder, aWalked);

    // Enter at the end of each multi-line box starts a new line there; the editor stays open.
    struct Case {
        int nCtrlId;
        const char* pszText;
    };
    const Case aBoxes[] = {{1024, "Процедура А()"}, {1026, "Сообщить(1);"}, {1025, "КонецПроцедуры"}};
    for (const Case& box : aBoxes) {
        const std::string strId = std::to_string(box.nCtrlId);
        Do({"set-text", "--window", kEditor, "--id", strId, "--text", box.pszText});
        Do({"focus", "--window", kEditor, "--id", strId});
        ASSERT_EQ(box.nCtrlId, FocusIs(kEditor, box.nCtrlId));
        Press(kEditor, kEnd);
        Press(kEditor, kEnter);
        Press(kEditor, kDigitOne);
        const std::string strWanted = std::string(box.pszText) + "\r\n1";
        EXPECT_EQ(strWanted, Do({"wait-text", "--window", kEditor, "--id", strId, "--text", strWanted})) << strId;
        Do({"wait-window", "--window", kEditor});
    }
    Do({"set-text", "--window", kEditor, "--id", "1022", "--text", "Модуль.txt"});
    Shot(kEditor, "editor-new-lines-by-enter");

    // Enter in the file name box is OK: the editor closes without a question and the lines are stored.
    Do({"focus", "--window", kEditor, "--id", "1022"});
    ASSERT_EQ(1022, FocusIs(kEditor, 1022));
    Press(kEditor, kEnter);
    Do({"wait-gone", "--window", kEditor});
    Do({"no-box", "--caption", "Zarnell"});
    const std::string strFile = ReadCp1251("gui_editkeys.ini");
    EXPECT_TRUE(Contains(strFile, "[file]\r\n1=Модуль.txt\r\n")) << strFile;
    EXPECT_TRUE(Contains(strFile, "[str1]\r\n1=Процедура А()®1\r\n")) << strFile;
    EXPECT_TRUE(Contains(strFile, "[insert]\r\n1=Сообщить(1);®1\r\n")) << strFile;
    EXPECT_TRUE(Contains(strFile, "[str2]\r\n1=КонецПроцедуры®1\r\n")) << strFile;

    Do({"click", "--window", MainCaption(), "--id", "1"});
    EXPECT_EQ(0, WaitExit());
}

// Ten rows bring the vertical scroll bar, and no horizontal one; a selected row has the list's
// selection colours whether the list has the focus or not; the other rows keep the window's.
TEST_F(KeyboardGui, TenRowsShowNoHorizontalBarAndTheSelectionKeepsItsColours)
{
    WriteCp1251("gui_rows.ini", ProjectText(WinDir() + "\\_Modules", Tasks(10)));
    Start({"gui_rows.ini"}, "gui_rows.ini");
    Do({"wait-window", "--window", MainCaption(), "--timeout-ms", "30000"});
    ASSERT_EQ(10u, Rows().size());
    const unsigned nStyle = Style(MainCaption(), 1021);
    EXPECT_NE(0u, nStyle & kVerticalScrollBar) << "ten rows do not fit";
    EXPECT_EQ(0u, nStyle & kHorizontalScrollBar) << "the columns fit beside the vertical scroll bar";
    const std::vector<int> aTenRows = ColumnWidths();
    ASSERT_EQ(6u, aTenRows.size());

    Do({"select-row", "--window", MainCaption(), "--id", "1021", "--row", "1"});
    // The centre of each empty cell of a row: columns 1 to 4 hold nothing but the background.
    auto cellCentres = [&](int nRow) {
        const std::vector<int> aRow = Numbers(Do({"row-rect", "--window", MainCaption(), "--id", "1021", "--row",
                                                  std::to_string(nRow)}));
        std::vector<std::pair<int, int>> aPoints;
        int x = aRow.at(0) + aTenRows[0];
        for (int nColumn = 1; nColumn <= 4; ++nColumn) {
            aPoints.emplace_back(x + aTenRows[static_cast<std::size_t>(nColumn)] / 2, aRow.at(1) + aRow.at(3) / 2);
            x += aTenRows[static_cast<std::size_t>(nColumn)];
        }
        return aPoints;
    };
    struct State {
        int nFocus;
        const char* pszShot;
    };
    for (const State& state : {State{1021, "main-window-selected-row-list-focused"},
                               State{1006, "main-window-selected-row-list-unfocused"}}) {
        Do({"focus", "--window", MainCaption(), "--id", std::to_string(state.nFocus)});
        ASSERT_EQ(state.nFocus, FocusIs(MainCaption(), state.nFocus));
        Shot(MainCaption(), state.pszShot);
        for (const auto& point : cellCentres(1))
            EXPECT_EQ(kSelectionColour, ShotPixel(point.first, point.second))
                << state.pszShot << " at " << point.first << "," << point.second;
        for (const auto& point : cellCentres(2))
            EXPECT_EQ("255,255,255", ShotPixel(point.first, point.second))
                << state.pszShot << ", a row not selected, at " << point.first << "," << point.second;
    }
    EXPECT_EQ("1 1", SplitTabs(Rows().at(1)).at(0)) << "the painting leaves the row selected";

    // Down to five rows: the scroll bar goes, and the last column has its whole width back.
    for (int i = 0; i < 5; ++i) {
        Do({"select-row", "--window", MainCaption(), "--id", "1021", "--row", "0"});
        Do({"click", "--window", MainCaption(), "--id", "1026"});
        ASSERT_EQ(static_cast<std::size_t>(9 - i), WaitRows(static_cast<std::size_t>(9 - i)));
    }
    EXPECT_EQ(0u, Style(MainCaption(), 1021) & kVerticalScrollBar);
    EXPECT_EQ(0u, Style(MainCaption(), 1021) & kHorizontalScrollBar);
    const std::vector<int> aFiveRows = ColumnWidths();
    ASSERT_EQ(6u, aFiveRows.size());
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(aTenRows[i], aFiveRows[i]) << "column " << i;
    EXPECT_GT(aFiveRows[5], aTenRows[5]) << "the last column gave up the scroll bar's width only while it showed";
    const int nListWidth = Width(Do({"rect", "--window", MainCaption(), "--id", "1021"}));
    EXPECT_EQ(nListWidth - (nListWidth - aFiveRows[5]) % 9, 9 * aFiveRows[4] + aFiveRows[5]);
    Shot(MainCaption(), "main-window-five-rows");

    Do({"click", "--window", MainCaption(), "--id", "1"});
    EXPECT_EQ(0, WaitExit());
}

}  // namespace
}  // namespace gui
