#include "platform/net/RoomServer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "platform/net/LogText.h"

namespace vorn {

// Refusals are logged for the first few per peer, then only every hundredth, so a misbehaving
// client cannot flood the log.
static constexpr int REFUSALS_LOGGED_IN_FULL = 5;

struct RoomServer::NetObj {
    ObjectId id = 0;
    uint32_t owner = 0;
    std::string prefab;
    Vec3 position{0.f};
    Quat rotation = QuatIdentity();
    uint8_t group = 0;
    uint32_t latestSeq = 0;
    bool hasLatest = false;
    std::vector<uint8_t> latest;
    uint8_t pendingCount = 0;
};

struct RoomServer::Pending {
    ObjectId id;
    uint32_t owner;
    uint32_t offset;
    uint32_t length;
    uint8_t group;
    bool live;
};

struct RoomServer::Room {
    std::string name;
    LobbyDescriptor lobby;
    RoomOptions options;            // customProperties holds the current room properties
    std::vector<Session*> players;  // join order
    uint32_t nextActor = 1;
    std::unordered_map<ObjectId, NetObj> objects;
    std::vector<ObjectId> objectOrder;  // creation order, replayed to late joiners
    std::vector<uint8_t> pendingBytes;  // encoded state entries gathered since the last tick
    std::vector<Pending> pending;
    double nextTick = 0;
    uint64_t serial = 0;
    bool Full() const { return options.maxPlayers != 0 && players.size() >= options.maxPlayers; }
};

struct RoomServer::Session {
    PeerId peer = 0;
    std::string address;
    std::string name;
    bool greeted = false;
    bool dropped = false;
    Properties properties;
    size_t propertyBytes = 0;
    Room* room = nullptr;
    uint32_t actor = 0;
    std::bitset<256> groups;
    std::bitset<256> snapshotGroups;  // groups joined since the last tick: send their latest states
    double messageTokens = 0;
    double byteTokens = 0;
    double lastRefill = 0;
    int refusals = 0;
};

RoomServer::RoomServer(ServerConfig cfg, ServerTransport& transport)
    : config(std::move(cfg)),
      transport(transport),
      rng(config.seed ? config.seed : std::random_device{}()),
      interval(1.0 / std::max(1.0f, config.sendRate)) {}

RoomServer::~RoomServer() = default;

size_t RoomServer::PlayersInRooms() const {
    size_t n = 0;
    for (const auto& [name, room] : rooms) n += room->players.size();
    return n;
}

int RoomServer::RoomPlayerCount(const std::string& name) const {
    auto it = rooms.find(name);
    return it == rooms.end() ? -1 : static_cast<int>(it->second->players.size());
}

std::vector<std::string> RoomServer::RoomNames() const {
    std::vector<std::string> names;
    for (const Room* r : roomOrder) names.push_back(r->name);
    return names;
}

RoomServer::Session* RoomServer::Find(PeerId peer) {
    auto it = sessions.find(peer);
    return it == sessions.end() ? nullptr : it->second.get();
}

std::string RoomServer::Describe(const Session& s) const {
    return s.name.empty() ? fmt::format("#{}", s.peer) : fmt::format("#{} '{}'", s.peer, s.name);
}

// ------------------------------------------------------------------ connection

void RoomServer::OnConnect(PeerId peer, uint32_t connectData, std::string address, double now) {
    lastNow = now;
    auto session = std::make_unique<Session>();
    session->peer = peer;
    session->address = std::move(address);
    session->messageTokens = config.limits.messageBurst;
    session->byteTokens = config.limits.byteBurst;
    session->lastRefill = now;
    session->groups.set(0);
    Session& s = *session;
    sessions[peer] = std::move(session);
    if (connectData != (net::CONNECT_MAGIC | net::PROTOCOL_VERSION)) {
        Drop(s, DisconnectCause::PROTOCOL_MISMATCH,
             fmt::format("connect data {:#x} is not protocol {}", connectData,
                         net::PROTOCOL_VERSION));
    }
}

void RoomServer::OnDisconnect(PeerId peer, bool timedOut) {
    Session* s = Find(peer);
    if (!s) return;
    if (!s->dropped) {
        net::LogPeerText(LogLevel::Info, "Player {} disconnected{}", Describe(*s),
                         timedOut ? " (timed out)" : "");
    }
    LeaveCurrentRoom(*s);
    sessions.erase(peer);
}

void RoomServer::DisconnectAll(DisconnectCause cause, const std::string& reason) {
    for (auto& [peer, s] : sessions) {
        if (s->dropped) continue;
        SendTo(*s, msg::Disconnecting{cause, reason});
        transport.Disconnect(peer, cause);
        s->dropped = true;
    }
}

bool RoomServer::CheckRate(Session& s, size_t bytes, double now) {
    const ServerLimits& l = config.limits;
    double elapsed = std::max(0.0, now - s.lastRefill);
    s.lastRefill = now;
    s.messageTokens = std::min(l.messageBurst, s.messageTokens + elapsed * l.messagesPerSecond);
    s.byteTokens = std::min(l.byteBurst, s.byteTokens + elapsed * l.bytesPerSecond);
    s.messageTokens -= 1;
    s.byteTokens -= static_cast<double>(bytes);
    if (s.messageTokens < 0) {
        Drop(s, DisconnectCause::RATE_LIMITED,
             fmt::format("more than {:.0f} messages per second", l.messagesPerSecond));
        return false;
    }
    if (s.byteTokens < 0) {
        Drop(s, DisconnectCause::RATE_LIMITED,
             fmt::format("more than {:.0f} bytes per second", l.bytesPerSecond));
        return false;
    }
    return true;
}

void RoomServer::OnReceive(PeerId peer, std::span<const uint8_t> bytes, double now) {
    lastNow = now;
    Session* s = Find(peer);
    if (!s || s->dropped) return;
    stats.messagesIn++;
    stats.bytesIn += bytes.size();
    if (bytes.size() > config.limits.maxMessageBytes) {
        Drop(*s, DisconnectCause::LIMIT_EXCEEDED,
             fmt::format("message of {} bytes exceeds {}", bytes.size(),
                         config.limits.maxMessageBytes));
        return;
    }
    if (!CheckRate(*s, bytes.size(), now)) return;
    auto decoded = Protocol::DecodeClient(bytes);
    if (!decoded.ok) {
        Drop(*s, DisconnectCause::PROTOCOL_VIOLATION, "malformed message: " + decoded.error);
        return;
    }
    if (!s->greeted && !std::holds_alternative<msg::Hello>(decoded.message)) {
        Drop(*s, DisconnectCause::PROTOCOL_VIOLATION, "first message is not a hello");
        return;
    }
    std::visit([&](auto& m) { Handle(*s, m); }, decoded.message);
}

void RoomServer::Drop(Session& s, DisconnectCause cause, const std::string& reason) {
    if (s.dropped) return;
    stats.drops++;
    net::LogPeerText(LogLevel::Warning, "Dropping player {} from {}: {} ({})", Describe(s),
                     s.address, reason, DisconnectCauseName(cause));
    SendTo(s, msg::Disconnecting{cause, reason.substr(0, 255)});
    transport.Disconnect(s.peer, cause);
    s.dropped = true;
    LeaveCurrentRoom(s);
}

void RoomServer::Refuse(Session& s, NetOperation op, ErrorCode code, const std::string& reason) {
    stats.refusals++;
    s.refusals++;
    if (s.refusals <= REFUSALS_LOGGED_IN_FULL || s.refusals % 100 == 0) {
        net::LogPeerText(LogLevel::Warning, "Refused {} from player {}: {} ({} refusals)",
                         NetOperationName(op), Describe(s), reason, s.refusals);
    }
    SendTo(s, msg::Refused{op, code, reason.substr(0, 255)});
}

void RoomServer::Fail(Session& s, NetOperation op, ErrorCode code, const std::string& reason) {
    SendTo(s, msg::OperationFailed{op, code, reason.substr(0, 255)});
}

void RoomServer::SendTo(Session& s, const ServerMessage& m) {
    scratch.clear();
    Protocol::Encode(m, scratch);
    transport.Send(s.peer, scratch, true);
}

void RoomServer::SendToRoom(Room& room, const ServerMessage& m, const Session* except) {
    peerScratch.clear();
    for (Session* p : room.players) {
        if (p != except && !p->dropped) peerScratch.push_back(p->peer);
    }
    if (peerScratch.empty()) return;
    scratch.clear();
    Protocol::Encode(m, scratch);
    transport.SendMany(peerScratch, scratch, true);
}

// ------------------------------------------------------------------ validation

bool RoomServer::CheckKeys(const Properties& props, std::string& why) const {
    for (const auto& [key, value] : props) {
        if (key.size() > config.limits.maxKeyBytes) {
            why = fmt::format("property key of {} bytes exceeds {}", key.size(),
                              config.limits.maxKeyBytes);
            return false;
        }
    }
    return true;
}

bool RoomServer::CheckOptions(Session& s, const RoomOptions& o, std::string& why) const {
    const ServerLimits& l = config.limits;
    if (!CheckKeys(o.customProperties, why)) return false;
    if (o.customProperties.size() > l.maxRoomPropertyCount ||
        PropertiesByteSize(o.customProperties) > l.maxRoomPropertyBytes) {
        why = fmt::format("room properties exceed {} entries or {} bytes", l.maxRoomPropertyCount,
                          l.maxRoomPropertyBytes);
        return false;
    }
    if (o.lobbyProperties.size() > l.maxLobbyProperties) {
        why = fmt::format("{} lobby properties exceed {}", o.lobbyProperties.size(),
                          l.maxLobbyProperties);
        return false;
    }
    for (const auto& key : o.lobbyProperties) {
        if (key.empty() || key.size() > l.maxKeyBytes) {
            why = "lobby property name is empty or too long";
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ handlers

void RoomServer::Handle(Session& s, msg::Hello& m) {
    if (s.greeted) {
        Drop(s, DisconnectCause::PROTOCOL_VIOLATION, "second hello");
        return;
    }
    if (m.protocol != net::PROTOCOL_VERSION) {
        Drop(s, DisconnectCause::PROTOCOL_MISMATCH,
             fmt::format("client speaks protocol {}, server speaks {}", m.protocol,
                         net::PROTOCOL_VERSION));
        return;
    }
    if (m.gameVersion != config.gameVersion) {
        Drop(s, DisconnectCause::VERSION_MISMATCH,
             fmt::format("game version '{}' is not served here; this server runs '{}'",
                         m.gameVersion.substr(0, 64), config.gameVersion));
        return;
    }
    if (m.playerName.size() > config.limits.maxNameBytes) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, "player name too long");
        return;
    }
    s.greeted = true;
    s.name = m.playerName;
    net::LogPeerText(LogLevel::Info, "Player {} connected from {} (game {})", Describe(s),
                     s.address, m.gameVersion);
    SendTo(s, msg::Welcome{net::PROTOCOL_VERSION, config.serverName});
}

void RoomServer::Handle(Session& s, msg::SetName& m) {
    if (m.name.size() > config.limits.maxNameBytes) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, "player name too long");
        return;
    }
    s.name = m.name;
    if (s.room) SendToRoom(*s.room, msg::PlayerRenamed{s.actor, s.name}, &s);
}

