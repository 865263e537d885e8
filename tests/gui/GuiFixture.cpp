/*
 * Runs a GUI scenario as two programs under Wine, Zarnell.exe and the driver that acts on its
 * windows, and turns the driver's text answers into values the tests can compare. SetUp makes the
 * folder and the driver, Start launches Zarnell.exe, Do and Try pass commands to the driver, and
 * the scenario has to see the program exit before TearDown. Start also sets m_strProject, which
 * from then on limits those commands to one process. Shot leaves the picture's bytes in
 * m_strLastShot, where ShotPixel reads them.
 */
#include "tests/gui/GuiFixture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "patch/Fingerprint.h"
#include "platform/Codepage.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

std::string WineRun()
{
    return std::string(ZARNELL_SOURCE_DIR) + "/scripts/wine-run";
}

std::string ShotsDir()
{
    const char* pszDir = std::getenv("ZARNELL_SCREENSHOT_DIR");
    // An empty variable counts as unset, so pictures never land in "/".
    return pszDir != nullptr && *pszDir != '\0' ? pszDir : ZARNELL_GUI_SHOTS_DIR;
}

// Wine shows the Linux root as drive Z:, so the path must be absolute: "/tmp/a.bmp" becomes
// "Z:\tmp\a.bmp".
std::string WindowsPath(const std::string& strLinuxPath)
{
    std::string strPath = "Z:" + strLinuxPath;
    for (char& ch : strPath) {
        if (ch == '/')
            ch = '\\';
    }
    return strPath;
}

// Wine leaves the frame of a window to the window manager, and the test display has none: with
// "Decorated" off Wine draws captions and borders itself, so the pictures show them.
void DrawFramesInWine(const std::string& strWorkDir)
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    // Set before the command runs, so a failed attempt is not repeated for each scenario.
    s_bDone = true;
    CChildProcess reg({WineRun(), "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Decorated", "/d", "N", "/f"},
                      strWorkDir, false);
    reg.WaitExit(60000);
}

// "/ve" writes the key's default value, and "/f" overwrites an existing one without a prompt that
// nobody would answer.
void RegAdd(const std::string& strWorkDir, const std::string& strKey, const std::string& strValue)
{
    CChildProcess reg({WineRun(), "reg", "add", strKey, "/ve", "/d", strValue, "/f"}, strWorkDir, false);
    reg.WaitExit(60000);
}

// Takes the highest byte first and shifts it up: 36 00 00 00 (hex) gives 54. The caller checks
// that the bytes exist; nBytes is at most 4. The cast to unsigned char keeps bytes above 127 from
// being sign-extended.
std::uint32_t ReadLittleEndian(const std::string& strBytes, std::size_t nOffset, std::size_t nBytes)
{
    std::uint32_t nValue = 0;
    for (std::size_t i = nBytes; i-- > 0;)
        nValue = (nValue << 8) | static_cast<unsigned char>(strBytes[nOffset + i]);
    return nValue;
}

}  // namespace

void ZarnellGui::OpenTextFilesWithNotepad(const std::string& strWorkDir)
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    // Two steps: the extension points to the class "txtfile", whose open command is then set. The
    // quotes around %1 keep a path with spaces in one argument.
    RegAdd(strWorkDir, "HKCR\\.txt", "txtfile");
    RegAdd(strWorkDir, "HKCR\\txtfile\\shell\\open\\command", "notepad.exe \"%1\"");
}

