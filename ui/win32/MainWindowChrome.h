// The main dialog's own window chores: the About entry of the system menu, the window icons, and
// painting the icon while the window is minimised.
#pragma once

#include <windows.h>

#include "ui/win32/Win32Handles.h"

namespace win32 {

class CMainWindowChrome {
public:
    // Appends the About entry (string 101, command 16, below a separator) when the string is not
    // empty, and sets the program icon as the large and the small window icon.
    explicit CMainWindowChrome(HWND hwnd);
    CMainWindowChrome(const CMainWindowChrome&) = delete;
    CMainWindowChrome& operator=(const CMainWindowChrome&) = delete;

    // WM_PAINT: draws the icon centred when the window is minimised; false otherwise (default painting).
    bool PaintMinimised();
    // WM_QUERYDRAGICON.
    HICON DragIcon() const { return m_bigIcon.Get(); }

private:
    HWND m_hwnd;
    CIconHandle m_bigIcon;
    CIconHandle m_smallIcon;
};

}  // namespace win32
