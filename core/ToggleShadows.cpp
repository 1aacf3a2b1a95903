/*
 * Keeps the stored shadow choice, the optional switch and the scene's lights in step. Start pushes
 * the stored value to the other two, and a change of the switch goes to the lights and then to the
 * prefs. ApplyToScene reaches only lights that exist when it runs.
 */
#include "core/ToggleShadows.h"

#include "core/Constants.h"
#include "core/ExtendedPrefs.h"
#include "engine/Node.h"
#include "engine/render/Light.h"
#include "engine/ui/Toggle.h"

namespace vorn {

bool ToggleShadows::Enabled() {
    return ExtendedPrefs::GetBool(Constants::SHADOWS_PREF, true);
}

void ToggleShadows::ApplyToScene(bool on) {
    for (Light* light : Node::FindObjectsOfType<Light>(true))
        light->shadows = on ? LightShadows::Soft : LightShadows::None;
}

void ToggleShadows::OnEnable() {
    // A `listener` of 0 means not registered, which prevents a second registration.
    if (Toggle* t = toggle.Get(); t && !listener)
        listener = t->onValueChanged.AddListener([this](bool v) { OnTggleStateChanged(v); });
}

void ToggleShadows::Start() {
    const bool on = Enabled();
    if (Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(on);
    ApplyToScene(on);
}

void ToggleShadows::OnDisable() {
    if (Toggle* t = toggle.Get(); t && listener) t->onValueChanged.RemoveListener(listener);
    listener = 0;
}

void ToggleShadows::OnTggleStateChanged(bool value) {
    ApplyToScene(value);
    ExtendedPrefs::SetBool(Constants::SHADOWS_PREF, value);
}

}  // namespace vorn
