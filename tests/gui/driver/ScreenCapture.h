// A picture of a window as it is on the screen, written as a 24-bit BMP file.
#pragma once

#include <windows.h>

#include <string>

namespace zdriver {

// Has the window repaint, then copies its rectangle from the screen (so overlapping windows show
// as a person sees them). False when the picture cannot be taken or written.
bool CaptureWindow(HWND hwnd, const std::wstring& strBmpPath);
// The same for a rectangle of the screen that holds the window and the popup menus shown over it.
bool CaptureWindowWithMenus(HWND hwnd, const std::wstring& strBmpPath);

}  // namespace zdriver