void RoomServer::Handle(Session& s, msg::SetPlayerProperties& m) {
    if (m.actor != 0 && (!s.room || m.actor != s.actor)) {
        Refuse(s, NetOperation::SET_PLAYER_PROPERTIES, ErrorCode::NOT_YOUR_PLAYER,
               fmt::format("player {} is not yours", m.actor));
        return;
    }
    std::string why;
    if (!CheckKeys(m.properties, why)) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, why);
        return;
    }
    Properties merged = s.properties;
    MergeProperties(merged, m.properties);
    size_t bytes = PropertiesByteSize(merged);
    const ServerLimits& l = config.limits;
    if (merged.size() > l.maxPlayerPropertyCount || bytes > l.maxPlayerPropertyBytes) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED,
             fmt::format("player properties would hold {} entries, {} bytes (limits {}, {})",
                         merged.size(), bytes, l.maxPlayerPropertyCount, l.maxPlayerPropertyBytes));
        return;
    }
    s.properties = std::move(merged);
    s.propertyBytes = bytes;
    if (s.room) SendToRoom(*s.room, msg::PlayerProperties{s.actor, std::move(m.properties)}, &s);
}

void RoomServer::Handle(Session& s, msg::SetRoomProperties& m) {
    if (!s.room) {
        Refuse(s, NetOperation::SET_ROOM_PROPERTIES, ErrorCode::NOT_IN_ROOM, "not in a room");
        return;
    }
    std::string why;
    Properties merged = s.room->options.customProperties;
    MergeProperties(merged, m.properties);
    RoomOptions check;
    check.customProperties = merged;
    if (!CheckKeys(m.properties, why) || !CheckOptions(s, check, why)) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, why);
        return;
    }
    s.room->options.customProperties = std::move(merged);
    SendToRoom(*s.room, msg::RoomProperties{std::move(m.properties)}, &s);
}

