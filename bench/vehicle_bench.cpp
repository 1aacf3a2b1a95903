// Driving feel and the cost of the physics step.
//
// DrivingFeel runs once per car and handling preset on flat ground and reports, as counters:
// zero_to_100_s, top_speed_kmh, brake_100_m (distance to stop from 100 km/h), lateral_g (the
// most a 50 m circle is held at), rear_slip_69 (mean rear-wheel slide on that circle at 69 km/h,
// 0.75 g: DRIFT slides where STANDARD holds) and rolled_over (a 90° turn at full lock from
// 60 km/h; 0 = stayed on its wheels) with max_roll_deg.
// Targets: 0-100 in 5-12 s, braking <= 45 m, no roll-over in STANDARD.
//
// PhysicsStep: one 0.02 s step (controllers' fixed updates and the simulation) with the player's
// car and 8 more driven round a block town of 400 static boxes. Target: <= 0.2 ms on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/cars/CarTemplates.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

const char* kCars[] = {"hatchback", "sedan", "coupe", "police", "pickup", "van"};

struct Track {
    std::unique_ptr<Engine> engine;
    VehicleController* car = nullptr;

    Track(const char* id, HandlingPreset preset) {
        Log::SetConsoleLevel(LogLevel::Error);
        Prefs::OpenInMemory();
        engine = std::make_unique<Engine>();
        VehicleHandling::SetGlobalPreset(preset);
        Node* g = Node::Create("ground");
        g->layer = Layers::Road;
        g->AddComponent<BoxCollider>()->size = Vec3(20000, 1, 20000);
        g->SetPosition(Vec3(0, -0.5f, 0));
        auto tpl = CarTemplates::Build(id, true);
        Node* n = Node::Instantiate(*tpl, Vec3(0, 0.05f, -9000), QuatIdentity());
        car = n->GetComponent<VehicleController>();
        car->externalInput = true;
        car->steeringSource = SteeringSource::Wheel;  // analogue: drivers here steer exactly
        Steps(50);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(0.02);
    }
    Node& node() { return *car->node(); }
};

// Steers towards a point `ahead` metres along a circle of radius r about centre (clockwise).
float CircleSteer(VehicleController& vc, Vec3 centre, float r) {
    Rigidbody& rb = *vc.rigidbody();  // the simulated pose: nodes are only drawn poses
    Vec3 p = rb.position() - centre;
    float a = std::atan2(p.x, p.z) + 8.f / r;  // clockwise seen from above: increasing angle
    Vec3 target = centre + Vec3(std::sin(a), 0, std::cos(a)) * r;
    Vec3 local = glm::inverse(rb.rotation()) * (target - rb.position());
    float angle = glm::degrees(std::atan2(local.x, local.z));
    float lock =
        std::max(std::abs(vc.steerAngle() / std::max(std::abs(vc.smoothedSteer()), 0.05f)), 5.f);
    return std::clamp(angle / lock, -1.f, 1.f);
}

void HoldSpeed(VehicleController& vc, float kmh) {
    float e = kmh - vc.speed();
    vc.throttleInput = std::clamp(e * 0.15f, 0.f, 1.f);
    vc.brakeInput = e < -4 ? std::clamp(-e * 0.05f, 0.f, 1.f) : 0.f;
}

