/*
 * Gives networking tests a server, any number of clients and a way to wait for results. A test
 * makes clients through the fixture, asks them for something, then pumps until a condition holds;
 * each pass polls the server, then services every client in order. What the clients report lands
 * in their recorders, which the conditions and expectations read. Nothing advances between pump
 * calls, so a request needs pumping before its outcome can be checked.
 */
#pragma once
// A real room server on 127.0.0.1 (a free port), clients that record what they are told, and a
// pump that drives both from the test's thread, so nothing runs concurrently.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "platform/net/NetClient.h"
#include "platform/net/ServerHost.h"

namespace vorn::testing {

inline const LobbyDescriptor TEST_LOBBY{"", LobbyKind::ASYNC_RANDOM_LOBBY};

// Remembers every callback as a short text, plus the states received per object.
class Recorder : public NetListener {
public:
    std::vector<std::string> events;
    std::map<ObjectId, std::vector<std::vector<uint8_t>>> states;
    std::map<ObjectId, NetObject> created;
    DisconnectCause failCause = DisconnectCause::NONE;
    std::string failReason;
    std::shared_ptr<NetPlayer> lastEntered;

    // Compares the whole text, so the part after the colon must be given too: "entered:2" is
    // found, "entered:" is not.
    bool Has(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    int Count(const std::string& e) const {
        return int(std::count(events.begin(), events.end(), e));
    }
    size_t StateCount(ObjectId id) const {
        // Looks the id up with find because operator[] would add an empty entry for an object that
        // has sent nothing.
        auto it = states.find(id);
        return it == states.end() ? 0 : it->second.size();
    }

    void OnConnectedToMaster() override { events.push_back("connected"); }
    void OnConnectionFailed(DisconnectCause cause, const std::string& reason) override {
        failCause = cause;
        failReason = reason;
        events.push_back(std::string("failed:") + DisconnectCauseName(cause));
    }
    void OnDisconnected(DisconnectCause cause) override {
        events.push_back(std::string("disconnected:") + DisconnectCauseName(cause));
    }
    void OnJoinedRoom() override { events.push_back("joined"); }
    void OnLeftRoom() override { events.push_back("left"); }
    void OnJoinRandomFailed(ErrorCode code, const std::string&) override {
        events.push_back(std::string("joinRandomFailed:") + ErrorCodeName(code));
    }
    void OnCreateRoomFailed(ErrorCode code, const std::string&) override {
        events.push_back(std::string("createFailed:") + ErrorCodeName(code));
    }
    void OnJoinRoomFailed(ErrorCode code, const std::string&) override {
        events.push_back(std::string("joinFailed:") + ErrorCodeName(code));
    }
    void OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>& p) override {
        lastEntered = p;
        events.push_back("entered:" + std::to_string(p->actorNumber));
    }
    void OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>& p) override {
        events.push_back("playerLeft:" + std::to_string(p->actorNumber));
    }
    void OnPlayerPropertiesUpdate(const std::shared_ptr<NetPlayer>& p, const Properties&) override {
        events.push_back("props:" + std::to_string(p->actorNumber));
    }
    void OnRoomPropertiesUpdate(const Properties&) override { events.push_back("roomProps"); }
    void OnObjectCreated(const NetObject& o) override {
        // A second creation with the same id replaces the stored object, while both stay in
        // `events`.
        created[o.id] = o;
        events.push_back("created:" + o.prefab);
    }
    void OnObjectRemoved(const NetObject& o) override { events.push_back("removed:" + o.prefab); }
    void OnStateReceived(const NetObject& o, std::span<const uint8_t> s) override {
        // The span does not own its bytes, so they are copied to be readable after the callback
        // returns.
        states[o.id].emplace_back(s.begin(), s.end());
    }
    void OnRefused(NetOperation op, ErrorCode code, const std::string&) override {
        events.push_back(std::string("refused:") + NetOperationName(op) + ":" +
                         ErrorCodeName(code));
    }
};