bool RoomServer::CanJoinRandom(const Room& room, const msg::JoinRandomRoom& m) const {
    if (!(room.lobby == m.lobby) || !room.options.isOpen || !room.options.isVisible || room.Full())
        return false;
    if (m.expectedMaxPlayers != 0 && room.options.maxPlayers != m.expectedMaxPlayers) return false;
    // Only lobby-visible properties can be matched on.
    const auto& visible = room.options.lobbyProperties;
    for (const auto& [key, value] : m.expected) {
        if (std::find(visible.begin(), visible.end(), key) == visible.end()) return false;
        auto it = room.options.customProperties.find(key);
        if (it == room.options.customProperties.end() || it->second != value) return false;
    }
    return true;
}

RoomServer::Room* RoomServer::FindMatch(const msg::JoinRandomRoom& m) {
    std::vector<Room*> candidates;
    for (Room* r : roomOrder) {
        if (CanJoinRandom(*r, m)) candidates.push_back(r);
    }
    if (candidates.empty()) return nullptr;
    if (m.mode == MatchmakingMode::RANDOM_MATCHING) {
        std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
        return candidates[pick(rng)];
    }
    // Fullest first; stable, so among equals the oldest room wins.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Room* a, const Room* b) {
        return a->players.size() > b->players.size();
    });
    return candidates.front();
}

