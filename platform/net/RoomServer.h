#pragma once
// The room service's rules, independent of sockets: sessions, the lobby, rooms, player and room
// properties, networked objects and their state streams.
//
// The server decides who owns what: a player may set only its own properties, write only the
// streams of objects it created and act only in the room it is in. Such requests are refused
// (the peer stays). A message that does not decode, breaks a size limit or the rate limit drops
// the peer with a logged reason; nothing a peer sends reaches another room.
//
// States are not relayed one by one: each room gathers what arrived since its last tick and, at
// its send rate, sends every player one packet with the others' states. Rooms tick at their own
// phase so the sends spread over the interval.
//
// Single-threaded: the caller (ServerHost or a test) serialises every call.
#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/Protocol.h"
#include "platform/net/ServerTransport.h"

namespace vorn {

struct ServerLimits {
    // One message, any kind: the largest legitimate one is a full set of player properties.
    size_t maxMessageBytes = 1024 * 1024 + 64 * 1024;
    size_t maxNameBytes = 64;  // player, room and object names, game version
    size_t maxKeyBytes = 64;
    // A tuning state of several hundred kilobytes in 255-character pieces must fit.
    size_t maxPlayerPropertyCount = 8192;
    size_t maxPlayerPropertyBytes = 1024 * 1024;
    size_t maxRoomPropertyCount = 64;
    size_t maxRoomPropertyBytes = 16 * 1024;
    size_t maxLobbyProperties = 16;
    size_t maxStateBytes = 1024;
    size_t maxStatesPerMessage = 64;
    size_t maxObjectsPerPlayer = 64;
    size_t maxPendingStatesPerObject = 4;  // per tick; beyond that the oldest is replaced
    size_t maxRoomListEntries = 100;       // per page
    size_t maxRoomListBytes = 16 * 1024;   // per page, encoded
    // Room list pages a peer may be sent, in bytes: a browser paging through is well inside it.
    double listBytesPerSecond = 16 * 1024;
    double listByteBurst = 64 * 1024;
    // Bytes both ways: what a peer sends and what the server sends back because it asked.
    double messagesPerSecond = 100;
    double messageBurst = 200;
    double bytesPerSecond = 2.0 * 1024 * 1024;
    double byteBurst = 6.0 * 1024 * 1024;
    // Sessions: a connection must say hello in time; a full server and a crowded address are
    // answered with a cause instead of silence.
    double helloSeconds = 5;
    size_t maxSessions = 4000;
    size_t maxSessionsPerAddress = 32;
    // Reliable bytes waiting in the transport for one peer (sent but not acknowledged, or not
    // sent yet). A join into a room of five whose four others hold full property sets fits.
    size_t maxQueuedBytesPerPeer = 5 * 1024 * 1024;
};

struct ServerConfig {
    std::string gameVersion = "1.0";  // clients with another version are refused
    std::string serverName = "vorn-server";
    float sendRate = net::DEFAULT_SEND_RATE;  // state ticks per second per room
    // Room ticks fall on a grid of this step, so the host wakes once per step for all rooms due
    // then instead of once per room.
    double tickStepSeconds = 0.010;
    ServerLimits limits;
    uint64_t seed = 0;  // 0: random room names
};

struct ServerStats {
    uint64_t messagesIn = 0;
    uint64_t bytesIn = 0;
    uint64_t statesIn = 0;
    uint64_t statesOut = 0;
    uint64_t statePacketsOut = 0;
    uint64_t statesReplaced = 0;  // more states per tick than kept
    uint64_t refusals = 0;
    uint64_t drops = 0;
    uint64_t roomsCreated = 0;
    uint64_t roomsClosed = 0;
    uint64_t joins = 0;
    uint64_t leaves = 0;
    uint64_t helloTimeouts = 0;
    uint64_t fullRefusals = 0;  // server full or address over its cap
    uint64_t backlogDrops = 0;
};

class RoomServer {
public:
    RoomServer(ServerConfig config, ServerTransport& transport);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // connectData is what the client sent with its connection request (magic + protocol).
    void OnConnect(PeerId peer, uint32_t connectData, std::string address, double now);
    void OnReceive(PeerId peer, std::span<const uint8_t> bytes, double now);
    void OnDisconnect(PeerId peer, bool timedOut);
    // The transport ran out of room for this peer (e.g. the server-wide buffer budget).
    // now: without waiting for what is queued to go out.
    void DropPeer(PeerId peer, DisconnectCause cause, const std::string& reason, bool now);
    // Runs the state ticks that are due; returns seconds until the next one (1 when idle).
    double Update(double now);
    // When the earliest tick the last Update ran was due; negative when it ran none.
    double LastTickDue() const { return lastTickDue; }
    // Tells every peer the server is going away.
    void DisconnectAll(DisconnectCause cause, const std::string& reason);

