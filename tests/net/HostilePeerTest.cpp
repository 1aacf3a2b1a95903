// The room server against peers that break the rules at the transport's level: raw ENet hosts
// that never say hello, never finish a handshake, stop acknowledging, hoard half-sent messages
// or come from one address in numbers, next to an honest client that must still be served.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include "NetTestSupport.h"

namespace vorn::testing {
namespace {

// One ENet host with one peer, driven by hand: it does only what the test tells it.
class RawPeer {
public:
    explicit RawPeer(const char* bindIp = nullptr) {
        ENetAddress local{};
        if (bindIp) enet_address_set_host_ip(&local, bindIp);
        host = enet_host_create(bindIp ? &local : nullptr, 1, net::CHANNEL_COUNT, 0, 0);
    }
    ~RawPeer() {
        if (host) enet_host_destroy(host);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // Sends the connection request and nothing more: the handshake stays half-open.
    void Knock(uint16_t port) {
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer = enet_host_connect(host, &a, net::CHANNEL_COUNT,
                                 net::CONNECT_MAGIC | net::PROTOCOL_VERSION);
        enet_host_flush(host);
    }
    // Takes whatever arrived and answers it (acknowledgements included).
    void Service() {
        ENetEvent ev;
        while (enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
                cause = DisconnectCauseFromCode(ev.data);
            }
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                auto d = Protocol::DecodeServer({ev.packet->data, ev.packet->dataLength});
                if (d.ok) {
                    if (auto* bye = std::get_if<msg::Disconnecting>(&d.message)) {
                        cause = bye->cause;
                        reason = bye->reason;
                    }
                    received++;
                }
                enet_packet_destroy(ev.packet);
            }
        }
    }
    void Send(const ClientMessage& m, bool flush = true, bool reliable = true) {
        auto bytes = Protocol::Encode(m);
        enet_peer_send(peer, reliable ? net::CHANNEL_CONTROL : net::CHANNEL_STATE,
                       enet_packet_create(bytes.data(), bytes.size(),
                                          reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
        if (flush) enet_host_flush(host);
    }
    void Hello(const std::string& name = "raw") {
        Send(msg::Hello{net::PROTOCOL_VERSION, "1.0", name});
    }

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool disconnected = false;
    DisconnectCause cause = DisconnectCause::NONE;
    std::string reason;
    int received = 0;
};

class HostilePeers : public NetFixture {
protected:
    void Configure(ServerHostConfig& config) override {
        config.maxClients = 3;
        config.answerSlots = 3;
        config.halfOpenSeconds = 0.3;
        config.server.limits.helloSeconds = 0.5;
        configure(config);
    }
    std::function<void(ServerHostConfig&)> configure = [](ServerHostConfig&) {};

    void Restart(std::function<void(ServerHostConfig&)> c) {
        clients.clear();
        host.reset();
        configure = std::move(c);
        StartServer();
    }

    // A peer that finished the transport handshake.
    std::unique_ptr<RawPeer> Joined(const char* bindIp = nullptr) {
        auto p = std::make_unique<RawPeer>(bindIp);
        p->Knock(port);
        EXPECT_TRUE(PumpUntil([&] {
            p->Service();
            return p->connected || p->disconnected;
        }));
        return p;
    }
    void PumpWith(
        std::vector<std::unique_ptr<RawPeer>>& peers, double seconds,
        const std::function<bool()>& done = [] { return false; }) {
        PumpUntil(
            [&] {
                for (auto& p : peers) p->Service();
                return done();
            },
            seconds);
    }
};

TEST_F(HostilePeers, FullServerAnswersAndSilentPeersLoseTheirSlotsAtTheHelloDeadline) {
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < 3; ++i) silent.push_back(Joined());
    // Full: the honest client hears why instead of waiting for a timeout.
    TestClient& early = NewClient("early");
    PumpWith(silent, 3, [&] { return early->State() == ClientState::DISCONNECTED; });
    EXPECT_EQ(early.rec.failCause, DisconnectCause::SERVER_FULL) << early.rec.failReason;

    PumpWith(silent, 3, [&] {
        return std::all_of(silent.begin(), silent.end(), [](auto& p) { return p->disconnected; });
    });
    for (auto& p : silent) {
        EXPECT_TRUE(p->disconnected);
        EXPECT_EQ(p->cause, DisconnectCause::PROTOCOL_VIOLATION) << p->reason;
    }
    EXPECT_EQ(host->Server().Stats().helloTimeouts, 3u);
    TestClient& later = NewClient("later");
    EXPECT_TRUE(PumpUntil([&] { return later->IsConnected(); }));
}

TEST_F(HostilePeers, OneAddressGetsOnlyItsShareAndOthersStillGetIn) {
    Restart([](ServerHostConfig& c) {
        c.maxClients = 8;
        c.server.limits.maxSessionsPerAddress = 2;
        c.server.limits.helloSeconds = 30;
    });
    std::vector<std::unique_ptr<RawPeer>> crowd;
    for (int i = 0; i < 3; ++i) {
        crowd.push_back(Joined("127.0.0.7"));
        crowd.back()->Hello();
    }
    PumpWith(crowd, 2, [&] { return crowd[2]->disconnected; });
    EXPECT_FALSE(crowd[0]->disconnected);
    EXPECT_FALSE(crowd[1]->disconnected);
    EXPECT_TRUE(crowd[2]->disconnected);
    EXPECT_EQ(crowd[2]->cause, DisconnectCause::SERVER_FULL) << crowd[2]->reason;
    TestClient& honest = NewClient("honest");
    EXPECT_TRUE(PumpUntil([&] { return honest->IsConnected(); }));
}

TEST_F(HostilePeers, UnfinishedHandshakesExpireAndFreeTheirSlots) {
    // Every slot, reserve included, taken by requests whose answers are never acknowledged.
    std::vector<std::unique_ptr<RawPeer>> knockers;
    for (int i = 0; i < 6; ++i) {
        knockers.push_back(std::make_unique<RawPeer>());
        knockers.back()->Knock(port);
    }
    PumpFor(0.1);
    TestClient& honest = NewClient("honest");
    // ENet alone would hold the slots for at least five seconds.
    EXPECT_TRUE(PumpUntil([&] { return honest->IsConnected(); }, 4.0));
    EXPECT_GE(host->Stats().halfOpenExpired, 1u);
}

// The transport walks only a window of its slots; a crowd arriving at once outgrows it and must
// still get in, and the window comes back down once they are gone.
TEST_F(HostilePeers, CrowdArrivingAtOnceGetsInWhileTheSlotWindowFollowsIt) {
    constexpr size_t HEADROOM = 4;
    Restart([&](ServerHostConfig& c) {
        c.maxClients = 40;
        c.slotHeadroom = HEADROOM;
        c.server.limits.helloSeconds = 30;
    });
    EXPECT_EQ(host->SlotWindow(), HEADROOM);
    EXPECT_EQ(host->SlotCapacity(), 43u);
    std::vector<std::unique_ptr<RawPeer>> crowd;
    for (int i = 0; i < 24; ++i) {
        crowd.push_back(std::make_unique<RawPeer>());
        crowd.back()->Knock(port);
    }
    PumpWith(crowd, 10, [&] {
        return std::all_of(crowd.begin(), crowd.end(), [](auto& p) { return p->connected; });
    });
    for (auto& p : crowd) {
        EXPECT_TRUE(p->connected);
        EXPECT_FALSE(p->disconnected) << p->reason;
        p->Hello();
    }
    PumpWith(crowd, 0.3);
    EXPECT_EQ(host->Server().SessionCount(), crowd.size());
    EXPECT_GE(host->SlotWindow(), crowd.size());
    EXPECT_LE(host->SlotWindow(), crowd.size() + 2 * HEADROOM + 1);

    for (auto& p : crowd) enet_peer_disconnect(p->peer, 0);
    PumpWith(crowd, 5, [&] { return host->Server().SessionCount() == 0; });
    EXPECT_EQ(host->Server().SessionCount(), 0u);
    PumpWith(crowd, 0.3);
    EXPECT_LE(host->SlotWindow(), 2 * HEADROOM + 1);
    TestClient& late = NewClient("late");
    EXPECT_TRUE(PumpUntil([&] { return late->IsConnected(); }));
}

TEST_F(HostilePeers, PeerThatStopsAcknowledgingIsDroppedWithItsBacklogBounded) {
    constexpr size_t BUDGET = 64 * 1024;
    Restart([&](ServerHostConfig& c) {
        c.maxClients = 40;
        c.server.limits.maxQueuedBytesPerPeer = BUDGET;
        // Only the backlog may stop it here.
        c.server.limits.messagesPerSecond = 1e6;
        c.server.limits.messageBurst = 1e6;
        c.server.limits.bytesPerSecond = 1e9;
        c.server.limits.byteBurst = 1e9;
        c.server.limits.listBytesPerSecond = 1e9;
        c.server.limits.listByteBurst = 1e9;
    });
    // Rooms with lobby properties make every list reply a few kilobytes.
    for (int i = 0; i < 30; ++i) {
        TestClient& c = Connected("owner" + std::to_string(i));
        RoomOptions o = FreeRideOptions(5, std::string(60, char('a' + i % 26)) + std::to_string(i));
        c->CreateRoom("", o, TEST_LOBBY);
        ASSERT_TRUE(PumpUntil([&] { return c->InRoom(); }));
    }
    TestClient& honest = *clients.front();
    auto flooder = Joined();
    flooder->Hello();
    PumpUntil([&] {
        flooder->Service();
        return flooder->received > 0;
    });
    // From here on it never reads again, so nothing it is sent is acknowledged.
    for (int i = 0; i < 2000; ++i) flooder->Send(msg::RoomListRequest{TEST_LOBBY, 0}, i % 50 == 0);
    enet_host_flush(flooder->host);
    EXPECT_TRUE(PumpUntil([&] { return host->Server().Stats().backlogDrops >= 1; }, 5.0));
    EXPECT_TRUE(log->Contains("waiting to be sent"));
    EXPECT_LE(host->Stats().peakQueuedBytes, BUDGET + 16 * 1024 + 1024);
    // The honest owners are still served.
    EXPECT_TRUE(honest->InRoom());
    honest->SetLocalPlayerProperties({{"after", true}});
    PumpFor(0.2);
    EXPECT_TRUE(honest->InRoom());
}

TEST_F(HostilePeers, HalfSentMessagesCannotTakeMoreThanTheServersBudget) {
    constexpr size_t BUDGET = 1024 * 1024;
    Restart([&](ServerHostConfig& c) {
        c.maxClients = 10;
        c.maxBufferedIncomingBytes = BUDGET;
        // The dropped hoarders never answer their goodbye, so they stay disconnecting while
        // the honest upload below goes on; what they held must not count against it.
        c.peerTimeoutMs = 10000;
        c.server.limits.helloSeconds = 30;
    });
    std::vector<std::unique_ptr<RawPeer>> hoarders;
    for (int i = 0; i < 4; ++i) {
        hoarders.push_back(Joined());
        hoarders.back()->Hello();
        hoarders.back()->Service();
    }
    PumpFor(0.2);
    // Each starts a message of 900 KB and stops: the server sets aside room for the whole of
    // each at its first fragment.
    Properties big{{"tuning", std::string(900 * 1024, 'x')}};
    for (auto& h : hoarders) h->Send(msg::SetPlayerProperties{0, big});
    size_t highest = 0;
    PumpUntil(
        [&] {
            highest = std::max(highest, host->BufferedIncomingBytes());
            return false;
        },
        1.0);
    EXPECT_LE(highest, BUDGET + 950 * 1024);
    EXPECT_LE(host->BufferedIncomingBytes(), BUDGET);
    EXPECT_TRUE(log->Contains("budget for them is spent"));
    // An honest upload goes through afterwards.
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    a->SetLocalPlayerProperties({{"tuning_state_part0", std::string(200 * 1024, 'y')}});
    EXPECT_TRUE(PumpUntil([&] {
        auto p = b->CurrentRoom()->GetPlayer(a->LocalPlayer()->actorNumber);
        return p && p->properties.count("tuning_state_part0");
    }));
}

TEST_F(HostilePeers, SteadyStreamReadLateIsChargedByWhenItArrived) {
    Restart([](ServerHostConfig& c) {
        c.maxClients = 4;
        c.peerTimeoutMs = 10000;  // the stall below must not look like a lost peer
        c.server.limits.messagesPerSecond = 100;
        c.server.limits.messageBurst = 20;
        c.server.limits.helloSeconds = 30;
    });
    auto p = Joined();
    p->Hello();
    PumpUntil([&] {
        p->Service();
        return p->received > 0;
    });
    PumpFor(0.1);  // the server reads the acknowledgement of its welcome
    // 150 state messages at 60 a second while the server is busy elsewhere: read in one go,
    // they look like a burst of 150 unless they are charged by arrival. (Unreliable, as states
    // are: reliable ones would wait for acknowledgements the busy server does not send.)
    auto until = std::chrono::steady_clock::now();
    for (int i = 0; i < 150; ++i) {
        p->Send(msg::ClientStates{}, true, false);
        until += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(until);
    }
    PumpFor(0.5);
    p->Service();
    EXPECT_FALSE(p->disconnected) << p->reason;
    EXPECT_EQ(host->Server().Stats().drops, 0u) << log->Joined();
    EXPECT_EQ(host->Server().Stats().messagesIn, 151u);
}

}  // namespace
}  // namespace vorn::testing
