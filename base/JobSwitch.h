// When a job switch counts as on.
#pragma once

// A check box shows 0, 1 or 2 and turns any other stored value into 0 before it shows it, so a
// switch read from the project file as 5 or -1 is off, in the unattended run (which has no window
// to do that) as on screen.
inline bool IsSwitchOn(int nSwitch)
{
    return nSwitch == 1 || nSwitch == 2;
}
