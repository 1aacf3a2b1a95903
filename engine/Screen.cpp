/*
 * Holds the process-wide screen state and passes sleep and full-screen changes to hooks that a
 * backend may install. Setters store the value before calling the hook, so without a hook the
 * value is simply remembered.
 */
#include "engine/Screen.h"

#include <algorithm>

namespace vorn {
namespace {
struct ScreenState {
    int width = 1280;
    int height = 720;
    float dpi = 96.f;
    SleepTimeout sleep = SleepTimeout::SystemSetting;
    std::function<void(SleepTimeout)> hook;
    bool fullScreen = false;
    std::function<void(bool)> fullScreenHook;
};
ScreenState& S() {
    static ScreenState s;
    return s;
}
}  // namespace

int Screen::width() {
    return S().width;
}
int Screen::height() {
    return S().height;
}
void Screen::SetSize(int width, int height) {
    // Zero or negative sizes become 1, so dividing by the height stays valid.
    S().width = std::max(1, width);
    S().height = std::max(1, height);
}
float Screen::dpi() {
    return S().dpi;
}
void Screen::SetDpi(float dpi) {
    // NaN also fails this comparison and gives 96.
    S().dpi = dpi > 0 ? dpi : 96.f;
}

SleepTimeout Screen::sleepTimeout() {
    return S().sleep;
}
void Screen::SetSleepTimeout(SleepTimeout timeout) {
    S().sleep = timeout;
    if (S().hook) S().hook(timeout);
}
bool Screen::fullScreen() {
    return S().fullScreen;
}
void Screen::SetFullScreen(bool on) {
    S().fullScreen = on;
    if (S().fullScreenHook) S().fullScreenHook(on);
}
void Screen::SetFullScreenHook(std::function<void(bool)> hook) {
    S().fullScreenHook = std::move(hook);
}
void Screen::NoteFullScreen(bool on) {
    // The hook is not called: the backend has already made this change and only the stored state
    // must follow.
    S().fullScreen = on;
}

void Screen::SetSleepHook(std::function<void(SleepTimeout)> hook) {
    S().hook = std::move(hook);
    if (S().hook) S().hook(S().sleep);
}

}  // namespace vorn
