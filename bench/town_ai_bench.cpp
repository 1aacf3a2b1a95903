// The computer driver's cost and the town's physics step, headless on one core.
//
//   BM_AiDecision          one steering / speed decision on a town route (no physics)
//   BM_AiDriverStep        one driver's physics-step work with its forward cast, in the town
//                          with nine driven cars (the budget is 20 us per car and step)
//   BM_TownPhysicsStep     a whole 0.02 s step of the town with nine computer-driven cars
#include <benchmark/benchmark.h>

#include <vector>

#include "app/cars/CarTemplates.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/physics/Layers.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "world/TownBuilder.h"
#include "world/TownPlan.h"

namespace vorn {
namespace {

void BM_AiDecision(benchmark::State& state) {
    TownPlan plan = MakeTownPlan(1);
    const RoadGraph& g = plan.graph;
    auto route = g.Route(g.Nearest(Vec3(50, 0, -2.5f)), g.Nearest(Vec3(-250, 0, 302.5f)));
    std::vector<Vec3> path;
    for (int n : route) path.push_back(g.nodes[size_t(n)].position);
    AiTuning tuning;
    size_t i = 0;
    for (auto _ : state) {
        size_t k = i++ % (path.size() - 2);
        AiCarState car{path[k] + Vec3(0.4f, 0, 0.3f), glm::normalize(path[k + 1] - path[k]), 48.f};
        int cursor = int(k);
        benchmark::DoNotOptimize(AiDriveStep(car, path, false, cursor, 50.f, -1.f, tuning));
    }
}
BENCHMARK(BM_AiDecision)->Unit(benchmark::kMicrosecond);

struct DrivenTown {
    std::unique_ptr<Engine> engine;
    std::vector<AiDriver*> drivers;

    DrivenTown() {
        Log::SetConsoleLevel(LogLevel::Error);
        Prefs::OpenInMemory();
        engine = std::make_unique<Engine>();
        TownLayout layout;
        BuildTown(nullptr, 1, layout);
        auto tpl = CarTemplates::Build("sedan", true);
        for (int i = 0; i < 9; ++i) {
            const TownPlace& at = layout.onlineStartPoints[size_t(i)];
            Node* car = Node::Instantiate(
                *tpl, at.position + Vec3(0, 0.05f, 0),
                QuatFromEuler(Vec3(0, glm::degrees(std::atan2(at.forward.x, at.forward.z)), 0)));
            car->layer = i == 0 ? Layers::Player : Layers::Traffic;
            auto* ai = car->AddComponent<AiDriver>();
            ai->targetSpeed = 50;
            ai->seed = uint32_t(i + 1);
            drivers.push_back(ai);
        }
        // Under way, up to speed.
        for (int f = 0; f < 60 * 8; ++f) engine->Frame(1.0 / 60.0);
    }
};

void BM_AiDriverStep(benchmark::State& state) {
    DrivenTown town;
    size_t i = 0;
    for (auto _ : state) {
        // Each driver in turn, as the step calls them; the world itself is not stepped here.
        town.drivers[i++ % town.drivers.size()]->FixedUpdate();
    }
    state.counters["cars"] = double(town.drivers.size());
}
BENCHMARK(BM_AiDriverStep)->Unit(benchmark::kMicrosecond);

void BM_TownPhysicsStep(benchmark::State& state) {
    DrivenTown town;
    for (auto _ : state) town.engine->Frame(0.02);  // exactly one fixed step a frame
    int resets = 0;
    for (auto* d : town.drivers) resets += d->resets();
    state.counters["resets"] = resets;
}
BENCHMARK(BM_TownPhysicsStep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
