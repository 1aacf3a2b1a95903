#pragma once
// The screen the game draws on: its size in pixels and its sleep setting.
//
// The headless backend keeps a 1280 x 720 screen; the desktop backend reports the window's
// drawable size with SetSize and installs sleepHook to apply the sleep setting to the display
// (the screen saver on Linux desktops).
#include <functional>

namespace vorn {

enum class SleepTimeout { SystemSetting = -2, NeverSleep = -1 };

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);
    static float dpi();
    static void SetDpi(float dpi);

    static SleepTimeout sleepTimeout();
    static void SetSleepTimeout(SleepTimeout timeout);
    // Applies a sleep setting to the device; called at once when installed and on every change.
    static void SetSleepHook(std::function<void(SleepTimeout)> hook);
};

}  // namespace vorn
