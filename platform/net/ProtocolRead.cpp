/*
 * Turns the bytes of one message into a ClientMessage or ServerMessage, or into a reason for
 * refusing them. DecodeWith takes the type byte and calls the body for its direction, whose switch
 * builds the matching struct with the help of shared field readers. They all work on one reader
 * held by a Check, so position and failure carry over from call to call and fields have to be read
 * in wire order. A message is accepted when no rule was broken, no read failed and no byte is left
 * over.
 */
#include <fmt/format.h>

#include <cmath>

#include "platform/net/ByteReader.h"
#include "platform/net/Protocol.h"

// Reading messages. Nothing read is trusted: every count and length is checked against what is
// left before anything is allocated for it.
namespace vorn {

namespace {

using msg::Type;

// Collects the first reason a message is rejected; the reader's own failure means "truncated".
struct Check {
    ByteReader& r;
    std::string error;
    // Failing the reader along with storing the reason makes each later Ok() test false, so the
    // callers up the chain stop too. The false result lets them reject in a single return
    // statement.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        r.Fail();
        return false;
    }
    bool Good() const { return r.Ok() && error.empty(); }
};

// Refuses 2 to 255 instead of treating them as true. The what text goes into the reason, so a 7
// for LEAVE_ROOM gives "become-inactive flag 7 is not 0 or 1".
bool ReadBool(Check& c, bool& out, const char* what) {
    uint8_t v = c.r.U8();
    if (v > 1) return c.Fail(fmt::format("{} flag {} is not 0 or 1", what, v));
    out = v == 1;
    return c.r.Ok();
}

// Fills a map the caller has just made; entries already in it would make equal keys look like
// duplicates. A failure part way leaves the earlier entries in out, and the callers then return
// without passing their message on.
bool ReadProperties(Check& c, Properties& out) {
    uint16_t count = c.r.U16();
    // Smallest entry: key length byte, one key byte, type byte.
    if (!c.r.CountFits(count, 3))
        return c.Fail(fmt::format("property count {} exceeds the message", count));
    for (uint16_t i = 0; i < count; ++i) {
        std::string key = c.r.Str8();
        uint8_t type = c.r.U8();
        if (!c.r.Ok()) return false;
        if (key.empty()) return c.Fail("empty property key");
        // Made anew for each entry, so a NONE entry, which assigns nothing, stores a default value
        // and not the one before it.
        PropertyValue value;
        switch (static_cast<PropertyType>(type)) {
            case PropertyType::NONE:
                break;
            case PropertyType::BOOL: {
                bool b = false;
                if (!ReadBool(c, b, "property")) return false;
                value = b;
                break;
            }
            case PropertyType::INT:
                value = c.r.I32();
                break;
            case PropertyType::LONG:
                value = c.r.I64();
                break;
            case PropertyType::FLOAT:
                value = c.r.F32();
                break;
            case PropertyType::DOUBLE:
                value = c.r.F64();
                break;
            case PropertyType::STRING:
                value = c.r.Str32(c.r.Remaining());
                break;
            // An unknown type cannot be skipped, since nothing says how long its value is, so the
            // whole message is refused.
            default:
                return c.Fail(fmt::format("unknown property type {} for '{}'", type, key));
        }
        if (!c.r.Ok()) return false;
        // Duplicates are refused instead of letting the first or last one win. The key may have
        // been moved from when emplace fails, so it is left out of the reason.
        if (!out.emplace(std::move(key), std::move(value)).second)
            return c.Fail("duplicate property key");
    }
    return c.r.Ok();
}

bool ReadLobby(Check& c, LobbyDescriptor& lobby) {
    lobby.name = c.r.Str8();
    uint8_t kind = c.r.U8();
    // Comes before the range check so that a truncated lobby is not blamed on its kind.
    if (!c.r.Ok()) return false;
    if (kind > uint8_t(LobbyKind::ASYNC_RANDOM_LOBBY))
        return c.Fail(fmt::format("unknown lobby kind {}", kind));
    lobby.kind = static_cast<LobbyKind>(kind);
    return true;
}

bool ReadOptions(Check& c, RoomOptions& o) {
    o.maxPlayers = c.r.U8();
    uint8_t flags = c.r.U8();
    if (!c.r.Ok()) return false;
    // Only bits 0 and 1 are known. 2 means hidden but open; 4 survives the mask and is refused.
    if (flags & ~3u) return c.Fail(fmt::format("unknown room flags {}", flags));
    o.isVisible = flags & 1;
    o.isOpen = flags & 2;
    if (!ReadProperties(c, o.customProperties)) return false;
    uint8_t names = c.r.U8();
    if (!c.r.CountFits(names, 2)) return c.Fail("lobby property count exceeds the message");
    // names is at most 255 and i stops when it reaches it, so the one-byte counter does not wrap.
    // Failed reads are picked up by the Ok() test after the loop.
    for (uint8_t i = 0; i < names; ++i) o.lobbyProperties.push_back(c.r.Str8());
    return c.r.Ok();
}

bool ReadPose(Check& c, Vec3& p, Quat& q) {
    p.x = c.r.F32(), p.y = c.r.F32(), p.z = c.r.F32();
    q.x = c.r.F32(), q.y = c.r.F32(), q.z = c.r.F32(), q.w = c.r.F32();
    if (!c.r.Ok()) return false;
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
        // One NaN or infinity in the position or rotation rejects the whole message, so code that
        // receives a pose need not test for them.
        if (!std::isfinite(v)) return c.Fail("pose is not finite");
    }
    return true;
}

