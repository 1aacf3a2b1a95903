// The cost of a painted car's tuning state: every Save() encodes it, every remote car that
// joins decodes it. One 1024 x 1024 decal layer painted with brush strokes.
//
// Targets: first encode <= 10 ms and <= 250 KB of Base64, decode <= 10 ms, repeated Save() of
// an unchanged car <= 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "garage/CarPainter.h"
#include "garage/CarTuningController.h"
#include "garage/TextureSerializer.h"

namespace vorn {
namespace {

// A decal layer as the paint workshop leaves it: transparent, with round brush strokes in a
// handful of colours, some crossing each other.
// Brush strokes with an anti-aliased rim (1 / edge of the radius), or an airbrush's soft one.
std::shared_ptr<Texture2D> PaintedLayer(int strokes, float edge, int size = 1024) {
    // Pixels are stamped straight into the texture's own buffer: each stroke is a random walk of
    // overlapping discs, and `edge` sets how steeply a disc's alpha rises from its rim. `Apply()`
    // comes last, after every pixel is written.
    auto t = Texture2D::Create(size, size);
    auto* px = t->MutablePixels();
    // The fixed seed paints the same layer on every run, so sizes and times stay comparable
    // between settings and between builds.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    const Color32 inks[] = {{200, 40, 50, 255},
                            {240, 200, 60, 255},
                            {30, 60, 120, 255},
                            {250, 250, 245, 255},
                            {20, 20, 22, 255}};
    for (int stroke = 0; stroke < strokes; ++stroke) {
        Color32 ink = inks[rng() % 5];
        float x = u(rng) * size, y = u(rng) * size;
        float dir = u(rng) * 6.28f, radius = 6.f + u(rng) * 26.f;
        int steps = 40 + int(rng() % 120);
        for (int s = 0; s < steps; ++s) {
            dir += (u(rng) - 0.5f) * 0.3f;
            // Stamps advance by about a third of their radius, so neighbouring discs overlap
            // heavily and read as one continuous stroke.
            x += std::cos(dir) * radius * 0.35f;
            y += std::sin(dir) * radius * 0.35f;
            // The box is clipped to the texture. A stroke may wander outside: at x = -50 with
            // radius 20, x0 is 0 and x1 is -30, so the loops below simply do nothing.
            int x0 = std::max(0, int(x - radius)), x1 = std::min(size - 1, int(x + radius));
            int y0 = std::max(0, int(y - radius)), y1 = std::min(size - 1, int(y + radius));
            for (int py = y0; py <= y1; ++py)
                for (int pxi = x0; pxi <= x1; ++pxi) {
                    // Distance from the stamp's centre as a fraction of its radius. With edge 8,
                    // alpha is full up to d = 0.875 and at d = 0.95 is about 0.4 * 255 = 102; with
                    // edge 3 the fade already starts at d = 0.67.
                    float d = std::hypot(pxi - x, py - y) / radius;
                    if (d >= 1.f) continue;
                    // Anti-aliased rim.
                    uint8_t a = uint8_t(std::min(1.f, (1.f - d) * edge) * ink.a);
                    Color32& p = px[size_t(py) * size + pxi];
                    // The more opaque value wins instead of blending, so overlapping stamps of a
                    // stroke don't build up their soft rims. Equal alpha doesn't replace, so where
                    // two strokes cross at 255 the earlier ink stays.
                    if (a > p.a) p = Color32(ink.r, ink.g, ink.b, a);
                }
        }
    }
    t->Apply();
    return t;
}

// Painted on first use and then shared by every benchmark in the process. Callers fetch it before
// their timed loop, so painting is never measured.
const std::shared_ptr<Texture2D>& Layer() {
    static auto layer = PaintedLayer(40, 8.f);
    return layer;
}

// More strokes with a wider fade than `Layer()`, which leaves far more partly transparent pixels
// for the encoder to handle.
const std::shared_ptr<Texture2D>& AirbrushLayer() {
    static auto layer = PaintedLayer(60, 3.f);
    return layer;
}

struct Setting {
    const char* name;
    PngEncodeOptions options;
};

// Each row's options are compression level, filters, strategy and memory level. The name is only a
// label, so keep it in step with the numbers by hand. Benchmarks pick rows by index: inserting one
// shifts the arguments of those after it.
const Setting SETTINGS[] = {
    {"libpng default (6, adaptive)", {6, PNG_FILTERS_ALL, PngStrategy::Default, 8}},
    {"1 none default", {1, PNG_FILTERS_NONE, PngStrategy::Default, 8}},
    {"1 none default mem7", {1, PNG_FILTERS_NONE, PngStrategy::Default, 7}},
    {"1 none default mem6", {1, PNG_FILTERS_NONE, PngStrategy::Default, 6}},
    {"1 none default mem5", {1, PNG_FILTERS_NONE, PngStrategy::Default, 5}},
    {"1 none rle", {1, PNG_FILTERS_NONE, PngStrategy::Rle, 8}},
    {"1 sub default", {1, PNG_FILTERS_SUB, PngStrategy::Default, 8}},
    {"1 sub rle", {1, PNG_FILTERS_SUB, PngStrategy::Rle, 8}},
    {"1 up default", {1, PNG_FILTERS_UP, PngStrategy::Default, 8}},
    {"1 up default mem6", {1, PNG_FILTERS_UP, PngStrategy::Default, 6}},
    {"1 up rle", {1, PNG_FILTERS_UP, PngStrategy::Rle, 8}},
    {"1 up filtered", {1, PNG_FILTERS_UP, PngStrategy::Filtered, 8}},
    {"1 paeth default", {1, PNG_FILTERS_PAETH, PngStrategy::Default, 8}},
    {"1 adaptive default", {1, PNG_FILTERS_ALL, PngStrategy::Default, 8}},
    {"2 none default", {2, PNG_FILTERS_NONE, PngStrategy::Default, 8}},
    {"3 up default", {3, PNG_FILTERS_UP, PngStrategy::Default, 8}},
    {"1 up huffman", {1, PNG_FILTERS_UP, PngStrategy::HuffmanOnly, 8}},
};

void BM_EncodeSetting(benchmark::State& state) {
    const Setting& s = SETTINGS[state.range(0)];
    const auto& layer = state.range(1) ? AirbrushLayer() : Layer();
    size_t bytes = 0;
    for (auto _ : state) {
        auto png = layer->EncodeToPNG(s.options);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.SetLabel(std::string(s.name) + (state.range(1) ? ", airbrush" : ", brush"));
    state.counters["png_KB"] = double(bytes) / 1024.0;
    // Base64 turns each started group of 3 bytes into 4 characters: 100 bytes give 102 / 3 * 4 =
    // 136.
    state.counters["base64_KB"] = double((bytes + 2) / 3 * 4) / 1024.0;
}
// The range follows the table's size, so a new row is picked up without a change here; the second
// argument selects the brush (0) or airbrush (1) layer.
BENCHMARK(BM_EncodeSetting)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(SETTINGS)) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_DecodeSetting(benchmark::State& state) {
    const Setting& s = SETTINGS[state.range(0)];
    // Encoded once, outside the loop, so only decoding is timed.
    auto png = (state.range(1) ? AirbrushLayer() : Layer())->EncodeToPNG(s.options);
    for (auto _ : state) {
        // A new empty texture each time, so the cost of allocating the pixels counts as part of
        // the decode.
        Texture2D back(0, 0);
        back.LoadImage(png);
        benchmark::DoNotOptimize(back.GetPixels32().data());
    }
    state.SetLabel(std::string(s.name) + (state.range(1) ? ", airbrush" : ", brush"));
}
BENCHMARK(BM_DecodeSetting)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(SETTINGS)) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A car the way a painted garage car looks to the tuning controller.
struct PaintedCar {
    // Declared first, so the engine exists before the constructor body creates nodes.
    Engine engine;
    CarTuningController* tuning = nullptr;

