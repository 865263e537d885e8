/*
 * Checks that time stamps are formatted in local time with English names and without a length cut,
 * and that the clock agrees with std::time.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/Platform.h"

namespace {

// mktime reads the fields as local time, so the expected texts don't depend on the machine's zone;
// tm_isdst of -1 lets it work out daylight saving.
std::int64_t LocalNoon(int nYear, int nMonth, int nDay)
{
    std::tm local{};
    local.tm_year = nYear - 1900;
    local.tm_mon = nMonth - 1;
    local.tm_mday = nDay;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

TEST(FormatLocalTime, EnglishMonthNamesOfTheCLocale)
{
    EXPECT_EQ(platform::FormatLocalTime(LocalNoon(2026, 12, 22), "%B %d, %Y"), "December 22, 2026");
    EXPECT_EQ(platform::FormatLocalTime(LocalNoon(2026, 3, 1), "%B %d, %Y %H:%M:%S"), "March 01, 2026 12:00:00");
    EXPECT_EQ(platform::FormatLocalTime(LocalNoon(2026, 3, 1), "%A"), "Sunday");
}

TEST(FormatLocalTime, EmptyFormatAndLongResult)
{
    EXPECT_EQ(platform::FormatLocalTime(LocalNoon(2026, 12, 22), ""), "");
    // The result is 304 characters long, so a small fixed buffer would fail here.
    const std::string strFormat(300, 'x');
    EXPECT_EQ(platform::FormatLocalTime(LocalNoon(2026, 12, 22), (strFormat + "%Y").c_str()), strFormat + "2026");
}

TEST(CalendarSeconds, IsTheClock)
{
    const std::int64_t tBefore = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t tNow = platform::CalendarSeconds();
    EXPECT_GE(tNow, tBefore);
    EXPECT_LE(tNow, static_cast<std::int64_t>(std::time(nullptr)));
}

}  // namespace