void RoomServer::Handle(Session& s, msg::JoinRandomRoom& m) {
    std::string why;
    if (!CheckKeys(m.expected, why) || m.lobby.name.size() > config.limits.maxNameBytes) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, why.empty() ? "lobby name too long" : why);
        return;
    }
    if (s.room) {
        Fail(s, NetOperation::JOIN_RANDOM_ROOM, ErrorCode::INVALID_OPERATION, "already in a room");
        return;
    }
    Room* room = FindMatch(m);
    if (!room) {
        Fail(s, NetOperation::JOIN_RANDOM_ROOM, ErrorCode::NO_MATCHING_ROOM,
             fmt::format("no open room matches {}", PropertiesToString(m.expected)));
        return;
    }
    JoinRoomAs(s, *room);
}

void RoomServer::Handle(Session& s, msg::CreateRoom& m) {
    std::string why;
    if (m.name.size() > config.limits.maxNameBytes ||
        m.lobby.name.size() > config.limits.maxNameBytes) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, "room or lobby name too long");
        return;
    }
    if (!CheckOptions(s, m.options, why)) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, why);
        return;
    }
    if (s.room) {
        Fail(s, NetOperation::CREATE_ROOM, ErrorCode::INVALID_OPERATION, "already in a room");
        return;
    }
    if (!m.name.empty() && rooms.count(m.name)) {
        Fail(s, NetOperation::CREATE_ROOM, ErrorCode::ROOM_NAME_TAKEN,
             fmt::format("room '{}' exists", m.name));
        return;
    }
    Room* room =
        CreateRoomFor(s, m.lobby, m.name.empty() ? NewRoomName() : m.name, std::move(m.options));
    JoinRoomAs(s, *room);
}

void RoomServer::Handle(Session& s, msg::JoinRoom& m) {
    if (s.room) {
        Fail(s, NetOperation::JOIN_ROOM, ErrorCode::INVALID_OPERATION, "already in a room");
        return;
    }
    auto it = rooms.find(m.name);
    if (it == rooms.end()) {
        Fail(s, NetOperation::JOIN_ROOM, ErrorCode::ROOM_NOT_FOUND,
             fmt::format("no room '{}'", m.name.substr(0, 64)));
    } else if (!it->second->options.isOpen) {
        Fail(s, NetOperation::JOIN_ROOM, ErrorCode::ROOM_CLOSED,
             fmt::format("room '{}' is closed", m.name));
    } else if (it->second->Full()) {
        Fail(s, NetOperation::JOIN_ROOM, ErrorCode::ROOM_FULL,
             fmt::format("room '{}' is full", m.name));
    } else {
        JoinRoomAs(s, *it->second);
    }
}

