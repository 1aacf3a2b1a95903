#include "missions/MissionDirector.h"

#include <algorithm>
#include <cmath>

#include "core/PlayerCar.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Time.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "missions/FreightMissionController.h"
#include "missions/RaceController.h"
#include "missions/RaceInfo.h"
#include "missions/StopIntruderMission.h"
#include "missions/TupleMissionController.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

// Function-local statics keep the request outside any instance, so the static Request can run
// before a director exists.
std::string& RequestedName() {
    static std::string name;
    return name;
}

bool& RequestedAutopilot() {
    static bool on = false;
    return on;
}

// Whether a car other than `car` stands within `radius` of p.
bool Occupied(const Vec3& p, float radius, const Node* car) {
    const uint32_t cars = Layers::Mask(Layers::Car) | Layers::Mask(Layers::Traffic);
    for (Collider* c : Physics::OverlapSphere(p + Vec3(0.f, 0.8f, 0.f), radius, cars)) {
        if (c->isTrigger) continue;
        Rigidbody* rb = c->attachedRigidbody();
        const Node* n = rb ? rb->node() : c->node();
        if (n != car && !(car && n->IsChildOf(car))) return true;
    }
    return false;
}

// The car to the start point, or as near behind it along its way as is free of other cars
// (traffic may be passing, or queued there): dropped onto another car it would be stuck in it.
void PutCar(Node* car, Node* at) {
    if (!car || !at) return;
    Vec3 where = at->position();
    const Vec3 back = -at->forward();
    for (int k = 0; k < 8; ++k) {
        const Vec3 p = at->position() + Vec3(back.x, 0.f, back.z) * (7.f * float(k));
        if (!Occupied(p, 3.f, car)) {
            where = p;
            if (k > 0)
                Log::Info(
                    "MissionDirector: the start point is taken; the car starts {} m behind it",
                    7 * k);
            break;
        }
    }
    if (auto* body = car->GetComponent<Rigidbody>())
        body->Teleport(where, at->rotation());
    else {
        car->SetPosition(where);
        car->SetRotation(at->rotation());
    }
}

}  // namespace

float EscortFollowSpeed(const Vec3& car, const Vec3& lastCar, float lastSpeedKmh, float maxKmh,
                        float gap) {
    const float d = glm::length(Vec3(lastCar.x - car.x, 0.f, lastCar.z - car.z));
    // Closing in on the place (or dropping back to it) a couple of km/h per metre off...
    float wanted = lastSpeedKmh + 2.f * (d - gap);
    // ... but never faster than stops the car short of the last one should it brake hard.
    const float lead = lastSpeedKmh / 3.6f;
    const float room = std::max(d - 0.6f * gap, 0.f);
    wanted = std::min(wanted, std::sqrt(lead * lead + 2.f * 3.5f * room) * 3.6f);
    return std::clamp(wanted, 0.f, maxKmh);
}

const std::vector<std::string>& MissionDirector::Names() {
    static const std::vector<std::string> names{"freight", "escort", "intruder", "race"};
    return names;
}

bool MissionDirector::IsKnown(std::string_view name) {
    const auto& n = Names();
    return std::find(n.begin(), n.end(), name) != n.end();
}

void MissionDirector::Request(std::string name, bool autopilot) {
    RequestedName() = std::move(name);
    RequestedAutopilot() = autopilot;
}

const std::string& MissionDirector::Requested() {
    return RequestedName();
}

MissionState MissionDirector::StateOf(std::string_view name) const {
    if (name == "freight" && freight) return freight->state();
    if (name == "escort" && escort) return escort->state();
    if (name == "intruder" && intruder) return intruder->state();
    if (name == "race" && race) return race->state();
    return MissionState::Idle;
}

// The intruder mission has two clocks: the capture timer counts while capturing, the chase timer
// otherwise. The race has no countdown here, so it gives -1 like an unknown name.
float MissionDirector::TimeLeftOf(std::string_view name) const {
    if (name == "freight" && freight && freight->isStarted) return freight->timer;
    if (name == "escort" && escort) return escort->TimeLeft();
    if (name == "intruder" && intruder && intruder->IsActive() && !intruder->isFinished)
        return intruder->capturing ? intruder->captureTimer : intruder->timer;
    return -1.f;
}

Node* MissionDirector::TargetOf(std::string_view name) const {
    if (name == "freight" && freight) return freight->CurrentTarget();
    if (name == "escort" && escort) return escort->CurrentTarget();
    if (name == "intruder" && intruder) return intruder->CurrentTarget();
    if (name == "race" && race) return race->CurrentTarget();
    return nullptr;
}

std::string MissionDirector::ReportedName() const {
    if (!current.empty()) return current;
    for (const auto& n : Names())
        if (StateOf(n) != MissionState::Idle) return n;
    return "none";
}

