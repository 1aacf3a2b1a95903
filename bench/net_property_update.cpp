// A one-key player property update in a room of five, for players holding few or many
// properties: the cost must follow the update, not what the player already holds (a tuning state
// in thousands of small pieces, changed one piece at a time, pinned the server at a full core).
#include <benchmark/benchmark.h>

#include "engine/Log.h"
#include "platform/net/RoomServer.h"

namespace {

using namespace vorn;

class CountingTransport : public ServerTransport {
public:
    size_t packets = 0;
    void Send(PeerId, std::span<const uint8_t>, bool) override { packets++; }
    void SendMany(std::span<const PeerId> peers, std::span<const uint8_t>, bool) override {
        packets += peers.size();
    }
    void Disconnect(PeerId, DisconnectCause) override {}
};

void OneKeyUpdateWhileHolding(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int held = static_cast<int>(state.range(0));
    CountingTransport transport;
    ServerConfig config;
    config.seed = 1;
    config.limits.messagesPerSecond = 1e12;
    config.limits.messageBurst = 1e12;
    config.limits.bytesPerSecond = 1e15;
    config.limits.byteBurst = 1e15;
    RoomServer server(config, transport);
    double now = 10.0;
    RoomOptions options;
    options.maxPlayers = 5;
    for (PeerId p = 1; p <= 5; ++p) {
        server.OnConnect(p, net::CONNECT_MAGIC | net::PROTOCOL_VERSION,
                         "10.0.0." + std::to_string(p), now);
        server.OnReceive(
            p, Protocol::Encode(ClientMessage{msg::Hello{net::PROTOCOL_VERSION, "1.0", "b"}}), now);
        server.OnReceive(p, Protocol::Encode(ClientMessage{msg::JoinRandomOrCreate{{}, options}}),
                         now);
    }
    Properties all;
    for (int i = 0; i < held; ++i)
        all["tuning_state_part" + std::to_string(i)] = std::string(100, 'x');
    server.OnReceive(1, Protocol::Encode(ClientMessage{msg::SetPlayerProperties{0, all}}), now);
    std::vector<std::vector<uint8_t>> updates;
    for (int i = 0; i < 64; ++i) {
        updates.push_back(Protocol::Encode(ClientMessage{
            msg::SetPlayerProperties{0,
                                     {{"tuning_state_part" + std::to_string(i * 37 % held),
                                       std::string(100, 'a' + i % 26)}}}}));
    }
    size_t i = 0;
    for (auto _ : state) {
        server.OnReceive(1, updates[i++ % updates.size()], now);
        now += 1e-6;
    }
    if (server.Stats().drops != 0) state.SkipWithError("the updating player was dropped");
}
BENCHMARK(OneKeyUpdateWhileHolding)->Arg(16)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
