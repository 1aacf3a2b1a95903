// Desktop drawing speed on whatever GL the machine has (Mesa's llvmpipe on CI): frames per
// second of the menu, the garage turntable and the town from the chase camera at 1280 x 720,
// and the time from opening the window to a menu whose play button can be pressed.
//
//   bench_render_bench                      all cores
//   LP_NUM_THREADS=2 bench_render_bench     llvmpipe on two threads
//
// Each frame ends with glFinish, so a frame counts only once the driver has drawn it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/VornScene.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/desktop/GlRenderer.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "world/TownBuilder.h"

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

DesktopConfig WindowConfig(bool dynamicResolution = false) {
    DesktopConfig c;
    c.dynamicResolution = dynamicResolution;
    c.width = 1280;
    c.height = 720;
    c.hidden = true;
    c.vsync = false;
    c.maxFps = -1;
    c.allowOffscreen = true;
    return c;
}

std::string Label(DesktopBackend& b) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return b.glRenderer() + ", " + b.videoDriver() +
           ", LP_NUM_THREADS=" + (threads ? threads : "all");
}

void Finish() {
    gl::Finish();
}

bool MenuInteractive() {
    Node* play = UI::Find("BtnPlay");
    if (!play) return false;
    auto* b = play->GetComponent<Button>();
    return b && b->IsActiveAndInteractable() && UI::IsReachable(play);
}

// The town with a computer-driven car and the chase camera behind it, as the level shows it
// (scene number kTownScene is only registered here).
constexpr int kTownScene = 90;

void BuildTownBenchScene(Scene&) {
    TownLayout layout;
    BuildTown(nullptr, 1, layout);
    auto tpl = CarTemplates::Build("sedan", true);
    const TownPlace& start = layout.startPoints[0];
    Node* car = Node::Instantiate(
        *tpl, start.position + Vec3(0, 0.05f, 0),
        QuatFromEuler(Vec3(0, glm::degrees(std::atan2(start.forward.x, start.forward.z)), 0)));
    car->layer = Layers::Player;
    car->GetComponent<VehicleController>()->externalInput = true;
    auto* ai = car->AddComponent<AiDriver>();
    ai->targetSpeed = 50;
    Node* cameraNode = Node::Create("Main Camera");
    cameraNode->tag = Camera::MAIN_CAMERA_TAG;
    auto* camera = cameraNode->AddComponent<Camera>();
    ApplyTownDrawDistances(*camera);
    auto* rig = cameraNode->AddComponent<VehicleCamera>();
    rig->obstacleMask = Layers::Mask(Layers::Building);
    rig->SetTarget(car);
}

void SceneFrames(benchmark::State& state, int scene, bool dynamicResolution = false);
void SceneFrames(benchmark::State& state, VornScene scene, bool dynamicResolution = false) {
    SceneFrames(state, int(scene), dynamicResolution);
}

void SceneFrames(benchmark::State& state, int scene, bool dynamicResolution) {
    Prefs::OpenInMemory();
    RegisterGameContent();
    auto backend = DesktopBackend::Create(WindowConfig(dynamicResolution));
    if (!backend) {
        state.SkipWithError("No window can be opened");
        return;
    }
    DesktopBackend* window = backend.get();
    EngineConfig config;
    config.backend = std::move(backend);
    Engine engine(std::move(config));
    SceneManager::LoadScene(scene);
    // Let the scene load, its pictures be drawn and every program be compiled first (and, with
    // dynamic resolution, the picture size settle).
    for (int i = 0; i < (dynamicResolution ? 400 : 90); ++i) engine.Frame(1.0 / 60.0);
    Finish();
    auto start = Clock::now();
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
        Finish();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["fps"] = seconds > 0 ? double(state.iterations()) / seconds : 0.0;
    state.counters["scale"] = window->renderScale();
    state.counters["draws"] = window->renderer().stats().drawCalls;
    state.counters["casters"] = window->renderer().stats().shadowCasters;
    state.counters["culled"] = window->renderer().stats().culled;
    state.SetLabel(Label(*window));
}

