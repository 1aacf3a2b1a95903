// The room logic without sockets: list pages, replies charged to who asked, and the property
// limits kept exactly while updates are applied key by key.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/Log.h"
#include "platform/net/RoomServer.h"

namespace vorn {
namespace {

class ListeningTransport : public ServerTransport {
public:
    std::map<PeerId, std::vector<std::vector<uint8_t>>> sent;
    std::map<PeerId, DisconnectCause> disconnected;
    void Send(PeerId peer, std::span<const uint8_t> bytes, bool) override {
        sent[peer].emplace_back(bytes.begin(), bytes.end());
    }
    void Disconnect(PeerId peer, DisconnectCause cause) override { disconnected[peer] = cause; }
    void DisconnectNow(PeerId peer, DisconnectCause cause) override {
        disconnected[peer] = cause;
        droppedAtOnce.insert(peer);
    }
    std::set<PeerId> droppedAtOnce;  // what was queued for them is thrown away
    template <typename M>
    std::vector<M> Received(PeerId peer) {
        std::vector<M> out;
        for (const auto& b : sent[peer]) {
            auto d = Protocol::DecodeServer(b);
            if (d.ok && std::holds_alternative<M>(d.message)) out.push_back(std::get<M>(d.message));
        }
        return out;
    }
};

class RoomLogic : public ::testing::Test {
protected:
    void Start(ServerLimits limits = {}) {
        Log::SetConsoleLevel(LogLevel::Error);
        ServerConfig config;
        config.seed = 3;
        config.limits = limits;
        server = std::make_unique<RoomServer>(config, transport);
    }
    void From(PeerId peer, const ClientMessage& m) {
        server->OnReceive(peer, Protocol::Encode(m), now);
    }
    void Greet(PeerId p) {
        server->OnConnect(p, net::CONNECT_MAGIC | net::PROTOCOL_VERSION,
                          "10.0." + std::to_string(p / 250) + "." + std::to_string(p % 250) + ":9",
                          now);
        From(p, msg::Hello{net::PROTOCOL_VERSION, "1.0", "p" + std::to_string(p)});
    }
    void OpenRooms(int n, size_t propertyBytes) {
        for (int i = 0; i < n; ++i) {
            // Owners start at 100 to stay clear of the low numbers the tests use for the peers
            // that ask. Naming room_map as a lobby property puts its bytes into the room list,
            // which is what makes the replies large.
            PeerId p = PeerId(100 + i);
            Greet(p);
            RoomOptions o;
            o.maxPlayers = 5;
            o.customProperties = {{"room_map", std::string(propertyBytes, char('a' + i % 26))}};
            o.lobbyProperties = {"room_map"};
            From(p, msg::CreateRoom{{}, "room" + std::to_string(i), o});
        }
    }

