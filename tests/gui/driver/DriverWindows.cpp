/*
 * Finds top-level windows of other programs and reads or sets their texts for the driver. A
 * WindowQuery goes through FindTopLevel() to the CollectWindow() callback, which drops each window
 * that fails a filter; WaitTopLevel() repeats that search through PollUntil() until a window turns
 * up or the deadline passes. Texts travel by messages with a time limit, so a hung program cannot
 * block the driver for good.
 */
#include "tests/gui/driver/DriverWindows.h"

#include <thread>

namespace zdriver {

std::wstring Wide(const std::string& strUtf8)
{
    if (strUtf8.empty())
        return std::wstring();
    // The first call just measures, the second converts. With the length passed explicitly no
    // terminator is counted; a length of 0 is an error for the API, hence the early return above.
    const int nLength = MultiByteToWideChar(CP_UTF8, 0, strUtf8.data(), static_cast<int>(strUtf8.size()), nullptr, 0);
    std::wstring strWide(static_cast<std::size_t>(nLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, strUtf8.data(), static_cast<int>(strUtf8.size()), strWide.data(), nLength);
    return strWide;
}

std::string Utf8(const std::wstring& strWide)
{
    if (strWide.empty())
        return std::string();
    const int nLength = WideCharToMultiByte(CP_UTF8, 0, strWide.data(), static_cast<int>(strWide.size()), nullptr, 0,
                                            nullptr, nullptr);
    std::string strUtf8(static_cast<std::size_t>(nLength), '\0');
    WideCharToMultiByte(CP_UTF8, 0, strWide.data(), static_cast<int>(strWide.size()), strUtf8.data(), nLength, nullptr,
                        nullptr);
    return strUtf8;
}

bool PollUntil(const CDeadline& deadline, const std::function<bool()>& test)
{
    for (;;) {
        // The test comes before the deadline check, so it runs at least once even when the
        // deadline has already passed.
        if (test())
            return true;
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

bool CaptionMatches(const std::wstring& strCaption, const std::wstring& strPattern)
{
    // A trailing * compares the part before it: "Zar*" matches "Zarnell", and "*" alone matches
    // any caption. Case counts.
    if (!strPattern.empty() && strPattern.back() == L'*')
        return strCaption.compare(0, strPattern.size() - 1, strPattern, 0, strPattern.size() - 1) == 0;
    return strCaption == strPattern;
}

std::wstring ClassName(HWND hwnd)
{
    // The zeroed buffer gives an empty name when the call fails.
    wchar_t szClass[128] = {};
    GetClassNameW(hwnd, szClass, 127);
    return szClass;
}

std::vector<HWND> Children(HWND hwndParent)
{
    std::vector<HWND> aChildren;
    for (HWND hwnd = GetWindow(hwndParent, GW_CHILD); hwnd != nullptr; hwnd = GetWindow(hwnd, GW_HWNDNEXT))
        aChildren.push_back(hwnd);
    return aChildren;
}

DWORD ProcessOf(HWND hwnd)
{
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hwnd, &dwProcessId);
    return dwProcessId;
}

namespace {

bool HasEditChild(HWND hwnd)
{
    for (HWND hwndChild : Children(hwnd)) {
        if (_wcsicmp(ClassName(hwndChild).c_str(), L"Edit") == 0)
            return true;
    }
    return false;
}

struct EnumContext {
    const WindowQuery* pQuery;
    std::vector<HWND> aFound;
};

// Returns TRUE on every path, since FALSE would stop the enumeration. The caption test comes after
// the cheaper ones because WindowText() sends messages to the window and may wait for it.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lParam)
{
    EnumContext& context = *reinterpret_cast<EnumContext*>(lParam);
    const WindowQuery& query = *context.pQuery;
    if (query.bVisibleOnly && !IsWindowVisible(hwnd))
        return TRUE;
    if (query.dwProcessId != 0 && ProcessOf(hwnd) != query.dwProcessId)
        return TRUE;
    if (query.bDialogClass && ClassName(hwnd) != L"#32770")
        return TRUE;
    if (!query.bAnyCaption && !CaptionMatches(WindowText(hwnd), query.strCaption))
        return TRUE;
    if (query.bMessageBoxOnly && HasEditChild(hwnd))
        return TRUE;
    context.aFound.push_back(hwnd);
    return TRUE;
}

}  // namespace

std::vector<HWND> FindTopLevel(const WindowQuery& query)
{
    // The context can live on the stack because EnumWindows returns only after the last callback.
    EnumContext context{&query, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&context));
    return context.aFound;
}

HWND WaitTopLevel(const WindowQuery& query, const CDeadline& deadline)
{
    HWND hwndFound = nullptr;
    PollUntil(deadline, [&] {
        const std::vector<HWND> aFound = FindTopLevel(query);
        if (aFound.empty())
            return false;
        // With several matches the first one enumerated wins; at the deadline the result stays
        // nullptr.
        hwndFound = aFound.front();
        return true;
    });
    return hwndFound;
}

std::wstring WindowText(HWND hwnd)
{
    DWORD_PTR nLength = 0;
    // The messages are sent directly because GetWindowText does not fetch the text of a control in
    // another process. A failure or timeout gives an empty string, the same as a window without
    // text.
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &nLength))
        return std::wstring();
    std::wstring strText(static_cast<std::size_t>(nLength) + 1, L'\0');
    DWORD_PTR nCopied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, strText.size(), reinterpret_cast<LPARAM>(strText.data()),
                             SMTO_ABORTIFHUNG, 5000, &nCopied))
        return std::wstring();
    // Drops the room for the terminator: for "Zarnell" the buffer holds 8 characters and nCopied
    // is 7.
    strText.resize(static_cast<std::size_t>(nCopied));
    return strText;
}

bool SetText(HWND hwnd, const std::wstring& strText)
{
    DWORD_PTR nResult = 0;
    // True needs both: the message was answered in time, and the window itself reported success.
    return SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(strText.c_str()), SMTO_ABORTIFHUNG, 5000,
                               &nResult) != 0 &&
           nResult != 0;
}

std::wstring MessageBoxText(HWND hwndBox)
{
    // Without a control of this id, the texts of the static controls are joined, one per line.
    if (HWND hwndText = GetDlgItem(hwndBox, 0xFFFF))
        return WindowText(hwndText);
    std::wstring strText;
    for (HWND hwndChild : Children(hwndBox)) {
        if (_wcsicmp(ClassName(hwndChild).c_str(), L"Static") != 0)
            continue;
        // The type bits hold one number, not flags: SS_ICON is 3 and shares bits with SS_CENTER
        // (1) and SS_RIGHT (2), so they are masked and compared whole.
        if ((GetWindowLongW(hwndChild, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            continue;
        if (!strText.empty())
            strText += L"\n";
        strText += WindowText(hwndChild);
    }
    return strText;
}

}  // namespace zdriver