void BM_MenuFrame(benchmark::State& state) {
    SceneFrames(state, VornScene::MENU);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_GarageTurntableFrame(benchmark::State& state) {
    SceneFrames(state, VornScene::GARAGE);
}
BENCHMARK(BM_GarageTurntableFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The driving level's town from the chase camera, shadows on, full 1280 x 720.
void BM_TownChaseFrame(benchmark::State& state) {
    RegisterGameContent();
    if (SceneManager::NameOf(kTownScene).empty())
        SceneManager::Register(kTownScene, "TownBench", BuildTownBenchScene);
    SceneFrames(state, kTownScene);
}
BENCHMARK(BM_TownChaseFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// As the game runs it on a software renderer: the 3D picture drops below 1280 x 720 (the
// interface stays full size) until frames fit the 60 Hz budget; "scale" is where it settled.
void BM_GarageTurntableDynamicResolution(benchmark::State& state) {
    SceneFrames(state, VornScene::GARAGE, true);
}
BENCHMARK(BM_GarageTurntableDynamicResolution)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// From nothing to a menu the player can use: window, GL context and programs, the menu scene
// with its pictures drawn from scratch, frames until the play button takes presses.
void BM_StartupToInteractiveMenu(benchmark::State& state) {
    Prefs::OpenInMemory();
    RegisterGameContent();
    std::string label;
    int frames = 0;
    double windowSeconds = 0;
    for (auto _ : state) {
        Resources::ClearCache();  // pictures and models are made again, as in a fresh process
        auto t0 = Clock::now();
        auto backend = DesktopBackend::Create(WindowConfig());
        if (!backend) {
            state.SkipWithError("No window can be opened");
            return;
        }
        auto tWindow = Clock::now();
        label = Label(*backend);
        EngineConfig config;
        config.backend = std::move(backend);
        Engine engine(std::move(config));
        SceneManager::LoadScene(int(VornScene::MENU));
        frames = 0;
        bool ready = false;
        while (!ready && frames < 600) {
            // Interactive means shown: the menu must have been active for a whole drawn frame.
            bool shown = SceneManager::ActiveSceneIndex() == int(VornScene::MENU);
            engine.Frame(1.0 / 60.0);
            Finish();
            ++frames;
            ready = shown && MenuInteractive();
        }
        auto t1 = Clock::now();
        if (!ready) {
            state.SkipWithError("The menu never became interactive");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        windowSeconds = std::chrono::duration<double>(tWindow - t0).count();
    }
    state.counters["frames"] = frames;
    state.counters["window_ms"] = windowSeconds * 1000.0;
    state.SetLabel(label);
}
BENCHMARK(BM_StartupToInteractiveMenu)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The same from the first scene a player sees: the splash, the preloader, then the menu.
void BM_StartupThroughSplash(benchmark::State& state) {
    Prefs::OpenInMemory();
    RegisterGameContent();
    for (auto _ : state) {
        Resources::ClearCache();
        auto t0 = Clock::now();
        auto backend = DesktopBackend::Create(WindowConfig());
        if (!backend) {
            state.SkipWithError("No window can be opened");
            return;
        }
        EngineConfig config;
        config.backend = std::move(backend);
        Engine engine(std::move(config));
        SceneManager::LoadScene(int(VornScene::INIT));
        int frames = 0;
        bool ready = false;
        // Real frame times here: the splash holds for its designed time on the wall clock.
        while (!ready && frames < 3000) {
            bool shown = SceneManager::ActiveSceneIndex() == int(VornScene::MENU);
            engine.Frame();
            Finish();
            ++frames;
            ready = shown && MenuInteractive();
        }
        if (!ready) {
            state.SkipWithError("The menu never became interactive");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_StartupThroughSplash)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
