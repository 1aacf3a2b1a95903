// Preference store writes and reads, and ExtendedPrefs array packing and unpacking.
// A store write should cost at most 25 us while staying crash-safe (WAL, synchronous=NORMAL).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/ExtendedPrefs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

// A store file in a fresh temp folder for the life of one benchmark run.
class FileStore {
public:
    FileStore() {
        Log::SetConsoleLevel(LogLevel::Warning);
        // mkdtemp replaces the six X's in place, so it needs a writable string. The path it
        // returns points into that string and is copied into dir before the string goes away.
        std::string pattern = (fs::temp_directory_path() / "vorn-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        Prefs::Open(dir / Prefs::kFileName);
    }
    ~FileStore() {
        // The store is closed before its folder is removed. The error_code overload keeps a failed
        // removal from throwing out of a destructor.
        Prefs::Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

private:
    fs::path dir;
};

void BM_StoreSetInt(benchmark::State& state) {
    FileStore store;
    int32_t i = 0;
    // The counter makes each value new, so no write is skipped as unchanged, while the single key
    // keeps the store at one row.
    for (auto _ : state) Prefs::SetInt("money", ++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetInt);

void BM_StoreSetIntManyKeys(benchmark::State& state) {
    FileStore store;
    int32_t i = 0;
    for (auto _ : state) {
        ++i;
        // Keys repeat after 1,000 writes, but with another value: key5 gets 5, then 1005, then
        // 2005. The first round inserts rows and later rounds update them. Building the key string
        // is part of the measured time.
        Prefs::SetInt("key" + std::to_string(i % 1000), i);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetIntManyKeys);

void BM_StoreSetString(benchmark::State& state) {
    FileStore store;
    std::string value(size_t(state.range(0)), 'x');
    char c = 0;
    for (auto _ : state) {
        // SQLite skips rewriting an unchanged row, so every write must change the value.
        value[0] = char('a' + (c++ & 15));
        Prefs::SetString("tuning", value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StoreSetString)->Arg(32)->Arg(1024)->Arg(64 * 1024);

void BM_StoreGetInt(benchmark::State& state) {
    FileStore store;
    Prefs::SetInt("money", 5);
    // DoNotOptimize keeps the compiler from dropping a read whose result is otherwise unused.
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::GetInt("money"));
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreGetString(benchmark::State& state) {
    FileStore store;
    Prefs::SetString("tuning", std::string(1024, 'x'));
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::GetString("tuning"));
}
BENCHMARK(BM_StoreGetString);

void BM_StoreHasKeyMissing(benchmark::State& state) {
    FileStore store;
    // Nothing is written to this fresh store, so each lookup is a miss.
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::HasKey("missing"));
}
BENCHMARK(BM_StoreHasKeyMissing);

// Packing runs against the in-memory store so the figures are the format's own cost.
template <typename T, bool (*Set)(std::string_view, const std::vector<T>&)>
void Pack(benchmark::State& state, T element) {
    Prefs::OpenInMemory();
    // The array is built once outside the timed loop, and every pass stores it under the same key.
    std::vector<T> values(size_t(state.range(0)), element);
    for (auto _ : state) benchmark::DoNotOptimize(Set("k", values));
    // Items are array elements, not calls, so the rates of different lengths can be compared:
    // 1,000 elements over 50 passes count as 50,000.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    Prefs::Close();
}

template <typename T, bool (*Set)(std::string_view, const std::vector<T>&),
          std::vector<T> (*Get)(std::string_view)>
void Unpack(benchmark::State& state, T element) {
    Prefs::OpenInMemory();
    // Written once before timing starts; the loop measures only Get, including the new vector it
    // returns on every pass.
    Set("k", std::vector<T>(size_t(state.range(0)), element));
    for (auto _ : state) benchmark::DoNotOptimize(Get("k"));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    Prefs::Close();
}

void BM_PackIntArray(benchmark::State& s) {
    Pack<int32_t, &ExtendedPrefs::SetIntArray>(s, 123456);
}
void BM_UnpackIntArray(benchmark::State& s) {
    Unpack<int32_t, &ExtendedPrefs::SetIntArray, &ExtendedPrefs::GetIntArray>(s, 123456);
}
void BM_PackVector3Array(benchmark::State& s) {
    Pack<Vec3, &ExtendedPrefs::SetVector3Array>(s, Vec3(1, 2, 3));
}
void BM_UnpackVector3Array(benchmark::State& s) {
    Unpack<Vec3, &ExtendedPrefs::SetVector3Array, &ExtendedPrefs::GetVector3Array>(s,
                                                                                   Vec3(1, 2, 3));
}
void BM_PackBoolArray(benchmark::State& s) {
    Pack<bool, &ExtendedPrefs::SetBoolArray>(s, true);
}
void BM_UnpackBoolArray(benchmark::State& s) {
    Unpack<bool, &ExtendedPrefs::SetBoolArray, &ExtendedPrefs::GetBoolArray>(s, true);
}
// Pack and Unpack take the setter as a template argument, whose function type must match exactly,
// and default arguments don't count there. This wrapper has the exact two-parameter form.
bool SetStrings(std::string_view key, const std::vector<std::string>& v) {
    return ExtendedPrefs::SetStringArray(key, v);
}
void BM_PackStringArray(benchmark::State& s) {
    Pack<std::string, &SetStrings>(s, "car_part");
}
void BM_UnpackStringArray(benchmark::State& s) {
    Unpack<std::string, &SetStrings, &ExtendedPrefs::GetStringArray>(s, "car_part");
}

// Lengths from 10 to 100,000 separate the fixed cost of a call, which dominates short arrays, from
// the cost per element.
BENCHMARK(BM_PackIntArray)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnpackIntArray)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PackVector3Array)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnpackVector3Array)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PackBoolArray)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnpackBoolArray)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PackStringArray)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnpackStringArray)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
