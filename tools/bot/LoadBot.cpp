#include "LoadBot.h"

#include <fmt/format.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "platform/net/BitPack.h"
#include "platform/net/CarStateCodec.h"
#include "platform/net/LogText.h"
#include "platform/net/NetClient.h"

namespace vorn {

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}
double NowS() {
    return NowNs() * 1e-9;
}

// How long a thread keeps polling after a packet before it sleeps again.
constexpr double SPIN_SECONDS = 0.002;

// 0.1 ms buckets up to 2 s.
struct Histogram {
    static constexpr int BUCKETS = 20000;
    std::vector<uint64_t> counts = std::vector<uint64_t>(BUCKETS + 1, 0);
    uint64_t total = 0;
    double maxMs = 0;
    void Add(double ms) {
        int b = std::clamp(static_cast<int>(ms * 10.0), 0, BUCKETS);
        counts[b]++;
        total++;
        maxMs = std::max(maxMs, ms);
    }
    void Merge(const Histogram& o) {
        for (int i = 0; i <= BUCKETS; ++i) counts[i] += o.counts[i];
        total += o.total;
        maxMs = std::max(maxMs, o.maxMs);
    }
    double Percentile(double p) const {
        if (total == 0) return 0;
        auto target = static_cast<uint64_t>(std::ceil(p * static_cast<double>(total)));
        uint64_t seen = 0;
        for (int i = 0; i <= BUCKETS; ++i) {
            seen += counts[i];
            if (seen >= target) return (i + 1) / 10.0;
        }
        return BUCKETS / 10.0;
    }
};

struct Tally {
    Histogram latency;
    uint64_t roomJoins = 0, statesSent = 0, statesReceived = 0, lost = 0, stale = 0, control = 0;
    uint64_t bytesDown = 0, packetsDown = 0;
    uint64_t connectFailures = 0, unexpectedDisconnects = 0, afterGarbage = 0, churn = 0;
    int garbageDropped = 0, garbageSent = 0;
    std::set<std::string> rooms;
    std::string firstFailure;
};

enum Phase { RAMP = 0, MEASURE = 1, STOP = 2 };

struct Shared {
    const LoadBotOptions& options;
    std::atomic<int> phase{RAMP};
    std::atomic<int> inRooms{0};
    std::atomic<int> failed{0};  // gave up before getting into a room
    std::atomic<bool> garbageTime{false};
};

class BotClient : public NetListener {
public:
    BotClient(int index, Shared& shared, Tally& tally, bool garbage, bool churn)
        : index(index), shared(shared), tally(&tally), garbage(garbage), churn(churn) {
        NetClientSettings s;
        s.sendRate = shared.options.rate;
        s.connectTimeoutMs = 10000;
        if (shared.options.sourceAddresses > 1)
            s.bindAddress = fmt::format("127.0.0.{}", 1 + index % shared.options.sourceAddresses);
        client = std::make_unique<NetClient>(s);
        client->AddListener(this);
        client->SetPlayerName(fmt::format("bot-{}", index));
        std::mt19937 rng(index);
        phase = std::uniform_real_distribution<float>(0, 6.28f)(rng);
    }

    void Start() {
        Properties props{{"nickname", fmt::format("bot-{}", index)},
                         {"player_car", std::string("car_0")}};
        std::string tuning(shared.options.tuningSize, 'A');
        for (size_t i = 0; i < tuning.size(); ++i) tuning[i] = char('A' + (i + index) % 26);
        for (size_t i = 0; i * 255 < tuning.size(); ++i) {
            props[fmt::format("tuning_state_part{}", i)] = tuning.substr(i * 255, 255);
        }
        if (churn) {
            for (int i = 0; i < shared.options.churnProperties; ++i)
                props[fmt::format("churn_{}", i)] = int32_t(i);
        }
        client->SetLocalPlayerProperties(props);
        client->Connect(shared.options.host, shared.options.port, shared.options.gameVersion);
    }

    void SendGarbage() {
        if (!garbage || garbageSent) return;
        garbageSent = true;
        tally->garbageSent++;
        std::vector<uint8_t> junk(64);
        std::mt19937 rng(index * 31 + 7);
        for (auto& b : junk) b = uint8_t(rng());
        junk[0] = 0xFE;
        client->SendRaw(junk, true);
    }

    void SetTally(Tally& t) { tally = &t; }

    // One key of thousands changed, well under the message rate.
    void Churn(double now) {
        if (!churn || !inRoom || now < nextChurn) return;
        nextChurn = std::max(nextChurn + 1.0 / shared.options.churnRate, now - 0.1);
        const uint32_t n = ++churnCount;
        client->SetLocalPlayerProperties(
            {{fmt::format("churn_{}", (n - 1) % shared.options.churnProperties), int32_t(n)}});
        tally->churn++;
    }

