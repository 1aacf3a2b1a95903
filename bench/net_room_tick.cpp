// The room logic's share of the load run: 1,000 players in rooms of five, each writing one pose
// per tick, and the gathered per-player packets the ticks produce. No sockets, so this is the
// server's own CPU without the kernel's.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/Log.h"
#include "platform/net/RoomServer.h"

namespace {

using namespace vorn;

class CountingTransport : public ServerTransport {
public:
    size_t packets = 0;
    size_t bytes = 0;
    void Send(PeerId, std::span<const uint8_t> b, bool) override {
        packets++;
        bytes += b.size();
    }
    void Disconnect(PeerId, DisconnectCause) override {}
};

void RoomTickForThousandPlayers(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int players = static_cast<int>(state.range(0));
    CountingTransport transport;
    ServerConfig config;
    config.seed = 1;
    config.tickStepSeconds = 0;
    config.limits.maxSessionsPerAddress = players;  // all from one address here
    RoomServer server(config, transport);
    double now = 10.0;
    RoomOptions options;
    options.maxPlayers = 5;
    std::vector<std::vector<uint8_t>> poses(players);
    for (int i = 0; i < players; ++i) {
        PeerId p = PeerId(i + 1);
        server.OnConnect(p, net::CONNECT_MAGIC | net::PROTOCOL_VERSION, "bench", now);
        server.OnReceive(
            p, Protocol::Encode(ClientMessage{msg::Hello{net::PROTOCOL_VERSION, "1.0", "b"}}), now);
        server.OnReceive(p, Protocol::Encode(ClientMessage{msg::JoinRandomOrCreate{{}, options}}),
                         now);
        server.OnReceive(p,
                         Protocol::Encode(ClientMessage{msg::Instantiate{
                             MakeObjectId(1 + i % 5, 1), "car", {}, QuatIdentity(), 0}}),
                         now);
    }
    // Encoded once; only the sequence number (after type, count and id) changes per tick.
    std::vector<std::vector<uint8_t>> messages(players);
    for (int i = 0; i < players; ++i) {
        std::vector<uint8_t> pose(48, uint8_t(i));
        messages[i] = Protocol::Encode(
            ClientMessage{msg::ClientStates{{{MakeObjectId(1 + i % 5, 1), 0, pose}}}});
    }
    transport.packets = transport.bytes = 0;
    uint32_t seq = 0;
    for (auto _ : state) {
        // One send interval: every player writes its pose, every room ticks once.
        ++seq;
        for (int i = 0; i < players; ++i) {
            std::memcpy(messages[i].data() + 11, &seq, 4);
            server.OnReceive(PeerId(i + 1), messages[i], now);
        }
        now += 0.05;
        server.Update(now);
    }
    state.counters["packets_per_tick"] =
        benchmark::Counter(double(transport.packets) / state.iterations());
    state.counters["bytes_per_player_per_second"] =
        benchmark::Counter(double(transport.bytes) / state.iterations() / players * 20.0);
}
BENCHMARK(RoomTickForThousandPlayers)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
