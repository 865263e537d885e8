/*
 * Accepts a shown elapsed time when it equals the formatted text of some whole number of seconds,
 * from 0 up to what the calendar clock has advanced since construction.
 */
#include "tests/support/Elapsed.h"

#include "base/FormatElapsed.h"
#include "platform/Platform.h"

namespace testsupport {

CElapsedWindow::CElapsedWindow() : m_tStart(platform::CalendarSeconds()) {}

::testing::AssertionResult CElapsedWindow::Allows(const std::string& strElapsed) const
{
    // A clock set back makes this negative; then no span is tried.
    const std::int64_t nSeen = platform::CalendarSeconds() - m_tStart;
    for (std::int64_t nSpan = 0; nSpan <= nSeen; ++nSpan) {
        if (FormatElapsed(nSpan) == strElapsed)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << strElapsed << "\" is no span of 0 to " << nSeen
                                         << " seconds, which the step took by the calendar clock";
}

}  // namespace testsupport
