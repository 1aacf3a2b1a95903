#pragma once
// Shows a car's lamp state on its lamps: the vehicle controller on the same node holds the
// state (head lights, high beam, indicator, braking, reversing) and this component puts it on
// the lamp meshes and the head-light beams every frame.
//
// A lamp is a renderer slot that takes the group's lit material while on and `lampOff` while
// dark; lamps of many cars share these materials, so switching costs no material copies.
// Indicators blink with a full period of `indicatorPeriod`: every change of the indicator state
// starts a period dark for its first half and lit for the second, and hazard lights blink both
// sides together.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/Material.h"

namespace vorn {

class Light;
class MeshRenderer;
class VehicleController;
enum class IndicatorState;

class VehicleLamps : public Behaviour<VehicleLamps> {
public:
    struct Lamp {
        Handle<MeshRenderer> renderer;
        int slot = 0;
    };

    float indicatorPeriod = 1.f;  // seconds of scaled time for one dark and one lit half
    MaterialPtr lampOff;          // a dark lamp
    MaterialPtr headOn;           // head lamps, lit
    MaterialPtr tailOn;           // rear lamps while the head lights are on
    MaterialPtr brakeOn;          // rear lamps while braking
    MaterialPtr reverseOn;        // reversing lamps
    MaterialPtr indicatorOn;      // turn-signal lamps, lit half
    // Coloured lenses while dark (red rear lamps, amber signals, tuned head lenses); null: lampOff.
    MaterialPtr tailOff, indicatorOff, headOff;

    std::vector<Lamp> headLamps;
    std::vector<Lamp> tailLamps;
    std::vector<Lamp> reverseLamps;
    std::vector<Lamp> leftIndicators;
    std::vector<Lamp> rightIndicators;
    std::vector<Handle<Light>> headBeams;  // spot lights along the road
    float lowBeamRange = 32.f, highBeamRange = 70.f;
    float lowBeamIntensity = 2.2f, highBeamIntensity = 3.2f;
    float lowBeamAngle = 62.f, highBeamAngle = 44.f;
    // A networked copy's controller does not drive, so braking and reversing come from the
    // owner's stream instead (head lights and indicators are the controller's fields).
    bool externalState = false;
    bool externalBrake = false, externalReverse = false;

    // What the lamps show now (read by the trace and tests).
    bool headLit() const { return headOn_; }
    bool leftLit() const { return leftOn_; }
    bool rightLit() const { return rightOn_; }
    bool brakeLit() const { return brakeOn_; }
    bool reverseLit() const { return reverseOn_; }

    // Puts every lamp's material on again at the next update (after the materials changed).
    void Refresh() { shownOnce = false; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Show(bool head, bool high, bool brake, bool reverse, bool left, bool right);
    void Apply(std::vector<Lamp>& lamps, const MaterialPtr& material);

    int lastIndicator = -1;
    float blinkTime = 0.f;
    bool headOn_ = false, highOn_ = false, leftOn_ = false, rightOn_ = false, brakeOn_ = false,
         reverseOn_ = false, tailShown_ = false;
    bool shownOnce = false;
};

}  // namespace vorn
