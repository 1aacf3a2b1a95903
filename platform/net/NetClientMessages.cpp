// How the client follows what the server tells it: connection results, rooms, players, objects
// and the state stream.
#include <enet/enet.h>
#include <fmt/format.h>

#include <algorithm>

#include "engine/Log.h"
#include "platform/net/LogText.h"
#include "platform/net/NetClient.h"

namespace vorn {

// ------------------------------------------------------------------ messages

void NetClient::HandleMessage(std::span<const uint8_t> bytes) {
    // Nothing from the bytes reaches a handler unless the whole message decodes; one bad message
    // ends the connection.
    auto decoded = Protocol::DecodeServer(bytes);
    if (!decoded.ok) {
        net::LogPeerText(LogLevel::Error, "Network: malformed message from the server: {}",
                         decoded.error);
        // ENet raises no local disconnect event after this call, so the shutdown is finished by
        // calling EndConnection directly.
        if (peer)
            enet_peer_disconnect_now(peer,
                                     static_cast<uint32_t>(DisconnectCause::PROTOCOL_VIOLATION));
        EndConnection(DisconnectCause::PROTOCOL_VIOLATION, decoded.error, true);
        return;
    }
    // The message's type picks the Handle overload. It is passed as non-const so that handlers can
    // move strings and tables out of it.
    std::visit([&](auto& m) { Handle(m); }, decoded.message);
}

void NetClient::Handle(msg::Welcome& m) {
    // A Welcome in any other state is ignored, so a repeated one can't pull the client back out of
    // a room.
    if (state != ClientState::AUTHENTICATING) return;
    state = ClientState::CONNECTED_TO_MASTER;
    // Properties set before the connection was up go out now, ahead of the callback in which a
    // listener may ask for a room.
    if (!localPlayer->properties.empty())
        Send(msg::SetPlayerProperties{0, localPlayer->properties});
    net::LogPeerText(LogLevel::Info, "Network: connected to {}", m.serverName);
    Emit([](NetListener& l) { l.OnConnectedToMaster(); });
}

void NetClient::Handle(msg::Disconnecting& m) {
    // Only records the cause and reason; the state stays as it is. NONE is replaced so that an
    // announced disconnect has a cause other than NONE.
    serverCause = m.cause == DisconnectCause::NONE ? DisconnectCause::PROTOCOL_VIOLATION : m.cause;
    serverReason = m.reason;
}

void NetClient::Handle(msg::Refused& m) {
    net::LogPeerText(LogLevel::Warning, "Network: server refused {}: {}", NetOperationName(m.op),
                     m.reason);
    Emit([&](NetListener& l) { l.OnRefused(m.op, m.code, m.reason); });
}

void NetClient::Handle(msg::OperationFailed& m) {
    switch (m.op) {
        case NetOperation::JOIN_RANDOM_ROOM:
        case NetOperation::JOIN_RANDOM_OR_CREATE:
            // The state goes back before the callback, so a listener that retries from it already
            // sees CONNECTED_TO_MASTER. A failure that arrives in another state leaves that state
            // alone.
            if (state == ClientState::JOINING) state = ClientState::CONNECTED_TO_MASTER;
            Emit([&](NetListener& l) { l.OnJoinRandomFailed(m.code, m.reason); });
            break;
        case NetOperation::CREATE_ROOM:
            if (state == ClientState::JOINING) state = ClientState::CONNECTED_TO_MASTER;
            Emit([&](NetListener& l) { l.OnCreateRoomFailed(m.code, m.reason); });
            break;
        case NetOperation::JOIN_ROOM:
            if (state == ClientState::JOINING) state = ClientState::CONNECTED_TO_MASTER;
            Emit([&](NetListener& l) { l.OnJoinRoomFailed(m.code, m.reason); });
            break;
        default:
            Emit([&](NetListener& l) { l.OnRefused(m.op, m.code, m.reason); });
    }
}

void NetClient::Handle(msg::RoomJoined& m) {
    if (state != ClientState::JOINING) return;
    // The room is filled in `joiningRoom` first and becomes `room` only at RoomReady. Until then
    // players, properties and objects are stored without callbacks, so listeners first see a
    // complete room.
    joiningRoom = std::make_shared<NetRoom>();
    joiningRoom->client = this;
    joiningRoom->name = m.roomName;
    joiningRoom->options = std::move(m.options);
    localPlayer->actorNumber = m.actor;
    // The table shares the local player object itself, so a lookup by actor number returns the
    // same instance as `localPlayer`.
    joiningRoom->players[m.actor] = localPlayer;
    objects.clear();
    writers.clear();
    joiningObjects.clear();
    interestGroups.clear();
}

void NetClient::Handle(msg::RoomReady&) {
    if (!joiningRoom) return;
    room = std::move(joiningRoom);
    state = ClientState::IN_ROOM;
    nextSend = Now();
    net::LogPeerText(LogLevel::Info, "Network: joined room '{}' as actor {} ({} players)",
                     room->name, localPlayer->actorNumber, room->PlayerCount());
    // Taken into a local list because callbacks may change the members. Ids are kept instead of
    // pointers, and each is looked up again just before it is announced.
    auto created = std::move(joiningObjects);
    Emit([](NetListener& l) { l.OnJoinedRoom(); });
    for (ObjectId id : created) {
        const NetObject* o = FindObject(id);
        if (!o || !room) break;
        // A copy, so the object stays valid for both callbacks even if the first one removes it
        // from `objects`.
        NetObject copy = *o;
        Emit([&](NetListener& l) { l.OnObjectCreated(copy); });
        if (copy.hasState) Emit([&](NetListener& l) { l.OnStateReceived(copy, copy.latestState); });
    }
}

void NetClient::Handle(msg::PlayerEntered& m) {
    // During a join the half-built room takes precedence; with no room at all the message is
    // dropped.
    NetRoom* target = joiningRoom ? joiningRoom.get() : room.get();
    if (!target) return;
    auto player = std::make_shared<NetPlayer>();
    player->actorNumber = m.actor;
    player->name = std::move(m.name);
    player->properties = std::move(m.properties);
    player->client = this;
    target->players[m.actor] = player;
    // Players who were there before us are stored silently; listeners find them in the room's
    // player table.
    if (target == room.get() && !m.existing) {
        Emit([&](NetListener& l) { l.OnPlayerEnteredRoom(player); });
    }
}

void NetClient::Handle(msg::PlayerLeft& m) {
    if (!room) return;
    auto player = room->GetPlayer(m.actor);
    if (!player || player->isLocal) return;
    room->players.erase(m.actor);
    // Listeners may hold the shared player longer than the room does. With a null client its
    // SetCustomProperties returns false instead of sending.
    player->client = nullptr;
    Emit([&](NetListener& l) { l.OnPlayerLeftRoom(player); });
}

void NetClient::Handle(msg::PlayerProperties& m) {
    NetRoom* target = joiningRoom ? joiningRoom.get() : room.get();
    if (!target) return;
    auto player = target->GetPlayer(m.actor);
    if (!player) return;
    // Merged before the callback, so listeners see the new values in the player and just the
    // changed keys in `m.changed`.
    MergeProperties(player->properties, m.changed);
    if (target == room.get())
        Emit([&](NetListener& l) { l.OnPlayerPropertiesUpdate(player, m.changed); });
}

void NetClient::Handle(msg::RoomProperties& m) {
    NetRoom* target = joiningRoom ? joiningRoom.get() : room.get();
    if (!target) return;
    MergeProperties(target->options.customProperties, m.changed);
    if (target == room.get()) Emit([&](NetListener& l) { l.OnRoomPropertiesUpdate(m.changed); });
}

void NetClient::Handle(msg::ObjectCreated& m) {
    if (!joiningRoom && !room) return;
    NetObject o;
    o.id = m.id;
    // The owner is the high half of the id: 0x0000000300000001 belongs to actor 3.
    o.owner = ObjectOwner(m.id);
    o.prefab = std::move(m.prefab);
    o.position = m.position;
    o.rotation = m.rotation;
    o.group = m.group;
    o.isMine = o.owner == localPlayer->actorNumber;
    // An empty state means that none has been written yet; the first one to arrive is then
    // accepted whatever its sequence number.
    o.hasState = !m.latestState.empty();
    o.lastSeq = m.latestSeq;
    o.latestState = std::move(m.latestState);
    objects[o.id] = o;
    if (joiningRoom) {
        joiningObjects.push_back(o.id);
        return;
    }
    Emit([&](NetListener& l) { l.OnObjectCreated(o); });
}

void NetClient::Handle(msg::ObjectRemoved& m) {
    auto it = objects.find(m.id);
    if (it == objects.end()) return;
    // Moved out before the erase, so listeners get the full object after it has left the table.
    NetObject removed = std::move(it->second);
    objects.erase(it);
    writers.erase(m.id);
    // Otherwise RoomReady would find no object for this id and stop announcing the ones after it.
    std::erase(joiningObjects, m.id);
    if (room) Emit([&](NetListener& l) { l.OnObjectRemoved(removed); });
}

void NetClient::Handle(msg::ServerStates& m) {
    stats.statePacketsReceived++;
    if (settings.alignSends && state == ClientState::IN_ROOM && peer) {
        // A batch left the server at the room's tick, half a round trip ago; the next tick is
        // one interval after that one. Aim the next send so it lands `margin` before a tick
        // even when it goes out as late as recent ones did, and never closer than half an
        // interval to the last send, so the rate stays what it is.
        double interval = 1.0 / std::max(0.1f, settings.sendRate);
        // A full round trip is subtracted: half for the time this batch took to arrive, half for
        // the time our send needs to get back.
        double lead = settings.sendMarginMs / 1000.0 + peer->roundTripTime / 1000.0 + sendLateness;
        // At rate 20 with a 5 ms margin, a 40 ms round trip and no lateness, the target is 50 - 45
        // = 5 ms from now. If the last send was 10 ms ago, the earliest allowed is 15 ms from now,
        // so the first loop moves it to 55 ms. The loops leave it between half and one and a half
        // intervals after the last send.
        double target = Now() + interval - lead;
        while (target < lastSend + interval / 2) target += interval;
        while (target - interval >= lastSend + interval / 2) target -= interval;
        nextSend = target;
    }
    for (const auto& e : m.entries) {
        auto it = objects.find(e.id);
        if (it == objects.end() || it->second.isMine) continue;
        NetObject& o = it->second;
        // Drops duplicates and late arrivals. The comparison survives wrapping: after 0xFFFFFFFF,
        // sequence 0 is one ahead and is accepted.
        if (o.hasState && !SeqNewer(e.seq, o.lastSeq)) {
            stats.statesStale++;
            continue;
        }
        stats.statesReceived++;
        o.hasState = true;
        o.lastSeq = e.seq;
        // Stored during a join too; RoomReady then delivers just the latest state of each object.
        o.latestState.assign(e.data.begin(), e.data.end());
        if (room) {
            Emit([&](NetListener& l) { l.OnStateReceived(o, e.data); });
            // A callback may have left the room or disconnected.
            if (state != ClientState::IN_ROOM) return;
        }
    }
}

void NetClient::Handle(msg::LeftRoom&) {
    if (state != ClientState::LEAVING && state != ClientState::IN_ROOM) return;
    std::vector<NetObject> removed;
    // Copied before ClearRoom, so the removals can be announced once the client is already back in
    // the lobby state.
    for (auto& [id, o] : objects) removed.push_back(o);
    ClearRoom();
    localPlayer->actorNumber = 0;
    state = ClientState::CONNECTED_TO_MASTER;
    Log::Info("Network: left the room");
    for (const auto& o : removed) {
        if (!o.isMine) Emit([&](NetListener& l) { l.OnObjectRemoved(o); });
    }
    Emit([](NetListener& l) { l.OnLeftRoom(); });
    // A listener may have started a join or disconnected in the callbacks above; the lobby is
    // announced only if the client is still there.
    if (state == ClientState::CONNECTED_TO_MASTER)
        Emit([](NetListener& l) { l.OnConnectedToMaster(); });
}

void NetClient::Handle(msg::RoomList& m) {
    Emit([&](NetListener& l) { l.OnRoomListPage(m); });
}

void NetClient::Handle(msg::PlayerRenamed& m) {
    if (!room) return;
    // No callback for a rename; whoever holds the shared player sees the new name.
    if (auto p = room->GetPlayer(m.actor)) p->name = m.name;
}

}  // namespace vorn
