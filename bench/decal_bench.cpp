// The decal painter on a real car body with a 1024 x 1024 paint texture.
//
// Targets (release): a stamp covering 128 x 128 texels <= 0.1 ms, one covering a quarter of the
// texture <= 0.5 ms, the texel map of a car <= 50 ms (once, when painting starts). For scale,
// FullPass runs the 128 x 128 stamp over every texel of the map instead of the cells it crosses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unordered_set>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "content/art/Brushes.h"
#include "core/PlayerInfo.h"
#include "core/VornScene.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/desktop/GlRenderer.h"
#include "engine/render/FastPng.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UI.h"
#include "garage/TextureSerializer.h"
#include "platform/decals/DecalPainter.h"
#include "platform/decals/WorkerPool.h"

namespace vorn {
namespace {

constexpr int SIZE = 1024;

struct Car {
    std::unique_ptr<Engine> engine;
    std::shared_ptr<Mesh> body;
    std::shared_ptr<const TexelMap> map;
    std::shared_ptr<Texture2D> decal;
    DecalPainter painter;
    std::vector<Color32> pixels;

    Car() {
        Log::SetConsoleLevel(LogLevel::Error);
        engine = std::make_unique<Engine>();
        auto car = CarTemplates::Build("sedan", false);
        body = car->Find("Body")->GetComponent<MeshRenderer>()->mesh;
        map = painter.MapFor(body, 0, SIZE, SIZE);
        decal = Texture2D::Create(128, 128);
        decal->Fill(Color32(220, 30, 40, 255));
        pixels.assign(size_t(SIZE) * SIZE, Color32{});
    }
    // From the car's left side, level with the doors; high: from above the left side, so the
    // roof and the side both show (the most a single stamp can reach).
    bool high = false;
    DecalPainter::Stamp Side(float size) const {
        DecalPainter::Stamp s;
        s.position = high ? Vec3(-4.f, 4.f, 0.f) : Vec3(-4.f, 0.75f, 0.f);
        s.rotation = high ? QuatFromEuler({45.f, 90.f, 0.f}) : QuatFromEuler({0.f, 90.f, 0.f});
        s.decal = decal.get();
        s.options.size = size;
        return s;
    }
    // The stamp size that changes about `texels` texels.
    float SizeFor(size_t texels) {
        float lo = 0.01f, hi = 20.f;
        for (int i = 0; i < 40; ++i) {
            float mid = 0.5f * (lo + hi);
            DecalPainter::Stats st;
            std::fill(pixels.begin(), pixels.end(), Color32{});
            painter.Run(*map, Side(mid), pixels.data(), nullptr, st);
            (st.texelsChanged < texels ? lo : hi) = mid;
        }
        return hi;
    }
};

Car& TheCar() {
    static Car car;
    return car;
}

void Stamp(benchmark::State& state, size_t texels, bool fullPass, bool high = false,
           int threads = -1) {
    Car& car = TheCar();
    car.painter.SetHelperThreads(threads < 0 ? WorkerPool::DefaultThreads(DecalPainter::MAX_THREADS)
                                             : threads);
    car.high = high;
    float size = car.SizeFor(texels);
    TexelMap everything;
    const TexelMap* map = car.map.get();
    if (fullPass) {
        everything = car.map->OneCell();
        map = &everything;
    }
    DecalPainter::Stats st;
    // Alternating colours, so every stamp changes what the one before it painted.
    auto a = car.Side(size), b = a;
    b.options.color = Color(0.2f, 0.4f, 1.f, 1.f);
    bool flip = false;
    for (auto _ : state) {
        car.painter.Run(*map, (flip = !flip) ? a : b, car.pixels.data(), nullptr, st);
        benchmark::DoNotOptimize(car.pixels.data());
    }
    state.counters["changed"] = double(st.texelsChanged);
    state.counters["visited"] = double(st.texelsVisited);
    state.counters["size"] = size;
    state.counters["threads"] = threads < 0 ? -1 : threads;
}

void BM_Stamp128(benchmark::State& state) {
    Stamp(state, 128 * 128, false);
}
void BM_StampQuarter(benchmark::State& state) {
    Stamp(state, SIZE * SIZE / 4, false, true);
}
void BM_Stamp128OneThread(benchmark::State& state) {
    Stamp(state, 128 * 128, false, false, 0);
}
void BM_StampQuarterOneThread(benchmark::State& state) {
    Stamp(state, SIZE * SIZE / 4, false, true, 0);
}
// A stamp on its own, as when the pointer rests between frames: the helpers have gone to sleep
// and must be woken (the stamps above come back to back, as along a stroke).
void LoneStamp(benchmark::State& state, size_t texels, bool high, float fixedSize = 0.f) {
    Car& car = TheCar();
    car.painter.SetHelperThreads(WorkerPool::DefaultThreads(DecalPainter::MAX_THREADS));
    car.high = high;
    const float size = fixedSize > 0.f ? fixedSize : car.SizeFor(texels);
    DecalPainter::Stats st;
    auto a = car.Side(size), b = a;
    b.options.color = Color(0.2f, 0.4f, 1.f, 1.f);
    bool flip = false;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        const auto start = std::chrono::steady_clock::now();
        car.painter.Run(*car.map, (flip = !flip) ? a : b, car.pixels.data(), nullptr, st);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["changed"] = double(st.texelsChanged);
}
void BM_Stamp128Lone(benchmark::State& state) {
    LoneStamp(state, 128 * 128, false);
}
// The paint screen's default brush (size 0.66): along a stroke on one thread (argument 0) and
// with the helpers (1), and alone.
void BM_StampDefaultBrushLone(benchmark::State& state) {
    LoneStamp(state, 0, false, 0.66f);
}
void BM_StampDefaultBrush(benchmark::State& state) {
    Car& car = TheCar();
    car.painter.SetHelperThreads(
        state.range(0) ? WorkerPool::DefaultThreads(DecalPainter::MAX_THREADS) : 0);
    car.high = false;
    DecalPainter::Stats st;
    auto a = car.Side(0.66f), b = a;
    b.options.color = Color(0.2f, 0.4f, 1.f, 1.f);
    bool flip = false;
    for (auto _ : state)
        car.painter.Run(*car.map, (flip = !flip) ? a : b, car.pixels.data(), nullptr, st);
    state.counters["changed"] = double(st.texelsChanged);
    state.counters["visited"] = double(st.texelsVisited);
}
void BM_StampQuarterLone(benchmark::State& state) {
    LoneStamp(state, SIZE * SIZE / 4, true);
}

// How the quarter stamp scales with the helper threads beside the caller.
void BM_StampQuarterHelpers(benchmark::State& state) {
    Stamp(state, SIZE * SIZE / 4, false, true, int(state.range(0)));
}
void BM_Stamp128FullPass(benchmark::State& state) {
    Stamp(state, 128 * 128, true);
}

// As the painter bakes (its helper threads), and for comparison on one thread.
void BakeTexelMap(benchmark::State& state, bool threads) {
    Car& car = TheCar();
    WorkerPool pool(threads ? WorkerPool::DefaultThreads(DecalPainter::MAX_THREADS) : 0);
    size_t texels = 0;
    for (auto _ : state) {
        auto map = TexelMap::Bake(*car.body, 0, SIZE, SIZE, &pool);
        texels = map->size();
        benchmark::DoNotOptimize(map);
    }
    state.counters["texels"] = double(texels);
    state.counters["covered"] = double(car.map->coveredCount);
    state.counters["triangles"] = double(car.map->triangles.size() / 3);
    state.counters["threads"] = double(pool.threads() + 1);
}
void BM_BakeTexelMap(benchmark::State& state) {
    BakeTexelMap(state, true);
}
void BM_BakeTexelMapOneThread(benchmark::State& state) {
    BakeTexelMap(state, false);
}

// A painted car as the tuning string carries it: 40 stamps of the workshop's brushes over both
// sides in a few inks. Realistic: at the paint screen's brush sizes (0.5 to 1 x the default
// slider, which stamps at size 0.66), spread along and up the sides; these carry the targets
// (<= 160 KB of Base64, first encode <= 5 ms, decode <= 3 ms). Heavy: every stamp at 1.5 to 3
// x the default, covering the sides twice over, kept for scale.
std::shared_ptr<Texture2D> PaintedCarLayer(bool heavy) {
    Car& car = TheCar();
    art::Brushes::Register();
    std::fill(car.pixels.begin(), car.pixels.end(), Color32{});
    const char* kinds[] = {"flames", "stripes", "stars", "numbers", "tribal", "shapes"};
    const Color inks[] = {{0.86f, 0.12f, 0.14f, 1.f},
                          {0.99f, 0.84f, 0.16f, 1.f},
                          {0.12f, 0.62f, 0.86f, 1.f},
                          {0.07f, 0.07f, 0.08f, 1.f}};
    DecalPainter::Stats st;
    for (int i = 0; i < 40; ++i) {
        auto brush = art::Brushes::Make(kinds[i % 6], i % 5);
        DecalPainter::Stamp s;
        const bool left = i % 2 == 0;
        const float along = -1.8f + 3.6f * float((i / 2) % 10) / 9.f;
        s.position = Vec3(left ? -4.f : 4.f, 0.5f + 0.3f * float(i % 3), along);
        s.rotation = QuatFromEuler({0.f, left ? 90.f : -90.f, 0.f});
        s.decal = brush.get();
        s.options.size = heavy ? 1.f + 0.5f * float(i % 3) : 0.33f + 0.165f * float(i % 3);
        s.options.angle = float((i * 37) % 180);
        s.options.color = inks[i % 4];
        car.painter.Run(*car.map, s, car.pixels.data(), nullptr, st);
    }
    auto layer = Texture2D::Create(SIZE, SIZE);
    layer->SetPixels32(car.pixels);
    return layer;
}

void PaintedCounters(benchmark::State& state, const Texture2D& layer, size_t base64) {
    state.counters["base64_KB"] = double(base64) / 1024.0;
    size_t painted = 0;
    for (const Color32& c : layer.GetPixels32()) painted += c.a != 0;
    state.counters["painted"] = double(painted);
}

void BM_EncodePaintedCar(benchmark::State& state) {
    auto layer = PaintedCarLayer(state.range(0) != 0);
    size_t length = 0;
    for (auto _ : state) {
        std::string text = TextureSerializer::Texture2DToBase64(*layer);
        length = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    PaintedCounters(state, *layer, length);
}

void BM_DecodePaintedCar(benchmark::State& state) {
    auto layer = PaintedCarLayer(state.range(0) != 0);
    std::string text = TextureSerializer::Texture2DToBase64(*layer);
    for (auto _ : state) {
        auto t = TextureSerializer::Base64ToTexture2D(text);
        benchmark::DoNotOptimize(t.get());
    }
    PaintedCounters(state, *layer, text.size());
}

// The realistic layer through the PNG writer at each deflate level, for choosing one.
void BM_EncodePaintedCarLevel(benchmark::State& state) {
    static auto layer = PaintedCarLayer(false);
    size_t bytes = 0;
    for (auto _ : state) {
        auto png = FastPng::Encode(layer->width(), layer->height(), layer->GetPixels32(),
                                   int(state.range(0)), true);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["base64_KB"] = double((bytes + 2) / 3 * 4) / 1024.0;
    size_t painted = 0;
    std::unordered_set<uint32_t> colours;
    for (const Color32& c : layer->GetPixels32()) {
        if (c.a == 0) continue;
        ++painted;
        colours.insert(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 |
                       uint32_t(c.a) << 24);
    }
    state.counters["painted"] = double(painted);
    state.counters["colours"] = double(colours.size());
}
// For comparison: libpng through zlib, as the texture writer offers it.
void BM_EncodePaintedCarLibpng(benchmark::State& state) {
    static auto layer = PaintedCarLayer(false);
    PngEncodeOptions o;
    o.level = int(state.range(0));
    o.filters = state.range(1) ? PNG_FILTERS_ALL : PNG_FILTERS_NONE;
    size_t bytes = 0;
    for (auto _ : state) {
        auto png = layer->EncodeToPNG(o);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["base64_KB"] = double((bytes + 2) / 3 * 4) / 1024.0;
}
BENCHMARK(BM_EncodePaintedCarLibpng)->Args({1, 0})->Args({9, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePaintedCarLevel)->DenseRange(1, 12)->Unit(benchmark::kMillisecond);

// The garage's paint screen in a hidden 1280 x 720 window with the pointer held on the car and
// moving every frame, so every frame stamps the brush and uploads what changed: frames a second
// ("fps") and bytes uploaded a frame ("upload_KB", only the changed rectangle should go).
//   bench_decal_bench --benchmark_filter=GaragePainting          all cores
//   LP_NUM_THREADS=2 bench_decal_bench --benchmark_filter=GaragePainting
void BM_GaragePaintingFrame(benchmark::State& state) {
    Prefs::OpenInMemory();
    RegisterGameContent();
    DesktopConfig c;
    c.width = 1280;
    c.height = 720;
    c.hidden = true;
    c.vsync = false;
    c.maxFps = -1;
    c.allowOffscreen = true;
    auto backend = DesktopBackend::Create(c);
    if (!backend) {
        state.SkipWithError("No window can be opened");
        return;
    }
    DesktopBackend* window = backend.get();
    EngineConfig config;
    config.backend = std::move(backend);
    Engine engine(std::move(config));
    PlayerInfo::SetCurrentCar("sedan");
    SceneManager::LoadScene(int(VornScene::GARAGE));
    for (int i = 0; i < 90; ++i) engine.Frame(1.0 / 60.0);
    if (!UI::Press("BtnPaint")) {
        state.SkipWithError("No paint button");
        return;
    }
    engine.Frame(1.0 / 60.0);
    UI::Press("Category0");
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60.0);
    gl::Finish();
    // Back and forth along the car's side, held down.
    Input::InjectMousePosition({560.f, 330.f});
    Input::InjectMouseButton(0, true);
    int frame = 0;
    size_t uploaded = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const float t = float(frame++ % 120) / 120.f;
        Input::InjectMousePosition({520.f + 240.f * (t < 0.5f ? 2.f * t : 2.f - 2.f * t), 330.f});
        engine.Frame(1.0 / 60.0);
        gl::Finish();
        uploaded += window->renderer().stats().uploadedBytes;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Input::InjectMouseButton(0, false);
    state.counters["fps"] = seconds > 0 ? double(state.iterations()) / seconds : 0.0;
    state.counters["upload_KB"] =
        double(uploaded) / 1024.0 / double(std::max<int64_t>(state.iterations(), 1));
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(window->glRenderer() + ", LP_NUM_THREADS=" + (threads ? threads : "all"));
}
BENCHMARK(BM_GaragePaintingFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Argument 0: the realistic car (the targets), 1: the heavy one.
BENCHMARK(BM_EncodePaintedCar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePaintedCar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stamp128)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StampQuarter)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Stamp128OneThread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StampQuarterOneThread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StampDefaultBrush)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StampDefaultBrushLone)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(300);
BENCHMARK(BM_Stamp128Lone)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);
BENCHMARK(BM_StampQuarterLone)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(300);
BENCHMARK(BM_StampQuarterHelpers)
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Arg(7)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_Stamp128FullPass)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BakeTexelMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BakeTexelMapOneThread)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