    void OnConnectedToMaster() override {
        if (inRoom) return;
        const auto& o = shared.options;
        RoomOptions options;
        options.maxPlayers = static_cast<uint8_t>(o.roomSize);
        options.customProperties = {{"room_type", int32_t(1)}, {"room_map", o.map}};
        options.lobbyProperties = {"room_type", "room_map"};
        client->JoinRandomOrCreateRoom(options.customProperties, options.maxPlayers,
                                       MatchmakingMode::FILL_ROOM, options,
                                       {"", LobbyKind::ASYNC_RANDOM_LOBBY});
    }
    void OnJoinedRoom() override {
        inRoom = true;
        everInRoom = true;
        tally->roomJoins++;
        tally->rooms.insert(client->CurrentRoom()->name);
        shared.inRooms++;
        car = client->Instantiate("bot_car", {}, QuatIdentity());
        client->SetStateWriter(car, [this](std::vector<uint8_t>& out) {
            WritePose(out);
            tally->statesSent++;
            return true;
        });
    }
    void OnConnectionFailed(DisconnectCause cause, const std::string& reason) override {
        if (inRoom) shared.inRooms--;
        if (!inRoom && !everInRoom) shared.failed++;
        inRoom = false;
        if (garbage && garbageSent) {
            if (cause == DisconnectCause::PROTOCOL_VIOLATION) tally->garbageDropped++;
            return;
        }
        if (cause == DisconnectCause::CONNECT_FAILED)
            tally->connectFailures++;
        else
            tally->unexpectedDisconnects++;
        if (tally->firstFailure.empty()) {
            tally->firstFailure = net::Printable(
                fmt::format("bot-{}: {} {}", index, DisconnectCauseName(cause), reason));
        }
    }
    void OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>&) override { tally->control++; }
    void OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>&) override { tally->control++; }
    void OnStateReceived(const NetObject& object, std::span<const uint8_t> state) override {
        if (state.size() < 8) return;
        int64_t sent = 0;
        std::memcpy(&sent, state.data(), 8);
        tally->latency.Add((NowNs() - sent) * 1e-6);
        tally->statesReceived++;
        if (shared.garbageTime.load(std::memory_order_relaxed) && !garbage) tally->afterGarbage++;
        auto [it, fresh] = lastSeq.try_emplace(object.id, object.lastSeq);
        if (!fresh) {
            if (object.lastSeq > it->second + 1) tally->lost += object.lastSeq - it->second - 1;
            it->second = object.lastSeq;
        }
    }

    // What a player's car sends: a packed state of a car driving a circle at 90 km/h, with the
    // lamps and four sounds a car streams, whole once a second. The send time goes in front
    // for the latency figure.
    void WritePose(std::vector<uint8_t>& out) {
        const float t = static_cast<float>(NowS()) * 0.5f + phase;
        CarNetState c;
        c.timeMs = uint16_t(int64_t(NowS() * 1000.0) & 0xFFFF);
        c.position = {std::cos(t) * 50.f, 0.5f, std::sin(t) * 50.f};
        c.rotation = glm::angleAxis(-t, Vec3(0, 1, 0));
        c.velocity = {-std::sin(t) * 25.f, 0.f, std::cos(t) * 25.f};
        c.steerDegrees = 6.f;
        c.headLights = true;
        const bool full = sends++ % 20 == 0;
        const int64_t now = NowNs();
        out.resize(8);
        std::memcpy(out.data(), &now, 8);
        BitWriter w(out);
        w.Bits(1, 3);  // the view's format
        w.Bool(full);
        CarStateCodec::Write(w, c, Vec3(0.f), true, full, full);
        for (int sound = 0; sound < 4; ++sound) {
            w.Bool(sound == 0);  // the engine plays
            w.Bool(sound == 0 || full);
            if (sound == 0 || full) {
                w.Unit(0.6f, 0.f, 1.f, 7);
                w.Unit(1.2f + 0.1f * std::sin(t * 3), 0.f, 3.f, 7);
            }
        }
        for (int light = 0; light < 3; ++light) w.Bool(light < 2);
    }

    int index;
    Shared& shared;
    Tally* tally;
    bool garbage;
    bool churn;
    bool garbageSent = false;
    bool inRoom = false;
    bool everInRoom = false;
    uint64_t sends = 0;
    double nextChurn = 0;
    uint32_t churnCount = 0;
    float phase = 0;
    ObjectId car = 0;
    std::unique_ptr<NetClient> client;
    std::unordered_map<ObjectId, uint32_t> lastSeq;
    double due = 0;  // next time this client must be serviced
};

