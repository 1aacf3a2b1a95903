#include "platform/vehicle/VehicleLamps.h"

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

void VehicleLamps::Start() {
    // Clearing shownOnce makes the next Show write every group, whatever the flags hold. The -1
    // matches no indicator state, so the blink period restarts too.
    shownOnce = false;
    lastIndicator = -1;
    Update();
}

void VehicleLamps::Update() {
    VehicleController* vc = GetComponent<VehicleController>();
    bool head = false, high = false, brake = false, reverse = false;
    int indicator = 0;
    if (vc) {
        head = vc->headLampsLit();
        high = vc->highBeam;
        brake = externalState ? externalBrake : vc->braking();
        reverse = externalState ? externalReverse : vc->reversing();
        indicator = int(vc->indicator);
    }
    // A new indicator state restarts the period, dark half first.
    if (indicator != lastIndicator) {
        lastIndicator = indicator;
        blinkTime = indicatorPeriod;
    }
    bool lit = false;
    if (indicator != int(IndicatorState::Off)) {
        blinkTime -= Time::deltaTime;
        // Carry the overshoot into the next period so long runs keep their rhythm.
        if (indicatorPeriod > 0.f)
            while (blinkTime < 0.f) blinkTime += indicatorPeriod;
        lit = blinkTime < indicatorPeriod * 0.5f;
    }
    const bool left =
        lit && (indicator == int(IndicatorState::Left) || indicator == int(IndicatorState::All));
    const bool right =
        lit && (indicator == int(IndicatorState::Right) || indicator == int(IndicatorState::All));
    Show(head, high, brake, reverse, left, right);
}

void VehicleLamps::OnDisable() {
    Show(false, false, false, false, false, false);
    // Makes a re-enabled component start a fresh blink period instead of resuming the old one.
    lastIndicator = -1;
}

void VehicleLamps::Show(bool head, bool high, bool brake, bool reverse, bool left, bool right) {
    const bool first = !shownOnce;
    shownOnce = true;
    if (first || head != headOn_ || high != highOn_) {
        Apply(headLamps, head ? headOn : headOff ? headOff : lampOff);
        for (auto& h : headBeams) {
            Light* l = h.Get();
            if (!l) continue;
            l->SetEnabled(head);
            l->range = high ? highBeamRange : lowBeamRange;
            l->intensity = high ? highBeamIntensity : lowBeamIntensity;
            l->spotAngle = high ? highBeamAngle : lowBeamAngle;
        }
    }
    // The rear lamps glow with the head lights and brighter while braking.
    if (first || brake != brakeOn_ || head != tailShown_)
        Apply(tailLamps, brake ? brakeOn : head ? tailOn : tailOff ? tailOff : lampOff);
    if (first || reverse != reverseOn_) Apply(reverseLamps, reverse ? reverseOn : lampOff);
    const MaterialPtr& signalOff = indicatorOff ? indicatorOff : lampOff;
    if (first || left != leftOn_) Apply(leftIndicators, left ? indicatorOn : signalOff);
    if (first || right != rightOn_) Apply(rightIndicators, right ? indicatorOn : signalOff);
    headOn_ = head;
    highOn_ = high;
    tailShown_ = head;
    brakeOn_ = brake;
    reverseOn_ = reverse;
    leftOn_ = left;
    rightOn_ = right;
}

void VehicleLamps::Apply(std::vector<Lamp>& lamps, const MaterialPtr& material) {
    // Without a material the group keeps whatever it is showing.
    if (!material) return;
    for (auto& lamp : lamps)
        if (MeshRenderer* r = lamp.renderer.Get()) r->SetSharedMaterial(lamp.slot, material);
}

}  // namespace vorn