void RoomServer::Handle(Session& s, msg::JoinRandomOrCreate& m) {
    std::string why;
    if (!CheckKeys(m.join.expected, why) || !CheckOptions(s, m.options, why) ||
        m.join.lobby.name.size() > config.limits.maxNameBytes) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, why.empty() ? "lobby name too long" : why);
        return;
    }
    if (s.room) {
        Fail(s, NetOperation::JOIN_RANDOM_OR_CREATE, ErrorCode::INVALID_OPERATION,
             "already in a room");
        return;
    }
    Room* room = FindMatch(m.join);
    if (!room) room = CreateRoomFor(s, m.join.lobby, NewRoomName(), std::move(m.options));
    JoinRoomAs(s, *room);
}

void RoomServer::Handle(Session& s, msg::LeaveRoom& m) {
    if (!s.room) {
        Fail(s, NetOperation::LEAVE_ROOM, ErrorCode::NOT_IN_ROOM, "not in a room");
        return;
    }
    // Rooms keep no seats for inactive players, so becoming inactive is leaving: the player's
    // objects go and it returns to the lobby.
    LeaveCurrentRoom(s);
    SendTo(s, msg::LeftRoom{});
}

void RoomServer::Handle(Session& s, msg::RoomListRequest& m) {
    msg::RoomList list;
    for (const Room* r : roomOrder) {
        if (!(r->lobby == m.lobby) || !r->options.isVisible) continue;
        if (list.rooms.size() >= config.limits.maxRoomListEntries) break;
        msg::RoomInfo info{r->name,
                           static_cast<uint32_t>(r->players.size()),
                           r->options.maxPlayers,
                           r->options.isOpen,
                           {}};
        for (const auto& key : r->options.lobbyProperties) {
            auto it = r->options.customProperties.find(key);
            if (it != r->options.customProperties.end()) info.lobbyProperties.insert(*it);
        }
        list.rooms.push_back(std::move(info));
    }
    SendTo(s, list);
}

void RoomServer::Handle(Session& s, msg::Instantiate& m) {
    if (m.prefab.size() > config.limits.maxNameBytes) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, "object name too long");
        return;
    }
    if (!s.room) {
        Refuse(s, NetOperation::INSTANTIATE, ErrorCode::NOT_IN_ROOM, "not in a room");
        return;
    }
    Room& room = *s.room;
    auto refuseAndRemove = [&](ErrorCode code, const std::string& why) {
        Refuse(s, NetOperation::INSTANTIATE, code, why);
        SendTo(s, msg::ObjectRemoved{m.id});
    };
    if (ObjectOwner(m.id) != s.actor) {
        refuseAndRemove(
            ErrorCode::NOT_YOUR_OBJECT,
            fmt::format("object id {:#x} belongs to actor {}", m.id, ObjectOwner(m.id)));
        return;
    }
    if (room.objects.count(m.id)) {
        Refuse(s, NetOperation::INSTANTIATE, ErrorCode::INVALID_ARGUMENT,
               fmt::format("object {:#x} exists", m.id));
        return;
    }
    size_t owned = std::count_if(room.objects.begin(), room.objects.end(),
                                 [&](const auto& kv) { return kv.second.owner == s.actor; });
    if (owned >= config.limits.maxObjectsPerPlayer) {
        refuseAndRemove(ErrorCode::OBJECT_LIMIT,
                        fmt::format("more than {} objects", config.limits.maxObjectsPerPlayer));
        return;
    }
    NetObj obj;
    obj.id = m.id;
    obj.owner = s.actor;
    obj.prefab = m.prefab;
    obj.position = m.position;
    obj.rotation = m.rotation;
    obj.group = m.group;
    room.objects.emplace(m.id, std::move(obj));
    room.objectOrder.push_back(m.id);
    SendToRoom(room, msg::ObjectCreated{m.id, m.prefab, m.position, m.rotation, m.group, 0, {}},
               &s);
}

void RoomServer::Handle(Session& s, msg::Destroy& m) {
    if (!s.room) {
        Refuse(s, NetOperation::DESTROY, ErrorCode::NOT_IN_ROOM, "not in a room");
        return;
    }
    auto it = s.room->objects.find(m.id);
    if (it == s.room->objects.end()) {
        Refuse(s, NetOperation::DESTROY, ErrorCode::UNKNOWN_OBJECT,
               fmt::format("no object {:#x}", m.id));
        return;
    }
    if (it->second.owner != s.actor) {
        Refuse(s, NetOperation::DESTROY, ErrorCode::NOT_YOUR_OBJECT,
               fmt::format("object {:#x} belongs to actor {}", m.id, it->second.owner));
        return;
    }
    RemoveObject(*s.room, m.id, &s);
}

