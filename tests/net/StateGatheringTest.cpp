// The room logic without sockets: what each peer is sent per tick.
#include <gtest/gtest.h>

#include <map>

#include "engine/Log.h"
#include "platform/net/RoomServer.h"

namespace vorn {
namespace {

struct Sent {
    std::vector<uint8_t> bytes;
    bool reliable;
};

// Stands in for the sockets: keeps what the server sends, per peer and in order, and the last
// cause of each disconnect.
class RecordingTransport : public ServerTransport {
public:
    std::map<PeerId, std::vector<Sent>> sent;
    std::map<PeerId, DisconnectCause> disconnected;
    void Send(PeerId peer, std::span<const uint8_t> bytes, bool reliable) override {
        // The span is only a view, so the bytes are copied to outlive the call.
        sent[peer].push_back({{bytes.begin(), bytes.end()}, reliable});
    }
    void Disconnect(PeerId peer, DisconnectCause cause) override { disconnected[peer] = cause; }
    // Decodes the unreliable packets recorded for a peer; std::get throws if one holds anything
    // but ServerStates. Looking up a peer also creates its empty entry in `sent`, so clear the map
    // before checking that it is empty.
    std::vector<msg::ServerStates> StatePackets(PeerId peer) {
        std::vector<msg::ServerStates> out;
        for (const auto& s : sent[peer]) {
            if (s.reliable) continue;
            auto d = Protocol::DecodeServer(s.bytes);
            EXPECT_TRUE(d.ok) << d.error;
            out.push_back(std::get<msg::ServerStates>(d.message));
        }
        return out;
    }
};

class StateGathering : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Error);
        ServerConfig config;
        config.seed = 1;
        server = std::make_unique<RoomServer>(config, transport);
    }
    // Messages go in as encoded bytes, so each test also runs the real encoding and the server's
    // decoding.
    void From(PeerId peer, const ClientMessage& m) {
        server->OnReceive(peer, Protocol::Encode(m), now);
    }
    // n players in one room of five; peer i is actor i.
    void FillRoom(int n) {
        // Ids start at 1 and peers join in order, which is what makes the actor number equal the
        // peer id. The first join creates the room and the later ones find it.
        for (PeerId p = 1; p <= PeerId(n); ++p) {
            server->OnConnect(p, net::CONNECT_MAGIC | net::PROTOCOL_VERSION, "test", now);
            From(p, msg::Hello{net::PROTOCOL_VERSION, "1.0", "p" + std::to_string(p)});
            RoomOptions o;
            o.maxPlayers = 5;
            From(p, msg::JoinRandomOrCreate{{}, o});
            From(p, msg::Instantiate{MakeObjectId(p, 1), "car", {}, QuatIdentity(), 0});
        }
        // Drops the traffic of joining, so tests see only what their own writes cause.
        transport.sent.clear();
    }
    void WriteState(PeerId p, uint32_t seq, uint8_t value) {
        // Each byte holds the value, so looking at data[0] is enough to tell whose state arrived.
        std::vector<uint8_t> data(40, value);
        From(p, msg::ClientStates{{{MakeObjectId(p, 1), seq, data}}});
    }

    // Declared before the server, so it is destroyed after the server that was built on it.
    RecordingTransport transport;
    std::unique_ptr<RoomServer> server;
    // The server's clock, moved by hand; time stands still between steps, so a tick falls due only
    // when a test adds to it.
    double now = 100.0;
};

TEST_F(StateGathering, EachPlayerGetsOnePacketPerTickWithEveryoneElsesStates) {
    FillRoom(5);
    ASSERT_EQ(server->RoomCount(), 1u);
    // Peer p writes the value p, which lets the loop below compare the payload with the owner of
    // the object.
    for (PeerId p = 1; p <= 5; ++p) WriteState(p, 1, uint8_t(p));
    EXPECT_TRUE(transport.sent.empty()) << "nothing is relayed before the tick";
    now += 0.06;
    server->Update(now);
    for (PeerId p = 1; p <= 5; ++p) {
        auto packets = transport.StatePackets(p);
        ASSERT_EQ(packets.size(), 1u) << "peer " << p;
        // Five players less the receiver leaves four entries, gathered in a single packet.
        ASSERT_EQ(packets[0].entries.size(), 4u);
        for (const auto& e : packets[0].entries) {
            EXPECT_NE(ObjectOwner(e.id), p) << "own state sent back";
            EXPECT_EQ(e.data[0], ObjectOwner(e.id));
        }
    }
    // Nothing new: nothing sent at the next tick.
    transport.sent.clear();
    now += 0.05;
    server->Update(now);
    EXPECT_TRUE(transport.sent.empty());
}

