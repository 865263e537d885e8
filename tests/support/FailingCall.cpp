/*
 * Keeps a table row's choice of failing call, by path ending or by running number, and branches on
 * it both to arm the fault seam and to build the text for failure messages.
 */
#include "tests/support/FailingCall.h"

#include "tests/support/TestSupport.h"

namespace testsupport {

FailingCall FailingCall::On(platform::Operation op, const std::string& strEnding, int nNth)
{
    return FailingCall(op, true, strEnding, nNth);
}

FailingCall FailingCall::Nth(platform::Operation op, int nNth)
{
    return FailingCall(op, false, std::string(), nNth);
}

void FailingCall::Arm() const
{
    if (m_bByName)
        platform::faults::FailCallOn(m_op, m_strEnding, m_nNth);
    else
        platform::faults::FailNthCall(m_op, m_nNth);
}

std::string FailingCall::Name() const
{
    std::string strName = platform::OperationName(m_op);
    if (!m_bByName)
        return strName + " " + std::to_string(m_nNth);
    strName += " on " + Utf8(m_strEnding);
    // The first match is the usual case and gets no number; a second one ends in " (2)".
    if (m_nNth != 1)
        strName += " (" + std::to_string(m_nNth) + ")";
    return strName;
}

}  // namespace testsupport
