#include <gtest/gtest.h>

#include <climits>

#include "base/JobSwitch.h"

// A check box shows 0, 1 and 2; every other stored value reads as off.
TEST(JobSwitch, OnlyOneAndTwoAreOn)
{
    const struct {
        int nSwitch;
        bool bOn;
    } aCases[] = {{0, false}, {1, true},  {2, true},        {3, false},
                  {-1, false}, {5, false}, {INT_MAX, false}, {INT_MIN, false}};
    for (const auto& c : aCases)
        EXPECT_EQ(IsSwitchOn(c.nSwitch), c.bOn) << c.nSwitch;
}
