// CFineTimer: the portable half. The system half raises and restores the timer resolution.
#include "platform/Platform.h"

namespace platform {

// Defined by each system implementation. Raise: true when the resolution was raised and must be
// restored once.
bool RaiseTimerResolution();
void RestoreTimerResolution();

namespace {

int g_nFineTimers = 0;

}  // namespace

bool FineTimerHeld()
{
    return g_nFineTimers > 0;
}

CFineTimer::CFineTimer() : m_bRaised(RaiseTimerResolution())
{
    ++g_nFineTimers;
}

CFineTimer::~CFineTimer()
{
    --g_nFineTimers;
    if (m_bRaised)
        RestoreTimerResolution();
}

}  // namespace platform
