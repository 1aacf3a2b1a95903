// What a hostile tuning-state string costs the car that receives it: decals whose image data
// inflates far past their declared size, and strings made of nothing but separators.
//
// Targets: a hostile 1 MB or 15 MB decal string is refused in well under the time an honest
// painted car takes to decode (<= 10 ms), and refusing 16 MB of separators takes no more than a
// few times the string's own size in memory (peak_MB).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "garage/CarTuningController.h"
#include "garage/TextureSerializer.h"
#include "tests/support/HostilePng.h"

// Heap in use through operator new, and its high-water mark since the last reset.
namespace {
std::atomic<size_t> liveBytes{0}, peakBytes{0};

void* Counted(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    size_t live = liveBytes += malloc_usable_size(p);
    size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void Uncounted(void* p) {
    if (!p) return;
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace

void* operator new(size_t n) {
    return Counted(n);
}
void* operator new[](size_t n) {
    return Counted(n);
}
void operator delete(void* p) noexcept {
    Uncounted(p);
}
void operator delete[](void* p) noexcept {
    Uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
    Uncounted(p);
}

namespace vorn {
namespace {

std::string DecalString(const std::vector<uint8_t>& png) {
    return "3|P|0|0.5|[True-" + Base64Encode(png) + "]";
}

struct ReceivingCar {
    Engine engine;
    CarTuningController* tuning = nullptr;
    ReceivingCar() {
        Log::SetConsoleEnabled(false);
        Prefs::OpenInMemory();
        Node* car = Node::Create("Car");
        car->SetActive(false);
        tuning = car->AddComponent<CarTuningController>();
        tuning->saveInPrefs = false;
        tuning->customizeDecals = true;
        tuning->colors.resize(4);
        tuning->wheelColors.resize(1);
        car->SetActive(true);
    }
    ~ReceivingCar() { Log::SetConsoleEnabled(true); }
};

// Arg: megabytes of the string. Arg 1 and 15 are the cases that took 2.4 s and 25 s.
void BM_HostileDecal_TinyImageInflatingFar(benchmark::State& state) {
    ReceivingCar car;
    const std::string text =
        DecalString(testing::TinyPngInflatingFar(size_t(state.range(0)) * (size_t(3) << 20) / 4));
    for (auto _ : state) car.tuning->ApplyTuningState(text);
    state.counters["string_MB"] = double(text.size()) / double(1 << 20);
}
BENCHMARK(BM_HostileDecal_TinyImageInflatingFar)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);

// The largest image data a declared size allows, inflating past it: the decoder stops at the
// declared size instead of running through all of it.
void BM_HostileDecal_DeclaredSizeThenMore(benchmark::State& state) {
    const int side = int(state.range(0));
    const size_t raw = size_t(side) * (1 + 4 * size_t(side));
    const auto png = testing::PngWithImageData(uint32_t(side), uint32_t(side),
                                               testing::InflatingZeros(raw + raw / 8));
    const std::string encoded = Base64Encode(png);
    std::string error;
    for (auto _ : state) {
        auto texture = TextureSerializer::Base64ToTexture2D(encoded, &error);
        if (texture) state.SkipWithError("the hostile decal was accepted");
    }
    state.counters["string_MB"] = double(encoded.size()) / double(1 << 20);
}
BENCHMARK(BM_HostileDecal_DeclaredSizeThenMore)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(1400)
    ->Unit(benchmark::kMillisecond);

// Heap taken on top of the string itself while refusing 16 MB of one separator.
void BM_SeparatorString(benchmark::State& state) {
    ReceivingCar car;
    std::string text;
    if (state.range(0) == 0) {
        text.assign(CarTuningController::MAX_TUNING_STATE_LENGTH, '|');
    } else {
        text = "3|P|0|0.5|[True-";
        text.resize(CarTuningController::MAX_TUNING_STATE_LENGTH - 1, '_');
        text += "]";
    }
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = liveBytes.load();
        peakBytes = before;
        car.tuning->ApplyTuningState(text);
        peak = std::max(peak, peakBytes.load() - before);
    }
    state.SetLabel(state.range(0) == 0 ? "16 MB of |" : "16 MB of _ in the decal field");
    state.counters["peak_MB"] = double(peak) / double(1 << 20);
}
BENCHMARK(BM_SeparatorString)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
