// The fixture of the GUI scenarios: a fresh folder, Zarnell.exe started there under Wine, and the
// driver that reads and steers its windows.
//
// The Windows build is found through ZARNELL_WINDOWS_BUILD (the folder that holds ui/win32/Zarnell.exe
// and tests/gui/zdriver.exe); without it every scenario is skipped. Wine runs through scripts/wine-run,
// so WINEPREFIX and DISPLAY come from the environment. Texts in these tests are UTF-8, as the driver
// speaks; the project file is code page 1251 and is converted for the comparisons.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/gui/GuiProcess.h"

namespace gui {

class ZarnellGui : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The scenario's folder (Linux path) and the same folder as Zarnell.exe sees it ("Z:\...").
    const std::string& Dir() const { return m_strDir; }
    std::string WinDir() const;
    std::string Path(const std::string& strName) const { return m_strDir + "/" + strName; }

    // Files of the folder: texts given and returned in UTF-8, stored in code page 1251.
    void WriteCp1251(const std::string& strName, const std::string& strUtf8) const;
    std::string ReadCp1251(const std::string& strName) const;
    static void WriteBytes(const std::string& strPath, const std::string& strBytes);
    static std::string ReadBytes(const std::string& strPath);
    static bool Exists(const std::string& strPath);

    // Starts Zarnell.exe in the folder. strProject: the caption's project name, whose window the
    // driver's commands are then limited to ("Zarnell [" + strProject + "]"). strProgram: the
    // program, as a path inside the Windows build.
    void Start(const std::vector<std::string>& args, const std::string& strProject,
               const std::string& strProgram = "ui/win32/Zarnell.exe");
    // The exit code of Zarnell.exe, or -1 when it is still running at the deadline.
    int WaitExit(int nTimeoutMs = 20000);

    // The Windows build's stand-in Designer, as Zarnell.exe names it.
    std::string DesignerExe() const;
    // The Designer of the job tests, which only records its calls in "stub-calls.txt" of its
    // current folder, as Zarnell.exe names it.
    std::string DesignerStubExe() const;

    std::string MainCaption() const { return "Zarnell [" + m_strProject + "]"; }

    // A driver command limited to Zarnell's process; Do expects it to succeed and returns its output.
    DriveResult Try(std::vector<std::string> args);
    std::string Do(const std::vector<std::string>& args);
    // A driver command for the windows of any process (a program that Zarnell.exe started).
    std::string DoAnyProcess(const std::vector<std::string>& args);
    std::string Text(const std::string& strWindow, int nCtrlId);
    std::vector<std::string> Rows(const std::string& strWindow = std::string());
    // Answers the next message box with a button and returns its text.
    std::string Answer(int nButton);

    // A picture of the window (with the menus open over it), kept as <shots>/<name>.png (or .bmp
    // without ImageMagick).
    void Shot(const std::string& strWindow, const std::string& strName, bool bWithMenus = false);
    // A pixel of the last picture, relative to the window's top-left corner, as "r,g,b" ("" outside).
    std::string ShotPixel(int x, int y) const;

    // The Wine prefix opens text files with Notepad, as a Windows installation does (once per run).
    static void OpenTextFilesWithNotepad(const std::string& strWorkDir);

private:
    std::string m_strBuild;
    std::string m_strDir;
    std::string m_strProject;
    std::unique_ptr<CDriver> m_pDriver;
    std::unique_ptr<CChildProcess> m_pZarnell;
    std::string m_strLastShot;  // the last picture's BMP file
};

std::vector<std::string> SplitLines(const std::string& strText);
std::vector<std::string> SplitTabs(const std::string& strLine);
bool Contains(const std::string& strText, const std::string& strPart);
// The numbers of a "rect" or "row-rect" answer ("x y w h").
std::vector<int> Numbers(const std::string& strText);
int Width(const std::string& strRect);

// The fingerprint of a code block given in UTF-8.
std::string Fingerprint(const std::string& strUtf8);

// A project file with the settings of a scenario and the given task sections (CR LF line ends).
std::string ProjectText(const std::string& strDumpDir, const std::string& strTasks);

// Names and numbers of the dialogs and their message boxes.
const std::string kEditor = "Insert dialog";
const std::string kRequired = "(обязательное поле)";
const std::string kSaveQuestion = "Сохранить данные?";
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kCancel = 2;

}  // namespace gui