    const ServerConfig& Config() const { return config; }
    const ServerStats& Stats() const { return stats; }
    size_t SessionCount() const { return sessions.size(); }
    size_t RoomCount() const { return rooms.size(); }
    size_t PlayersInRooms() const;
    // For tests and logs: player count of a room, -1 when there is no such room.
    int RoomPlayerCount(const std::string& name) const;
    std::vector<std::string> RoomNames() const;

private:
    struct Session;
    struct Room;
    struct NetObj;
    struct Pending;

    Session* Find(PeerId peer);
    void Handle(Session& s, msg::Hello& m);
    void Handle(Session& s, msg::SetName& m);
    void Handle(Session& s, msg::SetPlayerProperties& m);
    void Handle(Session& s, msg::SetRoomProperties& m);
    void Handle(Session& s, msg::JoinRandomRoom& m);
    void Handle(Session& s, msg::CreateRoom& m);
    void Handle(Session& s, msg::JoinRoom& m);
    void Handle(Session& s, msg::JoinRandomOrCreate& m);
    void Handle(Session& s, msg::LeaveRoom& m);
    void Handle(Session& s, msg::RoomListRequest& m);
    void Handle(Session& s, msg::Instantiate& m);
    void Handle(Session& s, msg::Destroy& m);
    void Handle(Session& s, msg::SetInterestGroups& m);
    void Handle(Session& s, msg::ClientStates& m);

    Room* FindMatch(const msg::JoinRandomRoom& m);
    bool CanJoinRandom(const Room& room, const msg::JoinRandomRoom& m) const;
    Room* CreateRoomFor(Session& s, const LobbyDescriptor& lobby, std::string name,
                        RoomOptions options);
    void JoinRoomAs(Session& s, Room& room);
    void LeaveCurrentRoom(Session& s);
    void RemoveObject(Room& room, ObjectId id, const Session* except);
    void FlushRoom(Room& room);
    void CloseRoom(Room& room);

    bool CheckOptions(Session& s, const RoomOptions& options, std::string& why) const;
    bool CheckKeys(const Properties& props, std::string& why) const;
    bool CheckRate(Session& s, size_t bytes, double now);
    void ChargeReply(Session& s, size_t bytes);
    // now: the transport drops what is queued instead of letting it drain (a peer that does not
    // acknowledge would hold it until it times out).
    void Drop(Session& s, DisconnectCause cause, const std::string& reason, bool now = false);
    void NoteBacklog(Session& s);
    void DropDeferred();
    void ExpireHellos(double now);
    void Refuse(Session& s, NetOperation op, ErrorCode code, const std::string& reason);
    void Fail(Session& s, NetOperation op, ErrorCode code, const std::string& reason);
    void SendTo(Session& s, const ServerMessage& m);
    void SendToRoom(Room& room, const ServerMessage& m, const Session* except);
    std::string Describe(const Session& s) const;
    std::string NewRoomName();
    double OnGrid(double t) const;

    ServerConfig config;
    ServerTransport& transport;
    ServerStats stats;
    std::unordered_map<PeerId, std::unique_ptr<Session>> sessions;
    std::unordered_map<std::string, std::unique_ptr<Room>> rooms;
    std::vector<Room*> roomOrder;  // creation order, for fill-room matching
    std::mt19937_64 rng;
    uint64_t roomSerial = 0;
    double interval;
    double lastNow = 0;
    double lastTickDue = -1;
    std::vector<uint8_t> scratch;
    std::vector<PeerId> peerScratch;
    Session* current = nullptr;        // whose message is being handled: its replies are charged
    std::deque<PeerId> awaitingHello;  // connection order, so deadlines come in order
    std::unordered_map<std::string, size_t> sessionsPerAddress;
    size_t liveSessions = 0;  // not dropped
    struct DeferredDrop {
        PeerId peer;
        DisconnectCause cause;
        std::string reason;
        bool now;
    };
    std::vector<DeferredDrop> deferredDrops;  // once the current call is done with them
};

}  // namespace vorn
