// Online free ride on real sockets, in real time: a room server in this process and players
// whose cars drive a town-sized loop (80 km/h on the straights, 40 in the corners) with their
// lamps and sounds, all through the game's own networked car components.
//
//   DownstreamInAFullRoom   five players; what each one receives per second (4 remote cars and
//                           their props), against what unpacked states would need.
//   RemoteCarErrorOnALossyLink  two players, each on a link of 50 ms each way +-20 ms jitter
//                           and 5% loss (a relay on loopback); how far the drawn copy of one
//                           car is from where its owner has it, at the same moment, every frame.
//
// Both run for wall-clock seconds (Iterations(1)); the figures are the counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "LossyRelay.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Light.h"
#include "multiplayer/NetworkCarController.h"
#include "multiplayer/NetworkObjects.h"
#include "multiplayer/NetworkProps.h"
#include "multiplayer/NetworkView.h"
#include "platform/net/ServerHost.h"

namespace {

using namespace vorn;
using Clock = std::chrono::steady_clock;

// A loop of two 300 m and two 200 m straights joined by 30 m corners.
struct Track {
    // The lap is 1,000 m of straights plus a full circle of 30 m radius, about 1,188.5 m in all.
    static constexpr float kLong = 300.f, kShort = 200.f, kRadius = 30.f;
    // Speeds are in m/s: 22.2 on a straight and 11.1 in a corner. Braking at 3 m/s2 from one to
    // the other takes (493.8 - 123.5) / 6, about 62 m.
    static constexpr float kFast = 80.f / 3.6f, kCorner = 40.f / 3.6f, kBrake = 3.f;
    float Length() const { return 2 * kLong + 2 * kShort + 2.f * 3.14159265f * kRadius; }
    // Position and heading (radians about +Y) at distance s along the loop.
    void At(float s, Vec3& p, float& heading, bool& corner) const {
        // Any distance is accepted, since whole laps and negative values wrap into one lap first.
        // The walk then takes each straight and its corner off s until the rest falls inside one.
        // For example, s = 310 leaves 10 m in the first corner, a third of a radian, at x 159.8
        // and z -128.4.
        s = std::fmod(s, Length());
        if (s < 0) s += Length();
        const float quarter = 0.5f * 3.14159265f * kRadius;
        const float lengths[4] = {kLong, kShort, kLong, kShort};
        Vec3 at(-kLong / 2, 0.5f, -kShort / 2 - kRadius);
        float dir = 0;  // heading: 0 is +X here
        for (int i = 0; i < 4; ++i) {
            const Vec3 fwd(std::cos(dir), 0, std::sin(dir));
            if (s < lengths[i]) {
                p = at + fwd * s;
                heading = dir;
                corner = false;
                return;
            }
            s -= lengths[i];
            at += fwd * lengths[i];
            // Left turn round a centre to the side.
            const Vec3 side(-fwd.z, 0, fwd.x);
            // The centre lies one radius to the side of the straight's end, so the arc starts
            // exactly there (a = 0) and ends at centre + fwd * kRadius, where the next straight
            // begins. The position has no jump that could show up as a network error.
            const Vec3 centre = at + side * kRadius;
            if (s < quarter) {
                const float a = s / kRadius;
                p = centre - side * (kRadius * std::cos(a)) + fwd * (kRadius * std::sin(a));
                heading = dir + a;
                corner = true;
                return;
            }
            s -= quarter;
            at = centre + fwd * kRadius;
            dir += 0.5f * 3.14159265f;
        }
        // Reached only when float rounding leaves a little of s after the fourth corner. By then
        // the walk is back at the loop's start, so that point is the answer.
        p = at;
        heading = dir;
        corner = false;
    }
    float Limit(float s) const {
        Vec3 p;
        float h;
        bool corner;
        At(s, p, h, corner);
        return corner ? kCorner : kFast;
    }
    // The speed allowed now so that every corner ahead is met at its speed.
    float Allowed(float s) const {
        // Each point ahead caps the speed at sqrt(limit^2 + 2 * brake * distance). With a corner
        // 20 m away that is sqrt(123.5 + 120), about 15.6 m/s. The 80 m of look-ahead must stay
        // longer than the 62 m needed to brake, or cars would reach corners too fast.
        float v = Limit(s);
        for (float d = 2.f; d <= 80.f; d += 2.f)
            v = std::min(v, std::sqrt(Limit(s + d) * Limit(s + d) + 2 * kBrake * d));
        return v;
    }
};

// Passed to each NetworkObjects as makeModel, so it builds the model by prefab name and gives null
// for any other name. Drive finds the engine sound and the beacon by the child names set here, so
// both places must change together.
Node* MakeBenchCar(const std::string& prefab) {
    if (prefab != "BenchCar") return nullptr;
    // One clip of 2,205 samples at 22,050 Hz, a tenth of a second, is shared by all sources of all
    // cars.
    static auto clip = AudioClip::Create("loop", 1, 22050, std::vector<float>(2205, 0.1f));
    Node* car = Node::Create("BenchCar");
    car->AddComponent<NetworkView>();
    car->AddComponent<NetworkCarController>();
    for (const char* name : {"EngineSound", "SkidSound", "Horn", "Siren"}) {
        Node* n = Node::Create(name, car);
        auto* s = n->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->playOnAwake = std::string(name) == "EngineSound";
        n->AddComponent<NetworkAudioSource>();
    }
    for (const char* name : {"HeadBeamLeft", "HeadBeamRight", "Beacon"}) {
        Node* n = Node::Create(name, car);
        n->AddComponent<Light>();
        n->AddComponent<NetworkLight>();
    }
    return car;
}

// One client with its own object registry. The car stays null until the constructor's join wait is
// over, and Drive skips the player until then.
struct Player {
    std::unique_ptr<NetClient> client;
    NetworkObjects* objects = nullptr;
    Node* car = nullptr;
    float s = 0, v = 0;  // along the track
};

class OnlineRun {
public:
    // Starts the server, then the optional relay, then the engine and its clients, and waits for
    // the room before making cars. With a null link the clients talk to the server directly.
    explicit OnlineRun(int players, const bench::LossyRelay::Link* bad) {
        Log::SetConsoleEnabled(std::getenv("VORN_BENCH_LOG") != nullptr);
        ServerHostConfig config;
        config.bindAddress = "127.0.0.1";
        // Port 0 lets the system pick a free port, so the real one has to be read back after
        // Start.
        config.port = 0;
        host = std::make_unique<ServerHost>(config);
        host->Start();
        serverThread = std::thread([this] { host->Run(stopServer); });
        uint16_t port = host->Port();
        if (bad) {
            relay = std::make_unique<bench::LossyRelay>(port, *bad);
            port = relay->Port();
        }
        engine = std::make_unique<Engine>();
        for (int i = 0; i < players; ++i) {
            auto p = std::make_unique<Player>();
            p->client = std::make_unique<NetClient>();
            Node* n = Node::Create("Objects" + std::to_string(i));
            p->objects = n->AddComponent<NetworkObjects>();
            p->objects->client = p->client.get();
            p->objects->makeModel = &MakeBenchCar;
            p->client->Connect("127.0.0.1", port, "1.0");
            // Players are spread evenly round the lap: about 238 m apart with five, 594 m with
            // two.
            p->s = Track().Length() * float(i) / float(players);
            list.push_back(std::move(p));
        }
        // Waits up to ten seconds for the whole group. The join is requested only in a frame where
        // the client reports CONNECTED_TO_MASTER, and the loop has no early exit, so every client
        // gets its turn in each frame.
        Run(10.0, [&] {
            bool all = true;
            for (auto& p : list) {
                if (p->client->State() == ClientState::CONNECTED_TO_MASTER) {
                    RoomOptions o;
                    o.maxPlayers = 5;
                    o.customProperties["room_map"] = std::string("bench");
                    o.lobbyProperties = {"room_map"};
                    p->client->JoinRandomOrCreateRoom(o.customProperties, 5,
                                                      MatchmakingMode::FILL_ROOM, o, {});
                }
                all &= p->client->InRoom();
            }
            return all;
        });
        for (auto& p : list) {
            Vec3 at;
            float h;
            bool c;
            Track().At(p->s, at, h, c);
            p->car = p->objects->Instantiate("BenchCar", at, QuatIdentity());
        }
    }
    // The order matters: the clients go first, then the engine, then the relay between them and
    // the server. The server thread uses host and stopServer, so it must be joined before those
    // members are destroyed, and destroying a thread that is still joinable would end the process.
    ~OnlineRun() {
        list.clear();
        engine.reset();
        relay.reset();
        stopServer = true;
        serverThread.join();
    }

