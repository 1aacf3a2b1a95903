// The garage: stepping to the next or previous car (goal: at most 50 ms, the display models are
// made once when it opens), and the desktop frame while the player drags the view round the car
// (goal: 60 frames a second at 1280 x 720 on all cores, 30 with LP_NUM_THREADS=2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/Game.h"
#include "core/PlayerInfo.h"
#include "core/VornScene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/desktop/GlRenderer.h"
#include "garage/GarageController2.h"

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

void BM_GarageNextCar(benchmark::State& state) {
    Prefs::OpenInMemory();
    RegisterGameContent();
    Engine engine;
    PlayerInfo::SetCurrentCar("sedan");
    SceneManager::LoadScene(int(VornScene::GARAGE));
    for (int i = 0; i < 10; ++i) engine.Frame();
    auto* garage = Node::FindObjectOfType<GarageController2>();
    if (!garage) {
        state.SkipWithError("No garage");
        return;
    }
    int step = 1;
    for (auto _ : state) {
        // Back and forth over the whole catalogue.
        if (garage->currentCarIndex + step < 0 ||
            garage->currentCarIndex + step >= garage->carContainer->childCount())
            step = -step;
        if (step > 0)
            garage->Next();
        else
            garage->Previous();
        engine.Frame();
    }
}
BENCHMARK(BM_GarageNextCar)->Unit(benchmark::kMillisecond);

void BM_GarageOrbitDragFrame(benchmark::State& state) {
    Prefs::OpenInMemory();
    RegisterGameContent();
    DesktopConfig c;
    c.width = 1280;
    c.height = 720;
    c.hidden = true;
    c.vsync = false;
    c.maxFps = -1;
    c.allowOffscreen = true;
    // The whole 1280 x 720 every frame: the goal is for the full picture, not a scaled one.
    c.dynamicResolution = false;
    auto backend = DesktopBackend::Create(c);
    if (!backend) {
        state.SkipWithError("No window can be opened");
        return;
    }
    DesktopBackend* window = backend.get();
    EngineConfig config;
    config.backend = std::move(backend);
    Engine engine(std::move(config));
    SceneManager::LoadScene(int(VornScene::GARAGE));
    for (int i = 0; i < 90; ++i) engine.Frame(1.0 / 60.0);
    gl::Finish();
    // A drag held down over the car, moving a few pixels every frame.
    Vec2 pointer(560.f, 360.f);
    Input::InjectMousePosition(pointer);
    Input::InjectMouseButton(0, true);
    auto start = Clock::now();
    for (auto _ : state) {
        pointer.x += 3.f;
        if (pointer.x > 760.f) pointer.x = 360.f;
        Input::InjectMousePosition(pointer);
        engine.Frame(1.0 / 60.0);
        gl::Finish();
    }
    Input::InjectMouseButton(0, false);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["fps"] = seconds > 0 ? double(state.iterations()) / seconds : 0.0;
    state.counters["draws"] = window->renderer().stats().drawCalls;
    state.counters["scale"] = window->renderScale();
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(window->glRenderer() + ", LP_NUM_THREADS=" + (threads ? threads : "all"));
}
BENCHMARK(BM_GarageOrbitDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