bool ReadJoinRandom(Check& c, msg::JoinRandomRoom& m) {
    if (!ReadLobby(c, m.lobby) || !ReadProperties(c, m.expected)) return false;
    m.expectedMaxPlayers = c.r.U8();
    uint8_t mode = c.r.U8();
    if (!c.r.Ok()) return false;
    // The highest accepted mode; one added above it needs this bound raised before messages using
    // it can be read.
    if (mode > uint8_t(MatchmakingMode::RANDOM_MATCHING))
        return c.Fail(fmt::format("unknown matching mode {}", mode));
    m.mode = static_cast<MatchmakingMode>(mode);
    return true;
}

bool ReadStates(Check& c, std::vector<StateEntry>& entries) {
    uint16_t count = c.r.U16();
    // 14 bytes is the size of an entry with no data, so a count of 3 with 40 bytes left fails
    // here, before the reserve. A count of 0 is accepted and gives an empty batch.
    if (!c.r.CountFits(count, Protocol::STATE_ENTRY_HEADER))
        return c.Fail(fmt::format("state count {} exceeds the message", count));
    entries.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        StateEntry e;
        e.id = c.r.U64();
        e.seq = c.r.U32();
        // Stores a view and copies nothing, so the entries are usable only as long as the packet's
        // bytes are.
        e.data = c.r.Bytes16();
        if (!c.r.Ok()) return false;
        entries.push_back(e);
    }
    return true;
}

bool ReadOp(Check& c, NetOperation& op, ErrorCode& code, std::string& reason) {
    uint8_t o = c.r.U8();
    uint16_t e = c.r.U16();
    reason = c.r.Str8();
    if (!c.r.Ok()) return false;
    // Both numbers are checked before either is cast, and the operation goes first, so it is the
    // one named when both are out of range.
    if (o > uint8_t(NetOperation::SET_NAME)) return c.Fail(fmt::format("unknown operation {}", o));
    if (e > uint16_t(ErrorCode::INVALID_ARGUMENT))
        return c.Fail(fmt::format("unknown error code {}", e));
    op = static_cast<NetOperation>(o);
    code = static_cast<ErrorCode>(e);
    return true;
}

