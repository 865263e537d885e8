#include <gtest/gtest.h>

#include "platform/Codepage.h"
#include "platform/Platform.h"

namespace {

// A redirected stream gets UTF-8. (The capture reads its file in text mode on Windows, so line ends
// are not compared here.)
TEST(StandardStreams, RedirectedOutputIsUtf8)
{
    const std::string strText = "Строка 12 отклонена: [x]\nвторая\n";
    testing::internal::CaptureStdout();
    platform::WriteStdout(strText);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), platform::Cp1251ToUtf8(strText));
    testing::internal::CaptureStderr();
    platform::WriteStderr(strText);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), platform::Cp1251ToUtf8(strText));
}

}  // namespace
