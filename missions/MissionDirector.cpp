/*
 * Starts the mission held in the process-wide request and, with the autopilot on, drives the
 * player's car through it. Update retries the launch until a player car exists, then lets Steer
 * choose a path or a chase target from the mission's state on every call. The lookups by name
 * serve both Steer and reporting, and they answer with a neutral value when the level lacks that
 * mission. Once a mission has ended, Steer parks the car and does nothing more.
 */
#include "missions/MissionDirector.h"

#include <algorithm>

#include "core/Constants.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "missions/FreightMissionController.h"
#include "missions/RaceController.h"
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

// With a null car or start point nothing moves, so a mission without a start point still begins,
// from wherever the car is.
void PutCar(Node* car, Node* at) {
    if (!car || !at) return;
    if (auto* body = car->GetComponent<Rigidbody>())
        body->Teleport(at->position(), at->rotation());
    else {
        car->SetPosition(at->position());
        car->SetRotation(at->rotation());
    }
}

}  // namespace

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
    if (!Requested().empty()) return Requested();
    // Any state but Idle counts, finished ones included, and the order of Names() decides between
    // several: a finished freight is reported before a running escort.
    for (const auto& n : Names())
        if (StateOf(n) != MissionState::Idle) return n;
    return "none";
}

// False means only that there is no player car yet, so Update tries again. A mission the level
// lacks returns true, which keeps its error from being logged on every update.
bool MissionDirector::Launch(const std::string& name) {
    Node* car = Node::FindWithTag(Constants::PLAYER_TAG);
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
        // The race puts the cars on its own grid, so PutCar is not used. A refused race logs its
        // reason itself and still counts as launched.
        race->StartRace(0);
    }
    return true;
}

void MissionDirector::Steer(const std::string& name) {
    Node* car = Node::FindWithTag(Constants::PLAYER_TAG);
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
        // Nothing clears this flag, so the inputs above are written once and Steer returns early
        // from then on.
        autopilotStopped = true;
        return;
    }
    if (name == "race" && race) {
        const std::vector<Vec3>* line = race->CurrentLine();
        // An empty path marks a driver that has not been given the line yet, so the copy and the
        // reset happen once. The driving flag is left alone, because the race holds the driver
        // until its countdown ends.
        if (line && driver->path.empty()) {
            driver->path = *line;
            driver->loop = true;
            driver->chaseTarget = {};
            // Like the opponents it does not wait behind other racers (see the level set-up).
            driver->obstacleMask &= ~(1u << Layers::Car);
            driver->ResetDriver();
        }
        driver->targetSpeed = autopilotSpeed;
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
            // Whole points are dropped until the cut is used up, but two always remain. With
            // points 10 m apart and a cut of 25, the rest goes 15, 5, -5: three points and 30 m
            // are gone.
            while (driver->path.size() > 2 && cut > 0.f) {
                const size_t n = driver->path.size();
                cut -= glm::length(driver->path[n - 1] - driver->path[n - 2]);
                driver->path.pop_back();
            }
            driver->loop = false;
            driver->chaseTarget = {};
            driver->ResetDriver();
        }
        driver->targetSpeed = escortAutopilotSpeed;
        return;
    }
    Node* target = TargetOf(name);
    if (name == "intruder" && intruderChasePoint && intruder && intruder->IsActive())
        target = intruderChasePoint.Get();
    // The driver is reset only when the target changes, not on every update. Clearing the path
    // also lets the escort branch above take over the column's route once that mission has
    // started.
    if (driver->chaseTarget.Get() != target) {
        driver->path.clear();
        driver->chaseTarget = Handle<Node>(target);
        driver->ResetDriver();
    }
    driver->targetSpeed = name == "escort" ? escortAutopilotSpeed : autopilotSpeed;
}

void MissionDirector::Update() {
    const std::string& name = Requested();
    if (name.empty()) return;
    if (!launched) launched = Launch(name);
    if (launched && RequestedAutopilot()) Steer(name);
}

}  // namespace vorn
