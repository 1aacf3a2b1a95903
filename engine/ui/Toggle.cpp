/*
 * Switches toggles on and off, keeps the check mark in step and lets a group hold its members to
 * one on at a time. Clicks and submits go through Press to Set, which asks the group's rule,
 * stores the value, has the group switch the others off and then tells the toggle's own listeners.
 * Toggles join the group's list in OnEnable and leave it in OnDisable.
 */
#include "engine/ui/Toggle.h"

#include "engine/Node.h"
#include "engine/ui/EventSystem.h"

namespace vorn {

void Toggle::SetIsOn(bool value) {
    Set(value, true);
}
void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::Set(bool value, bool notify) {
    ToggleGroup* g = group.Get();
    // A grouped toggle that is the one on stays on unless the group allows none.
    if (!value && isOn && g && g->IsRunning() && !g->allowSwitchOff) {
        bool otherOn = false;
        // Another member can be on too, say after a direct write to isOn; this one may then go
        // off.
        for (Toggle* t : g->ActiveToggles()) otherOn = otherOn || t != this;
        if (!otherOn) return;
    }
    if (isOn == value) return;
    isOn = value;
    ShowGraphic();
    // The others go off, and notify, before this toggle's own listeners hear of the change.
    if (isOn && g && g->IsRunning()) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn);
}

bool Toggle::Press() {
    if (!IsActiveAndInteractable()) return false;
    const bool before = isOn;
    SetIsOn(!isOn);
    // Compared because Set may refuse: the last toggle on in a strict group stays on, giving false
    // and no click sound.
    return isOn != before;
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (Press()) EventSystem::PlayClickSound();
}

void Toggle::OnSubmit() {
    // Checked ahead of Press so that an unusable toggle does not flash.
    if (!IsActiveAndInteractable()) return;
    FlashPressed();
    if (Press()) EventSystem::PlayClickSound();
}

void Toggle::ShowGraphic() {
    Graphic* g = graphic.Get();
    if (!g) return;
    // A check mark on a node of its own shows with everything inside it.
    if (g->node() != node()) {
        if (g->node()->activeSelf() != isOn) g->node()->SetActive(isOn);
    } else if (g->enabled() != isOn) {
        g->SetEnabled(isOn);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group.Get()) g->RegisterToggle(this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group.Get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::Update() {
    Selectable::Update();
    // Repeated each frame so that a direct write to the public isOn reaches the check mark.
    ShowGraphic();
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    for (auto& h : toggles)
        if (h.Get() == toggle) return;
    toggles.emplace_back(toggle);
    // A group already running keeps one on as toggles join.
    if (IsRunning() && toggle->isOn) NotifyToggleOn(toggle, false);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase_if(toggles, [toggle](const Handle<Toggle>& h) { return !h || h.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    for (auto& h : toggles) {
        Toggle* t = h.Get();
        if (!t || t == toggle || !t->isOn) continue;
        t->isOn = false;
        t->ShowGraphic();
        if (notify) t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& h : toggles)
        if (h && h->isOn) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& h : toggles)
        if (h && h->isOn) out.push_back(h.Get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool old = allowSwitchOff;
    // Lifts the rule in Set during the loop, or the last toggle on would refuse to go off.
    allowSwitchOff = true;
    for (auto& h : toggles)
        if (Toggle* t = h.Get()) t->Set(false, notify);
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    // Dead handles go first, since the code below dereferences entries unchecked.
    std::erase_if(toggles, [](const Handle<Toggle>& h) { return !h; });
    if (allowSwitchOff || toggles.empty()) return;
    Toggle* keep = nullptr;
    for (auto& h : toggles)
        if (h->isOn) {
            keep = h.Get();
            break;
        }
    if (!keep) {
        keep = toggles.front().Get();
        keep->Set(true, true);
    }
    // With A off and B and C on, B is kept and C goes off.
    NotifyToggleOn(keep, true);
}

}  // namespace vorn
