// The level with missions running, headless on one core.
//
//   BM_EscortLevelFrame    one 1/60 s frame of Level_1 (logic and physics, no drawing) with the
//                          escort under way (4 computer-driven cortege cars) and 20 more
//                          computer-driven cars in the streets; the goal is 0.5 ms a frame
//   BM_CortegeDriverStep   one cortege car's driver work for a physics step, beside the
//                          vehicle's own step (the goal is 20 us per car and step)
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

struct EscortLevel {
    std::unique_ptr<Engine> engine;
    std::vector<AiDriver*> cortege;

    EscortLevel() {
        Log::SetConsoleLevel(LogLevel::Error);
        Prefs::OpenInMemory();
        RegisterGameContent();
        MissionDirector::Request("escort", false);
        engine = std::make_unique<Engine>();
        SceneManager::LoadScene(int(VornScene::LEVEL_1));
        for (int i = 0; i < 3; ++i) engine->Frame(1.0 / 60.0);
        // Twenty more cars driving the streets, as traffic would.
        const auto& cars = ContentSettings::Instance()->cars;
        Node* spawns = Node::FindByName("MultiplayerSpawnPoints");
        for (int i = 0; spawns && i < 20; ++i) {
            Node* at = spawns->GetChild(i % spawns->childCount());
            const Vec3 offset = at->forward() * (float(i / spawns->childCount()) * 14.f);
            Node* car = cars[size_t(i) % cars.size()]->InstantiateGameModel(
                at->position() + offset + Vec3(0.f, 0.4f, 0.f), at->rotation());
            car->layer = Layers::Traffic;
            auto* ai = car->AddComponent<AiDriver>();
            ai->targetSpeed = 40.f;
            ai->seed = uint32_t(100 + i);
        }
        if (auto* escort = Node::FindObjectOfType<TupleMissionController>())
            for (auto& h : escort->cars)
                if (h) cortege.push_back(h->GetComponent<AiDriver>());
        for (int f = 0; f < 60 * 6; ++f) engine->Frame(1.0 / 60.0);  // under way
    }
    ~EscortLevel() { MissionDirector::Request("", false); }
};

void BM_EscortLevelFrame(benchmark::State& state) {
    EscortLevel level;
    for (auto _ : state) level.engine->Frame(1.0 / 60.0);
    state.counters["cortege"] = double(level.cortege.size());
    auto* escort = Node::FindObjectOfType<TupleMissionController>();
    state.counters["escort_running"] = escort && escort->isStarted ? 1 : 0;
}
BENCHMARK(BM_EscortLevelFrame)->Unit(benchmark::kMillisecond);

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
