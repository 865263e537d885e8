// Finding and reading the windows of another process: the driver's view of Zarnell.exe.
//
// Everything here polls with a deadline: a window, a message box or a text may take a moment to
// appear, and a driver that sleeps a fixed time is either slow or flaky.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zdriver {

std::wstring Wide(const std::string& strUtf8);
std::string Utf8(const std::wstring& strWide);

class CDeadline {
public:
    explicit CDeadline(unsigned nMilliseconds)
        : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds))
    {
    }
    bool Passed() const { return std::chrono::steady_clock::now() >= m_end; }

private:
    std::chrono::steady_clock::time_point m_end;
};

// Calls test every few milliseconds until it returns true or the deadline passes.
bool PollUntil(const CDeadline& deadline, const std::function<bool()>& test);

// Which top-level windows a command means.
struct WindowQuery {
    std::wstring strCaption;    // exact; a trailing '*' makes it a prefix
    bool bAnyCaption = false;
    bool bVisibleOnly = true;
    bool bDialogClass = true;   // class "#32770"
    bool bMessageBoxOnly = false;  // a dialog without edit controls: a message box
    DWORD dwProcessId = 0;      // 0: any process
};

bool CaptionMatches(const std::wstring& strCaption, const std::wstring& strPattern);
std::vector<HWND> FindTopLevel(const WindowQuery& query);
HWND WaitTopLevel(const WindowQuery& query, const CDeadline& deadline);

// Text of a window of another process (WM_GETTEXT is marshalled; GetWindowText is not for edits).
std::wstring WindowText(HWND hwnd);
bool SetText(HWND hwnd, const std::wstring& strText);
std::wstring ClassName(HWND hwnd);
std::vector<HWND> Children(HWND hwndParent);

// The text of a message box: its text control (id 0xFFFF), or the texts of its static controls.
std::wstring MessageBoxText(HWND hwndBox);

DWORD ProcessOf(HWND hwnd);

}  // namespace zdriver
