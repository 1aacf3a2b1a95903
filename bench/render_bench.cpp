// Desktop drawing speed on whatever GL the machine has (Mesa's llvmpipe on CI): frames per
// second of the menu, the garage turntable, the town from the chase camera and a town-sized
// scene of 5,000 renderers of 20 meshes at 1280 x 720, and the time from opening the window to
// a menu whose play button can be pressed.
//
//   bench_render_bench                      all cores
//   LP_NUM_THREADS=2 bench_render_bench     llvmpipe on two threads
//   VORN_BENCH_QUALITY=0|1|2                a quality level (Low, Medium, High) instead of the
//                                           one the game starts with on this machine
//
// Each frame ends with glFinish, so a frame counts only once the driver has drawn it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "app/scenes/LevelLife.h"
#include "content/art/MeshBuilder.h"
#include "core/Constants.h"
#include "core/QualityChoice.h"
#include "core/VornScene.h"
#include "driving/CameraInverter.h"
#include "driving/RearViewMirror.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/QualitySettings.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Screenshot.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/desktop/GlRenderer.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "world/DayTimeCycle.h"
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
           ", LP_NUM_THREADS=" + (threads ? threads : "all") + ", quality " +
           std::string(QualitySettings::Name(QualitySettings::GetQualityLevel()));
}

// The level the game would start with on this machine, unless VORN_BENCH_QUALITY names one.
void ChooseQuality(const DesktopBackend& b) {
    int level = QualityChoice::DefaultLevel(b.softwareRenderer());
    if (const char* q = std::getenv("VORN_BENCH_QUALITY"); q && *q) level = std::atoi(q);
    QualitySettings::SetQualityLevel(level);
}

void Finish() {
    gl::Finish();
}

// CPU seconds spent so far by the driver's drawing threads (llvmpipe's "llvmpipe-N"): on a busy
// machine this moves far less than the frame rate, so a change can be judged by it too.
double DriverThreadSeconds() {
    double total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe", 0) != 0) continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // Fields after the name in parentheses: state is field 3; utime and stime are 14, 15.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::atoll(field.c_str());
            if (i == 15) stime = std::atoll(field.c_str());
        }
        total += double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    return total;
}

// With VORN_BENCH_SCREENSHOTS=DIR, each frame benchmark leaves a picture there, to look at what
// a change did to the picture next to what it did to the frame rate. It is the first frame after
// the warm-up, which shows the same moment on every run, so two builds' pictures compare.
void SaveScreenshot(std::string name) {
    const char* dir = std::getenv("VORN_BENCH_SCREENSHOTS");
    if (!dir || !*dir) return;
    const char* threads = std::getenv("LP_NUM_THREADS");
    if (threads) name += std::string("-t") + threads;
    Screenshot::Capture(std::filesystem::path(dir) / (name + ".png"));
}

bool MenuInteractive() {
    Node* play = UI::Find("BtnPlay");
    if (!play) return false;
    auto* b = play->GetComponent<Button>();
    return b && b->IsActiveAndInteractable() && UI::IsReachable(play);
}

// The town with a computer-driven car and the chase camera behind it, as the level shows it
// (scene numbers kTownScene and kTownNightScene are only registered here).
constexpr int kTownScene = 90;
constexpr int kTownNightScene = 91;
constexpr int kTownMirrorScene = 92;

// The level's rear-view mirror: a second camera on the car looking back, mirrored, in a strip
// at the top of the screen (the quality level sets how often and how large it draws).
void AddBenchMirror() {
    Node* n = Node::Create("MirrorCamera");
    auto* cam = n->AddComponent<Camera>();
    cam->depth = 1.f;
    cam->rect = Rect{0.39f, 0.69f, 0.22f, 0.11f};
    cam->fieldOfView = 38.f;
    cam->cullingMask = ~(1u << 5);
    ApplyTownDrawDistances(*cam);
    cam->farClipPlane = 220.f;
    n->AddComponent<CameraInverter>();
    n->AddComponent<RearViewMirror>();
}

