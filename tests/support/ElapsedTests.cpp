#include <gtest/gtest.h>

#include "tests/support/Elapsed.h"

namespace {

// A window just opened has seen no whole second pass, or one at a second's edge; never five, and
// never a text that is no span at all.
TEST(ElapsedWindowTest, AllowsOnlySpansItHasSeen)
{
    const testsupport::CElapsedWindow window;
    EXPECT_TRUE(window.Allows("hours: 00, mins: 00, secs: 00"));
    EXPECT_FALSE(window.Allows("hours: 00, mins: 00, secs: 05"));
    EXPECT_FALSE(window.Allows("hours: 00, mins: 05, secs: 00"));
    EXPECT_FALSE(window.Allows(""));
}

}  // namespace