// A false result means out must not be used: cases such as HELLO and INSTANTIATE assign it before
// their last Ok() test. Cases that end in a helper have had that test done for them and return
// true.
bool DecodeClientBody(Check& c, Type type, ClientMessage& out) {
    ByteReader& r = c.r;
    switch (type) {
        case Type::HELLO: {
            msg::Hello m;
            m.protocol = r.U16();
            m.gameVersion = r.Str8();
            m.playerName = r.Str8();
            out = std::move(m);
            return r.Ok();
        }
        case Type::SET_NAME: {
            out = msg::SetName{r.Str8()};
            return r.Ok();
        }
        case Type::SET_PLAYER_PROPERTIES: {
            msg::SetPlayerProperties m;
            m.actor = r.U32();
            if (!ReadProperties(c, m.properties)) return false;
            out = std::move(m);
            return true;
        }
        case Type::SET_ROOM_PROPERTIES: {
            msg::SetRoomProperties m;
            if (!ReadProperties(c, m.properties)) return false;
            out = std::move(m);
            return true;
        }
        case Type::JOIN_RANDOM_ROOM: {
            msg::JoinRandomRoom m;
            if (!ReadJoinRandom(c, m)) return false;
            out = std::move(m);
            return true;
        }
        case Type::CREATE_ROOM: {
            msg::CreateRoom m;
            if (!ReadLobby(c, m.lobby)) return false;
            m.name = r.Str8();
            if (!ReadOptions(c, m.options)) return false;
            out = std::move(m);
            return true;
        }
        case Type::JOIN_ROOM: {
            out = msg::JoinRoom{r.Str8()};
            return r.Ok();
        }
        case Type::JOIN_RANDOM_OR_CREATE: {
            msg::JoinRandomOrCreate m;
            if (!ReadJoinRandom(c, m.join) || !ReadOptions(c, m.options)) return false;
            out = std::move(m);
            return true;
        }
        case Type::LEAVE_ROOM: {
            msg::LeaveRoom m;
            if (!ReadBool(c, m.becomeInactive, "become-inactive")) return false;
            out = m;
            return true;
        }
        case Type::ROOM_LIST_REQUEST: {
            msg::RoomListRequest m;
            if (!ReadLobby(c, m.lobby)) return false;
            m.start = r.U32();
            out = std::move(m);
            return r.Ok();
        }
        case Type::INSTANTIATE: {
            msg::Instantiate m;
            m.id = r.U64();
            m.prefab = r.Str8();
            if (!ReadPose(c, m.position, m.rotation)) return false;
            m.group = r.U8();
            out = std::move(m);
            return r.Ok();
        }
        case Type::DESTROY: {
            out = msg::Destroy{r.U64()};
            return r.Ok();
        }
        case Type::SET_INTEREST_GROUPS: {
            msg::SetInterestGroups m;
            // Walks the two lists in wire order, add and then remove, each with its own count
            // byte. The count is tested against the bytes left before its list is filled.
            for (auto* list : {&m.add, &m.remove}) {
                uint8_t n = r.U8();
                if (!r.CountFits(n, 1)) return c.Fail("interest group count exceeds the message");
                for (uint8_t i = 0; i < n; ++i) list->push_back(r.U8());
            }
            out = std::move(m);
            return r.Ok();
        }
        case Type::CLIENT_STATES: {
            msg::ClientStates m;
            if (!ReadStates(c, m.entries)) return false;
            out = std::move(m);
            return true;
        }
        default:
            return c.Fail(fmt::format("unknown client message type {}", uint8_t(type)));
    }
}

