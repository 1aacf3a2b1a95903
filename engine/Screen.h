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

    // Full screen or a window. The desktop backend installs the hook that applies it (and
    // reports F11 back through SetFullScreen's state); headless it is only remembered.
    static bool fullScreen();
    static void SetFullScreen(bool on);
    static void SetFullScreenHook(std::function<void(bool)> hook);
    // The backend reports a change made outside SetFullScreen (the F11 key).
    static void NoteFullScreen(bool on);
};

}  // namespace vorn
