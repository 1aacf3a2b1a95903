// The way into the driving level: from the menu's request to a drivable car (the level built,
// the car made, its body on the road), headless, and the process's resident memory with the
// level open. Goal: under 1 s to a drivable car and under 400 MB resident.
//
//   bench_level_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

#include "app/Game.h"
#include "core/Constants.h"
#include "core/SceneLoader.h"
#include "core/VornScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

// Resident memory now, from /proc (kB).
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return 0;
}

bool CarDrivable() {
    if (SceneManager::ActiveSceneIndex() != int(VornScene::LEVEL_1)) return false;
    Node* car = Node::FindWithTag(Constants::PLAYER_TAG);
    auto* vc = car ? car->GetComponent<VehicleController>() : nullptr;
    return vc && vc->rigidbody() && vc->wheelGrounded(0);
}

void MenuToDrivableCar(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Error);
    Prefs::OpenInMemory();
    RegisterGameContent();
    double rss = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        SceneManager::LoadScene(int(VornScene::MENU));
        for (int i = 0; i < 5; ++i) engine->Frame(1.0 / 60.0);
        state.ResumeTiming();
        SceneLoader::LoadScene(VornScene::LEVEL_1);
        frames = 0;
        while (!CarDrivable() && frames < 600) {
            engine->Frame(1.0 / 60.0);
            ++frames;
        }
        state.PauseTiming();
        if (!CarDrivable()) state.SkipWithError("the car never became drivable");
        for (int i = 0; i < 120; ++i) engine->Frame(1.0 / 60.0);  // two seconds of driving
        rss = std::max(rss, ResidentMegabytes());
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["rss_MB"] = rss;
}
BENCHMARK(MenuToDrivableCar)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
