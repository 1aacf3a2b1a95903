#include "multiplayer/MatchmakerBehaviour.h"

#include "engine/Log.h"
#include "multiplayer/Matchmaker.h"
#include "multiplayer/MultiplayerSettings.h"
#include "platform/net/LogText.h"
#include "platform/net/Network.h"

namespace vorn {

namespace {

// The service's name for the player, or its actor number when it has none.
std::string PlayerName(const NetPlayer& p) {
    return p.name.empty() ? "#" + std::to_string(p.actorNumber) : p.name;
}

}  // namespace

NetClient& MatchmakerBehaviour::Client() {
    NetClient* current = client;
    if (current) {
        Network::Attach(current);
    } else {
        current = &Network::Client();
    }
    // `client` may be set after the component was enabled; follow it.
    if (listeningTo && listeningTo != current) {
        // The old client is left first, so callbacks from two clients do not mix. Before OnEnable
        // listeningTo is null, and this function adds no listener.
        listeningTo->RemoveListener(this);
        listeningTo = current;
        current->AddListener(this);
    }
    return *current;
}

void MatchmakerBehaviour::OnEnable() {
    listeningTo = &Client();
    listeningTo->AddListener(this);
}

void MatchmakerBehaviour::OnDisable() {
    // Leaves the client that was subscribed to, even if `client` has changed since.
    if (listeningTo) listeningTo->RemoveListener(this);
    listeningTo = nullptr;
}

void MatchmakerBehaviour::OnMatchmakerEvent(MatchmakerEventType e) {
    // The empty std::any leads into the virtual form, so one override receives events with and
    // without an argument.
    OnMatchmakerEvent(e, std::any{});
}

void MatchmakerBehaviour::ClearRequest() {
    tempMaxPlayers = 0;
    // OnConnectedToMaster and OnJoinRandomFailed read UNDEFINED as no request pending.
    tempRoomType = RoomType::UNDEFINED;
    tempRoomMap = Matchmaker::MAP_PROPERTY_UNDEFINED;
}

void MatchmakerBehaviour::Connect(const std::string& version) {
    Endpoint server = MultiplayerSettings::Instance().ServerEndpoint();
    Client().Connect(server.host, server.port, version);
}

void MatchmakerBehaviour::Disconnect() {
    Client().Disconnect();
}

void MatchmakerBehaviour::JoinFreeRide(const std::string&) {
    JoinRace(RoomType::FREE_RIDE, Matchmaker::MAP_PROPERTY_UNDEFINED,
             Matchmaker::FREE_RIDE_PLAYERS_COUNT);
}

void MatchmakerBehaviour::JoinRace(RoomType type, const std::string& mapId, uint8_t maxPlayers) {
    Log::Info("Joining race {} map {}", RoomTypeName(type), mapId);
    std::string map = mapId;  // mapId may be tempRoomMap itself
    // Stored before anything is sent, because the callbacks read the request to repeat the join or
    // create the room.
    tempRoomMap = map;
    tempRoomType = type;
    tempMaxPlayers = maxPlayers;
    NetClient& c = Client();
    if (c.InRoom()) {
        OnMatchmakerEvent(MatchmakerEventType::SWITCH_ROOM_STARTED);
        // Back in the lobby, the connected callback repeats the join from the stored request.
        c.LeaveRoom(true);
        return;
    }
    // When no room matches, OnJoinRandomFailed creates one from the stored request.
    c.JoinRandomRoom(Matchmaker::GenerateRoomProperties(type, map), maxPlayers,
                     MatchmakingMode::RANDOM_MATCHING, Matchmaker::Lobby());
}

void MatchmakerBehaviour::CreateRace(RoomType type, const std::string& mapId, uint8_t maxPlayers) {
    Log::Info("Creating race {} map {}", RoomTypeName(type), mapId);
    std::string map = mapId;
    tempRoomMap = map;
    tempRoomType = type;
    tempMaxPlayers = maxPlayers;
    RoomOptions options = Matchmaker::GenerateRoomOptions(type, map, maxPlayers);
    NetClient& c = Client();
    if (!afterFailedJoin) {
        c.CreateRoom("", options, Matchmaker::Lobby());
        return;
    }
    // The random join found nothing, but another player searching at the same moment may have
    // created a matching room since: the server joins that one or creates ours in one step, so
    // two players who search together meet in one room.
    c.JoinRandomOrCreateRoom(Matchmaker::GenerateRoomProperties(type, map), maxPlayers,
                             MatchmakingMode::RANDOM_MATCHING, options, Matchmaker::Lobby());
}

void MatchmakerBehaviour::OnJoinedRoom() {
    Log::Info("Room joined");
    // Cleared before the event, so a handler that calls JoinRace keeps its new request.
    ClearRequest();
    OnMatchmakerEvent(MatchmakerEventType::ROOM_JOINED);
}

void MatchmakerBehaviour::OnLeftRoom() {
    Log::Info("Left room");
}

void MatchmakerBehaviour::OnConnectedToMaster() {
    Log::Info("Connected to master");
    OnMatchmakerEvent(MatchmakerEventType::CONNECTED);
    if (tempRoomType != RoomType::UNDEFINED) {
        // After a room switch this is the second pass through JoinRace, which can send the join
        // once the client is out of the old room.
        JoinRace(tempRoomType, tempRoomMap, tempMaxPlayers);
    } else {
        Log::Warning("Failed to join room. Empty temp state! Exit matchmaker.");
        ClearRequest();
        OnMatchmakerEvent(MatchmakerEventType::FAIL_TO_JOIN_ROOM);
    }
}

void MatchmakerBehaviour::OnConnectionFailed(DisconnectCause cause, const std::string&) {
    // The std::any holds a DisconnectCause, so a handler has to any_cast to exactly that type.
    OnMatchmakerEvent(MatchmakerEventType::CONNECTION_LOST, cause);
    Log::Warning("Connection fail");
}

void MatchmakerBehaviour::OnDisconnected(DisconnectCause) {
    Log::Info("Disconnected");
    OnMatchmakerEvent(MatchmakerEventType::DISCONNECTED);
}

void MatchmakerBehaviour::OnJoinRandomFailed(ErrorCode, const std::string&) {
    if (tempRoomType != RoomType::UNDEFINED) {
        Log::Warning("Failed to join room. {} map {}", RoomTypeName(tempRoomType), tempRoomMap);
        afterFailedJoin = true;
        CreateRace(tempRoomType, tempRoomMap, tempMaxPlayers);
        afterFailedJoin = false;
    } else {
        Log::Warning("Failed to join room. Empty temp state! Exit matchmaker.");
        OnMatchmakerEvent(MatchmakerEventType::FAIL_TO_JOIN_ROOM);
    }
    // A room being created has no pending request.
    ClearRequest();
}

void MatchmakerBehaviour::OnCreateRoomFailed(ErrorCode, const std::string&) {
    Log::Warning("Failed to create room. Exit matchmaker.");
    OnMatchmakerEvent(MatchmakerEventType::FAIL_TO_CREATE_ROOM);
}

void MatchmakerBehaviour::OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>& player) {
    net::LogPeerText(LogLevel::Info, "Player connected {}", PlayerName(*player));
    OnMatchmakerEvent(MatchmakerEventType::PLAYER_CONNECTED, player);
}

void MatchmakerBehaviour::OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>& player) {
    net::LogPeerText(LogLevel::Info, "Player disconnected {}", PlayerName(*player));
    OnMatchmakerEvent(MatchmakerEventType::PLAYER_DISCONNECTED, player);
}

void MatchmakerBehaviour::OnClientDestroyed(NetClient* gone) {
    // The pointers are dropped without RemoveListener because the client is going away. With
    // `client` null, Client() falls back to Network::Client().
    if (listeningTo == gone) listeningTo = nullptr;
    if (client == gone) client = nullptr;
}

}  // namespace vorn