void DrivingFeel(benchmark::State& state) {
    const char* id = kCars[state.range(0)];
    auto preset = HandlingPreset(state.range(1));
    state.SetLabel(std::string(id) + " " + VehicleHandling::Name(preset));
    for (auto _ : state) {
        double zeroTo100 = -1, top = 0, brake = -1, lateral = 0, slip = 0, roll = 0;
        bool rolled = false;
        {
            Track t(id, preset);
            auto& vc = *t.car;
            vc.throttleInput = 1;
            int steps = 0;
            while (vc.speed() < 100 && steps < 1500) {
                t.Steps(1);
                ++steps;
            }
            zeroTo100 = vc.speed() >= 100 ? steps * 0.02 : -1;
            for (int i = 0; i < 50 * 60; ++i) {
                t.Steps(1);
                top = std::max(top, double(vc.speed()));
            }
        }
        {
            Track t(id, preset);
            auto& vc = *t.car;
            vc.throttleInput = 1;
            for (int i = 0; i < 1500 && vc.speed() < 100; ++i) t.Steps(1);
            vc.throttleInput = 0;
            vc.brakeInput = 1;
            float z0 = t.node().position().z;
            for (int i = 0; i < 1000 && vc.speed() > 0.5f; ++i) t.Steps(1);
            brake = t.node().position().z - z0;
        }
        {
            // A 50 m circle at rising speed: the grip is the most it holds the line at.
            Track t(id, preset);
            auto& vc = *t.car;
            const float r = 50;
            Vec3 centre = t.node().position() + Vec3(r, 0, 0);
            float target = 30;
            for (int i = 0; i < 50 * 90; ++i) {
                vc.steerInput = CircleSteer(vc, centre, r);
                HoldSpeed(vc, target);
                t.Steps(1);
                if (i > 250) target += 0.02f * 1.f;  // 1 km/h per second
                float dist = glm::length(Vec3(t.node().position() - centre) * Vec3(1, 0, 1));
                float v = vc.speed() / 3.6f;
                if (i > 500 && std::abs(dist - r) < 2.f && std::abs(vc.speed() - target) < 5)
                    lateral = std::max(lateral, double(v * v / (r * 9.81f)));
                if (std::abs(dist - r) > 6.f && i > 500) break;
            }
        }
        {
            Track t(id, preset);
            auto& vc = *t.car;
            const float r = 50;
            Vec3 centre = t.node().position() + Vec3(r, 0, 0);
            double sum = 0;
            int n = 0;
            for (int i = 0; i < 50 * 30; ++i) {
                vc.steerInput = CircleSteer(vc, centre, r);
                HoldSpeed(vc, i < 50 * 10 ? 30.f + float(i) * 39.f / 500.f : 69.f);
                t.Steps(1);
                if (i > 50 * 18) {
                    sum += vc.rearSlip();
                    ++n;
                }
            }
            slip = n ? sum / n : 0;
        }
        {
            Track t(id, preset);
            auto& vc = *t.car;
            vc.throttleInput = 1;
            for (int i = 0; i < 1500 && vc.speed() < 60; ++i) t.Steps(1);
            vc.throttleInput = 0;
            vc.steeringSource = SteeringSource::Keys;  // the player's yank of the wheel
            vc.steerInput = 1;
            for (int i = 0; i < 50 * 4; ++i) {
                t.Steps(1);
                Vec3 up = t.node().up();
                roll = std::max(roll, double(glm::degrees(std::acos(std::clamp(up.y, -1.f, 1.f)))));
                if (up.y < 0.2f) rolled = true;
            }
        }
        state.counters["zero_to_100_s"] = zeroTo100;
        state.counters["top_speed_kmh"] = top;
        state.counters["brake_100_m"] = brake;
        state.counters["lateral_g"] = lateral;
        state.counters["rear_slip_69"] = slip;
        state.counters["rolled_over"] = rolled ? 1 : 0;
        state.counters["max_roll_deg"] = roll;
    }
}
BENCHMARK(DrivingFeel)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void PhysicsStep(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Error);
    Prefs::OpenInMemory();
    Engine engine;
    Node* g = Node::Create("ground");
    g->layer = Layers::Road;
    g->AddComponent<BoxCollider>()->size = Vec3(2000, 1, 2000);
    g->SetPosition(Vec3(0, -0.5f, 0));
    // A block town: 20 x 20 buildings on a 40 m grid, roads between, and an open square in the
    // middle where the cars lap.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            if (i >= 7 && i <= 13 && j >= 7 && j <= 13) continue;
            Node* b = Node::Create("building");
            b->layer = Layers::Building;
            float h = 8 + float((i * 7 + j * 13) % 20);
            b->SetPosition(Vec3(-400 + 40 * i, h / 2, -400 + 40 * j));
            b->AddComponent<BoxCollider>()->size = Vec3(28, h, 28);
        }
    std::vector<VehicleController*> cars;
    std::vector<Vec3> centres;
    for (int k = 0; k < 9; ++k) {
        auto tpl = CarTemplates::Build(kCars[k % 6], true);
        // Each laps its own 20 m circle in the square.
        Vec3 centre(-60 + 60 * float(k % 3), 0, -60 + 60 * float(k / 3));
        centres.push_back(centre);
        Node* n = Node::Instantiate(*tpl, centre + Vec3(-20, 0.05f, 0), QuatIdentity());
        auto* vc = n->GetComponent<VehicleController>();
        vc->externalInput = true;
        vc->steeringSource = SteeringSource::Wheel;
        n->layer = k == 0 ? Layers::Player : Layers::Traffic;
        cars.push_back(vc);
    }
    for (int i = 0; i < 100; ++i) engine.Frame(0.02);
    PhysicsWorld& world = PhysicsWorld::Get();
    for (auto _ : state) {
        for (size_t k = 0; k < cars.size(); ++k) {
            auto* vc = cars[k];
            vc->steerInput = CircleSteer(*vc, centres[k], 20);
            HoldSpeed(*vc, 40);
            vc->FixedUpdate();
        }
        world.Step(0.02f);
    }
    state.counters["cars"] = double(cars.size());
    float moving = 0;
    for (auto* vc : cars) moving += vc->speed() > 10 ? 1 : 0;
    state.counters["cars_moving"] = moving;
}
BENCHMARK(PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
