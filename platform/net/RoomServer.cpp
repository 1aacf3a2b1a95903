/*
 * Runs the server's side of each connection: it admits or turns away peers, holds them to rate and
 * size limits, and passes their decoded messages to the matching Handle. OnConnect creates a
 * session, OnReceive takes bytes through the size, rate, decoding and hello checks before a
 * handler runs, and OnDisconnect erases the session. Drop ends a connection but leaves its session
 * in the map until OnDisconnect, whereas Refuse and Fail just send an answer. Sending can itself
 * show that a peer must go; such peers wait in deferredDrops until DropDeferred runs, after the
 * handler has finished.
 */
#include "platform/net/RoomServer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "platform/net/LogText.h"
#include "platform/net/RoomServerState.h"

namespace vorn {

// Refusals are logged for the first few per peer, then only every hundredth, so a misbehaving
// client cannot flood the log.
static constexpr int REFUSALS_LOGGED_IN_FULL = 5;

// A seed of 0 asks for a random one; another value makes the sequence repeatable. The rate is
// raised to at least 1 before dividing, so 20 sends per second give an interval of 0.05 s, while 0
// or 0.5 give 1 s. Both rng and interval read the config member, since cfg has been moved from by
// then, so config has to be declared before them in the class.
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

// Returns -1 for a room that doesn't exist, which keeps it apart from an existing room with 0
// players.
int RoomServer::RoomPlayerCount(const std::string& name) const {
    auto it = rooms.find(name);
    return it == rooms.end() ? -1 : static_cast<int>(it->second->players.size());
}

std::vector<std::string> RoomServer::RoomNames() const {
    std::vector<std::string> names;
    for (const Room* r : roomOrder) names.push_back(r->name);
    return names;
}

// Also finds sessions that were already dropped, because they stay in the map until OnDisconnect;
// callers that mustn't act on those have to check the dropped flag.
RoomServer::Session* RoomServer::Find(PeerId peer) {
    auto it = sessions.find(peer);
    return it == sessions.end() ? nullptr : it->second.get();
}

std::string RoomServer::Describe(const Session& s) const {
    return s.name.empty() ? fmt::format("#{}", s.peer) : fmt::format("#{} '{}'", s.peer, s.name);
}

// ------------------------------------------------------------------ connection

namespace {

// Cuts at the last colon, so "host:7777" gives "host" and earlier colons stay part of the host.
// The result is the key for counting connections per address, where the port would make each
// connection look different.
std::string HostOf(const std::string& address) {
    auto colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

}  // namespace

void RoomServer::OnConnect(PeerId peer, uint32_t connectData, std::string address, double now) {
    lastNow = now;
    auto session = std::make_unique<Session>();
    session->peer = peer;
    session->host = HostOf(address);
    session->address = std::move(address);
    session->connectedAt = now;
    session->messageTokens = config.limits.messageBurst;
    session->byteTokens = config.limits.byteBurst;
    session->lastRefill = now;
    session->listTokens = config.limits.listByteBurst;
    session->lastListRefill = now;
    session->groups.set(0);
    // The reference stays good after the move below, because moving the unique_ptr doesn't move
    // the Session it owns.
    Session& s = *session;
    sessions[peer] = std::move(session);
    // The session is stored and counted before the checks, so Drop and the later OnDisconnect can
    // undo the counts in the same way for admitted and rejected peers. The counts therefore
    // include this peer, and the limits compare with >: with maxSessions at 100, the 100th is let
    // in and the 101st is dropped.
    size_t fromHost = ++sessionsPerAddress[s.host];
    liveSessions++;
    const ServerLimits& l = config.limits;
    if (connectData != (net::CONNECT_MAGIC | net::PROTOCOL_VERSION)) {
        Drop(s, DisconnectCause::PROTOCOL_MISMATCH,
             fmt::format("connect data {:#x} is not protocol {}", connectData,
                         net::PROTOCOL_VERSION));
    } else if (liveSessions > l.maxSessions) {
        stats.fullRefusals++;
        Drop(s, DisconnectCause::SERVER_FULL,
             fmt::format("server is full ({} players)", l.maxSessions));
    } else if (fromHost > l.maxSessionsPerAddress) {
        stats.fullRefusals++;
        Drop(s, DisconnectCause::SERVER_FULL,
             fmt::format("more than {} connections from {}", l.maxSessionsPerAddress, s.host));
    } else {
        awaitingHello.push_back(peer);
    }
}

void RoomServer::OnDisconnect(PeerId peer, bool timedOut) {
    Session* s = Find(peer);
    if (!s) return;
    // For a dropped session, Drop or DisconnectAll has already lowered liveSessions, so doing it
    // again would make the count too small.
    if (!s->dropped) {
        net::LogPeerText(LogLevel::Info, "Player {} disconnected{}", Describe(*s),
                         timedOut ? " (timed out)" : "");
        liveSessions--;
    }
    // Has to come before the erase below, which destroys the session. It is also reached by
    // sessions that never joined a room or were taken out of it by Drop.
    LeaveCurrentRoom(*s);
    auto it = sessionsPerAddress.find(s->host);
    // The per-address count falls here and not in Drop, so a dropped peer counts against its
    // address until the transport reports it gone. Erasing at zero keeps the map from growing with
    // each address ever seen.
    if (it != sessionsPerAddress.end() && --it->second == 0) sessionsPerAddress.erase(it);
    if (current == s) current = nullptr;
    sessions.erase(peer);
}

void RoomServer::DropPeer(PeerId peer, DisconnectCause cause, const std::string& reason, bool now) {
    if (Session* s = Find(peer)) Drop(*s, cause, reason, now);
}

void RoomServer::DisconnectAll(DisconnectCause cause, const std::string& reason) {
    for (auto& [peer, s] : sessions) {
        if (s->dropped) continue;
        // Sent before dropped is set and before the transport is told to disconnect, so the peer
        // can learn the cause. Rooms aren't left here; that happens when OnDisconnect arrives for
        // each peer.
        SendTo(*s, msg::Disconnecting{cause, reason});
        transport.Disconnect(peer, cause);
        s->dropped = true;
        liveSessions--;
    }
}

// Connections that never say hello would keep their slots for good.
void RoomServer::ExpireHellos(double now) {
    while (!awaitingHello.empty()) {
        Session* s = Find(awaitingHello.front());
        if (s && !s->greeted && !s->dropped) {
            // Peers are queued in the order they connected, so once the front one still has time,
            // those behind it do too. With helloSeconds at 5, a peer that connected at 10 is kept
            // at 14.9 and dropped at 15. Entries that are gone, greeted or dropped are simply
            // popped.
            if (now < s->connectedAt + config.limits.helloSeconds) break;
            stats.helloTimeouts++;
            Drop(*s, DisconnectCause::PROTOCOL_VIOLATION,
                 fmt::format("no hello within {:g} s", config.limits.helloSeconds));
        }
        awaitingHello.pop_front();
    }
}

// Keeps one token balance for messages and one for bytes, each refilled by elapsed time and capped
// at its burst. With 10 messages per second, a balance of 0 grows to 5 in half a second, and this
// message leaves 4. A balance of exactly 0 still passes; below that the peer is dropped and false
// tells the caller to stop.
bool RoomServer::CheckRate(Session& s, size_t bytes, double now) {
    const ServerLimits& l = config.limits;
    // A clock that steps back counts as no time passed, so it can't take tokens away.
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

// A reply the peer asked for costs it bytes as if it had sent them, so a small request for a
// large answer cannot be repeated at the message rate.
void RoomServer::ChargeReply(Session& s, size_t bytes) {
    s.byteTokens -= static_cast<double>(bytes);
    // dropLater keeps it to one queued drop per peer, however many replies follow. The drop is
    // deferred because this runs inside SendTo, in the middle of a handler that is still using the
    // session.
    if (s.byteTokens >= 0 || s.dropLater) return;
    s.dropLater = true;
    deferredDrops.push_back({s.peer, DisconnectCause::RATE_LIMITED,
                             fmt::format("more than {:.0f} bytes per second (with replies)",
                                         config.limits.bytesPerSecond),
                             false});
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
    // Runs before decoding, so a peer over its limit costs no decoding work, and malformed
    // messages count against the rate as well.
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
    // Marks whose request is being handled, so that SendTo charges replies to this peer and not
    // messages sent to others meanwhile. It has to be cleared again before the next message or
    // tick.
    current = s;
    std::visit([&](auto& m) { Handle(*s, m); }, decoded.message);
    current = nullptr;
    DropDeferred();
}

// Ends a connection once; repeated calls return at the flag. The flag is set before the farewell
// is sent, which keeps SendTo from charging for that message or queueing another drop. With now
// set, the peer gets no farewell, which suits one whose send queue is already too long.
void RoomServer::Drop(Session& s, DisconnectCause cause, const std::string& reason, bool now) {
    if (s.dropped) return;
    stats.drops++;
    net::LogPeerText(LogLevel::Warning, "Dropping player {} from {}: {} ({})", Describe(s),
                     s.address, reason, DisconnectCauseName(cause));
    s.dropped = true;
    liveSessions--;
    if (now) {
        transport.DisconnectNow(s.peer, cause);
    } else {
        // Cut to 255 bytes, the largest length that fits in 8 bits, as the reason is written with
        // Str8.
        SendTo(s, msg::Disconnecting{cause, reason.substr(0, 255)});
        transport.Disconnect(s.peer, cause);
    }
    LeaveCurrentRoom(s);
}

// A send only notes a peer that must go; the drop waits until the handler or tick that was
// sending is done, since it changes the room being walked.
void RoomServer::NoteBacklog(Session& s) {
    // Shares dropLater with ChargeReply, so whichever limit is passed first gives the reason that
    // is logged.
    if (s.dropLater || s.dropped) return;
    if (transport.QueuedBytes(s.peer) <= config.limits.maxQueuedBytesPerPeer) return;
    s.dropLater = true;
    stats.backlogDrops++;
    deferredDrops.push_back({s.peer, DisconnectCause::LIMIT_EXCEEDED,
                             fmt::format("more than {} bytes waiting to be sent to it",
                                         config.limits.maxQueuedBytesPerPeer),
                             true});
}

void RoomServer::DropDeferred() {
    while (!deferredDrops.empty()) {
        // The entry is moved out and removed before Drop runs, because a drop can send to other
        // peers and add entries to this vector. The loop goes on until none are left, and peers
        // are looked up by id since a session may have gone in the meantime.
        DeferredDrop d = std::move(deferredDrops.back());
        deferredDrops.pop_back();
        if (Session* s = Find(d.peer)) Drop(*s, d.cause, d.reason, d.now);
    }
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

// Unlike Refuse, this neither counts nor logs, so it leaves the refusal statistics alone.
void RoomServer::Fail(Session& s, NetOperation op, ErrorCode code, const std::string& reason) {
    SendTo(s, msg::OperationFailed{op, code, reason.substr(0, 255)});
}

void RoomServer::SendTo(Session& s, const ServerMessage& m) {
    // scratch is shared by all sends and Encode appends, so it must be emptied first, and its
    // contents don't survive another send.
    scratch.clear();
    Protocol::Encode(m, scratch);
    transport.Send(s.peer, scratch, true);
    if (&s == current && !s.dropped) ChargeReply(s, scratch.size());
    // Checked after the send, so the queue size can include the message just sent.
    NoteBacklog(s);
}

// Encodes the message once and sends the same bytes to each player who isn't dropped, leaving out
// except, usually the one who caused it. These sends aren't charged to anyone's byte balance.
void RoomServer::SendToRoom(Room& room, const ServerMessage& m, const Session* except) {
    peerScratch.clear();
    for (Session* p : room.players) {
        if (p != except && !p->dropped) peerScratch.push_back(p->peer);
    }
    if (peerScratch.empty()) return;
    scratch.clear();
    Protocol::Encode(m, scratch);
    transport.SendMany(peerScratch, scratch, true);
    for (Session* p : room.players) {
        if (p != except) NoteBacklog(*p);
    }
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

// Stops at the first broken rule and describes it in why, which is left untouched when the result
// is true. Limits are inclusive: a room with exactly maxRoomPropertyCount entries passes.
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
        // The client's version text is cut to 64 bytes, so a long one can't fill the log or push
        // the server's own version out of the message.
        Drop(s, DisconnectCause::VERSION_MISMATCH,
             fmt::format("game version '{}' is not served here; this server runs '{}'",
                         m.gameVersion.substr(0, 64), config.gameVersion));
        return;
    }
    if (m.playerName.size() > config.limits.maxNameBytes) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, "player name too long");
        return;
    }
    // Set only after all the checks have passed; from here on OnReceive accepts other messages and
    // ExpireHellos leaves the peer alone.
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
    // Actor 0 stands for the sender and is the one form accepted outside a room, so properties can
    // be set before joining. A wrong actor is merely refused, while exceeding a limit below drops
    // the peer.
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
    // Work in proportion to the update, not to what the player already holds: the count and
    // bytes after the merge are worked out key by key before anything changes.
    size_t count = s.properties.size();
    // Relies on propertyBytes being the exact sum over s.properties. From 10 entries and 200
    // bytes, replacing a 20-byte entry with a 35-byte one gives 10 and 215, and a null for it
    // gives 9 and 180. A null for a key the player doesn't hold changes nothing.
    size_t bytes = s.propertyBytes;
    for (const auto& [key, value] : m.properties) {
        auto it = s.properties.find(key);
        if (it != s.properties.end()) {
            bytes -= PropertyByteSize(it->first, it->second);
            count--;
        }
        if (!IsNull(value)) {
            bytes += PropertyByteSize(key, value);
            count++;
        }
    }
    const ServerLimits& l = config.limits;
    if (count > l.maxPlayerPropertyCount || bytes > l.maxPlayerPropertyBytes) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED,
             fmt::format("player properties would hold {} entries, {} bytes (limits {}, {})", count,
                         bytes, l.maxPlayerPropertyCount, l.maxPlayerPropertyBytes));
        return;
    }
    MergeProperties(s.properties, m.properties);
    s.propertyBytes = bytes;
    // Sends just the changed keys, nulls included, and not the merged set. The move empties
    // m.properties, so it has to come after the merge.
    if (s.room) SendToRoom(*s.room, msg::PlayerProperties{s.actor, std::move(m.properties)}, &s);
}

void RoomServer::Handle(Session& s, msg::SetRoomProperties& m) {
    if (!s.room) {
        Refuse(s, NetOperation::SET_ROOM_PROPERTIES, ErrorCode::NOT_IN_ROOM, "not in a room");
        return;
    }
    std::string why;
    // The merge is tried on a copy, so a rejected update leaves the room as it was.
    Properties merged = s.room->options.customProperties;
    MergeProperties(merged, m.properties);
    RoomOptions check;
    check.customProperties = merged;
    // The update's own keys are checked as well as the merged set, because a null entry with an
    // overlong key need not show up after merging.
    if (!CheckKeys(m.properties, why) || !CheckOptions(s, check, why)) {
        Drop(s, DisconnectCause::LIMIT_EXCEEDED, why);
        return;
    }
    s.room->options.customProperties = std::move(merged);
    SendToRoom(*s.room, msg::RoomProperties{std::move(m.properties)}, &s);
}

}  // namespace vorn
