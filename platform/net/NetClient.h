#pragma once
// Client of the room service. Nothing happens behind the caller's back: Service() takes in what
// arrived, runs the callbacks and sends owned objects' states when the send interval is up. The
// game calls it once a frame from the main thread (see Network), tools from their own loops.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/EnetLibrary.h"
#include "platform/net/NetListener.h"
#include "platform/net/NetObject.h"
#include "platform/net/NetPlayer.h"
#include "platform/net/NetRoom.h"
#include "platform/net/Protocol.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace vorn {

struct NetClientSettings {
    float sendRate = net::DEFAULT_SEND_RATE;  // state sends per second
    uint32_t connectTimeoutMs = 5000;
    uint32_t peerTimeoutMs = 10000;       // a silent server counts as lost after this long
    uint32_t disconnectTimeoutMs = 1000;  // how long Disconnect waits for the server's goodbye
    uint32_t pingIntervalMs = 2000;       // keep-alive; see ServerHostConfig::pingIntervalMs
    // The room relays states at its own tick, learned from when its batches arrive. Sends are
    // timed to reach the server this much before that tick, on top of the round trip and of how
    // late recent sends went out (a game sends only when it is serviced, once a frame).
    bool alignSends = true;
    uint32_t sendMarginMs = 10;
    std::string bindAddress;  // local IPv4 address to send from; empty: any
};

enum class ClientState {
    DISCONNECTED,
    CONNECTING,      // waiting for the transport connection
    AUTHENTICATING,  // hello sent, waiting for the welcome
    CONNECTED_TO_MASTER,
    JOINING,
    IN_ROOM,
    LEAVING,
    DISCONNECTING,
};
const char* ClientStateName(ClientState state);

struct NetClientStats {
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t statesSent = 0;
    uint64_t statesReceived = 0;
    uint64_t statesStale = 0;  // arrived after a newer one
    uint64_t statePacketsSent = 0;
    uint64_t statePacketsReceived = 0;
    uint64_t messagesReceived = 0;
    uint64_t packetsReceived = 0;  // datagrams
};

class NetClient {
public:
    explicit NetClient(NetClientSettings settings = {});
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // Starts connecting; the outcome arrives as OnConnectedToMaster or OnConnectionFailed.
    // False only when a connection is already up or under way.
    bool Connect(const std::string& host, uint16_t port, const std::string& gameVersion);
    void Disconnect();
    void Service();

    ClientState State() const { return state; }
    bool IsConnected() const;  // past the version check
    bool InRoom() const { return state == ClientState::IN_ROOM; }
    const std::string& GameVersion() const { return gameVersion; }

    const std::shared_ptr<NetPlayer>& LocalPlayer() const { return localPlayer; }
    // Null when not in a room.
    const std::shared_ptr<NetRoom>& CurrentRoom() const { return room; }
    void SetPlayerName(const std::string& name);

    // Room operations: false (and a logged warning) when the client is not in the lobby.
    bool JoinRandomRoom(const Properties& expected, uint8_t expectedMaxPlayers,
                        MatchmakingMode mode, const LobbyDescriptor& lobby);
    bool CreateRoom(const std::string& name, const RoomOptions& options,
                    const LobbyDescriptor& lobby);
    bool JoinRoom(const std::string& name);
    bool JoinRandomOrCreateRoom(const Properties& expected, uint8_t expectedMaxPlayers,
                                MatchmakingMode mode, const RoomOptions& options,
                                const LobbyDescriptor& lobby);
    // becomeInactive is passed on; rooms keep no seats, so it leaves like any other leave and
    // the client returns to the lobby (OnLeftRoom, then OnConnectedToMaster).
    bool LeaveRoom(bool becomeInactive = false);
    // The answer comes in pages (OnRoomList); ask again from `start` for the next one.
    bool RequestRoomList(const LobbyDescriptor& lobby, uint32_t start = 0);

    // Local player: merged at once, kept across rooms, sent when connected.
    bool SetLocalPlayerProperties(const Properties& update);
    // Asks for another player's properties to change; the server refuses (for tools and tests).
    bool SetPlayerPropertiesOf(uint32_t actor, const Properties& update);
    bool SetRoomProperties(const Properties& update);

