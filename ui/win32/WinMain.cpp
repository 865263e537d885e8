// The process entry of Zarnell.exe: the Win32 services of the window seam, then the application.
#include <windows.h>

#include <commctrl.h>

#include "ui/MyZarnellApp.h"
#include "platform/Platform.h"
#include "ui/win32/Win32Handles.h"
#include "ui/win32/Win32Ui.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    win32::CComApartment com;

    win32::CWin32Ui ui;
    SetUi(&ui);
#ifdef ZARNELL_TEST_BOX_WAIT_MS
    // Only the GUI tests' own build of the program: its unattended boxes close sooner.
    SetUnattendedBoxTimeout(ZARNELL_TEST_BOX_WAIT_MS);
#endif
    CMyZarnellApp app;
    app.InitInstance(platform::ProcessArguments(0, nullptr), platform::ArgumentsInCodePage(0, nullptr));
    const int nExitCode = app.ExitInstance();
    SetUi(nullptr);
    return nExitCode;
}
