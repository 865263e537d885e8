// One call of the fault seam that a table of cases makes fail.
//
// A row names the call by the file it works on where the seam can tell (FailCallOn), so that one
// call more of the same kind elsewhere does not turn the row into another case; by its running
// number where the seam gets no name (reads, writes, some closes) or where the number is what the
// row means (the n-th write of a long file).
#pragma once

#include <string>

#include "platform/Faults.h"

namespace testsupport {

class FailingCall {
public:
    // The nNth call of op on a path ending in strEnding ("\\А.txt0", ".LOAD"; program form).
    static FailingCall On(platform::Operation op, const std::string& strEnding, int nNth = 1);
    // The nNth call of op, whatever it works on.
    static FailingCall Nth(platform::Operation op, int nNth);

    // Both counted from here on.
    void Arm() const;
    platform::Operation Op() const { return m_op; }
    // For failure messages: "Rename on \А.txt0", "Write 2" (UTF-8).
    std::string Name() const;

private:
    FailingCall(platform::Operation op, bool bByName, const std::string& strEnding, int nNth)
        : m_op(op), m_bByName(bByName), m_strEnding(strEnding), m_nNth(nNth)
    {
    }

    platform::Operation m_op;
    bool m_bByName;
    std::string m_strEnding;
    int m_nNth;
};

}  // namespace testsupport