    // Real-time frames at 60 a second until `done` or the time is up; cars drive on.
    template <typename F>
    bool Run(double seconds, F&& done) {
        // Cars move before the engine frame and done is asked after it, so a callback sees owner
        // and copies as they stand after the same frame. Returns true as soon as done does, false
        // when the time runs out.
        const auto start = Clock::now();
        int64_t frame = 0;
        while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
            Drive(1.f / 60.f);
            engine->Frame(1.0 / 60.0);
            if (done()) return true;
            ++frame;
            // Wake-up times count from the start, not from the previous frame, so delays don't add
            // up. After a slow frame the sleep returns at once until the loop has caught up.
            std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 16667));
        }
        return false;
    }

    void Drive(float dt) {
        const Track track;
        for (auto& p : list) {
            if (!p->car) continue;
            const float allowed = track.Allowed(p->s);
            // Speed rises by 3 m/s2, about 7.4 s from rest to 80 km/h. Slowing down simply follows
            // the allowed speed, which already falls along the braking curve.
            p->v = p->v < allowed ? std::min(allowed, p->v + 3.f * dt) : allowed;
            p->s += p->v * dt;
            Vec3 at;
            float heading;
            bool corner;
            track.At(p->s, at, heading, corner);
            p->car->SetPosition(at);
            // Heading runs from +X towards +Z, while a turn about +Y runs the other way, hence the
            // minus. The quarter turn makes the node's +Z point along the track: heading 0 turns
            // +Z onto +X.
            p->car->SetRotation(glm::angleAxis(-heading + 1.5707963f, Vec3(0, 1, 0)));
            if (Node* e = p->car->Find("EngineSound"))
                if (auto* src = e->GetComponent<AudioSource>()) {
                    // At 40 km/h the pitch is 1.4 and the volume 0.6; at 80 km/h they are 2.0 and
                    // 0.8. Both change while the speed does, so the sound state isn't constant.
                    src->pitch = 0.8f + 1.2f * p->v / Track::kFast;
                    src->volume = 0.4f + 0.4f * p->v / Track::kFast;
                }
            // The beacon switches on and off at every corner, which gives the lamps a state that
            // changes too.
            if (Node* b = p->car->Find("Beacon"))
                if (auto* l = b->GetComponent<Light>()) l->SetEnabled(corner);
        }
    }

    std::unique_ptr<ServerHost> host;
    // Set by the destructor on the main thread and read on the server thread, so it has to be
    // atomic.
    std::atomic<bool> stopServer{false};
    std::thread serverThread;
    // Null when no link was given; the clients then use the server's own port.
    std::unique_ptr<bench::LossyRelay> relay;
    std::unique_ptr<Engine> engine;
    std::vector<std::unique_ptr<Player>> list;
};

