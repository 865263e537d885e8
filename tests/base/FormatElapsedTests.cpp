/*
 * Checks that FormatElapsed turns seconds into two-digit hours, minutes and seconds and leaves
 * whole days out: 3 days, 5 hours and 7 seconds give 05, 00 and 07.
 */
#include <gtest/gtest.h>

#include "base/FormatElapsed.h"

TEST(FormatElapsed, TwoDigitsInEachPlaceAndDaysDropped)
{
    const struct {
        std::int64_t nSeconds;
        const char* pszText;
    } aCases[] = {
        {0, "hours: 00, mins: 00, secs: 00"},
        {65, "hours: 00, mins: 01, secs: 05"},
        {3599, "hours: 00, mins: 59, secs: 59"},
        {3600 * 23 + 60 * 59 + 59, "hours: 23, mins: 59, secs: 59"},
        {86400, "hours: 00, mins: 00, secs: 00"},
        {86400 * 3 + 3600 * 5 + 7, "hours: 05, mins: 00, secs: 07"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(FormatElapsed(c.nSeconds), c.pszText) << c.nSeconds;
}
