// The driving level's frame headless on one core: logic and physics of Level_1 with the
// player's car (driven by the computer driver), two dozen traffic cars, the turning sun, street
// lamps and the street props. Goal: under 0.5 ms a frame.
//
//   BM_TownFrame       one 1/60 s frame of the whole level
//   BM_TrafficStep     the traffic's share of a physics step: every mover and wheel of the cars
#include <benchmark/benchmark.h>

#include "app/Autopilot.h"
#include "app/Game.h"
#include "core/Constants.h"
#include "core/VornScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "platform/path/PathMover.h"
#include "platform/vehicle/VehicleController.h"
#include "world/TrafficCollision.h"
#include "world/TrafficWheel.h"

namespace vorn {
namespace {

struct Level {
    std::unique_ptr<Engine> engine;

    Level() {
        Log::SetConsoleLevel(LogLevel::Error);
        Prefs::OpenInMemory();
        RegisterGameContent();
        engine = std::make_unique<Engine>();
        SceneManager::LoadScene(int(VornScene::LEVEL_1));
        Autopilot::Install();
        // Ten seconds in: the car under way, the traffic spread along its lanes.
        for (int i = 0; i < 600; ++i) engine->Frame(1.0 / 60.0);
    }
    int Cars() const { return int(Node::FindObjectsOfType<TrafficCollision>().size()); }
};

void BM_TownFrame(benchmark::State& state) {
    Level level;
    Node* car = Node::FindWithTag(Constants::PLAYER_TAG);
    auto* vc = car ? car->GetComponent<VehicleController>() : nullptr;
    if (!vc) state.SkipWithError("no player's car");
    for (auto _ : state) level.engine->Frame(1.0 / 60.0);
    state.counters["traffic"] = level.Cars();
    state.counters["player_kmh"] = vc ? vc->speed() : 0.0;
}
BENCHMARK(BM_TownFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_TrafficStep(benchmark::State& state) {
    Level level;
    auto movers = Node::FindObjectsOfType<PathMover>();
    auto wheels = Node::FindObjectsOfType<TrafficWheel>();
    for (auto _ : state) {
        for (PathMover* m : movers) m->Step(0.02f);
        for (TrafficWheel* w : wheels) w->Update();
    }
    state.counters["movers"] = double(movers.size());
    state.counters["wheels"] = double(wheels.size());
}
BENCHMARK(BM_TrafficStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