    // Creates an object owned by this device on every device of the room; 0 when not in a room.
    ObjectId Instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation,
                         uint8_t group = 0);
    // Removes an own object everywhere. Others' objects are refused by the server.
    bool Destroy(ObjectId id);
    const NetObject* FindObject(ObjectId id) const;
    const std::map<ObjectId, NetObject>& Objects() const { return objects; }

    // Called once per send interval for an owned object: append its state to `out` (at most
    // ServerLimits::maxStateBytes); return false to send nothing this time.
    using StateWriter = std::function<bool(std::vector<uint8_t>& out)>;
    void SetStateWriter(ObjectId id, StateWriter writer);
    // Sends a state for any object id with the next batch; the server decides whether it is
    // accepted (for tools and tests).
    void QueueState(ObjectId id, std::span<const uint8_t> state);
    // Group 0 is always on. States of objects in other groups arrive only after joining them.
    bool SetInterestGroups(const std::vector<uint8_t>& add, const std::vector<uint8_t>& remove);

    void SetSendRate(float perSecond);
    float SendRate() const { return settings.sendRate; }
    // When Service will next send states (in a room); tools with many clients sleep until then.
    double SecondsUntilNextSend() const;

    void AddListener(NetListener* listener);
    void RemoveListener(NetListener* listener);

    DisconnectCause LastCause() const { return lastCause; }
    const std::string& LastReason() const { return lastReason; }
    const NetClientStats& Stats();
    // The transport's smoothed round trip to the server; 0 when not connected.
    uint32_t RoundTripMs() const;
    // The UDP socket, so tools with many clients can wait on all of them; -1 when none.
    int SocketHandle() const;

    // Test and tool hooks: bytes sent as they are, and vanishing without a word (a killed
    // process, as the server sees it).
    bool SendRaw(std::span<const uint8_t> bytes, bool reliable);
    void Abandon();

private:
    struct Deferred;

    static double Now();  // steady clock, seconds
    void HandleMessage(std::span<const uint8_t> bytes);
    void Handle(msg::Welcome& m);
    void Handle(msg::Refused& m);
    void Handle(msg::OperationFailed& m);
    void Handle(msg::RoomJoined& m);
    void Handle(msg::RoomReady& m);
    void Handle(msg::PlayerEntered& m);
    void Handle(msg::PlayerLeft& m);
    void Handle(msg::PlayerProperties& m);
    void Handle(msg::RoomProperties& m);
    void Handle(msg::ObjectCreated& m);
    void Handle(msg::ObjectRemoved& m);
    void Handle(msg::ServerStates& m);
    void Handle(msg::LeftRoom& m);
    void Handle(msg::RoomList& m);
    void Handle(msg::PlayerRenamed& m);
    void Handle(msg::Disconnecting& m);

    bool Send(const ClientMessage& m);
    bool InLobby(const char* what) const;
    void SendStates();
    void EndConnection(DisconnectCause cause, const std::string& reason, bool failure);
    void ClearRoom();
    void DestroyHost();
    void CollectCounters();
    // Listeners may add or remove listeners from inside a callback; one removed on the way is
    // not called any more.
    template <typename F>
    void Emit(F&& call) {
        auto snapshot = listeners;
        for (NetListener* l : snapshot) {
            if (std::find(listeners.begin(), listeners.end(), l) != listeners.end()) call(*l);
        }
    }

    NetClientSettings settings;
    EnetLibrary enet;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    ClientState state = ClientState::DISCONNECTED;
    std::string gameVersion;
    std::shared_ptr<NetPlayer> localPlayer;
    std::shared_ptr<NetRoom> room;
    std::shared_ptr<NetRoom> joiningRoom;  // filled between RoomJoined and RoomReady
    std::vector<ObjectId> joiningObjects;
    std::map<ObjectId, NetObject> objects;
    std::map<ObjectId, StateWriter> writers;
    std::vector<std::pair<ObjectId, std::vector<uint8_t>>> queuedStates;
    std::vector<uint8_t> interestGroups;
    uint32_t nextLocalObject = 0;
    std::vector<NetListener*> listeners;
    double deadline = 0;  // connect or disconnect timeout
    double nextSend = 0;
    double lastSend = 0;
    double sendLateness = 0;  // recent worst delay of a send past its time, slowly forgotten
    DisconnectCause lastCause = DisconnectCause::NONE;
    std::string lastReason;
    DisconnectCause serverCause = DisconnectCause::NONE;  // announced before the server drops us
    std::string serverReason;
    std::unique_ptr<Deferred> deferred;
    NetClientStats stats;
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> stateScratch;
};

}  // namespace vorn