void RoomServer::Handle(Session& s, msg::SetInterestGroups& m) {
    for (uint8_t g : m.remove) {
        if (g != 0) s.groups.reset(g);
    }
    for (uint8_t g : m.add) {
        if (!s.groups.test(g)) s.snapshotGroups.set(g);
        s.groups.set(g);
    }
}

void RoomServer::Handle(Session& s, msg::ClientStates& m) {
    const ServerLimits& l = config.limits;
    if (m.entries.size() > l.maxStatesPerMessage) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED,
             fmt::format("{} states in one message exceed {}", m.entries.size(),
                         l.maxStatesPerMessage));
        return;
    }
    for (const auto& e : m.entries) {
        if (e.data.size() > l.maxStateBytes) {
            Drop(s, DisconnectCause::LIMIT_EXCEEDED,
                 fmt::format("state of {} bytes exceeds {}", e.data.size(), l.maxStateBytes));
            return;
        }
    }
    if (!s.room) {
        // States sent just before a leave can arrive after it; nothing to refuse.
        return;
    }
    Room& room = *s.room;
    for (const auto& e : m.entries) {
        auto it = room.objects.find(e.id);
        if (it == room.objects.end()) continue;  // destroyed while the state was in flight
        NetObj& obj = it->second;
        if (obj.owner != s.actor) {
            Refuse(s, NetOperation::WRITE_STATE, ErrorCode::NOT_YOUR_OBJECT,
                   fmt::format("object {:#x} belongs to actor {}", e.id, obj.owner));
            continue;
        }
        if (obj.hasLatest && static_cast<int32_t>(e.seq - obj.latestSeq) <= 0) continue;  // stale
        stats.statesIn++;
        obj.hasLatest = true;
        obj.latestSeq = e.seq;
        obj.latest.assign(e.data.begin(), e.data.end());
        if (obj.pendingCount >= l.maxPendingStatesPerObject) {
            for (auto& p : room.pending) {
                if (p.live && p.id == e.id) {
                    p.live = false;
                    obj.pendingCount--;
                    stats.statesReplaced++;
                    break;
                }
            }
        }
        auto offset = static_cast<uint32_t>(room.pendingBytes.size());
        Protocol::AppendState(room.pendingBytes, e.id, e.seq, e.data);
        room.pending.push_back({e.id, obj.owner, offset,
                                static_cast<uint32_t>(room.pendingBytes.size() - offset), obj.group,
                                true});
        obj.pendingCount++;
    }
}

// ------------------------------------------------------------------ rooms

std::string RoomServer::NewRoomName() {
    for (;;) {
        std::string name = fmt::format("room-{:012x}", rng() & 0xFFFFFFFFFFFFull);
        if (!rooms.count(name)) return name;
    }
}

RoomServer::Room* RoomServer::CreateRoomFor(Session& s, const LobbyDescriptor& lobby,
                                            std::string name, RoomOptions options) {
    auto room = std::make_unique<Room>();
    room->name = std::move(name);
    room->lobby = lobby;
    room->options = std::move(options);
    room->serial = ++roomSerial;
    room->nextTick = OnGrid(lastNow + interval);
    Room* r = room.get();
    rooms[r->name] = std::move(room);
    roomOrder.push_back(r);
    stats.roomsCreated++;
    net::LogPeerText(LogLevel::Info,
                     "Room '{}' created by player {} (lobby '{}', max {}, properties {})", r->name,
                     Describe(s), r->lobby.name, r->options.maxPlayers,
                     PropertiesToString(r->options.customProperties));
    return r;
}

void RoomServer::JoinRoomAs(Session& s, Room& room) {
    s.room = &room;
    s.actor = room.nextActor++;
    s.groups.reset();
    s.groups.set(0);
    s.snapshotGroups.reset();
    room.players.push_back(&s);
    stats.joins++;
    net::LogPeerText(LogLevel::Info, "Player {} joined room '{}' as actor {} ({}/{})", Describe(s),
                     room.name, s.actor, room.players.size(), room.options.maxPlayers);

    SendTo(s, msg::RoomJoined{room.name, s.actor, room.options});
    for (Session* p : room.players) {
        if (p != &s) SendTo(s, msg::PlayerEntered{p->actor, p->name, p->properties, true});
    }
    for (ObjectId id : room.objectOrder) {
        const NetObj& o = room.objects.at(id);
        SendTo(s, msg::ObjectCreated{o.id, o.prefab, o.position, o.rotation, o.group, o.latestSeq,
                                     o.hasLatest ? o.latest : std::vector<uint8_t>{}});
    }
    SendTo(s, msg::RoomReady{});
    SendToRoom(room, msg::PlayerEntered{s.actor, s.name, s.properties, false}, &s);
}