bool MissionDirector::Launch(const std::string& name) {
    Node* car = FindPlayerCar();
    if (!car) return false;
    if (name == "freight") {
        if (!freight) {
            Log::Error("MissionDirector: the level has no freight mission to start");
            return true;
        }
        PutCar(car, freightStart.Get());
        freight->OnMissionStart();
    } else if (name == "escort") {
        if (!escort) {
            Log::Error("MissionDirector: the level has no escort mission to start");
            return true;
        }
        PutCar(car, escortStart.Get());
        escort->OnMissionStart();
    } else if (name == "intruder") {
        if (!intruder) {
            Log::Error("MissionDirector: the level has no intruder mission to start");
            return true;
        }
        PutCar(car, intruderStart.Get());
        intruder->RestartMission();
    } else if (name == "race") {
        if (!race) {
            Log::Error("MissionDirector: the level has no race to start");
            return true;
        }
        race->StartRace(0);
    }
    return true;
}

void MissionDirector::Steer(const std::string& name) {
    Node* car = FindPlayerCar();
    auto* driver = car ? car->GetComponent<AiDriver>() : nullptr;
    if (!driver || autopilotStopped) return;
    const MissionState s = StateOf(name);
    if (s == MissionState::Success || s == MissionState::Failure) {
        // The job is done: stand still where it ended rather than roam off.
        driver->driving = false;
        if (auto* vc = car->GetComponent<VehicleController>()) {
            // The handbrake: a held brake at a standstill would select reverse.
            vc->throttleInput = vc->steerInput = vc->brakeInput = 0.f;
            vc->handbrakeInput = 1.f;
        }
        autopilotStopped = true;
        return;
    }
    if (name == "race" && race) {
        const std::vector<Vec3>* line = race->CurrentLine();
        if (line && driver->path.empty()) {
            driver->path = *line;
            driver->loop = true;
            driver->chaseTarget = {};
            // Like the opponents it does not wait behind other racers (see the level set-up).
            driver->obstacleMask &= ~(1u << Layers::Car);
            driver->overtakes = true;
            driver->tuning.lateralAccel = 7.f;  // race pace through the bends, as the racers
            driver->ResetDriver();
        }
        driver->targetSpeed = raceAutopilotSpeed;
        return;
    }
    if (name == "escort" && escort && escort->isStarted) {
        // Behind the column along its own route; the forward cast keeps the gap.
        VehicleController* last = escort->cars.empty() ? nullptr : escort->cars.back().Get();
        auto* lead = last ? last->GetComponent<AiDriver>() : nullptr;
        if (lead && driver->path.empty()) {
            // It ends short of the column's end, so the car stops behind the parked cortege.
            driver->path = lead->path;
            float cut = escortStopShort;
            while (driver->path.size() > 2 && cut > 0.f) {
                const size_t n = driver->path.size();
                cut -= glm::length(driver->path[n - 1] - driver->path[n - 2]);
                driver->path.pop_back();
            }
            driver->loop = false;
            driver->chaseTarget = {};
            driver->ResetDriver();
        }
        driver->targetSpeed =
            EscortFollowSpeed(car->position(), last ? last->node()->position() : car->position(),
                              last ? last->speed() : 0.f, escortAutopilotSpeed, escortGap);
        return;
    }
    if (name == "intruder" && intruder && intruder->IsActive() && !intruder->isFinished) {
        // Up to a tailing gap behind the intruder and held there, as behind the cortege: its
        // own forward cast would keep it a braking distance back, too far for a pull-over.
        AiDriver* thief = intruder->intruder.Get();
        auto* thiefCar = thief ? thief->GetComponent<VehicleController>() : nullptr;
        driver->obstacleMask &= ~(1u << Layers::Car);
        driver->targetSpeed = thiefCar
                                  ? EscortFollowSpeed(car->position(), thief->node()->position(),
                                                      std::abs(thiefCar->signedSpeed()),
                                                      chaseAutopilotSpeed, chaseGap)
                                  : autopilotSpeed;
        driver->overtakes = true;  // a slow car between the chase and the intruder is passed
        chaseReplan -= Time::deltaTime;
        if (chaseReplan > 0.f && !driver->path.empty()) return;
        chaseReplan = chaseReplanSeconds;
        if (ChaseIntruder(*driver, car->position(), car->forward())) return;
    }
    Node* target = TargetOf(name);
    if (name == "intruder" && intruderChasePoint && intruder && intruder->IsActive())
        target = intruderChasePoint.Get();
    if (driver->chaseTarget.Get() != target) {
        driver->path.clear();
        driver->chaseTarget = Handle<Node>(target);
        driver->ResetDriver();
    }
    if (name != "intruder")
        driver->targetSpeed = name == "escort" ? escortAutopilotSpeed : autopilotSpeed;
}

