#pragma once
// The car's fuel tank, in percent. It burns `speedOfUse` per second of game time whenever it
// is spending (also standing still); empty, it kills the engine and shows the help panel until
// something refuels it: a pump spot (5 per second), a rewarded video (+20), the refill button
// (full) or a freight reward. The level is shared by every car and kept under "gasoline".
//
// The gauge: `indicator`'s horizontal scale is the level, `level`'s colour tells normal or low,
// and the animations on `level`'s node play while the tank is low.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class GuiController3;
class Image;

class Gasoline : public Behaviour<Gasoline> {
public:
    static constexpr const char* GASOLINE_KEY = "gasoline";
    static constexpr float FULL_TANK = 100.f;
    static constexpr float REFUEL_RATE = 5.f;     // per second on a pump spot
    static constexpr float REWARD_FUEL = 20.f;    // a watched rewarded video
    static constexpr float SPOT_COOLDOWN = 30.f;  // seconds a used pump spot stays hidden

    float gasoline = FULL_TANK;
    float threshold = 20.f;
    Handle<Node> indicator;
    Handle<Image> level;
    Color normalLevelColor{0.36f, 0.86f, 0.42f, 1.f};
    Color lowLevelColor{0.92f, 0.26f, 0.22f, 1.f};
    Handle<Node> helpWhenFuelEnded;
    float speedOfUse = 0.05f;
    bool spend = true;
    bool lowerThanThreshold = false;
    bool refueling = false;
    float timeToEnableGasStationPlace = 0.f;
    Handle<Node> gasStationPlace;
    Handle<GuiController3> guiCtrl;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnGui() override;

    void FuelReward();
    void BuyGasoline();
    void Refuel();
    void FuelEnded();
    void SpendGasoline(bool value) { spend = value; }
    void SetRefueling(bool value);

    bool OnMessage(std::string_view message, const std::any& arg) override;

private:
    void ReadStored();
    void PlayGaugeAnimations(bool play);
    Routine FirstFrameCheck();
};

}  // namespace vorn
