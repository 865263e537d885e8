/*
 * Holds the one pointer to the window services in use and routes message boxes through it. In an
 * unattended run a box is first reduced to a single line for standard error and the log, and is
 * then either answered by default or shown with a time limit. The pointer is not owned, so
 * installed services must outlive their use. It is a plain global without locking.
 */
#include "seam/WindowSeam.h"

#include <cassert>

#include "platform/Platform.h"

namespace {
IUiServices* g_pUi = nullptr;
unsigned g_nUnattendedBoxTimeoutMs = 0;

bool IsLineBreak(char ch)
{
    return ch == '\r' || ch == '\n';
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\v' || ch == '\f' || IsLineBreak(ch);
}
}  // namespace

IUiServices& Ui()
{
    assert(g_pUi != nullptr && "the window back-end installs its services at start-up");
    return *g_pUi;
}

void SetUi(IUiServices* pServices)
{
    g_pUi = pServices;
}

bool HasUi()
{
    return g_pUi != nullptr;
}

int AfxMessageBox(const std::string& strText, unsigned nFlags)
{
    return Ui().MessageBox(strText, nFlags);
}

int DefaultAnswer(unsigned nFlags)
{
    // The low four bits hold the button set and the next four the icon: MsgYesNo with MsgIconError
    // is 0x14, which leaves 4 here and 0x10 in MessageReport.
    switch (nFlags & 0x0Fu) {
    case MsgYesNo:
        return ResultNo;
    case MsgYesNoCancel:
        return ResultCancel;
    default:
        return ResultOk;
    }
}

std::string MessageLine(const std::string& strText)
{
    std::size_t nBegin = 0;
    std::size_t nEnd = strText.size();
    while (nBegin < nEnd && IsBlank(strText[nBegin]))
        ++nBegin;
    // Stops at nBegin, so a text of nothing but blanks gives an empty line.
    while (nEnd > nBegin && IsBlank(strText[nEnd - 1]))
        --nEnd;
    std::string strLine;
    for (std::size_t i = nBegin; i < nEnd;) {
        if (!IsBlank(strText[i])) {
            strLine += strText[i++];
            continue;
        }
        // A run of blanks is kept as it is unless it holds a line break.
        std::size_t j = i;
        bool bBreak = false;
        // The call with j++ has to stay left of the ||. The other way round, it would be skipped
        // once a break was found, and j would stop advancing.
        while (j < nEnd && IsBlank(strText[j]))
            bBreak = IsLineBreak(strText[j++]) || bBreak;
        // "Error:\r\n disk" becomes "Error: disk", "one \n\n two" becomes "one; two", and two
        // spaces within a line stay two.
        if (!bBreak)
            strLine.append(strText, i, j - i);
        else
            strLine += !strLine.empty() && strLine.back() == ':' ? " " : "; ";
        i = j;
    }
    return strLine;
}

std::string MessageReport(const std::string& strText, unsigned nFlags)
{
    const char* pszKind = "message";
    switch (nFlags & 0xF0u) {
    case MsgIconError:
        pszKind = "error";
        break;
    case MsgIconQuestion:
        pszKind = "question";
        break;
    case MsgIconWarning:
        pszKind = "warning";
        break;
    case MsgIconInformation:
        pszKind = "information";
        break;
    default:
        break;
    }
    return std::string("Zarnell: ") + pszKind + ": " + MessageLine(strText) + "\n";
}

void SetUnattendedBoxTimeout(unsigned nTimeoutMs)
{
    g_nUnattendedBoxTimeoutMs = nTimeoutMs;
}

unsigned UnattendedBoxTimeout()
{
    // Zero means no override, so a wait of zero cannot be set.
    return g_nUnattendedBoxTimeoutMs != 0 ? g_nUnattendedBoxTimeoutMs : kUnattendedBoxTimeoutMs;
}

int CUnattendedUi::MessageBox(const std::string& strText, unsigned nFlags)
{
    return TimedMessageBox(strText, nFlags, UnattendedBoxTimeout());
}

int CUnattendedUi::TimedMessageBox(const std::string& strText, unsigned nFlags, unsigned nTimeoutMs)
{
    // The report goes out before any box opens, so it is there even while the box is still
    // waiting.
    platform::WriteStderr(MessageReport(strText, nFlags));
    if (m_writeLog)
        m_writeLog(MessageLine(strText));
    // Without a desktop anyone sees, a box would wait for ever for an answer that never comes.
    if (!m_shown.DesktopVisible())
        return DefaultAnswer(nFlags);
    return m_shown.TimedMessageBox(strText, nFlags, nTimeoutMs);
}

// The old pointer, which may be null, is saved before the body replaces it.
CUiScope::CUiScope(IUiServices& services) : m_pPrevious(g_pUi)
{
    g_pUi = &services;
}

CUiScope::~CUiScope()
{
    // Nested scopes have to end in reverse order, or an older pointer would overwrite a newer one.
    g_pUi = m_pPrevious;
}
