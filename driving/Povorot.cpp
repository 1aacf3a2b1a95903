/*
 * Counts `timer` down by the frame time and flips the target's active state when it runs out.
 * Enabling shows the target and starts a full interval, so the first flip hides it.
 */
#include "driving/Povorot.h"

#include "engine/Node.h"
#include "engine/Time.h"

namespace vorn {

void Povorot::Start() {
    timer = speed;
}

void Povorot::OnEnable() {
    timer = speed;
    SetLightsEnabled(true);
}

void Povorot::OnDisable() {
    SetLightsEnabled(false);
}

void Povorot::Update() {
    Node* t = target.Get();
    if (!t) return;
    timer -= Time::deltaTime;
    if (timer <= 0.f) {
        // Restarting from the full `speed` drops any overshoot, so a long frame still flips only
        // once.
        timer = speed;
        t->SetActive(!t->activeSelf());
    }
}

void Povorot::SetLightsEnabled(bool enabled) {
    if (Node* t = target.Get()) t->SetActive(enabled);
}

bool Povorot::isLightsEnabled() const {
    Node* t = target.Get();
    return t && t->activeSelf();
}

}  // namespace vorn