    ListeningTransport transport;
    std::unique_ptr<RoomServer> server;
    double now = 50.0;
};

TEST_F(RoomLogic, RoomListComesInBoundedPagesThatTogetherHoldEveryRoomOnce) {
    ServerLimits limits;
    limits.maxRoomListBytes = 4096;
    Start(limits);
    OpenRooms(120, 200);
    Greet(1);
    std::set<std::string> seen;
    uint32_t start = 0;
    // The cap of 100 rounds ends the loop if start never reaches the total. With 200 property
    // bytes a room, a page of at most 4396 bytes holds 21 rooms at most, so at least six pages are
    // needed.
    for (int page = 0; page < 100; ++page) {
        transport.sent[1].clear();
        From(1, msg::RoomListRequest{{}, start});
        ASSERT_EQ(transport.sent[1].size(), 1u);
        EXPECT_LE(transport.sent[1][0].size(), limits.maxRoomListBytes + 300);
        auto lists = transport.Received<msg::RoomList>(1);
        ASSERT_EQ(lists.size(), 1u);
        const msg::RoomList& l = lists[0];
        EXPECT_EQ(l.total, 120u);
        EXPECT_EQ(l.start, start);
        ASSERT_FALSE(l.rooms.empty());
        for (const auto& r : l.rooms) EXPECT_TRUE(seen.insert(r.name).second) << r.name;
        start += uint32_t(l.rooms.size());
        if (start >= l.total) break;
    }
    EXPECT_EQ(seen.size(), 120u);
    // Past the end: an empty page that still says how many there are.
    transport.sent[1].clear();
    From(1, msg::RoomListRequest{{}, 500});
    auto last = transport.Received<msg::RoomList>(1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_TRUE(last[0].rooms.empty());
    EXPECT_EQ(last[0].total, 120u);
}

// A burst of list requests gets the pages its allowance pays for and then the peer is dropped
// at once: its unread pages are not kept going out to it until it times out, and the requests
// after the allowance build no page.
TEST_F(RoomLogic, ListFloodGetsItsAllowanceThenIsDroppedAtOnce) {
    ServerLimits limits;
    limits.listByteBurst = 30000;
    limits.listBytesPerSecond = 1000;
    Start(limits);
    OpenRooms(40, 300);  // some 12 KB a page
    Greet(1);
    Greet(2);
    transport.sent[1].clear();
    for (int i = 0; i < 150; ++i) From(1, msg::RoomListRequest{{}, 0});
    EXPECT_EQ(transport.Received<msg::RoomList>(1).size(), 2u);
    ASSERT_TRUE(transport.disconnected.count(1));
    EXPECT_EQ(transport.disconnected[1], DisconnectCause::RATE_LIMITED);
    EXPECT_TRUE(transport.droppedAtOnce.count(1));
    // One page a while is within the allowance.
    for (int i = 0; i < 3; ++i) {
        From(2, msg::RoomListRequest{{}, 0});
        now += 20.0;
    }
    EXPECT_FALSE(transport.disconnected.count(2));
    EXPECT_EQ(transport.Received<msg::RoomList>(2).size(), 3u);
}

TEST_F(RoomLogic, LargeRepliesCountAgainstTheAskersByteRate) {
    ServerLimits limits;
    limits.bytesPerSecond = 20000;
    limits.byteBurst = 40000;
    Start(limits);
    OpenRooms(40, 300);  // a page is some 12 KB; the request is a dozen bytes
    Greet(1);
    Greet(2);
    // Replies of about 12 KB use up the 40000-byte burst quickly: three come to 36000 and the
    // fourth to 48000, while 10 ms gives back only 200 bytes. The loop ends at the drop.
    for (int i = 0; i < 10 && !transport.disconnected.count(1); ++i) {
        From(1, msg::RoomListRequest{{}, 0});
        now += 0.01;
    }
    ASSERT_TRUE(transport.disconnected.count(1));
    EXPECT_EQ(transport.disconnected[1], DisconnectCause::RATE_LIMITED);
    // Someone asking at a modest pace is served.
    for (int i = 0; i < 10; ++i) {
        // One page a second costs about 12 KB against the 20000 bytes the peer regains.
        From(2, msg::RoomListRequest{{}, 0});
        now += 1.0;
    }
    EXPECT_FALSE(transport.disconnected.count(2));
}

TEST_F(RoomLogic, PropertyLimitsHoldAcrossReplacementsAndRemovals) {
    ServerLimits limits;
    limits.maxPlayerPropertyCount = 3;
    limits.maxPlayerPropertyBytes = 100;
    Start(limits);
    // Worked sizes: a and b take 42 bytes each, 84 together, and c at 32 would make 116. With a
    // cut to 7, the sum is 7 + 42 + 32 = 81, which fits in 100.
    struct Step {
        const char* what;
        Properties update;
        bool accepted;
    };
    // Sizes count the key, a type byte and the value.
    std::vector<Step> steps = {
        {"two fit", {{"a", std::string(40, 'x')}, {"b", std::string(40, 'x')}}, true},
        {"a third one over the bytes", {{"c", std::string(30, 'x')}}, false},
        {"shrinking one makes room",
         {{"a", std::string(5, 'x')}, {"c", std::string(30, 'x')}},
         true},
        {"a fourth key is over the count", {{"d", true}}, false},
        {"removing one frees a key", {{"b", PropertyValue{}}, {"d", true}}, true},
        {"removing an absent key changes nothing", {{"zz", PropertyValue{}}, {"e", true}}, false},
        {"replacing with the same size fits", {{"c", std::string(30, 'y')}}, true},
    };
    PeerId peer = 10;
    Properties state;  // what the accepted steps add up to
    for (const auto& step : steps) {
        // A refused update drops the peer, so each step runs on a fresh one given the state so far.
        Greet(peer);
        if (!state.empty()) From(peer, msg::SetPlayerProperties{0, state});
        ASSERT_FALSE(transport.disconnected.count(peer)) << step.what;
        From(peer, msg::SetPlayerProperties{0, step.update});
        EXPECT_EQ(!transport.disconnected.count(peer), step.accepted) << step.what;
        // Refused updates are left out, so the step after a refusal starts from the last accepted
        // state: the third step starts with a and b only.
        if (step.accepted) MergeProperties(state, step.update);
        peer++;
    }
}

}  // namespace
}  // namespace vorn
