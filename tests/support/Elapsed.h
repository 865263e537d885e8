// The elapsed time a step shows, checked against the calendar clock read around the step.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace testsupport {

// Started before a step, asked after it. The program times its steps by whole calendar seconds, so
// a step of a few milliseconds that crosses a second's edge rightly shows "secs: 01"; what it shows
// is right when it is the span of some whole number of seconds the window has seen.
class CElapsedWindow {
public:
    CElapsedWindow();

    ::testing::AssertionResult Allows(const std::string& strElapsed) const;

private:
    std::int64_t m_tStart;
};

}  // namespace testsupport
