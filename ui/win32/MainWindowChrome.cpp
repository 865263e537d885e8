/*
 * Gives the main window its About entry and icons, and paints the large icon while the window is
 * minimised. The icons are loaded before the constructor body sends them to the window, and the
 * members keep them for later painting and dragging.
 */
#include "ui/win32/MainWindowChrome.h"

#include "seam/DialogBase.h"
#include "ui/resource.h"

namespace win32 {

namespace {

HICON LoadProgramIcon(int nWidthMetric, int nHeightMetric)
{
    // Loaded without LR_SHARED, so each call yields a handle that its holder has to destroy.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                         GetSystemMetrics(nWidthMetric), GetSystemMetrics(nHeightMetric), 0));
}

}  // namespace

CMainWindowChrome::CMainWindowChrome(HWND hwnd)
    : m_hwnd(hwnd), m_bigIcon(LoadProgramIcon(SM_CXICON, SM_CYICON)), m_smallIcon(LoadProgramIcon(SM_CXSMICON, SM_CYSMICON))
{
    wchar_t szAbout[256] = {};
    if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, szAbout, 255) > 0) {
        // FALSE asks for the window's own copy of the menu, which may be changed; TRUE would reset
        // it.
        if (HMENU hSystemMenu = GetSystemMenu(hwnd, FALSE)) {
            AppendMenuW(hSystemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(hSystemMenu, MF_STRING, kIdmAboutBox, szAbout);
        }
    }
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.Get()));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.Get()));
}

bool CMainWindowChrome::PaintMinimised()
{
    if (!IsIconic(m_hwnd))
        return false;
    CPaintDc dc(m_hwnd);
    SendMessageW(m_hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0);
    RECT rect{};
    GetClientRect(m_hwnd, &rect);
    // The + 1 rounds an odd gap up: 37 pixels around a 32 pixel icon give (37 - 32 + 1) / 2 = 3.
    const int x = (rect.right - rect.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rect.bottom - rect.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc.Get(), x, y, m_bigIcon.Get());
    return true;
}

}  // namespace win32
