#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "platform/net/LogText.h"
#include "platform/net/RoomServer.h"
#include "platform/net/RoomServerState.h"

namespace vorn {

// ------------------------------------------------------------------ matching

bool RoomServer::CanJoinRandom(const Room& room, const msg::JoinRandomRoom& m) const {
    // A room whose maxPlayers is 0 is never Full(), however many have joined.
    if (!(room.lobby == m.lobby) || !room.options.isOpen || !room.options.isVisible || room.Full())
        return false;
    // Zero accepts any capacity; otherwise the match is exact, so 4 does not find a room for 8
    // with four free seats.
    if (m.expectedMaxPlayers != 0 && room.options.maxPlayers != m.expectedMaxPlayers) return false;
    // Only lobby-visible properties can be matched on.
    const auto& visible = room.options.lobbyProperties;
    for (const auto& [key, value] : m.expected) {
        // A key outside the room's lobby list fails the match even when its value agrees, so a
        // search cannot reveal a hidden property.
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
    // This also guards the random pick: with no candidates, size() - 1 would wrap around to the
    // largest size_t.
    if (candidates.empty()) return nullptr;
    if (m.mode == MatchmakingMode::RANDOM_MATCHING) {
        std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
        return candidates[pick(rng)];
    }
    // Fullest first; stable, so among equals the oldest room wins.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Room* a, const Room* b) {
        // With rooms A, B and C created in that order and holding 2, 3 and 3 players, B is
        // returned.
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
    // Names are unique across lobbies because rooms is keyed by name alone. CreateRoomFor assigns
    // into that map, so a taken name let through here would destroy the existing room while its
    // players still point to it.
    if (!m.name.empty() && rooms.count(m.name)) {
        Fail(s, NetOperation::CREATE_ROOM, ErrorCode::ROOM_NAME_TAKEN,
             fmt::format("room '{}' exists", m.name));
        return;
    }
    Room* room =
        CreateRoomFor(s, m.lobby, m.name.empty() ? NewRoomName() : m.name, std::move(m.options));
    // JoinRoomAs tests neither isOpen nor Full(), so the creator gets in even when the options
    // start the room closed.
    JoinRoomAs(s, *room);
}

// Joining by name ignores lobby and visibility, so a hidden room can be entered by whoever knows
// its name. A room both closed and full reports ROOM_CLOSED, because that test comes first.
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
    // The new room goes into the lobby just searched, but its properties come from m.options and
    // need not agree with m.join.expected.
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
    // The room may be destroyed by now, so only the session is used.
    SendTo(s, msg::LeftRoom{});
}

void RoomServer::Handle(Session& s, msg::RoomListRequest& m) {
    // A page is bounded by entries and by encoded bytes, so asking costs the server little
    // whatever the rooms hold; the client pages on with `start`.
    const ServerLimits& l = config.limits;
    // The allowance is checked before the page is built: a flood of requests must cost the
    // server no more than the one that spends the allowance. The peer is dropped at once, with
    // what it was sent unacknowledged thrown away (a flooder does not read its answers).
    s.listTokens =
        std::min(l.listByteBurst,
                 s.listTokens + std::max(0.0, lastNow - s.lastListRefill) * l.listBytesPerSecond);
    s.lastListRefill = lastNow;
    auto overRate = [&] {
        Drop(s, DisconnectCause::RATE_LIMITED,
             fmt::format("room lists asked for faster than {:.0f} bytes per second",
                         l.listBytesPerSecond),
             true);
    };
    constexpr size_t EMPTY_PAGE_BYTES = 16;
    if (s.listTokens < double(EMPTY_PAGE_BYTES)) return overRate();
    msg::RoomList list;
    list.start = m.start;
    size_t pageBytes = EMPTY_PAGE_BYTES;
    bool pageFull = false;
    for (const Room* r : roomOrder) {
        if (!(r->lobby == m.lobby) || !r->options.isVisible) continue;
        uint32_t index = list.total++;
        if (index < m.start || pageFull) continue;
        msg::RoomInfo info{r->name,
                           static_cast<uint32_t>(r->players.size()),
                           r->options.maxPlayers,
                           r->options.isOpen,
                           {}};
        for (const auto& key : r->options.lobbyProperties) {
            auto it = r->options.customProperties.find(key);
            if (it != r->options.customProperties.end()) info.lobbyProperties.insert(*it);
        }
        size_t size = 8 + info.name.size() + PropertiesByteSize(info.lobbyProperties) +
                      6 * info.lobbyProperties.size();
        if (list.rooms.size() >= l.maxRoomListEntries ||
            (!list.rooms.empty() && pageBytes + size > l.maxRoomListBytes)) {
            pageFull = true;
            continue;
        }
        pageBytes += size;
        list.rooms.push_back(std::move(info));
    }
    s.listTokens -= static_cast<double>(pageBytes);
    if (s.listTokens < 0) return overRate();
    SendTo(s, list);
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
    // With a 0.010 step, an interval of 0.1 and lastNow at 12.034, the first tick falls at 12.14.
    room->nextTick = OnGrid(lastNow + interval);
    // The map holds only the unique_ptr, so the Room keeps this address when the map rehashes.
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
    // Actor numbers start at 1 and are not handed back on leaving, so a newcomer does not inherit
    // a former player's object ids. 0 means no room.
    s.actor = room.nextActor++;
    s.groups.reset();
    s.groups.set(0);
    // No snapshot is owed yet: the replay below carries the latest state of each object, whatever
    // its group.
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
    for (Session* p : room.players) {
        if (p->streamedId == id) p->streamed = nullptr;
    }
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
    s.streamed = nullptr;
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
    // Taken out while the room still exists; a pointer left behind would be followed by the next
    // Update or FindMatch.
    std::erase(roomOrder, &room);
    rooms.erase(room.name);  // destroys `room`
}

}  // namespace vorn