void RunThread(Shared& shared, std::vector<BotClient*> mine, Tally& measured) {
    const auto& o = shared.options;
    int ep = epoll_create1(0);
    std::unordered_map<int, BotClient*> bySocket;
    double start = NowS();
    size_t started = 0;
    int threadCount = std::max(1, o.threads);
    double perClient = threadCount / std::max(1.0, o.connectPerSecond);
    double nextSweep = start;
    std::vector<epoll_event> events(256);
    int seenPhase = RAMP;
    double spinUntil = 0;
    while (true) {
        int phase = shared.phase.load();
        if (phase == STOP) break;
        if (phase == MEASURE && seenPhase == RAMP) {
            seenPhase = MEASURE;
            for (BotClient* c : mine) {
                c->SetTally(measured);
                c->client->Stats();  // baseline for the downstream bytes
                measured.bytesDown -= c->client->Stats().bytesReceived;
                measured.packetsDown -= c->client->Stats().packetsReceived;
            }
        }
        double now = NowS();
        while (started < mine.size() && now >= start + started * perClient) {
            BotClient* c = mine[started++];
            c->Start();
            int fd = c->client->SocketHandle();
            if (fd >= 0) {
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.ptr = c;
                epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
                bySocket[fd] = c;
            }
            c->due = now;
        }
        if (shared.garbageTime.load()) {
            for (BotClient* c : mine) c->SendGarbage();
        }
        double nextDue = now + 0.005;
        for (size_t i = 0; i < started; ++i) nextDue = std::min(nextDue, mine[i]->due);
        int timeoutMs = std::max(0, static_cast<int>((nextDue - now) * 1000.0));
        // The server sends a tick's packets in one burst. On loopback the kernel charges the
        // wake-up of a sleeping receiver to the sender, so a bot that slept between the packets
        // of a burst would bill the server for work no remote player would cost it. After a
        // packet, keep polling for a moment instead of sleeping.
        if (now < spinUntil) timeoutMs = 0;
        int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), timeoutMs);
        for (int i = 0; i < n; ++i) static_cast<BotClient*>(events[i].data.ptr)->client->Service();
        now = NowS();
        if (n > 0) spinUntil = now + SPIN_SECONDS;
        bool sweep = now >= nextSweep;
        if (sweep) nextSweep = now + 0.01;  // ENet's acks and pings need a regular turn
        for (size_t i = 0; i < started; ++i) {
            BotClient* c = mine[i];
            if (sweep) c->Churn(now);
            if (sweep || now >= c->due) {
                c->client->Service();
                c->due = now + std::max(0.0005, c->client->SecondsUntilNextSend());
            }
        }
    }
    for (BotClient* c : mine) {
        measured.bytesDown += c->client->Stats().bytesReceived;
        measured.packetsDown += c->client->Stats().packetsReceived;
    }
    close(ep);
}

}  // namespace