TEST_F(StateGathering, StaleAndForeignStatesAreNotForwarded) {
    FillRoom(3);
    // Of these three writes only sequence 5 may reach peer 3. The late sequence 4 is dropped
    // silently, while the write to another peer's object counts as a refusal, hence exactly one in
    // the stats.
    WriteState(1, 5, 50);
    WriteState(1, 4, 40);  // older than what the server has
    From(2, msg::ClientStates{
                {{MakeObjectId(1, 1), 9, std::vector<uint8_t>(4, 99)}}});  // not peer 2's
    now += 0.06;
    server->Update(now);
    auto packets = transport.StatePackets(3);
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_EQ(packets[0].entries.size(), 1u);
    EXPECT_EQ(packets[0].entries[0].seq, 5u);
    EXPECT_EQ(server->Stats().refusals, 1u);
}

TEST_F(StateGathering, FastWriterKeepsOnlyItsNewestStatesPerTick) {
    FillRoom(2);
    for (uint32_t seq = 1; seq <= 10; ++seq) WriteState(1, seq, uint8_t(seq));
    now += 0.06;
    server->Update(now);
    auto packets = transport.StatePackets(2);
    ASSERT_EQ(packets.size(), 1u);
    ServerLimits limits;
    ASSERT_EQ(packets[0].entries.size(), limits.maxPendingStatesPerObject);
    EXPECT_EQ(packets[0].entries.back().seq, 10u);
    // The survivors are the newest in a row: with a limit of 3 they would be 8, 9 and 10.
    EXPECT_EQ(packets[0].entries.front().seq, 10u - limits.maxPendingStatesPerObject + 1);
}

TEST_F(StateGathering, ManyLargeStatesAreSplitBelowOneDatagram) {
    FillRoom(5);
    for (PeerId p = 1; p <= 4; ++p) {
        // Four payloads of 600 bytes make 2400 bytes for peer 5, more than one packet may carry.
        // The checks below want several packets, each within the limit, and no entry lost in the
        // split.
        std::vector<uint8_t> data(600, uint8_t(p));
        From(p, msg::ClientStates{{{MakeObjectId(p, 1), 1, data}}});
    }
    now += 0.06;
    server->Update(now);
    auto packets = transport.StatePackets(5);
    size_t entries = 0;
    // Sizes are checked on the raw bytes, since the decoded messages no longer tell how long the
    // packet was.
    for (const auto& sent : transport.sent[5]) {
        if (!sent.reliable) EXPECT_LE(sent.bytes.size(), net::MAX_STATE_PACKET_BYTES);
    }
    for (const auto& p : packets) entries += p.entries.size();
    EXPECT_EQ(entries, 4u);
    EXPECT_GT(packets.size(), 1u);
}

TEST_F(StateGathering, MessagesBeforeHelloDropThePeer) {
    server->OnConnect(1, net::CONNECT_MAGIC | net::PROTOCOL_VERSION, "test", now);
    // The connect value was right, so it is the missing Hello that makes this join a violation.
    From(1, msg::JoinRoom{"x"});
    EXPECT_EQ(transport.disconnected[1], DisconnectCause::PROTOCOL_VIOLATION);
    // A wrong connect value is turned away in OnConnect itself, before any message.
    server->OnConnect(2, 12345, "test", now);
    EXPECT_EQ(transport.disconnected[2], DisconnectCause::PROTOCOL_MISMATCH);
}

}  // namespace
}  // namespace vorn
