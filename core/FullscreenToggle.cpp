/*
 * Keeps a UI switch and the real full-screen state in step. A click on the switch goes through its
 * listener to Set, while Update copies the screen's state back to the switch without notifying, so
 * mirroring a change never stores it.
 */
#include "core/FullscreenToggle.h"

#include "core/Constants.h"
#include "core/ExtendedPrefs.h"
#include "engine/Screen.h"
#include "engine/ui/Toggle.h"

namespace vorn {

void FullscreenToggle::Set(bool on) {
    Screen::SetFullScreen(on);
    ExtendedPrefs::SetBool(Constants::FULLSCREEN_PREF, on);
}

void FullscreenToggle::ApplyStored() {
    if (ExtendedPrefs::GetBool(Constants::FULLSCREEN_PREF, false)) Screen::SetFullScreen(true);
}

Toggle* FullscreenToggle::Target() const {
    if (Toggle* t = toggle.Get()) return t;
    return GetComponent<Toggle>();
}

void FullscreenToggle::OnEnable() {
    Toggle* t = Target();
    if (!t) return;
    t->SetIsOnWithoutNotify(Screen::fullScreen());
    // The non-zero listener id doubles as the "registered" mark, so a repeated enable does not add
    // a second handler.
    if (!listener) listener = t->onValueChanged.AddListener([](bool on) { Set(on); });
}

void FullscreenToggle::OnDisable() {
    if (Toggle* t = Target(); t && listener) t->onValueChanged.RemoveListener(listener);
    listener = 0;
}

void FullscreenToggle::Update() {
    // F11 switches outside the options; keep the switch truthful.
    if (Toggle* t = Target(); t && t->isOn != Screen::fullScreen())
        t->SetIsOnWithoutNotify(Screen::fullScreen());
}

}  // namespace vorn
