// The way into the driving level: from the menu's request to a drivable car (the level built,
// the car made, its wheels on the road), headless and in a real window, and the process's
// resident memory with the level open. Goal: under 1 s to a drivable car and under 400 MB.
//
//   bench_level_bench --benchmark_filter=Headless
//   bench_level_bench --benchmark_filter=Window       (under Xvfb, or offscreen)
//
// Every pass starts from an empty resource cache, as a fresh process does, so the town's meshes
// and pictures are made again each time. "first_ms" is the first pass alone; "peak_MB" is the
// process's high-water mark (VmHWM), so run one case a process to read it for that case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "app/Game.h"
#include "bench/DesktopBench.h"
#include "core/Constants.h"
#include "core/SceneLoader.h"
#include "core/VornScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

// A "Vm…:" line of /proc/self/status, in MB.
double StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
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

// windowed: the desktop backend draws every frame (and waits for the driver); else headless.
void MenuToDrivableCar(benchmark::State& state, bool windowed) {
    Log::SetConsoleLevel(LogLevel::Error);
    Prefs::OpenInMemory();
    RegisterGameContent();
    double rss = 0, first = -1;
    int frames = 0;
    std::string label = "headless";
    for (auto _ : state) {
        Resources::ClearCache();
        EngineConfig config;
        if (windowed) {
            auto backend = DesktopBackend::Create(bench::HiddenWindow());
            if (!backend) {
                state.SkipWithError("No window can be opened");
                return;
            }
            label = bench::DriverLabel(*backend);
            config.backend = std::move(backend);
        }
        auto engine = std::make_unique<Engine>(std::move(config));
        auto frame = [&] {
            engine->Frame(1.0 / 60.0);
            if (windowed) bench::FinishFrame();
        };
        SceneManager::LoadScene(int(VornScene::MENU));
        for (int i = 0; i < 5; ++i) frame();
        const auto t0 = Clock::now();
        SceneLoader::LoadScene(VornScene::LEVEL_1);
        frames = 0;
        while (!CarDrivable() && frames < 600) {
            frame();
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        if (first < 0) first = seconds;
        if (!CarDrivable()) {
            state.SkipWithError("the car never became drivable");
            return;
        }
        for (int i = 0; i < 120; ++i) frame();  // two seconds of driving
        rss = std::max(rss, StatusMegabytes("VmRSS:"));
        engine.reset();
    }
    state.counters["frames"] = frames;
    state.counters["first_ms"] = first * 1000.0;
    state.counters["rss_MB"] = rss;
    state.counters["peak_MB"] = StatusMegabytes("VmHWM:");
    state.SetLabel(label);
}

void BM_MenuToDrivableCarHeadless(benchmark::State& state) {
    MenuToDrivableCar(state, false);
}
BENCHMARK(BM_MenuToDrivableCarHeadless)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_MenuToDrivableCarWindow(benchmark::State& state) {
    MenuToDrivableCar(state, true);
}
BENCHMARK(BM_MenuToDrivableCarWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
