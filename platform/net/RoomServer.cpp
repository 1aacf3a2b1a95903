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

}  // namespace vorn
