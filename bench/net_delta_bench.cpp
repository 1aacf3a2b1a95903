// Would per-receiver deltas against acknowledged states pay? The car stream today leaves out a
// part (pose, wheels) once it has been unchanged for three sends and sends the whole state once
// a second, so a lost packet is mended without acknowledgements. Against it: a stream where the
// server knows what every receiver has acknowledged (a perfect acknowledgement after one round
// trip, no ack traffic counted) and sends only the parts that differ from it, nothing at all for
// an unchanged car, and never a whole state. The bytes per remote car and second of both, for a
// car that drives and one that is parked, bound what acknowledgements could save; the second
// benchmark is what the server would pay to read and re-encode every relayed state per
// receiver, which it must do to build such deltas (today it relays the owner's bytes as they are).
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "platform/net/BitPack.h"
#include "platform/net/CarStateCodec.h"
#include "platform/net/Protocol.h"

namespace {

using namespace vorn;

constexpr int RATE = 20;             // states a second
constexpr int REPEATS = 3;           // sends a changed part is repeated (NetworkCarController)
constexpr int FULL_EVERY = 20;       // sends between whole states (NetworkView)
constexpr int ROUND_TRIP_TICKS = 2;  // 100 ms
constexpr size_t ENTRY_BYTES = Protocol::STATE_ENTRY_HEADER;

CarNetState Driving(int tick) {
    const float t = float(tick) / RATE * 0.5f;
    CarNetState c;
    c.timeMs = uint16_t(tick * 50);
    c.position = {std::cos(t) * 50.f, 0.5f, std::sin(t) * 50.f};
    c.rotation = glm::angleAxis(-t, Vec3(0, 1, 0));
    c.velocity = {-std::sin(t) * 25.f, 0.f, std::cos(t) * 25.f};
    c.steerDegrees = 6.f + std::sin(t * 7.f);
    for (size_t i = 0; i < 4; ++i) c.wheelOffset[i] = 0.02f * std::sin(t * 11.f + float(i));
    c.headLights = true;
    return c;
}

CarNetState Parked(int tick) {
    CarNetState c;
    c.timeMs = uint16_t(tick * 50);
    c.position = {12.f, 0.5f, -40.f};
    c.rotation = glm::angleAxis(0.7f, Vec3(0, 1, 0));
    return c;
}

bool PoseDiffers(const CarNetState& a, const CarNetState& b) {
    return glm::length(a.position - b.position) > 0.01f ||
           std::fabs(glm::dot(a.rotation, b.rotation)) < 0.99999f ||
           glm::length(a.velocity - b.velocity) > 0.03f;
}

bool WheelsDiffer(const CarNetState& a, const CarNetState& b) {
    bool d = std::fabs(a.steerDegrees - b.steerDegrees) > 0.1f;
    for (size_t i = 0; i < 4; ++i) d |= std::fabs(a.wheelOffset[i] - b.wheelOffset[i]) > 0.005f;
    return d;
}

size_t StateBytes(const CarNetState& s, bool full, bool pose, bool wheels) {
    std::vector<uint8_t> out;
    {
        BitWriter w(out);
        w.Bits(1, 3);  // the view's format
        w.Bool(full);
        CarStateCodec::Write(w, s, Vec3(0.f), pose, wheels, full);
    }
    return out.size() + ENTRY_BYTES;
}

// Bytes a receiver gets in `seconds` for one remote car, as streamed today.
double TodayBytesPerSecond(CarNetState (*car)(int), int seconds) {
    CarNetState sent = car(0);
    int poseQuiet = 0, wheelsQuiet = 0;
    size_t total = 0;
    const int ticks = seconds * RATE;
    for (int tick = 0; tick < ticks; ++tick) {
        const CarNetState s = car(tick);
        const bool full = tick % FULL_EVERY == 0;
        poseQuiet = PoseDiffers(s, sent) ? 0 : poseQuiet + 1;
        wheelsQuiet = WheelsDiffer(s, sent) ? 0 : wheelsQuiet + 1;
        const bool pose = full || poseQuiet < REPEATS;
        const bool wheels = full || wheelsQuiet < REPEATS;
        total += StateBytes(s, full, pose, wheels);
        if (pose)
            sent.position = s.position, sent.rotation = s.rotation, sent.velocity = s.velocity;
        if (wheels) sent.steerDegrees = s.steerDegrees, sent.wheelOffset = s.wheelOffset;
    }
    return double(total) / seconds;
}

// The same receiver if the server sent only what differs from the last state the receiver has
// acknowledged (known one round trip after it was sent) and skipped unchanged cars.
double AckedBytesPerSecond(CarNetState (*car)(int), int seconds) {
    std::deque<CarNetState> inFlight;  // what was sent, oldest first, until acknowledged
    CarNetState acked{};
    bool haveAck = false;
    size_t total = 0;
    const int ticks = seconds * RATE;
    for (int tick = 0; tick < ticks; ++tick) {
        while (int(inFlight.size()) >= ROUND_TRIP_TICKS) {
            acked = inFlight.front();
            haveAck = true;
            inFlight.pop_front();
        }
        const CarNetState s = car(tick);
        const bool pose = !haveAck || PoseDiffers(s, acked);
        const bool wheels = !haveAck || WheelsDiffer(s, acked);
        const bool lamps = !haveAck || s.headLights != acked.headLights ||
                           s.braking != acked.braking || s.indicator != acked.indicator;
        if (pose || wheels || lamps) {
            total += StateBytes(s, !haveAck, pose, wheels);
            inFlight.push_back(s);
        } else {
            inFlight.push_back(acked);  // nothing new in flight
        }
    }
    return double(total) / seconds;
}

void StreamBytesTodayAndWithAcks(benchmark::State& state) {
    const bool driving = state.range(0) == 1;
    auto* car = driving ? &Driving : &Parked;
    double today = 0, acked = 0;
    for (auto _ : state) {
        today = TodayBytesPerSecond(car, 60);
        acked = AckedBytesPerSecond(car, 60);
        benchmark::DoNotOptimize(today + acked);
    }
    state.SetLabel(driving ? "driving at 90 km/h" : "parked");
    state.counters["today_B_per_s"] = today;
    state.counters["acked_B_per_s"] = acked;
    state.counters["saved_pct"] = today > 0 ? 100.0 * (today - acked) / today : 0.0;
    // A room of five: four remote cars per receiver.
    state.counters["saved_B_per_s_per_client"] = 4 * (today - acked);
}
BENCHMARK(StreamBytesTodayAndWithAcks)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// What deltas per receiver would cost the server: each relayed state read once and written once
// per receiver against that receiver's baseline. At 1,000 players in rooms of five that is
// 20,000 states read and 80,000 written each second.
void ServerReadAndReencodePerReceiver(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> incoming;
    for (int tick = 0; tick < 64; ++tick) {
        std::vector<uint8_t> bytes;
        {
            BitWriter w(bytes);
            CarStateCodec::Write(w, Driving(tick), Vec3(0.f), true, true, false);
        }
        incoming.push_back(std::move(bytes));
    }
    std::vector<uint8_t> out;
    out.reserve(256);
    size_t i = 0;
    std::string why;
    for (auto _ : state) {
        const auto& bytes = incoming[i++ % incoming.size()];
        BitReader r(bytes);
        CarNetState s;
        bool pose = false, wheels = false;
        if (!CarStateCodec::Read(r, s, Vec3(0.f), pose, wheels, false, why))
            state.SkipWithError("read");
        for (int receiver = 0; receiver < 4; ++receiver) {
            out.clear();
            BitWriter w(out);
            CarStateCodec::Write(w, s, Vec3(0.f), pose, receiver % 2 == 0, false);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    // Seconds of one core per second for 20,000 incoming states (80,000 encodings).
    state.counters["core_at_1000_players"] = benchmark::Counter(
        1.0 / 20000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ServerReadAndReencodePerReceiver);

}  // namespace

BENCHMARK_MAIN();
