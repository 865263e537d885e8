// Modal runs of the portable dialogs on real windows made from the .rc templates.
//
// One static dialog procedure serves every dialog: it keeps the run's state at WM_INITDIALOG,
// dispatches to the CDialogBase handlers, and catches at the boundary so that nothing is thrown
// into the window manager.
#pragma once

class CDialogBase;

namespace win32 {

// Creates the dialog from its template, owned by the active window, and returns its result
// (-1 when the template cannot be used).
int RunModalDialog(CDialogBase& dialog);

}  // namespace win32
