#include "world/TrafficCollision.h"

#include <algorithm>

#include "core/Constants.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "platform/path/PathMover.h"
#include "platform/vehicle/AiDriver.h"
#include "world/TrafficWheel.h"

namespace vorn {
namespace {

// The car a collider belongs to: its body's node, or its own node when it has no body.
Node* CarOf(Collider& c) {
    Rigidbody* rb = c.attachedRigidbody();
    return rb ? rb->node() : c.node();
}

}  // namespace

void TrafficCollision::Start() {
    AiDriver::SetYieldCheck(&TrafficCollision::YieldsTo);
    Node* parent = node()->parent();
    if (PathMover* m = parent ? parent->GetComponentInParent<PathMover>() : nullptr)
        moverRef = Handle<PathMover>(m);
    else
        Log::Warning("Traffic: \"{}\" has no path mover; the car stays still",
                     parent ? parent->name : node()->name);
}

bool TrafficCollision::WaitsFor(const Node* car) const {
    for (const Obstacle& o : inside)
        if (!o.passing && o.car.Get() == car) return true;
    return false;
}

bool TrafficCollision::YieldsTo(const Node& obstacle, const Node& car) {
    if (obstacle.layer != Layers::Traffic) return false;
    auto* sensor = obstacle.GetComponentInChildren<TrafficCollision>();
    return sensor && sensor->WaitsFor(&car);
}

TrafficCollision::Obstacle* TrafficCollision::Track(Collider& other) {
    // Another car's sensor reaching into ours is no obstacle; only bodies are.
    if (other.isTrigger) return nullptr;
    Node* car = CarOf(other);
    if (!car || car == node()->parent() || !(collisionMask & (1u << car->layer))) return nullptr;
    for (Obstacle& o : inside)
        if (o.car.Get() == car) return &o;
    Obstacle o;
    o.car = Handle<Node>(car);
    o.player = car->tag == Constants::PLAYER_TAG;
    if (!o.player)
        o.sensor = Handle<TrafficCollision>(car->GetComponentInChildren<TrafficCollision>());
    o.driver = Handle<AiDriver>(car->GetComponent<AiDriver>());
    inside.push_back(o);
    return &inside.back();
}

bool TrafficCollision::ShouldPass(const Obstacle& o) const {
    if (o.player) return false;
    if (const AiDriver* d = o.driver.Get(); d && d->driving && d->IsRunning()) return false;
    TrafficCollision* theirs = o.sensor.Get();
    if (theirs && theirs->WaitsFor(node()->parent()) && priority > theirs->priority) return true;
    return stopped && Time::time - stoppedSince >= double(giveWaySeconds);
}

void TrafficCollision::OnTriggerEnter(Collider& other) {
    OnTriggerStay(other);
}

void TrafficCollision::OnTriggerStay(Collider& other) {
    Obstacle* o = Track(other);
    if (!o || o->passing) return;
    if (ShouldPass(*o)) {
        o->passing = true;
        Log::Debug("Traffic: \"{}\" drives on past \"{}\"", node()->parent()->name,
                   o->car ? o->car->name : "?");
        // Another car still waited for would cancel the routine on its next stay call.
        if (std::none_of(inside.begin(), inside.end(),
                         [](const Obstacle& x) { return !x.passing; }))
            ScheduleResume();
        return;
    }
    Stop(*o);
}

void TrafficCollision::OnTriggerExit(Collider& other) {
    if (other.isTrigger) return;
    Node* car = CarOf(other);
    bool found = false, player = false;
    // A car with several colliders loses its entry when one leaves; a stay call from another adds
    // it again.
    std::erase_if(inside, [&](const Obstacle& o) {
        bool gone = !o.car || o.car.Get() == car;
        if (gone && o.car) {
            found = true;
            player = player || o.player;
        }
        return gone;
    });
    if (!found || !stopped) return;
    if (player)
        Log::Info("Traffic: the player's car has left the way of \"{}\" at t={:.2f}",
                  node()->parent()->name, Time::time);
    ScheduleResume();
}

void TrafficCollision::Stop(const Obstacle& o) {
    if (pending) {
        StopRoutine(pending);
        pending = {};
    }
    PathMover* m = moverRef.Get();
    if (!m) return;
    // Stop runs again on each stay call; resetting the time here would keep giveWaySeconds from
    // ever elapsing.
    if (!stopped) {
        stopped = true;
        stoppedSince = Time::time;
    }
    if (o.player && !forPlayer) {
        forPlayer = true;
        Log::Info("Traffic: \"{}\" stops for the player's car at t={:.2f}", node()->parent()->name,
                  Time::time);
    }
    m->Pause();
    for (auto& w : trafficWheels)
        if (TrafficWheel* wheel = w.Get()) wheel->rolling = false;
}

void TrafficCollision::ScheduleResume() {
    if (pending || !stopped) return;
    pending = StartRoutine(ResumeLater());
}

Routine TrafficCollision::ResumeLater() {
    co_await WaitSeconds(resumeDelay);
    // Cleared first, or ScheduleResume would take the finished routine for a running one.
    pending = {};
    Resume();
}

void TrafficCollision::Resume() {
    if (forPlayer)
        Log::Info("Traffic: \"{}\" drives on at t={:.2f}, {:.1f} s after the way cleared",
                  node()->parent()->name, Time::time, resumeDelay);
    stopped = false;
    forPlayer = false;
    if (PathMover* m = moverRef.Get()) m->Resume();
    for (auto& w : trafficWheels)
        if (TrafficWheel* wheel = w.Get()) wheel->rolling = true;
}

}  // namespace vorn
