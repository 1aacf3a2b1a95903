/*
 * Sets the screen's sleep policy once, in Awake; later changes to the flag do nothing.
 */
#include "core/LockScreenController.h"

#include "engine/Screen.h"

namespace vorn {

void LockScreenController::Awake() {
    Screen::SetSleepTimeout(useSystemSettings ? SleepTimeout::SystemSetting
                                              : SleepTimeout::NeverSleep);
}

}  // namespace vorn