bool MissionDirector::ChaseIntruder(AiDriver& driver, const Vec3& from, const Vec3& forward) {
    AiDriver* thief = intruder ? intruder->intruder.Get() : nullptr;
    RoadGraphProvider* roads = RoadGraphProvider::Current();
    if (!thief || !roads) return false;
    const std::vector<Vec3>& theirs = thief->CurrentPath();
    if (theirs.size() < 2) return false;
    Node* quarry = thief->node();
    const int at = AiAdvanceCursor(theirs, false, 0, quarry->position());
    // The trail: the lanes the intruder has driven (its plan forgets them behind it).
    auto same = [](const Vec3& a, const Vec3& b) { return glm::length(a - b) < 0.5f; };
    size_t from0 = 0;
    if (!trail.empty()) {
        auto it = std::find_if(theirs.begin(), theirs.begin() + at + 1,
                               [&](const Vec3& p) { return same(p, trail.back()); });
        from0 = it == theirs.begin() + at + 1 ? 0 : size_t(it - theirs.begin()) + 1;
    }
    for (size_t i = from0; i <= size_t(at); ++i) trail.push_back(theirs[i]);
    // Where the chaser is on the trail; far from it (at the start, or after a reset) it first
    // drives along the lanes to the intruder's last trail point.
    size_t nearest = trail.size();
    float best = 15.f;
    for (size_t i = 0; i < trail.size(); ++i) {
        const float d = glm::length(Vec3(trail[i].x - from.x, 0.f, trail[i].z - from.z));
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    std::vector<Vec3> route;
    if (nearest == trail.size()) {
        const int start = roads->NearestAhead(from, forward);
        const int goal = roads->NearestAhead(trail.empty() ? theirs[size_t(at)] : trail.back(),
                                             quarry->forward());
        if (start < 0 || goal < 0) return false;
        const std::vector<int> nodes = roads->RouteNodes(start, goal);
        if (nodes.empty()) return false;
        trail.clear();
        for (int n : nodes) trail.push_back(roads->NodePosition(n));
        nearest = 0;
    } else if (nearest > 2) {
        trail.erase(trail.begin(), trail.begin() + long(nearest - 2));  // well behind now
        nearest = 2;
    }
    route.assign(trail.begin() + long(nearest > 0 ? nearest - 1 : 0), trail.end());
    for (size_t i = size_t(at) + 1; i < theirs.size(); ++i) route.push_back(theirs[i]);
    if (route.size() < 2) return false;
    driver.FollowPath(std::move(route), false);
    return true;
}

void MissionDirector::Awake() {
    current = Requested();
}

void MissionDirector::Start() {
    Node* mine = panels.Get();
    Node* parent = mine ? mine->parent() : nullptr;
    Node* above = parent ? parent->Find(drawAbove) : nullptr;
    if (!above || above->parent() != parent || above->GetSiblingIndex() < mine->GetSiblingIndex())
        return;
    // Just after it, with whatever came after it still drawn over the panels, in its order.
    std::vector<Node*> later;
    for (int i = above->GetSiblingIndex() + 1; i < parent->childCount(); ++i)
        later.push_back(parent->GetChild(i));
    mine->SetAsLastSibling();
    for (Node* n : later) n->SetAsLastSibling();
}

void MissionDirector::StartMission(const std::string& name) {
    if (!IsKnown(name)) {
        Log::Error("MissionDirector: there is no mission \"{}\" (freight, escort, intruder, race)",
                   name);
        return;
    }
    current = name;
    trail.clear();
    launched = false;
    autopilotStopped = false;
    chaseReplan = 0.f;
}

void MissionDirector::GoToStart(const std::string& name) {
    Node* at = name == "freight"    ? freightStart.Get()
               : name == "escort"   ? escortStart.Get()
               : name == "intruder" ? intruderStart.Get()
               : name == "race" && race && !race->entrances.empty() && race->entrances[0]
                   ? race->entrances[0]->node()
                   : nullptr;
    Node* car = FindPlayerCar();
    if (!at || !car) {
        Log::Error("MissionDirector: no start point for \"{}\" to go to", name);
        return;
    }
    PutCar(car, at);
}

const OperationTable& MissionDirector::Operations() {
    static const OperationTable table{
        Bind("StartMission", &MissionDirector::StartMission),
        Bind("GoToStart", &MissionDirector::GoToStart),
    };
    return table;
}

void MissionDirector::Update() {
    const std::string& name = current;
    if (name.empty()) return;
    if (!launched) launched = Launch(name);
    if (launched && RequestedAutopilot()) Steer(name);
}

}  // namespace vorn