void RoomServer::RemoveObject(Room& room, ObjectId id, const Session* except) {
    room.objects.erase(id);
    std::erase(room.objectOrder, id);
    for (auto& p : room.pending) {
        if (p.id == id) p.live = false;
    }
    SendToRoom(room, msg::ObjectRemoved{id}, except);
}

void RoomServer::LeaveCurrentRoom(Session& s) {
    Room* room = s.room;
    if (!room) return;
    std::erase(room->players, &s);
    s.room = nullptr;
    stats.leaves++;
    std::vector<ObjectId> owned;
    for (ObjectId id : room->objectOrder) {
        if (room->objects.at(id).owner == s.actor) owned.push_back(id);
    }
    for (ObjectId id : owned) RemoveObject(*room, id, &s);
    SendToRoom(*room, msg::PlayerLeft{s.actor}, &s);
    net::LogPeerText(LogLevel::Info, "Player {} left room '{}' ({}/{})", Describe(s), room->name,
                     room->players.size(), room->options.maxPlayers);
    s.actor = 0;
    if (room->players.empty()) CloseRoom(*room);
}

void RoomServer::CloseRoom(Room& room) {
    net::LogPeerText(LogLevel::Info, "Room '{}' closed", room.name);
    stats.roomsClosed++;
    std::erase(roomOrder, &room);
    rooms.erase(room.name);  // destroys `room`
}

// ------------------------------------------------------------------ ticks

void RoomServer::FlushRoom(Room& room) {
    constexpr size_t LIMIT = net::MAX_STATE_PACKET_BYTES;
    for (Session* p : room.players) {
        if (p->dropped) continue;
        scratch.clear();
        Protocol::BeginStates(scratch, msg::Type::SERVER_STATES);
        uint16_t count = 0;
        auto emit = [&](const uint8_t* data, size_t size) {
            if (count > 0 && scratch.size() + size > LIMIT) {
                Protocol::FinishStates(scratch, 0, count);
                transport.Send(p->peer, scratch, false);
                stats.statePacketsOut++;
                stats.statesOut += count;
                scratch.clear();
                Protocol::BeginStates(scratch, msg::Type::SERVER_STATES);
                count = 0;
            }
            scratch.insert(scratch.end(), data, data + size);
            count++;
        };
        for (const Pending& e : room.pending) {
            if (!e.live || e.owner == p->actor || (e.group != 0 && !p->groups.test(e.group)))
                continue;
            emit(room.pendingBytes.data() + e.offset, e.length);
        }
        if (p->snapshotGroups.any()) {
            std::vector<uint8_t> entry;
            for (ObjectId id : room.objectOrder) {
                const NetObj& o = room.objects.at(id);
                if (o.owner == p->actor || !o.hasLatest || !p->snapshotGroups.test(o.group))
                    continue;
                entry.clear();
                Protocol::AppendState(entry, o.id, o.latestSeq, o.latest);
                emit(entry.data(), entry.size());
            }
            p->snapshotGroups.reset();
        }
        if (count > 0) {
            Protocol::FinishStates(scratch, 0, count);
            transport.Send(p->peer, scratch, false);
            stats.statePacketsOut++;
            stats.statesOut += count;
        }
    }
    room.pending.clear();
    room.pendingBytes.clear();
    for (auto& [id, o] : room.objects) o.pendingCount = 0;
}

double RoomServer::OnGrid(double t) const {
    double step = config.tickStepSeconds;
    return step > 0 ? std::ceil(t / step) * step : t;
}

double RoomServer::Update(double now) {
    lastNow = now;
    double next = 1.0;
    for (Room* room : roomOrder) {
        if (now >= room->nextTick) {
            FlushRoom(*room);
            // Re-snapped every time so rounding never drifts a room off the grid.
            room->nextTick = OnGrid(room->nextTick + interval - config.tickStepSeconds / 2);
            if (room->nextTick <= now) room->nextTick = OnGrid(now + interval);
        }
        next = std::min(next, room->nextTick - now);
    }
    return std::max(0.0, next);
}

}  // namespace vorn
