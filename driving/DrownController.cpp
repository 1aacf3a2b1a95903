/*
 * Moves between three states on trigger callbacks: the first counted collider to enter starts the
 * sinking, each physics step inside damps saturation and time scale, and the last collider to
 * leave restores both. The saturation read in OnEnable is the value restored, so it has to be
 * taken before any sinking. The time scale and the listener's volume are global, which is why
 * OnDisable also puts them back.
 */
#include "driving/DrownController.h"

#include "core/Utilities.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/ColorCorrection.h"

namespace vorn {
namespace {

void Show(const Handle<Node>& h, bool on) {
    if (Node* n = h.Get()) n->SetActive(on);
}

}  // namespace

const char* DrownController::StateName(State s) {
    switch (s) {
        case State::Dry:
            return "dry";
        case State::Sinking:
            return "sinking";
        case State::Stopped:
            return "stopped";
    }
    return "?";
}

bool DrownController::Counts(const Collider& other) const {
    const Node* n = other.node();
    return n && Utilities::IsMaskContainsLayer(int32_t(collisionMask), n->layer);
}

// Without a colour correction this returns the stored value, so OnEnable leaves currentSaturation
// unchanged.
float DrownController::Saturation() const {
    const ColorCorrection* cc = colorCorrection.Get();
    return cc ? cc->saturation : currentSaturation;
}

void DrownController::SetSaturation(float value) {
    if (ColorCorrection* cc = colorCorrection.Get()) cc->saturation = value;
}

void DrownController::OnEnable() {
    defaultSaturation = currentSaturation = Saturation();
    Show(wastedGUI, false);
    Show(restartGui, false);
    // Full sound while dry: enabled during a pause, the pause's time scale would stick.
    AudioListener::SetVolume(1.f);
    AudioListener::SetPause(false);
}

// Written again every frame, because GameController3 sets the scale to 1 when a pause ends.
void DrownController::Update() {
    if (drownState == State::Stopped) Time::timeScale = 0.f;
}

void DrownController::OnDisable() {
    // Leaving the level (or losing the water) never leaves the game slowed or silent.
    if (drownState == State::Dry) return;
    SetSaturation(currentSaturation);
    Time::timeScale = 1.f;
    AudioListener::SetVolume(1.f);
    AudioListener::SetPause(false);
    drownState = State::Dry;
    inside = 0;
}

void DrownController::OnTriggerEnter(Collider& other) {
    if (!Counts(other)) return;
    // With two colliders the count goes 0, 1, 2 and only the first starts the sinking; on the way
    // out only the step from 1 to 0 restores.
    if (inside++ > 0) return;  // another collider of a car already in
    drownState = State::Sinking;
    colorVelocity = timeVelocity = 0.f;
    Show(wastedGUI, true);
    if (VehicleCamera* cam = cameraController.Get()) {
        // Remembered before the switch to the chase view, so that OnTriggerExit can return to it.
        cameraMode = cam->mode;
        cam->SetMode(CameraMode::Chase);
    }
    Log::Info("Drown: {} went into the water", other.node()->name);
}

void DrownController::OnTriggerStay(Collider& other) {
    if (!Counts(other) || drownState != State::Sinking) return;
    if (lastStep == Time::fixedStepCount) return;
    lastStep = Time::fixedStepCount;
    const float dt = Time::fixedDeltaTime;
    SetSaturation(SmoothDamp(Saturation(), 0.f, colorVelocity, time, dt));
    float scale = SmoothDamp(Time::timeScale, 0.f, timeVelocity, time, dt);
    // The negated comparison also catches NaN, which would otherwise reach the time scale and the
    // volume.
    if (!(scale >= timeTreshold)) {
        scale = 0.f;
        SetSaturation(0.f);
        Show(wastedGUI, false);
        Show(restartGui, true);
        AudioListener::SetPause(true);
        drownState = State::Stopped;
        Log::Info("Drown: the game stopped in the water; restart panel shown");
    }
    Time::timeScale = scale;
    AudioListener::SetVolume(scale);
}

void DrownController::OnTriggerExit(Collider& other) {
    if (!Counts(other) || inside == 0) return;
    if (--inside > 0) return;
    if (VehicleCamera* cam = cameraController.Get()) cam->SetMode(cameraMode);
    SetSaturation(currentSaturation);
    Time::timeScale = 1.f;
    AudioListener::SetVolume(1.f);
    Show(wastedGUI, false);
    Show(restartGui, false);
    AudioListener::SetPause(false);
    colorVelocity = timeVelocity = 0.f;
    drownState = State::Dry;
    Log::Info("Drown: out of the water");
}

}  // namespace vorn