// Works like DecodeClientBody for the server's types; a client type such as 1 falls through to the
// default case and is refused.
bool DecodeServerBody(Check& c, Type type, ServerMessage& out) {
    ByteReader& r = c.r;
    switch (type) {
        case Type::WELCOME: {
            msg::Welcome m;
            m.protocol = r.U16();
            m.serverName = r.Str8();
            out = std::move(m);
            return r.Ok();
        }
        case Type::REFUSED: {
            msg::Refused m;
            if (!ReadOp(c, m.op, m.code, m.reason)) return false;
            out = std::move(m);
            return true;
        }
        case Type::OPERATION_FAILED: {
            msg::OperationFailed m;
            if (!ReadOp(c, m.op, m.code, m.reason)) return false;
            out = std::move(m);
            return true;
        }
        case Type::ROOM_JOINED: {
            msg::RoomJoined m;
            m.roomName = r.Str8();
            m.actor = r.U32();
            if (!ReadOptions(c, m.options)) return false;
            out = std::move(m);
            return true;
        }
        case Type::ROOM_READY:
            // Nothing to read: the type byte is the whole message, and DecodeWith refuses anything
            // that follows it.
            out = msg::RoomReady{};
            return true;
        case Type::PLAYER_ENTERED: {
            msg::PlayerEntered m;
            m.actor = r.U32();
            m.name = r.Str8();
            // The || fixes the order, properties and then the flag, and skips the flag once the
            // properties have failed.
            if (!ReadProperties(c, m.properties) || !ReadBool(c, m.existing, "existing"))
                return false;
            out = std::move(m);
            return true;
        }
        case Type::PLAYER_LEFT:
            out = msg::PlayerLeft{r.U32()};
            return r.Ok();
        case Type::PLAYER_PROPERTIES: {
            msg::PlayerProperties m;
            m.actor = r.U32();
            if (!ReadProperties(c, m.changed)) return false;
            out = std::move(m);
            return true;
        }
        case Type::ROOM_PROPERTIES: {
            msg::RoomProperties m;
            if (!ReadProperties(c, m.changed)) return false;
            out = std::move(m);
            return true;
        }
        case Type::OBJECT_CREATED: {
            msg::ObjectCreated m;
            m.id = r.U64();
            m.prefab = r.Str8();
            if (!ReadPose(c, m.position, m.rotation)) return false;
            m.group = r.U8();
            m.latestSeq = r.U32();
            auto state = r.Bytes16();
            // Stops before the copy below if the sequence number or state was cut short. The copy
            // is needed because state only views the packet, while latestState owns its bytes.
            if (!r.Ok()) return false;
            m.latestState.assign(state.begin(), state.end());
            out = std::move(m);
            return true;
        }
        case Type::OBJECT_REMOVED:
            out = msg::ObjectRemoved{r.U64()};
            return r.Ok();
        case Type::SERVER_STATES: {
            msg::ServerStates m;
            if (!ReadStates(c, m.entries)) return false;
            out = std::move(m);
            return true;
        }
        case Type::LEFT_ROOM:
            out = msg::LeftRoom{};
            return true;
        case Type::ROOM_LIST: {
            msg::RoomList m;
            m.start = r.U32();
            m.total = r.U32();
            uint16_t count = r.U16();
            // The smallest room is 9 bytes: an empty name's length byte, player count, maximum,
            // open flag and an empty property count. 3 rooms need at least 27 bytes left.
            if (!r.CountFits(count, 1 + 4 + 1 + 1 + 2))
                return c.Fail("room count exceeds the message");
            for (uint16_t i = 0; i < count; ++i) {
                msg::RoomInfo info;
                info.name = r.Str8();
                info.playerCount = r.U32();
                info.maxPlayers = r.U8();
                if (!ReadBool(c, info.isOpen, "open") || !ReadProperties(c, info.lobbyProperties))
                    return false;
                m.rooms.push_back(std::move(info));
            }
            out = std::move(m);
            return true;
        }
        case Type::PLAYER_RENAMED: {
            msg::PlayerRenamed m;
            m.actor = r.U32();
            m.name = r.Str8();
            out = std::move(m);
            return r.Ok();
        }
        case Type::DISCONNECTING: {
            msg::Disconnecting m;
            m.cause = DisconnectCauseFromCode(r.U32());
            m.reason = r.Str8();
            out = std::move(m);
            return r.Ok();
        }
        default:
            return c.Fail(fmt::format("unknown server message type {}", uint8_t(type)));
    }
}

// Holds the steps common to both directions. Each early return leaves ok false and sets error, so
// a caller can test ok alone before using the message.
template <typename M, typename Body>
Decoded<M> DecodeWith(std::span<const uint8_t> bytes, Body body) {
    Decoded<M> result;
    ByteReader reader(bytes);
    Check check{reader, {}};
    if (bytes.empty()) {
        result.error = "empty message";
        return result;
    }
    // Casting is valid for any byte, as Type has a fixed one-byte underlying type; values without
    // an enumerator reach the default case of the body's switch.
    auto type = static_cast<Type>(reader.U8());
    if (!body(check, type, result.message) || !check.Good()) {
        // A failure with no stored reason can only come from a read past the end, so it is
        // reported as truncation.
        result.error = check.error.empty()
                           ? fmt::format("message type {} is truncated", uint8_t(type))
                           : check.error;
        return result;
    }
    // Refuses a message that is longer than its fields: a PLAYER_LEFT of 1 + 4 = 5 bytes sent as 6
    // gives "message type 70 has 1 trailing bytes".
    if (!reader.AtEnd()) {
        result.error =
            fmt::format("message type {} has {} trailing bytes", uint8_t(type), reader.Remaining());
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

Decoded<ClientMessage> Protocol::DecodeClient(std::span<const uint8_t> bytes) {
    return DecodeWith<ClientMessage>(bytes, DecodeClientBody);
}

Decoded<ServerMessage> Protocol::DecodeServer(std::span<const uint8_t> bytes) {
    return DecodeWith<ServerMessage>(bytes, DecodeServerBody);
}

}  // namespace vorn
