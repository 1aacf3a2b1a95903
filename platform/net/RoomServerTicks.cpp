#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "platform/net/LogText.h"
#include "platform/net/RoomServer.h"
#include "platform/net/RoomServerState.h"

namespace vorn {

// ------------------------------------------------------------------ objects and states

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
    // The sender is left out of the ObjectCreated broadcast, so a refusal also sends ObjectRemoved
    // to tell it that this id does not stand.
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
    // Refused without ObjectRemoved, because the id names a live object of this same player.
    if (room.objects.count(m.id)) {
        Refuse(s, NetOperation::INSTANTIATE, ErrorCode::INVALID_ARGUMENT,
               fmt::format("object {:#x} exists", m.id));
        return;
    }
    size_t owned = std::count_if(room.objects.begin(), room.objects.end(),
                                 [&](const auto& kv) { return kv.second.owner == s.actor; });
    // With the default limit of 64, the 65th object is the first refused.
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
    // objects and objectOrder must list the same ids: joining, leaving and snapshots look up each
    // ordered id with at(), which throws if it is absent.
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
    // Removal runs first, so a group in both lists ends up joined and gets a fresh snapshot. Group
    // 0 cannot be left.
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
        NetObj* found = s.streamed && s.streamedId == e.id ? s.streamed : nullptr;
        if (!found) {
            auto it = room.objects.find(e.id);
            if (it == room.objects.end()) continue;  // destroyed while the state was in flight
            if (it->second.owner != s.actor) {
                Refuse(s, NetOperation::WRITE_STATE, ErrorCode::NOT_YOUR_OBJECT,
                       fmt::format("object {:#x} belongs to actor {}", e.id, it->second.owner));
                continue;
            }
            found = &it->second;
            s.streamedId = e.id;
            s.streamed = found;
        }
        NetObj& obj = *found;
        if (obj.hasLatest && !SeqNewer(e.seq, obj.latestSeq)) continue;  // stale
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
    // No backlog check here: states are unreliable and leave at the next flush, and every
    // reliable send (SendTo, SendToRoom) checks its receiver's backlog already.
    room.pending.clear();
    room.pendingBytes.clear();
    for (auto& [id, o] : room.objects) o.pendingCount = 0;
}

// Rounds up to the next step, so 12.134 becomes 12.14 at a step of 0.010. A step of zero or less
// turns the grid off.
double RoomServer::OnGrid(double t) const {
    double step = config.tickStepSeconds;
    return step > 0 ? std::ceil(t / step) * step : t;
}

double RoomServer::Update(double now) {
    lastNow = now;
    ExpireHellos(now);
    double next = 1.0;
    lastTickDue = -1;
    if (!awaitingHello.empty()) {
        if (const Session* s = Find(awaitingHello.front()))
            next = std::min(next, s->connectedAt + config.limits.helloSeconds - now);
    }
    for (Room* room : roomOrder) {
        if (now >= room->nextTick) {
            if (lastTickDue < 0 || room->nextTick < lastTickDue) lastTickDue = room->nextTick;
            FlushRoom(*room);
            // Re-snapped every time so rounding never drifts a room off the grid.
            room->nextTick = OnGrid(room->nextTick + interval - config.tickStepSeconds / 2);
            if (room->nextTick <= now) room->nextTick = OnGrid(now + interval);
        }
        next = std::min(next, room->nextTick - now);
    }
    DropDeferred();
    return std::max(0.0, next);
}

}  // namespace vorn