LoadBotReport RunLoadBot(const LoadBotOptions& options) {
    LoadBotOptions o = options;
    if (o.threads <= 0) o.threads = std::clamp(o.clients / 100, 1, 8);
    Shared shared{o};
    std::vector<std::unique_ptr<BotClient>> bots;
    std::vector<Tally> ramp(o.threads), measured(o.threads);
    std::vector<std::vector<BotClient*>> perThread(o.threads);
    for (int i = 0; i < o.clients; ++i) {
        int t = i % o.threads;
        bool churn = i >= o.garbageClients && i < o.garbageClients + o.churnClients;
        bots.push_back(
            std::make_unique<BotClient>(i, shared, ramp[t], i < o.garbageClients, churn));
        perThread[t].push_back(bots.back().get());
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t) {
        threads.emplace_back(RunThread, std::ref(shared), perThread[t], std::ref(measured[t]));
    }
    double rampStart = NowS();
    // Every client either in a room or given up: no point waiting for the rest of the timeout.
    while (shared.inRooms.load() + shared.failed.load() < o.clients &&
           NowS() - rampStart < o.rampTimeout) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    LoadBotReport report;
    report.clients = o.clients;
    report.inRooms = shared.inRooms.load();
    fmt::print(stderr, "vorn-bot: {} of {} clients in rooms after {:.1f} s; measuring for {} s\n",
               report.inRooms, o.clients, NowS() - rampStart, o.seconds);
    // Let the joins' tuning states settle before measuring.
    if (report.inRooms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shared.phase = MEASURE;
    double measureStart = NowS();
    while (report.inRooms > 0 && NowS() - measureStart < o.seconds) {
        if (o.garbageClients > 0 && NowS() - measureStart >= o.seconds / 2)
            shared.garbageTime = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    shared.phase = STOP;
    for (auto& t : threads) t.join();
    report.seconds = NowS() - measureStart;

    Tally total;
    for (int t = 0; t < o.threads; ++t) {
        for (const Tally* part : {&ramp[t], &measured[t]}) {
            total.roomJoins += part->roomJoins;
            total.rooms.insert(part->rooms.begin(), part->rooms.end());
            total.connectFailures += part->connectFailures;
            total.unexpectedDisconnects += part->unexpectedDisconnects;
            total.garbageDropped += part->garbageDropped;
            total.garbageSent += part->garbageSent;
            total.churn += part->churn;
            if (total.firstFailure.empty()) total.firstFailure = part->firstFailure;
        }
        const Tally& m = measured[t];
        total.latency.Merge(m.latency);
        total.statesSent += m.statesSent;
        total.statesReceived += m.statesReceived;
        total.lost += m.lost;
        total.control += m.control;
        total.afterGarbage += m.afterGarbage;
        total.bytesDown += m.bytesDown;
        total.packetsDown += m.packetsDown;
    }
    for (auto& b : bots) total.stale += b->client->Stats().statesStale;
    bots.clear();  // disconnects

    report.roomJoins = total.roomJoins;
    report.distinctRooms = total.rooms.size();
    report.statesSent = total.statesSent;
    report.statesReceived = total.statesReceived;
    report.statesLost = total.lost;
    report.statesStale = total.stale;
    report.controlReceived = total.control;
    report.latencyP50Ms = total.latency.Percentile(0.50);
    report.latencyP90Ms = total.latency.Percentile(0.90);
    report.latencyP99Ms = total.latency.Percentile(0.99);
    report.latencyMaxMs = total.latency.maxMs;
    double perClient = std::max(1, o.clients) * std::max(1e-6, report.seconds);
    report.downKBps = total.bytesDown / perClient / 1024.0;
    report.downWireKBps = (total.bytesDown + 28.0 * total.packetsDown) / perClient / 1024.0;
    report.connectFailures = total.connectFailures;
    report.churnUpdates = total.churn;
    report.unexpectedDisconnects = total.unexpectedDisconnects;
    report.garbageSent = total.garbageSent;
    report.garbageDropped = total.garbageDropped;
    report.statesAfterGarbage = total.afterGarbage;
    report.firstFailure = total.firstFailure;
    return report;
}

std::string LoadBotReport::Text() const {
    std::string s = fmt::format(
        "clients {} ({} in rooms), room joins {}, distinct rooms {}, measured {:.1f} s\n"
        "states sent {}, received {}, lost {} ({:.3f}%), stale {}\n"
        "latency p50 {:.1f} ms, p90 {:.1f} ms, p99 {:.1f} ms, max {:.1f} ms\n"
        "downstream per client {:.2f} KB/s ({:.2f} KB/s with UDP/IP headers)\n"
        "connect failures {}, unexpected disconnects {}, property churn updates {}",
        clients, inRooms, roomJoins, distinctRooms, seconds, statesSent, statesReceived, statesLost,
        statesReceived + statesLost ? 100.0 * statesLost / double(statesReceived + statesLost)
                                    : 0.0,
        statesStale, latencyP50Ms, latencyP90Ms, latencyP99Ms, latencyMaxMs, downKBps, downWireKBps,
        connectFailures, unexpectedDisconnects, churnUpdates);
    if (garbageSent) {
        s +=
            fmt::format("\ngarbage clients {} dropped {} of {}; states to the others afterwards {}",
                        garbageSent, garbageDropped, garbageSent, statesAfterGarbage);
    }
    if (!firstFailure.empty()) s += "\nfirst failure: " + firstFailure;
    return s;
}

std::string LoadBotReport::Json() const {
    nlohmann::json j = {{"clients", clients},
                        {"inRooms", inRooms},
                        {"roomJoins", roomJoins},
                        {"distinctRooms", distinctRooms},
                        {"seconds", seconds},
                        {"statesSent", statesSent},
                        {"statesReceived", statesReceived},
                        {"statesLost", statesLost},
                        {"statesStale", statesStale},
                        {"latencyP50Ms", latencyP50Ms},
                        {"latencyP90Ms", latencyP90Ms},
                        {"latencyP99Ms", latencyP99Ms},
                        {"latencyMaxMs", latencyMaxMs},
                        {"downKBps", downKBps},
                        {"downWireKBps", downWireKBps},
                        {"connectFailures", connectFailures},
                        {"churnUpdates", churnUpdates},
                        {"unexpectedDisconnects", unexpectedDisconnects},
                        {"garbageSent", garbageSent},
                        {"garbageDropped", garbageDropped},
                        {"statesAfterGarbage", statesAfterGarbage},
                        {"firstFailure", firstFailure}};
    return j.dump();
}

}  // namespace vorn
