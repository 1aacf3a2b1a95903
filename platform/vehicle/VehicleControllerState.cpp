// The car's readings for gauges, sounds and tests, and its gear and engine switches.
#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControllerInternal.h"

namespace vorn {

using namespace vehicle_detail;

float VehicleController::signedSpeed() const {
    if (!st || !st->rb) return 0;
    Vec3 fwd = st->rb->rotation() * Vec3(0, 0, 1);
    return glm::dot(st->rb->velocity(), fwd) * kMsToKmh;
}
float VehicleController::speed() const {
    return std::abs(signedSpeed());
}
float VehicleController::engineRpm() const {
    return st ? st->rpm : 0;
}
float VehicleController::maxEngineRpm() const {
    return figures.redlineRpm;
}
float VehicleController::maxSpeed() const {
    return figures.topSpeed;
}
int VehicleController::gear() const {
    return st ? st->gear : 1;
}
int VehicleController::gearCount() const {
    return figures.gearCount();
}

void VehicleController::ChangeGear(int g) {
    if (!st) return;
    int clamped = std::clamp(g, -1, gearCount());
    if (clamped != g) Log::Warning("VehicleController: no gear {} (have -1..{})", g, gearCount());
    // Reverse only from (nearly) standing: the box would not take it at speed.
    if (clamped == -1 && signedSpeed() > 5) return;
    st->gear = clamped;
    st->shiftTimer = 0;
}

int VehicleController::direction() const {
    float s = signedSpeed();
    return s > 0.5f ? 1 : s < -0.5f ? -1 : 0;
}

bool VehicleController::engineRunning() const {
    return st ? st->engineOn : true;
}
void VehicleController::StartEngine() {
    if (st) st->engineOn = true;
}
void VehicleController::KillEngine() {
    if (st) st->engineOn = false;
}
bool VehicleController::braking() const {
    return st && st->brakingNow;
}
bool VehicleController::reversing() const {
    return st && st->gear == -1;
}
float VehicleController::steerAngle() const {
    return st ? st->steerAngleDeg : 0;
}
float VehicleController::smoothedSteer() const {
    return st ? st->steer : 0;
}
bool VehicleController::shifting() const {
    return st && st->shiftTimer > 0;
}
float VehicleController::secondsSinceReset() const {
    return st ? st->sinceReset : 0;
}

int VehicleController::wheelCount() const {
    return st ? int(st->wheels.size()) : 0;
}
Node* VehicleController::wheelNode(int i) const {
    if (!st || i < 0 || i >= int(st->wheels.size())) return nullptr;
    return st->wheels[size_t(i)].node.Get();
}

bool VehicleController::wheelGrounded(int i) const {
    if (!st || !st->vehicle || i < 0 || i >= st->vehicle->getNumWheels()) return false;
    return st->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

float VehicleController::wheelSkid(int i) const {
    if (!wheelGrounded(i)) return 0;
    return std::clamp(1.f - float(st->vehicle->getWheelInfo(i).m_skidInfo), 0.f, 1.f);
}

float VehicleController::wheelCompression(int i) const {
    if (!wheelGrounded(i)) return 0;
    const btWheelInfo& w = st->vehicle->getWheelInfo(i);
    return w.getSuspensionRestLength() - w.m_raycastInfo.m_suspensionLength - st->sag;
}

float VehicleController::rearSlip() const {
    return 0.5f * (wheelSkid(2) + wheelSkid(3));
}

float VehicleController::skidVolume() const {
    if (!st) return 0;
    float s = 0;
    for (int i = 0; i < wheelCount(); ++i) s = std::max(s, wheelSkid(i));
    if (speed() < 8) s = 0;
    return std::clamp((s - 0.1f) * 1.5f, 0.f, 1.f);
}

}  // namespace vorn