    PaintedCar() {
        Log::SetConsoleEnabled(false);
        Prefs::OpenInMemory();
        Node* car = Node::Create("Car");
        // Kept inactive until the components, renderer list and flags are in place; the setters
        // below run on the active car.
        car->SetActive(false);
        tuning = car->AddComponent<CarTuningController>();
        auto* painter = car->AddComponent<CarPainter>();
        Node* body = Node::Create("Body", car);
        auto* r = body->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(Material::Create("Vorn/Mask Specular A"));
        painter->renderers.emplace_back(r);
        tuning->carStateId = "bench";
        tuning->saveInPrefs = false;
        tuning->customizeColor = tuning->customizeWheelColor = tuning->customizeDecals = true;
        tuning->colors.resize(4);
        tuning->wheelColors.resize(1);
        car->SetActive(true);
        tuning->SetCarColor(3);
        tuning->SetNumber("PLAYER");
        tuning->SetTone(0.5f);
        tuning->decalState.hasDecals = true;
        tuning->decalState.textures = {Layer()};
    }
    // This body runs before the engine member is destroyed, so console logging is back on during
    // the engine's teardown.
    ~PaintedCar() { Log::SetConsoleEnabled(true); }
};

void BM_CreateTuningState_FirstEncode(benchmark::State& state) {
    PaintedCar car;
    if (state.range(0) == 1) car.tuning->decalState.textures = {AirbrushLayer()};
    // The same shared texture the car holds, so `Apply()` in the loop acts on the very layer being
    // encoded.
    auto layer = car.tuning->decalState.textures[0];
    size_t length = 0;
    for (auto _ : state) {
        state.PauseTiming();
        layer->Apply();  // a freshly painted layer: nothing encoded yet
        state.ResumeTiming();
        length = car.tuning->CreateTuningState().size();
    }
    state.SetLabel(state.range(0) == 1 ? "airbrush layer" : "brush layer");
    state.counters["string_KB"] = double(length) / 1024.0;
}
BENCHMARK(BM_CreateTuningState_FirstEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Save_Unchanged(benchmark::State& state) {
    PaintedCar car;
    // One save before timing takes the cost of the first encode; the loop then never touches the
    // layer.
    car.tuning->Save();
    for (auto _ : state) car.tuning->Save();
    state.counters["string_KB"] = double(car.tuning->TuningState().size()) / 1024.0;
}
BENCHMARK(BM_Save_Unchanged)->Unit(benchmark::kMicrosecond);

void BM_Save_Unchanged_FileStore(benchmark::State& state) {
    PaintedCar car;
    auto dir = std::filesystem::temp_directory_path() / "vorn-tuning-bench";
    std::filesystem::create_directories(dir);
    // Must follow the car's construction, which opens the in-memory store.
    Prefs::Open(dir / "prefs.db");
    car.tuning->Save();
    for (auto _ : state) car.tuning->Save();
    // Closed before the directory is deleted, so the database file is no longer in use.
    Prefs::Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Save_Unchanged_FileStore)->Unit(benchmark::kMicrosecond);

void BM_ApplyTuningState(benchmark::State& state) {
    // One car plays both sender and receiver: its state is encoded once up front, then applied
    // back to it repeatedly.
    PaintedCar sender;
    if (state.range(0) == 1) sender.tuning->decalState.textures = {AirbrushLayer()};
    state.SetLabel(state.range(0) == 1 ? "airbrush layer" : "brush layer");
    const std::string text = sender.tuning->CreateTuningState();
    for (auto _ : state) sender.tuning->ApplyTuningState(text);
    state.counters["string_KB"] = double(text.size()) / 1024.0;
}
BENCHMARK(BM_ApplyTuningState)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The texture part of a join alone, without the controller's work; compare with
// `BM_ApplyTuningState` on the brush layer.
void BM_Base64ToTexture2D(benchmark::State& state) {
    const std::string text = TextureSerializer::Texture2DToBase64(*Layer());
    for (auto _ : state) benchmark::DoNotOptimize(TextureSerializer::Base64ToTexture2D(text));
}
BENCHMARK(BM_Base64ToTexture2D)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