// Empty text gives no lines, so an empty list answer counts as zero rows. A final line feed gives
// an empty last line ("a\n" is "a" and ""), and a CR stays at the end of its line.
std::vector<std::string> SplitLines(const std::string& strText)
{
    std::vector<std::string> aLines;
    if (strText.empty())
        return aLines;
    std::size_t nStart = 0;
    for (;;) {
        const std::size_t nEnd = strText.find('\n', nStart);
        aLines.push_back(strText.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
        if (nEnd == std::string::npos)
            return aLines;
        nStart = nEnd + 1;
    }
}

bool Contains(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

// Stops at the first thing that is not an integer: "12 x 5" gives only 12.
std::vector<int> Numbers(const std::string& strText)
{
    std::istringstream fields(strText);
    std::vector<int> aNumbers;
    int nValue = 0;
    while (fields >> nValue)
        aNumbers.push_back(nValue);
    return aNumbers;
}

int Width(const std::string& strRect)
{
    const std::vector<int> aNumbers = Numbers(strRect);
    return aNumbers.size() > 2 ? aNumbers[2] : 0;
}

std::string Fingerprint(const std::string& strUtf8)
{
    return ModuleFingerprint(platform::Utf8ToCp1251(strUtf8));
}

// strTasks is appended as it is and brings its own section headers. The result is UTF-8, so it
// goes to disk through WriteCp1251. Scenarios search for the Designer path and switches such as
// "b_dump=0" to replace them, so changing those texts here breaks them.
std::string ProjectText(const std::string& strDumpDir, const std::string& strTasks)
{
    return "[header]\r\nver=1.0.0.1\r\n\r\n[values]\r\nc_path_exe=C:\\1c\\bin\\1cv8.exe\r\nc_path_1cd=C:\\base\\1Cv8.1CD\r\n"
           "c_path_mod=" + strDumpDir + "\r\nc_path_cfg=\r\nc_name=Админ\r\nc_pasw=\r\nb_dump=0\r\nb_insert=1\r\n"
           "b_load=0\r\nb_check=0\r\nb_update=0\r\nb_loadcf=0\r\n\r\n" + strTasks;
}

// Unlike SplitLines, an empty line still gives one empty field, so the first field can always be
// read.
std::vector<std::string> SplitTabs(const std::string& strLine)
{
    std::vector<std::string> aFields;
    std::size_t nStart = 0;
    for (;;) {
        const std::size_t nEnd = strLine.find('\t', nStart);
        aFields.push_back(strLine.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
        if (nEnd == std::string::npos)
            return aFields;
        nStart = nEnd + 1;
    }
}

void ZarnellGui::SetUp()
{
    const char* pszBuild = std::getenv("ZARNELL_WINDOWS_BUILD");
    // GTEST_SKIP returns from SetUp, but TearDown still runs, so it has to cope with null
    // pointers.
    if (pszBuild == nullptr || *pszBuild == '\0')
        GTEST_SKIP() << "ZARNELL_WINDOWS_BUILD is not set: it names the Windows build folder whose "
                        "ui/win32/Zarnell.exe and tests/gui/zdriver.exe the GUI scenarios drive under Wine";
    m_strBuild = pszBuild;
    ASSERT_TRUE(Exists(m_strBuild + "/ui/win32/Zarnell.exe")) << "no Zarnell.exe in " << m_strBuild;
    ASSERT_TRUE(Exists(m_strBuild + "/tests/gui/zdriver.exe")) << "no zdriver.exe in " << m_strBuild;

    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    m_strDir = std::string(ZARNELL_GUI_WORK_DIR) + "/" + pInfo->name();
    std::error_code error;
    // Emptied first, so that files left by an earlier run cannot satisfy a scenario's checks.
    fs::remove_all(m_strDir, error);
    fs::create_directories(m_strDir, error);
    ASSERT_FALSE(error) << "cannot create " << m_strDir;
    fs::create_directories(ShotsDir(), error);

    DrawFramesInWine(m_strDir);
    m_pDriver = std::make_unique<CDriver>(WineRun(), m_strBuild + "/tests/gui/zdriver.exe", m_strDir);
    ASSERT_TRUE(m_pDriver->Started());
}

void ZarnellGui::TearDown()
{
    // ADD_FAILURE does not return, so the leftover process is still killed and its window cannot
    // disturb the next scenario.
    if (m_pZarnell && m_pZarnell->Running()) {
        ADD_FAILURE() << "Zarnell.exe was still running at the end of the scenario";
        m_pZarnell->Kill();
    }
    m_pZarnell.reset();
    m_pDriver.reset();
}

std::string ZarnellGui::DesignerExe() const
{
    return WindowsPath(m_strBuild + "/tools/designer-sim/1cv8.exe");
}

std::string ZarnellGui::DesignerStubExe() const
{
    return WindowsPath(m_strBuild + "/tests/designer/designer_test_stub.exe");
}

std::string ZarnellGui::WinDir() const
{
    return WindowsPath(m_strDir);
}

void ZarnellGui::WriteBytes(const std::string& strPath, const std::string& strBytes)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
    EXPECT_TRUE(file.good()) << "cannot write " << strPath;
}

std::string ZarnellGui::ReadBytes(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    // The marker tells a missing file from an empty one and shows up in the failure messages.
    if (!file)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool ZarnellGui::Exists(const std::string& strPath)
{
    std::error_code error;
    return fs::exists(strPath, error);
}

void ZarnellGui::WriteCp1251(const std::string& strName, const std::string& strUtf8) const
{
    WriteBytes(Path(strName), platform::Utf8ToCp1251(strUtf8));
}

std::string ZarnellGui::ReadCp1251(const std::string& strName) const
{
    return platform::Cp1251ToUtf8(ReadBytes(Path(strName)));
}

// The stale-window check goes straight to the driver, because Try would limit it to the process of
// the previous project. A scenario may call Start again once the earlier program has exited; the
// new process object replaces the old one.
void ZarnellGui::Start(const std::vector<std::string>& args, const std::string& strProject,
                       const std::string& strProgram)
{
    // The driver finds Zarnell's windows by caption: one left open by an earlier run would be taken
    // for this one's.
    const DriveResult stale = m_pDriver->Do({"wait-gone", "--window", "Zarnell [" + strProject + "]", "--timeout-ms", "3000"});
    ASSERT_EQ(0, stale.nExitCode) << "a window \"Zarnell [" << strProject << "]\" of an earlier run is still open";
    m_strProject = strProject;
    std::vector<std::string> argv{WineRun(), m_strBuild + "/" + strProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    m_pZarnell = std::make_unique<CChildProcess>(argv, m_strDir, false);
    ASSERT_TRUE(m_pZarnell->Started());
}

int ZarnellGui::WaitExit(int nTimeoutMs)
{
    return m_pZarnell ? m_pZarnell->WaitExit(nTimeoutMs) : -1;
}

// Takes args by value because it appends to them. Before the first Start there is no project name,
// so no limit is added. A failed command is left for the caller to judge.
DriveResult ZarnellGui::Try(std::vector<std::string> args)
{
    if (!m_strProject.empty()) {
        args.push_back("--process");
        args.push_back(MainCaption());
    }
    return m_pDriver->Do(args);
}

std::string ZarnellGui::Do(const std::vector<std::string>& args)
{
    const DriveResult result = Try(args);
    std::string strCommand;
    for (const std::string& strArg : args)
        strCommand += strArg + " ";
    // Not fatal: the scenario goes on with whatever the driver printed.
    EXPECT_EQ(0, result.nExitCode) << "zdriver " << strCommand << "\n" << result.strOutput;
    return result.strOutput;
}

std::string ZarnellGui::DoAnyProcess(const std::vector<std::string>& args)
{
    const DriveResult result = m_pDriver->Do(args);
    EXPECT_EQ(0, result.nExitCode) << "zdriver " << args.front() << "\n" << result.strOutput;
    return result.strOutput;
}

std::string ZarnellGui::Text(const std::string& strWindow, int nCtrlId)
{
    return Do({"get-text", "--window", strWindow, "--id", std::to_string(nCtrlId)});
}

std::vector<std::string> ZarnellGui::Rows(const std::string& strWindow)
{
    return SplitLines(Do({"list", "--window", strWindow.empty() ? MainCaption() : strWindow, "--id", "1021"}));
}

std::string ZarnellGui::Answer(int nButton)
{
    return Do({"answer-box", "--caption", "Zarnell", "--button", std::to_string(nButton), "--timeout-ms", "20000"});
}

void ZarnellGui::Shot(const std::string& strWindow, const std::string& strName, bool bWithMenus)
{
    const std::string strBmp = ShotsDir() + "/" + strName + ".bmp";
    std::vector<std::string> args{"screenshot", "--window", strWindow, "--out", WindowsPath(strBmp)};
    if (bWithMenus)
        args.push_back("--with-menus");
    Do(args);
    // Read before the conversion, which removes the BMP when it succeeds. If there is no picture,
    // the "<missing>" marker is kept and ShotPixel answers "".
    m_strLastShot = ReadBytes(strBmp);
    CChildProcess convert({"convert", strBmp, ShotsDir() + "/" + strName + ".png"}, m_strDir, false);
    if (convert.WaitExit(30000) == 0) {
        std::error_code error;
        fs::remove(strBmp, error);
    }
}

std::string ZarnellGui::ShotPixel(int x, int y) const
{
    // The driver's pictures: BITMAPFILEHEADER, BITMAPINFOHEADER, 24-bit rows bottom-up, each
    // padded to four bytes.
    const std::string& strBmp = m_strLastShot;
    // 54 is the size of both headers, 14 + 40 bytes, so the fixed offsets read below lie inside
    // the data.
    if (strBmp.size() < 54 || strBmp.compare(0, 2, "BM") != 0 || ReadLittleEndian(strBmp, 28, 2) != 24)
        return std::string();
    const std::size_t nOffset = ReadLittleEndian(strBmp, 10, 4);
    const int nWidth = static_cast<int>(ReadLittleEndian(strBmp, 18, 4));
    const int nHeight = static_cast<int>(ReadLittleEndian(strBmp, 22, 4));
    if (x < 0 || y < 0 || x >= nWidth || y >= nHeight)
        return std::string();
    // Rounds a row up to a multiple of four: 5 pixels take 15 bytes, (15 + 3) & ~3 = 16.
    const std::size_t nStride = (static_cast<std::size_t>(nWidth) * 3 + 3) & ~static_cast<std::size_t>(3);
    // Row 0 of the window is the last one stored. With 5 x 10 pixels and data from byte 54, pixel
    // (1, 0) is at 54 + 9 * 16 + 3 = 201.
    const std::size_t nAt = nOffset + static_cast<std::size_t>(nHeight - 1 - y) * nStride + static_cast<std::size_t>(x) * 3;
    if (nAt + 3 > strBmp.size())
        return std::string();
    auto byte = [&](std::size_t i) { return std::to_string(static_cast<unsigned char>(strBmp[nAt + i])); };
    // The file stores blue, green, red: bytes 210, 210, 160 read as "160,210,210".
    return byte(2) + "," + byte(1) + "," + byte(0);
}

}  // namespace gui