void BuildTownBench(bool night, bool mirror = false) {
    TownLayout layout;
    Node* town = BuildTown(nullptr, 1, layout);
    auto tpl = CarTemplates::Build("sedan", true);
    const TownPlace& start = layout.startPoints[0];
    Node* car = Node::Instantiate(
        *tpl, start.position + Vec3(0, 0.05f, 0),
        QuatFromEuler(Vec3(0, glm::degrees(std::atan2(start.forward.x, start.forward.z)), 0)));
    car->layer = Layers::Player;
    car->tag = Constants::PLAYER_TAG;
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
    if (mirror) AddBenchMirror();
    if (!night) return;
    // The level's day and night, held at night: no sun, window and lamp glass glowing, every
    // street lamp lit, and the car's head lamps on.
    AddLevelLife(town);
    for (Light* l : town->GetComponentsInChildren<Light>(true))
        if (auto* cycle = l->GetComponent<DayTimeCycle>()) {
            cycle->skySpeed = 0.f;
            cycle->SetSunHeight(-0.5f);
        }
    car->GetComponent<VehicleController>()->headLights = true;
}

void BuildTownBenchScene(Scene&) {
    BuildTownBench(false);
}
void BuildTownNightBenchScene(Scene&) {
    BuildTownBench(true);
}
void BuildTownMirrorBenchScene(Scene&) {
    BuildTownBench(false, true);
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
    ChooseQuality(*window);
    EngineConfig config;
    config.backend = std::move(backend);
    Engine engine(std::move(config));
    SceneManager::LoadScene(scene);
    // Let the scene load, its pictures be drawn and every program be compiled first (and, with
    // dynamic resolution, the picture size settle).
    for (int i = 0; i < (dynamicResolution ? 400 : 90); ++i) engine.Frame(1.0 / 60.0);
    Finish();
    SaveScreenshot("scene" + std::to_string(scene) + (dynamicResolution ? "-dynamic" : ""));
    const double driverStart = DriverThreadSeconds();
    const uint64_t redrawsStart = window->renderer().settledShadowRedraws();
    auto start = Clock::now();
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
        Finish();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["fps"] = seconds > 0 ? double(state.iterations()) / seconds : 0.0;
    state.counters["driver_ms"] = (DriverThreadSeconds() - driverStart) * 1000.0 /
                                  double(std::max<int64_t>(state.iterations(), 1));
    state.counters["scale"] = window->renderScale();
    state.counters["draws"] = window->renderer().stats().drawCalls;
    state.counters["cameras"] = window->renderer().stats().cameras;
    state.counters["casters"] = window->renderer().stats().shadowCasters;
    state.counters["culled"] = window->renderer().stats().culled;
    state.counters["lights"] = window->renderer().stats().lightsInView;
    state.counters["map_redraws"] =
        double(window->renderer().settledShadowRedraws() - redrawsStart) /
        double(std::max<int64_t>(state.iterations(), 1));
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

// The same at night: the car's head lamps and the street lamps light the road (each lit
// surface takes up to four lamps); "lights" counts the lamps that reach into the view.
void BM_TownNightChaseFrame(benchmark::State& state) {
    RegisterGameContent();
    if (SceneManager::NameOf(kTownNightScene).empty())
        SceneManager::Register(kTownNightScene, "TownNightBench", BuildTownNightBenchScene);
    SceneFrames(state, kTownNightScene);
}
BENCHMARK(BM_TownNightChaseFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// The day town with the level's rear-view mirror on top: the difference to BM_TownChaseFrame
// is what the mirror costs ("cameras" counts the views drawn in the last frame).
void BM_TownChaseMirrorFrame(benchmark::State& state) {
    RegisterGameContent();
    if (SceneManager::NameOf(kTownMirrorScene).empty())
        SceneManager::Register(kTownMirrorScene, "TownMirrorBench", BuildTownMirrorBenchScene);
    SceneFrames(state, kTownMirrorScene);
}
BENCHMARK(BM_TownChaseMirrorFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// As the game runs it on a software renderer: the 3D picture drops below 1280 x 720 (the
// interface stays full size) until frames fit the 60 Hz budget; "scale" is where it settled.
void BM_GarageTurntableDynamicResolution(benchmark::State& state) {
    SceneFrames(state, VornScene::GARAGE, true);
}
BENCHMARK(BM_GarageTurntableDynamicResolution)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// A town block pattern: streets every 40 m, each block with houses, windows, lamps, trees,
// kerbs and parked cars, 5,000 renderers built from 20 meshes and 8 materials in all, under a
// sun with soft shadows. The street view is what a driver sees; the aerial view sees most of
// the town at once.
struct Town {
    std::vector<MeshPtr> meshes;
    std::vector<MaterialPtr> materials;
    int renderers = 0;
};

MeshPtr TownMesh(int kind) {
    art::MeshBuilder b;
    switch (kind % 20) {
        case 0:
            b.AddBox(Vec3(0, 4, 0), Vec3(8, 8, 8));
            break;  // house
        case 1:
            b.AddBox(Vec3(0, 6, 0), Vec3(10, 12, 8));
            break;  // tall house
        case 2:
            b.AddBox(Vec3(0, 3, 0), Vec3(12, 6, 6));
            break;  // shop
        case 3:
            b.AddBox(Vec3(0, 9, 0), Vec3(8, 18, 8));
            break;  // block of flats
        case 4:     // pitched roof
            b.AddBox(Vec3(0, 0.5f, 0), Vec3(8.4f, 1, 8.4f));
            b.AddBox(Vec3(0, 1.2f, 0), Vec3(6, 0.6f, 8.4f));
            break;
        case 5:
            b.AddBox(Vec3(0, 0, 0), Vec3(1.2f, 1.4f, 0.1f));
            break;  // window
        case 6:
            b.AddBox(Vec3(0, 0, 0), Vec3(1.0f, 2.1f, 0.1f));
            break;  // door
        case 7:     // street lamp
            b.AddBox(Vec3(0, 2.5f, 0), Vec3(0.15f, 5, 0.15f));
            b.AddBox(Vec3(0, 5.05f, 0.4f), Vec3(0.3f, 0.15f, 0.9f));
            break;
        case 8:  // tree: trunk and crown
            b.AddBox(Vec3(0, 1.2f, 0), Vec3(0.35f, 2.4f, 0.35f));
            b.AddBox(Vec3(0, 3.6f, 0), Vec3(2.6f, 2.8f, 2.6f), glm::angleAxis(0.6f, Vec3(0, 1, 0)));
            break;
        case 9:
            b.AddBox(Vec3(0, 0.08f, 0), Vec3(40, 0.16f, 0.3f));
            break;  // kerb
        case 10:
            b.AddBox(Vec3(0, 0.08f, 0), Vec3(0.3f, 0.16f, 40));
            break;  // kerb, other way
        case 11:    // sedan
        case 12:    // hatchback
        case 13: {  // van
            float len = kind == 11 ? 4.5f : kind == 12 ? 3.9f : 5.0f;
            float roof = kind == 13 ? 1.1f : 0.6f;
            b.AddBox(Vec3(0, 0.6f, 0), Vec3(1.8f, 0.7f, len));
            b.AddBox(Vec3(0, 0.95f + roof * 0.5f, -0.2f), Vec3(1.6f, roof, len * 0.55f));
            b.AddCylinderX(-0.95f, 0.95f, 0.33f, 12, true, {});
            break;
        }
        case 14:
            b.AddBox(Vec3(0, 0.5f, 0), Vec3(0.6f, 1.0f, 0.6f));
            break;  // bin
        case 15:
            b.AddBox(Vec3(0, 0.45f, 0), Vec3(1.8f, 0.1f, 0.5f));
            break;  // bench
        case 16:    // bus stop
            b.AddBox(Vec3(0, 1.2f, 0), Vec3(3, 2.4f, 0.1f));
            b.AddBox(Vec3(0, 2.45f, 0.6f), Vec3(3.2f, 0.1f, 1.4f));
            break;
        case 17:
            b.AddBox(Vec3(0, 1.5f, 0), Vec3(0.1f, 3, 0.1f));
            break;  // sign post
        case 18:
            b.AddCylinderX(-0.4f, 0.4f, 0.3f, 10, true, {});
            break;  // bollard
        default:
            b.AddBox(Vec3(0, 0.01f, 0), Vec3(2, 0.02f, 4));
            break;  // road marking
    }
    return b.Build("Town mesh " + std::to_string(kind));
}

Town BuildTown() {
    Town t;
    for (int k = 0; k < 20; ++k) t.meshes.push_back(TownMesh(k));
    const Color palette[8] = {{0.75f, 0.72f, 0.66f, 1}, {0.62f, 0.38f, 0.30f, 1},
                              {0.30f, 0.36f, 0.44f, 1}, {0.85f, 0.85f, 0.82f, 1},
                              {0.25f, 0.45f, 0.22f, 1}, {0.55f, 0.55f, 0.58f, 1},
                              {0.70f, 0.12f, 0.10f, 1}, {0.12f, 0.22f, 0.60f, 1}};
    for (int i = 0; i < 8; ++i) {
        auto m = Material::Create("Vorn/Lit", "Town " + std::to_string(i));
        m->SetColor(palette[i]);
        t.materials.push_back(m);
    }
    Node* root = Node::Create("Town");
    auto ground = std::make_shared<Mesh>();
    {
        art::MeshBuilder b;
        b.AddQuad(Vec3(-400, 0, -400), Vec3(-400, 0, 400), Vec3(400, 0, 400), Vec3(400, 0, -400),
                  Vec3(0, 1, 0));
        ground = b.Build("Ground");
    }
    Node* g = Node::Create("Ground", root);
    auto* gr = g->AddComponent<MeshRenderer>();
    gr->mesh = ground;
    gr->SetSharedMaterial(t.materials[5]);
    t.renderers = 1;
    auto place = [&](Node* parent, int mesh, int material, Vec3 pos, float yaw = 0.f) {
        Node* n = Node::Create("Prop", parent);
        n->localPosition = pos;
        n->localRotation = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0));
        auto* r = n->AddComponent<MeshRenderer>();
        r->mesh = t.meshes[size_t(mesh)];
        std::vector<MaterialPtr> mats(size_t(r->mesh->subMeshCount()),
                                      t.materials[size_t(material)]);
        if (mesh == 8) mats.back() = t.materials[4];  // the crown is green
        r->SetSharedMaterials(mats);
        ++t.renderers;
    };
    // Blocks of 40 m with 10 m streets, from the middle outwards until 5,000 renderers.
    const int perBlock = 50;
    std::vector<std::pair<int, int>> blocks;
    for (int bx = -9; bx <= 9; ++bx)
        for (int bz = -9; bz <= 9; ++bz) blocks.push_back({bx, bz});
    std::stable_sort(blocks.begin(), blocks.end(), [](auto a, auto b) {
        return std::max(std::abs(a.first), std::abs(a.second)) <
               std::max(std::abs(b.first), std::abs(b.second));
    });
    for (auto [bx, bz] : blocks) {
        if (t.renderers + perBlock > 5000) break;
        Node* block = Node::Create("Block", root);
        block->localPosition = Vec3(float(bx) * 50.f, 0, float(bz) * 50.f);
        int seed = (bx * 31 + bz * 17) & 0xffff;
        for (int h = 0; h < 4; ++h) {  // four houses, each with a roof, 4 windows and a door
            Vec3 c((h & 1) ? 10.f : -10.f, 0, (h & 2) ? 10.f : -10.f);
            int kind = (seed + h) % 4;
            place(block, kind, (seed + h) % 4, c);
            float height = kind == 3 ? 18.f : kind == 1 ? 12.f : kind == 2 ? 6.f : 8.f;
            place(block, 4, 6, c + Vec3(0, height, 0));
            for (int w = 0; w < 4; ++w)
                place(block, 5, 2,
                      Vec3(c.x - 3.f + 2.f * float(w), 3.f + float(w % 2) * 1.5f,
                           c.z + ((h & 2) ? -4.06f : 4.06f)));
            place(block, 6, 1, Vec3(c.x, 1.05f, c.z + ((h & 2) ? -4.06f : 4.06f)));
        }
        // 24 along the kerbs: lamps, trees, bins, benches, posts, bollards.
        for (int i = 0; i < 8; ++i) {
            float s = -21.f + 6.f * float(i);
            place(block, 7, 5, Vec3(s, 0, -22.5f), 0.f);
            place(block, 8, 0, Vec3(-22.5f, 0, s));
            place(block, 14 + (i % 5), 5, Vec3(22.5f, 0, s));
        }
        place(block, 9, 3, Vec3(0, 0, -23.f));
        place(block, 9, 3, Vec3(0, 0, 23.f));
        place(block, 10, 3, Vec3(-23.f, 0, 0));
        place(block, 10, 3, Vec3(23.f, 0, 0));
        for (int c = 0; c < 2; ++c)
            place(block, 11 + (seed + c) % 3, 6 + c, Vec3(-15.f + 30.f * float(c), 0, 24.5f), 90.f);
        place(block, 19, 3, Vec3(0, 0, 25.f));
    }
    while (t.renderers < 5000)
        place(root, 19, 3, Vec3(float(t.renderers % 40) * 5.f - 100.f, 0, 300.f));
    return t;
}

enum class TownView { Street, Aerial };

void TownFrames(benchmark::State& state, TownView view) {
    Prefs::OpenInMemory();
    auto backend = DesktopBackend::Create(WindowConfig());
    if (!backend) {
        state.SkipWithError("No window can be opened");
        return;
    }
    DesktopBackend* window = backend.get();
    ChooseQuality(*window);
    EngineConfig config;
    config.backend = std::move(backend);
    Engine engine(std::move(config));
    Town town = BuildTown();
    Node* env = Node::Create("Environment");
    auto* rs = env->AddComponent<RenderSettings>();
    rs->fog = true;
    rs->fogMode = FogMode::Linear;
    rs->fogStartDistance = 120.f;
    rs->fogEndDistance = 400.f;
    Node* sunNode = Node::Create("Sun");
    sunNode->SetEulerAngles({50.f, 30.f, 0.f});
    auto* sun = sunNode->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->shadows = LightShadows::Soft;
    Node* camNode = Node::Create("Camera");
    camNode->tag = Camera::MAIN_CAMERA_TAG;
    auto* cam = camNode->AddComponent<Camera>();
    cam->farClipPlane = 400.f;
    if (view == TownView::Street) {
        camNode->localPosition = {1.f, 1.6f, -140.f};
        camNode->SetEulerAngles({4.f, 8.f, 0.f});
    } else {
        camNode->localPosition = {0.f, 160.f, -260.f};
        camNode->SetEulerAngles({35.f, 0.f, 0.f});
    }
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
    Finish();
    SaveScreenshot(view == TownView::Street ? "town-street" : "town-aerial");
    const double driverStart = DriverThreadSeconds();
    auto start = Clock::now();
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
        Finish();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["driver_ms"] = (DriverThreadSeconds() - driverStart) * 1000.0 /
                                  double(std::max<int64_t>(state.iterations(), 1));
    const RenderStats& stats = window->renderer().stats();
    state.counters["fps"] = seconds > 0 ? double(state.iterations()) / seconds : 0.0;
    state.counters["renderers"] = town.renderers;
    state.counters["draws"] = stats.drawCalls;
    state.counters["culled"] = stats.culled;
    state.counters["casters"] = stats.shadowCasters;
    state.counters["instanced"] = stats.instanced;
    state.counters["columns"] = stats.gridColumns;
    state.SetLabel(Label(*window));
}

void BM_TownStreetFrame(benchmark::State& state) {
    TownFrames(state, TownView::Street);
}
BENCHMARK(BM_TownStreetFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_TownAerialFrame(benchmark::State& state) {
    TownFrames(state, TownView::Aerial);
}
BENCHMARK(BM_TownAerialFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
