/*
 * Turns its own node as a gauge needle: velocity becomes km/h, km/h a fraction of the scale, and
 * the fraction an angle. The static helpers keep no state, and Tachometr shares them except
 * GroundSpeed.
 */
#include "driving/Speedometr.h"

#include <algorithm>
#include <cmath>

#include "core/Constants.h"
#include "driving/GameController3.h"
#include "engine/Node.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"

namespace vorn {

Node* Speedometr::PlayerCar() {
    Node* main = Node::FindWithTag(Constants::MAIN_TAG);
    auto* level = main ? main->GetComponent<GameController3>() : nullptr;
    return level ? level->GetPlayerCar() : nullptr;
}

void Speedometr::TurnNeedle(Node& needle, float angle) {
    needle.localRotation = QuatFromEuler(Vec3(0.f, 0.f, -angle));
}

// Leaves out motion along the car's up axis. 3 m/s forward and 4 m/s sideways give a length of 5,
// so 18 km/h.
float Speedometr::GroundSpeed(const Vec3& v, const Vec3& forward, const Vec3& right) {
    const Vec2 flat(glm::dot(v, forward), glm::dot(v, right));
    return glm::length(flat) * 3.6f;
}

// On a scale of -90 to 180 with a top of 150, a value of 75 gives t = 0.5 and an angle of 45. A
// zero top or a fraction that is not finite rests the needle at minAngle.
float Speedometr::PointerAngle(float value, float top, int minAngle, int maxAngle) {
    float t = top != 0.f ? value / top : 0.f;
    if (!std::isfinite(t)) t = 0.f;
    t = std::clamp(t, 0.f, 1.f);
    return float(minAngle) + float(maxAngle - minAngle) * t;
}

void Speedometr::Start() {
    image = Handle<SpriteRenderer>(GetComponent<SpriteRenderer>());
    if (!car) car = Handle<Node>(PlayerCar());
}

void Speedometr::Update() {
    if (!car) car = Handle<Node>(PlayerCar());  // the car may be made after us
    // Frames between measurements, and a car without a body, keep the last speed.
    if (++showSpeedCounter > 2) {
        showSpeedCounter = 0;
        if (Node* c = car.Get())
            if (auto* body = c->GetComponent<Rigidbody>())
                currentSpeed = GroundSpeed(body->velocity(), c->forward(), c->right());
    }
    TurnNeedle(gameObject(),
               PointerAngle(std::abs(currentSpeed), topSpeed, minAnglePointer, maxAnglePointer));
}

}  // namespace vorn
