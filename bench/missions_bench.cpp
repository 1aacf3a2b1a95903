// The level with missions running, headless on one core.
//
//   BM_EscortLevelFrame    one 1/60 s frame of Level_1 (logic and physics, no drawing) with the
//                          escort under way (4 computer-driven cortege cars, the autopilot
//                          keeping the player's car in its place behind them) and 20 of the
//                          town's traffic cars; the goal is 0.5 ms a frame. Every measured frame
//                          has the escort running (the counter escort_running says so).
//   BM_CortegeDriverStep   one cortege car's driver work for a physics step, beside the
//                          vehicle's own step (the goal is 20 us per car and step)
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/Autopilot.h"
#include "app/Game.h"
#include "core/CarState.h"
#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "core/VornScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/physics/Layers.h"
#include "missions/MissionDirector.h"
#include "missions/TupleMissionController.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

// Frames measured per run: 20 s of the escort, which takes about a minute to finish.
constexpr int kMeasuredFrames = 60 * 20;

struct EscortLevel {
    std::unique_ptr<Engine> engine;
    std::vector<AiDriver*> cortege;
    TupleMissionController* escort = nullptr;

    EscortLevel() {
        Log::SetConsoleLevel(LogLevel::Error);
        Prefs::OpenInMemory();
        RegisterGameContent();
        MissionDirector::Request("escort", true);
        engine = std::make_unique<Engine>();
        Autopilot::Install();
        SceneManager::LoadScene(int(VornScene::LEVEL_1));
        for (int i = 0; i < 3; ++i) engine->Frame(1.0 / 60.0);
        // The town's traffic, cut to the twenty cars the goal is set for.
        if (Node* traffic = Node::FindByName("Traffic"))
            for (int i = traffic->childCount() - 1; i >= 20; --i)
                Node::Destroy(traffic->GetChild(i));
        engine->Frame(1.0 / 60.0);
        escort = Node::FindObjectOfType<TupleMissionController>();
        if (escort)
            for (auto& h : escort->cars)
                if (h) cortege.push_back(h->GetComponent<AiDriver>());
        for (int f = 0; f < 60 * 6; ++f) engine->Frame(1.0 / 60.0);  // under way
    }
    bool Running() const { return escort && escort->isStarted; }
    int TrafficCars() const {
        Node* traffic = Node::FindByName("Traffic");
        return traffic ? traffic->childCount() : 0;
    }
    ~EscortLevel() { MissionDirector::Request("", false); }
};

void BM_EscortLevelFrame(benchmark::State& state) {
    EscortLevel level;
    if (!level.Running()) {
        state.SkipWithError("the escort is not running after the warm-up");
        return;
    }
    int stopped = 0;
    for (auto _ : state) {
        level.engine->Frame(1.0 / 60.0);
        stopped += level.Running() ? 0 : 1;
    }
    state.counters["cortege"] = double(level.cortege.size());
    state.counters["traffic"] = double(level.TrafficCars());
    state.counters["escort_running"] = stopped == 0 && level.Running() ? 1 : 0;
    if (stopped) state.SkipWithError("the escort ended during the measured frames");
}
BENCHMARK(BM_EscortLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);

void BM_CortegeDriverStep(benchmark::State& state) {
    EscortLevel level;
    if (level.cortege.empty()) {
        state.SkipWithError("no cortege in the level");
        return;
    }
    size_t i = 0;
    for (auto _ : state) level.cortege[i++ % level.cortege.size()]->FixedUpdate();
}
BENCHMARK(BM_CortegeDriverStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
