/*
 * Keeps the fuel level through play and between sessions. Update burns and pumps fuel, and OnGui
 * draws the result. Every refuelling route sets the level first and then calls Refuel, which saves
 * it and restarts the engine; FuelEnded is the opposite step. `spend` is the state they share: it
 * gates burning and the gauge's recolouring.
 */
#include "driving/Gasoline.h"

#include <algorithm>
#include <cmath>

#include "driving/GasStationPlace.h"
#include "driving/GuiController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "platform/tween/Tween.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

void Gasoline::Awake() {
    ReadStored();
    GuiController3* gui = guiCtrl.Get();
    if (!gui) gui = Node::FindObjectOfType<GuiController3>();
    if (gui) {
        guiCtrl = Handle<GuiController3>(gui);
        indicator = gui->gasIndicator;
        level = gui->gasLevel;
        helpWhenFuelEnded = gui->helpWhenFuelEnded;
    }
}

void Gasoline::OnEnable() {
    // Read again on each enable, because another car may have stored a new level while this one
    // was off; OnDisable writes this car's level back.
    ReadStored();
}

void Gasoline::OnDisable() {
    Prefs::SetFloat(GASOLINE_KEY, gasoline);
}

// A stored level that cannot be a tank's (hand-edited, or written by a faulty build) is put
// back in range rather than trusted: NaN would never drain and a negative level never fill.
void Gasoline::ReadStored() {
    // With nothing stored, the field's current value is the default, so a new profile begins with
    // the level set on the component.
    float stored = Prefs::GetFloat(GASOLINE_KEY, gasoline);
    if (std::isnan(stored)) {
        Log::Warning("Gasoline: stored \"gasoline\" is not a number; using {}", gasoline);
        stored = std::isnan(gasoline) ? FULL_TANK : gasoline;
    } else if (stored < 0.f || stored > FULL_TANK) {
        const float clamped = std::clamp(stored, 0.f, FULL_TANK);
        Log::Warning("Gasoline: stored \"gasoline\" {} is outside 0..100; using {}", stored,
                     clamped);
        // For example, a stored 130 becomes 100 and a stored -5 becomes 0.
        stored = clamped;
    }
    gasoline = stored;
}

void Gasoline::Start() {
    StartRoutine(FirstFrameCheck());
}

Routine Gasoline::FirstFrameCheck() {
    co_await NextFrame();
    // The comparison is strict: at the default threshold of 20, a level of 20 is normal and 19.9
    // is low. A stored 0 ends the fuel here, after the first frame.
    if (gasoline < threshold) {
        if (gasoline <= 0.f) FuelEnded();
        lowerThanThreshold = true;
        if (Image* img = level.Get()) img->color = lowLevelColor;
        PlayGaugeAnimations(true);
    } else {
        lowerThanThreshold = false;
        if (Image* img = level.Get()) img->color = normalLevelColor;
        PlayGaugeAnimations(false);
    }
}

void Gasoline::Update() {
    const float dt = Time::deltaTime;
    if (spend) {
        // At the default 0.05 per second a full tank lasts 2000 seconds and turns low after about
        // 1600.
        gasoline -= dt * speedOfUse;
        lowerThanThreshold = gasoline < threshold;
        if (gasoline < threshold && gasoline <= 0.f) FuelEnded();
    }
    if (refueling) {
        // Burning goes on while pumping, so with `spend` set the net gain is 4.95 per second at
        // default use. An empty tank has `spend` off and gains the full 5.
        gasoline = std::clamp(gasoline + REFUEL_RATE * dt, 0.f, FULL_TANK);
        // An exact comparison works because clamp returns FULL_TANK itself once the sum reaches
        // it.
        if (gasoline == FULL_TANK) {
            refueling = false;
            Refuel();
            if (auto* place = Node::FindObjectOfType<GasStationPlace>()) {
                // The trigger volume is a child of the spot, so its parent is what gets hidden for
                // the cooldown.
                if (Node* spot = place->node()->parent()) {
                    gasStationPlace = Handle<Node>(spot);
                    spot->SetActive(false);
                    timeToEnableGasStationPlace = SPOT_COOLDOWN;
                }
            }
        }
    }
    if (timeToEnableGasStationPlace > 0.f) {
        // The tank does the counting, since it stays active while the spot is hidden.
        timeToEnableGasStationPlace -= dt;
        if (timeToEnableGasStationPlace <= 0.f)
            if (Node* spot = gasStationPlace.Get()) spot->SetActive(true);
    }
}

void Gasoline::OnGui() {
    if (Node* bar = indicator.Get())
        bar->localScale = Vec3(gasoline / FULL_TANK, bar->localScale.y, bar->localScale.z);
    // Once the fuel has ended `spend` is false, so the gauge keeps the last colour it was given.
    if (spend)
        if (Image* img = level.Get())
            img->color = lowerThanThreshold ? lowLevelColor : normalLevelColor;
}

void Gasoline::FuelReward() {
    // A reward at 90 stops at 100, not 110.
    gasoline = std::clamp(gasoline + REWARD_FUEL, 0.f, FULL_TANK);
    Refuel();
}

void Gasoline::BuyGasoline() {
    gasoline = FULL_TANK;
    Refuel();
}

// Adds no fuel itself: it saves the current level, so callers must set `gasoline` beforehand.
void Gasoline::Refuel() {
    spend = true;
    Prefs::SetFloat(GASOLINE_KEY, gasoline);
    if (auto* vc = GetComponent<VehicleController>()) vc->StartEngine();
    if (Node* help = helpWhenFuelEnded.Get()) help->SetActive(false);
}

void Gasoline::FuelEnded() {
    gasoline = 0.f;
    // Besides stopping the burn, this keeps Update from ending the fuel again every frame.
    spend = false;
    Prefs::SetFloat(GASOLINE_KEY, 0.f);
    if (auto* vc = GetComponent<VehicleController>()) vc->KillEngine();
    if (Node* help = helpWhenFuelEnded.Get()) help->SetActive(true);
    PlayGaugeAnimations(false);
}

void Gasoline::SetRefueling(bool value) {
    refueling = value;
    // Driving off at 35 saves 35 and starts the engine. Entering only sets the flag, so an engine
    // that died stays off until the car leaves or the tank is full.
    if (!value) Refuel();
}

void Gasoline::PlayGaugeAnimations(bool play) {
    Image* img = level.Get();
    if (!img) return;
    for (Tween* t : img->node()->GetComponents<Tween>()) {
        if (play)
            t->Play();
        else
            t->Pause();
    }
}

bool Gasoline::OnMessage(std::string_view m, const std::any& arg) {
    if (m == "FuelReward") {
        FuelReward();
    } else if (m == "BuyGasoline") {
        BuyGasoline();
    } else if (m == "Refuel") {
        Refuel();
    } else if (m == "SetFuelLevel") {
        // The pointer form of any_cast yields null for another type, so a wrong argument changes
        // nothing, yet the message still counts as handled. Only the level moves here; saving and
        // engine start belong to Refuel.
        if (auto* f = std::any_cast<float>(&arg)) gasoline = std::clamp(*f, 0.f, FULL_TANK);
    } else if (m == "SpendGasoline") {
        if (auto* b = std::any_cast<bool>(&arg)) SpendGasoline(*b);
    } else {
        return false;
    }
    return true;
}

}  // namespace vorn