void DownstreamInAFullRoom(benchmark::State& state) {
    for (auto _ : state) {
        OnlineRun run(5, nullptr);
        run.Run(3.0, [] { return false; });  // settle
        // Starting totals are taken after settling and subtracted later, so joining and spawning
        // traffic doesn't count towards the rate.
        std::vector<uint64_t> bytes0, packets0;
        for (auto& p : run.list) {
            bytes0.push_back(p->client->Stats().bytesReceived);
            packets0.push_back(p->client->Stats().packetsReceived);
        }
        const double seconds = 10.0;
        run.Run(seconds, [] { return false; });
        double worst = 0, sum = 0, wire = 0;
        size_t copies = 0;
        for (size_t i = 0; i < run.list.size(); ++i) {
            const auto& st = run.list[i]->client->Stats();
            const double down = double(st.bytesReceived - bytes0[i]) / seconds;
            // Adds 28 bytes for each packet received, so many small packets weigh more here than
            // in the plain figure: 20 packets a second add 560 B/s.
            wire += down + double(st.packetsReceived - packets0[i]) * 28.0 / seconds;
            worst = std::max(worst, down);
            sum += down;
            copies += run.list[i]->objects->RemoteCars().size();
        }
        state.counters["down_B_per_s_mean"] = sum / double(run.list.size());
        state.counters["down_B_per_s_worst"] = worst;
        state.counters["down_wire_B_per_s_mean"] = wire / double(run.list.size());
        // Five players who all see each other give 4 here. A lower figure means some cars never
        // arrived, and the byte rates are then too low to compare.
        state.counters["remote_cars_per_client"] = double(copies) / double(run.list.size());
        // 38 floats a state, with the stream entry's header, 4 cars at 20 a second.
        state.counters["unpacked_B_per_s"] = (38 * 4 + 14) * 4 * 20.0;
    }
}
BENCHMARK(DownstreamInAFullRoom)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void RemoteCarErrorOnALossyLink(benchmark::State& state) {
    const bool lossy = state.range(0) != 0;
    bench::LossyRelay::Link link;
    // The clean variant still goes through a relay with all three values at zero, so the two
    // variants differ only in the link.
    if (!lossy) link = {0.0, 0.0, 0.0};
    for (auto _ : state) {
        OnlineRun run(2, &link);
        Player& owner = *run.list[0];
        Player& viewer = *run.list[1];
        run.Run(4.0, [] { return false; });  // the clock mapping settles
        std::vector<float> errors;
        run.Run(40.0, [&] {
            // Both players live in this process and share one engine, so the copy and the original
            // can be compared directly, with no clock between them. Frames before the copy has a
            // state are left out.
            auto remotes = viewer.objects->RemoteCars();
            if (!remotes.empty() && owner.car) {
                auto* copy = remotes.front()->GetComponent<NetworkCarController>();
                if (copy && copy->hasState())
                    errors.push_back(
                        glm::length(remotes.front()->position() - owner.car->position()));
            }
            return false;
        });
        std::sort(errors.begin(), errors.end());
        auto at = [&](double q) {
            // Picks the sample at the rounded-down rank: with 2,400 samples the 95th percentile is
            // index 2279. The list must be sorted first, and -1 marks a run without samples.
            return errors.empty() ? -1.0 : double(errors[size_t(q * double(errors.size() - 1))]);
        };
        // Counts the errors strictly below half a metre; the binary search relies on the sort
        // above.
        size_t within =
            size_t(std::lower_bound(errors.begin(), errors.end(), 0.5f) - errors.begin());
        state.counters["frames"] = double(errors.size());
        state.counters["error_p50_m"] = at(0.5);
        state.counters["error_p95_m"] = at(0.95);
        state.counters["error_max_m"] = errors.empty() ? -1.0 : double(errors.back());
        state.counters["within_0_5m_pct"] =
            errors.empty() ? 0.0 : 100.0 * double(within) / double(errors.size());
        state.counters["rtt_ms"] = double(viewer.client->RoundTripMs());
        if (run.relay)
            state.counters["dropped_pct"] =
                100.0 * double(run.relay->dropped()) /
                double(std::max<uint64_t>(1, run.relay->dropped() + run.relay->passed()));
    }
}
BENCHMARK(RemoteCarErrorOnALossyLink)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