// The arrow reaches the NetClient and the dot reaches the recorder: `c->InRoom()` asks the client,
// `c.rec.Has("joined")` asks what it reported.
struct TestClient {
    Recorder rec;  // outlives the client, which tells its listeners when it goes
    // Members are destroyed in reverse order, so this must stay declared below `rec`.
    std::unique_ptr<NetClient> client;
    NetClient* operator->() { return client.get(); }
};

inline RoomOptions FreeRideOptions(uint8_t maxPlayers, const std::string& map = "town") {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.customProperties = {{"room_type", int32_t(1)}, {"room_map", map}};
    o.lobbyProperties = {"room_type", "room_map"};
    return o;
}

// Keys and value types must stay equal to those in FreeRideOptions: matching compares the type as
// well, so an int64_t 1 here would not find a room created with int32_t 1.
inline Properties FreeRideFilter(const std::string& map = "town") {
    return {{"room_type", int32_t(1)}, {"room_map", map}};
}

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Warning);
        log = std::make_unique<LogCapture>();
        StartServer();
    }
    void TearDown() override {
        // Clients go first, while the server they talk to still exists, and the log capture goes
        // last so that it outlives both.
        clients.clear();
        host.reset();
        log.reset();
    }

    // Called by every StartServer after the fixture's own defaults are set and before the host is
    // built, so an override can change any of them.
    virtual void Configure(ServerHostConfig& config) {}

    void StartServer() {
        ServerHostConfig config;
        config.bindAddress = "127.0.0.1";
        config.port = 0;
        config.peerTimeoutMs = 1000;
        config.summarySeconds = 0;
        Configure(config);
        host = std::make_unique<ServerHost>(config);
        // On failure this leaves only StartServer, with `port` unchanged. During SetUp, GoogleTest
        // then skips the test body; a restart from inside a test carries on.
        ASSERT_TRUE(host->Start());
        port = host->Port();
    }

    TestClient& NewClient(const std::string& name = "", const std::string& version = "1.0",
                          bool connect = true) {
        auto c = std::make_unique<TestClient>();
        NetClientSettings s;
        s.connectTimeoutMs = 1500;
        s.peerTimeoutMs = 2000;
        c->client = std::make_unique<NetClient>(s);
        // The listener's address stays valid because the TestClient lives on the heap: moving the
        // unique_ptr into `clients` does not move the recorder.
        c->client->AddListener(&c->rec);
        c->client->SetPlayerName(name);
        if (connect) c->client->Connect("127.0.0.1", port, version);
        clients.push_back(std::move(c));
        // The reference survives later additions, since the vector holds pointers, but not
        // `clients.clear()`.
        return *clients.back();
    }

    // A client connected and in the lobby.
    TestClient& Connected(const std::string& name = "") {
        TestClient& c = NewClient(name);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The test goes on with an unconnected client after a failure.
        EXPECT_TRUE(PumpUntil([&] { return c->IsConnected(); })) << name << " did not connect";
        return c;
    }

    // A client in a free-ride room (joined or created).
    TestClient& InRoom(const std::string& name, uint8_t maxPlayers = 5,
                       const std::string& map = "town") {
        TestClient& c = Connected(name);
        // Filter and options are built from the same map, so a second call with that map can match
        // the room made by the first, while another map leads to a separate room.
        c->JoinRandomOrCreateRoom(FreeRideFilter(map), maxPlayers, MatchmakingMode::FILL_ROOM,
                                  FreeRideOptions(maxPlayers, map), TEST_LOBBY);
        EXPECT_TRUE(PumpUntil([&] { return c->InRoom(); })) << name << " did not get into a room";
        return c;
    }

    void PumpOnce() {
        // The host may be null between a reset and the next StartServer; clients are serviced all
        // the same.
        if (host) host->Poll(0);
        for (auto& c : clients) c->client->Service();
    }

    bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            PumpOnce();
            // Checked after a pass, so even a condition that already holds costs one. It runs on
            // every pass and may do work of its own, such as servicing a peer the fixture does not
            // know.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    void PumpFor(double seconds) {
        PumpUntil([] { return false; }, seconds);
    }

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<ServerHost> host;
    uint16_t port = 0;
    std::vector<std::unique_ptr<TestClient>> clients;
};

}  // namespace vorn::testing
