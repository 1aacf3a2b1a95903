// Arbitrary bytes into the room service's decoders and into the room logic itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomServer.h"

namespace {

using namespace vorn;

// Encodes what the server would send, so encoding bugs surface too, and throws it away.
class NullTransport : public ServerTransport {
public:
    void Send(PeerId, std::span<const uint8_t> bytes, bool) override {
        if (bytes.empty()) std::abort();
        auto d = Protocol::DecodeServer(bytes);
        if (!d.ok) std::abort();  // the server must never send what clients cannot read
    }
    void Disconnect(PeerId, DisconnectCause) override {}
};

void FeedRoomServer(std::span<const uint8_t> input) {
    NullTransport transport;
    ServerConfig config;
    config.seed = 1;
    RoomServer server(config, transport);
    double now = 1.0;
    auto send = [&](PeerId p, const ClientMessage& m) {
        server.OnReceive(p, Protocol::Encode(m), now);
    };
    for (PeerId p = 1; p <= 3; ++p) {
        server.OnConnect(p, net::CONNECT_MAGIC | net::PROTOCOL_VERSION, "fuzz", now);
        send(p, msg::Hello{net::PROTOCOL_VERSION, "1.0", "p"});
        RoomOptions o;
        o.maxPlayers = 3;
        o.customProperties = {{"room_type", int32_t(1)}};
        o.lobbyProperties = {"room_type"};
        send(p, msg::JoinRandomOrCreate{
                    {{}, {{"room_type", int32_t(1)}}, 3, MatchmakingMode::FILL_ROOM}, o});
        send(p, msg::Instantiate{MakeObjectId(p, 1), "car", {}, QuatIdentity(), 0});
    }
    server.OnConnect(4, net::CONNECT_MAGIC | net::PROTOCOL_VERSION, "fuzz", now);
    // The input is a run of messages: [peer][length lo][length hi][bytes...].
    size_t pos = 0;
    while (pos + 3 <= input.size()) {
        PeerId peer = 1 + input[pos] % 4;
        size_t length = input[pos + 1] | (size_t(input[pos + 2]) << 8);
        pos += 3;
        length = std::min(length, input.size() - pos);
        server.OnReceive(peer, input.subspan(pos, length), now);
        pos += length;
        now += 0.013;
        server.Update(now);
    }
    server.OnDisconnect(2, true);
    server.Update(now + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    std::span<const uint8_t> bytes(data, size);
    auto client = Protocol::DecodeClient(bytes);
    if (client.ok) {
        // Whatever decodes must encode to something that decodes again.
        auto again = Protocol::Encode(client.message);
        if (!Protocol::DecodeClient(again).ok) std::abort();
    }
    auto server = Protocol::DecodeServer(bytes);
    if (server.ok) {
        auto again = Protocol::Encode(server.message);
        if (!Protocol::DecodeServer(again).ok) std::abort();
    }
    FeedRoomServer(bytes);
    return 0;
}
