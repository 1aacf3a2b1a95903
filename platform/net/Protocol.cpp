/*
 * Turns message structs into bytes for the wire and bytes back into structs. Encoding visits the
 * variant, and the overload for the struct it holds writes a type byte and then the fields, with
 * helpers for shared parts. Decoding reads the type byte, lets a switch pick the matching reader,
 * and accepts the result if no read failed, no rule was broken and no byte is left over. State
 * batches can be built straight into a buffer, in the order BeginStates, AppendState once per
 * entry, FinishStates. Fields are told apart by position, so write and read order must agree.
 */
#include "platform/net/Protocol.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"

namespace vorn {

namespace {

using msg::Type;

// ---------------------------------------------------------------- writing

void WriteProperties(ByteWriter& w, const Properties& props) {
    // Each entry is the key with a length byte, a type tag, then the value: an INT under the key
    // "hp" takes 1 + 2 + 1 + 4 = 8 bytes. ReadProperties does not depend on the order of entries,
    // so the container's own order goes out as it is.
    w.U16(static_cast<uint16_t>(props.size()));
    for (const auto& [key, value] : props) {
        w.Str8(key);
        // ReadProperties chooses how to read the value from this tag alone, so each branch below
        // must write what the branch for the same PropertyType reads. std::get throws if TypeOf
        // names an alternative other than the one held.
        w.U8(static_cast<uint8_t>(TypeOf(value)));
        switch (TypeOf(value)) {
            // The entry ends at its tag; the key is still sent, with no value bytes after it.
            case PropertyType::NONE:
                break;
            case PropertyType::BOOL:
                w.U8(std::get<bool>(value) ? 1 : 0);
                break;
            case PropertyType::INT:
                w.I32(std::get<int32_t>(value));
                break;
            case PropertyType::LONG:
                w.I64(std::get<int64_t>(value));
                break;
            case PropertyType::FLOAT:
                w.F32(std::get<float>(value));
                break;
            case PropertyType::DOUBLE:
                w.F64(std::get<double>(value));
                break;
            case PropertyType::STRING:
                w.Str32(std::get<std::string>(value));
                break;
        }
    }
}

void WriteLobby(ByteWriter& w, const LobbyDescriptor& lobby) {
    w.Str8(lobby.name);
    w.U8(static_cast<uint8_t>(lobby.kind));
}

// CREATE_ROOM, JOIN_RANDOM_OR_CREATE and ROOM_JOINED all carry this block, so a change here alters
// three messages and needs the same change in ReadOptions.
void WriteOptions(ByteWriter& w, const RoomOptions& o) {
    w.U8(o.maxPlayers);
    // Bit 0 is visible and bit 1 is open: a hidden room that accepts joins gives 2, a visible
    // closed one 1, and both together 3. ReadOptions refuses a byte with any other bit set.
    w.U8((o.isVisible ? 1 : 0) | (o.isOpen ? 2 : 0));
    WriteProperties(w, o.customProperties);
    w.U8(static_cast<uint8_t>(o.lobbyProperties.size()));
    for (const auto& key : o.lobbyProperties) w.Str8(key);
}

void WritePose(ByteWriter& w, const Vec3& p, const Quat& q) {
    // Comma expressions run left to right, which fixes the wire order: seven floats, 28 bytes.
    // Nothing is checked on this side, but ReadPose refuses the whole message if one of them is
    // NaN or infinite.
    w.F32(p.x), w.F32(p.y), w.F32(p.z);
    w.F32(q.x), w.F32(q.y), w.F32(q.z), w.F32(q.w);
}

// Leaves out the type byte, because JOIN_RANDOM_OR_CREATE puts its own type in front of the same
// fields.
void WriteJoinRandom(ByteWriter& w, const msg::JoinRandomRoom& m) {
    WriteLobby(w, m.lobby);
    WriteProperties(w, m.expected);
    w.U8(m.expectedMaxPlayers);
    w.U8(static_cast<uint8_t>(m.mode));
}

// Client and server batches differ only in the type byte, hence the parameter. The bytes are laid
// out as BeginStates, AppendState and FinishStates lay them out: two entries with 10 bytes of data
// each take 3 + 2 * (14 + 10) = 51 bytes.
void WriteStates(ByteWriter& w, Type type, const std::vector<StateEntry>& entries) {
    w.U8(static_cast<uint8_t>(type));
    w.U16(static_cast<uint16_t>(entries.size()));
    for (const auto& e : entries) {
        w.U64(e.id);
        w.U32(e.seq);
        w.Bytes16(e.data);
    }
}

// Visitor with one overload per alternative of ClientMessage; std::visit does not compile if one
// is missing, so a struct added to the variant needs an overload here. The type byte must come
// first, since DecodeWith consumes it before choosing a reader.
struct ClientWriter {
    ByteWriter& w;
    void operator()(const msg::Hello& m) {
        w.U8(uint8_t(Type::HELLO));
        w.U16(m.protocol);
        w.Str8(m.gameVersion);
        w.Str8(m.playerName);
    }
    void operator()(const msg::SetName& m) {
        w.U8(uint8_t(Type::SET_NAME));
        w.Str8(m.name);
    }
    void operator()(const msg::SetPlayerProperties& m) {
        w.U8(uint8_t(Type::SET_PLAYER_PROPERTIES));
        w.U32(m.actor);
        WriteProperties(w, m.properties);
    }
    void operator()(const msg::SetRoomProperties& m) {
        w.U8(uint8_t(Type::SET_ROOM_PROPERTIES));
        WriteProperties(w, m.properties);
    }
    void operator()(const msg::JoinRandomRoom& m) {
        w.U8(uint8_t(Type::JOIN_RANDOM_ROOM));
        WriteJoinRandom(w, m);
    }
    void operator()(const msg::CreateRoom& m) {
        w.U8(uint8_t(Type::CREATE_ROOM));
        WriteLobby(w, m.lobby);
        w.Str8(m.name);
        WriteOptions(w, m.options);
    }
    void operator()(const msg::JoinRoom& m) {
        w.U8(uint8_t(Type::JOIN_ROOM));
        w.Str8(m.name);
    }
    void operator()(const msg::JoinRandomOrCreate& m) {
        w.U8(uint8_t(Type::JOIN_RANDOM_OR_CREATE));
        // The options follow the join fields with no separator. That works because each variable
        // part carries its own length or count, so the reader knows where the join fields end.
        WriteJoinRandom(w, m.join);
        WriteOptions(w, m.options);
    }
    void operator()(const msg::LeaveRoom& m) {
        w.U8(uint8_t(Type::LEAVE_ROOM));
        w.U8(m.becomeInactive ? 1 : 0);
    }
    void operator()(const msg::RoomListRequest& m) {
        w.U8(uint8_t(Type::ROOM_LIST_REQUEST));
        WriteLobby(w, m.lobby);
    }
    void operator()(const msg::Instantiate& m) {
        w.U8(uint8_t(Type::INSTANTIATE));
        w.U64(m.id);
        w.Str8(m.prefab);
        WritePose(w, m.position, m.rotation);
        w.U8(m.group);
    }
    void operator()(const msg::Destroy& m) {
        w.U8(uint8_t(Type::DESTROY));
        w.U64(m.id);
    }
    void operator()(const msg::SetInterestGroups& m) {
        w.U8(uint8_t(Type::SET_INTEREST_GROUPS));
        w.U8(static_cast<uint8_t>(m.add.size()));
        // The count byte holds the size modulo 256, and the mask cuts the raw bytes to the same
        // number. 300 groups give a count of 44 and 44 bytes, so the remove list still starts
        // where the reader expects it; exactly 256 go out as an empty list.
        w.Raw(m.add.data(), m.add.size() & 0xFF);
        w.U8(static_cast<uint8_t>(m.remove.size()));
        w.Raw(m.remove.data(), m.remove.size() & 0xFF);
    }
    void operator()(const msg::ClientStates& m) { WriteStates(w, Type::CLIENT_STATES, m.entries); }
};

// The same scheme for ServerMessage, again one overload per alternative. RoomReady and LeftRoom
// have no fields, so the type byte is their whole message.
struct ServerWriter {
    ByteWriter& w;
    void operator()(const msg::Welcome& m) {
        w.U8(uint8_t(Type::WELCOME));
        w.U16(m.protocol);
        w.Str8(m.serverName);
    }
    // Shares its layout with OperationFailed below, because ReadOp reads both: operation in one
    // byte, code in two, then the reason. Changing one overload alone breaks the reading of that
    // message.
    void operator()(const msg::Refused& m) {
        w.U8(uint8_t(Type::REFUSED));
        w.U8(uint8_t(m.op));
        w.U16(uint16_t(m.code));
        w.Str8(m.reason);
    }
    void operator()(const msg::OperationFailed& m) {
        w.U8(uint8_t(Type::OPERATION_FAILED));
        w.U8(uint8_t(m.op));
        w.U16(uint16_t(m.code));
        w.Str8(m.reason);
    }
    void operator()(const msg::RoomJoined& m) {
        w.U8(uint8_t(Type::ROOM_JOINED));
        w.Str8(m.roomName);
        w.U32(m.actor);
        WriteOptions(w, m.options);
    }
    void operator()(const msg::RoomReady&) { w.U8(uint8_t(Type::ROOM_READY)); }
    void operator()(const msg::PlayerEntered& m) {
        w.U8(uint8_t(Type::PLAYER_ENTERED));
        w.U32(m.actor);
        w.Str8(m.name);
        WriteProperties(w, m.properties);
        w.U8(m.existing ? 1 : 0);
    }
    void operator()(const msg::PlayerLeft& m) {
        w.U8(uint8_t(Type::PLAYER_LEFT));
        w.U32(m.actor);
    }
    void operator()(const msg::PlayerProperties& m) {
        w.U8(uint8_t(Type::PLAYER_PROPERTIES));
        w.U32(m.actor);
        WriteProperties(w, m.changed);
    }
    void operator()(const msg::RoomProperties& m) {
        w.U8(uint8_t(Type::ROOM_PROPERTIES));
        WriteProperties(w, m.changed);
    }
    void operator()(const msg::ObjectCreated& m) {
        w.U8(uint8_t(Type::OBJECT_CREATED));
        w.U64(m.id);
        w.Str8(m.prefab);
        WritePose(w, m.position, m.rotation);
        w.U8(m.group);
        w.U32(m.latestSeq);
        // An object with no state yet sends a zero length here and nothing after it, which reads
        // back as an empty vector.
        w.Bytes16(m.latestState);
    }
    void operator()(const msg::ObjectRemoved& m) {
        w.U8(uint8_t(Type::OBJECT_REMOVED));
        w.U64(m.id);
    }
    void operator()(const msg::ServerStates& m) { WriteStates(w, Type::SERVER_STATES, m.entries); }
    void operator()(const msg::LeftRoom&) { w.U8(uint8_t(Type::LEFT_ROOM)); }
    void operator()(const msg::RoomList& m) {
        w.U8(uint8_t(Type::ROOM_LIST));
        w.U16(static_cast<uint16_t>(m.rooms.size()));
        for (const auto& r : m.rooms) {
            w.Str8(r.name);
            w.U32(r.playerCount);
            w.U8(r.maxPlayers);
            w.U8(r.isOpen ? 1 : 0);
            WriteProperties(w, r.lobbyProperties);
        }
    }
    void operator()(const msg::PlayerRenamed& m) {
        w.U8(uint8_t(Type::PLAYER_RENAMED));
        w.U32(m.actor);
        w.Str8(m.name);
    }
    void operator()(const msg::Disconnecting& m) {
        w.U8(uint8_t(Type::DISCONNECTING));
        // Sent as four bytes, where ReadOp's operation takes one and its error code two; the
        // reader turns the number back through DisconnectCauseFromCode.
        w.U32(uint32_t(m.cause));
        w.Str8(m.reason);
    }
};

// ---------------------------------------------------------------- reading

// Collects the first reason a message is rejected; the reader's own failure means "truncated".
struct Check {
    // Refers to the reader that DecodeWith owns, so the helpers and the message cases all advance
    // one shared position.
    ByteReader& r;
    // Stays empty when the bytes merely ran out; DecodeWith uses that to tell truncation from a
    // broken rule.
    std::string error;
    // Marks the reader as failed too, so a later Ok() test is false even where the reason itself
    // is not looked at. It returns false so that a caller can reject and return in one statement.
    // A reason given after the first is dropped.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        r.Fail();
        return false;
    }
    bool Good() const { return r.Ok() && error.empty(); }
};

// Accepts only 0 and 1, so a flag has a single encoding for each value. The what text names the
// flag in the reason: a 2 in PLAYER_ENTERED gives "existing flag 2 is not 0 or 1".
bool ReadBool(Check& c, bool& out, const char* what) {
    uint8_t v = c.r.U8();
    if (v > 1) return c.Fail(fmt::format("{} flag {} is not 0 or 1", what, v));
    out = v == 1;
    return c.r.Ok();
}

// Expects out to be empty, as it is for callers here, which pass a field of a message they have
// just made; a key already present would count as a duplicate. On failure out can hold the entries
// read so far.
bool ReadProperties(Check& c, Properties& out) {
    uint16_t count = c.r.U16();
    // Smallest entry: key length byte, one key byte, type byte.
    if (!c.r.CountFits(count, 3))
        return c.Fail(fmt::format("property count {} exceeds the message", count));
    for (uint16_t i = 0; i < count; ++i) {
        std::string key = c.r.Str8();
        uint8_t type = c.r.U8();
        // Tested before the key and type are judged, so a message cut off here is reported as
        // truncated and not as having an empty key or an unknown type.
        if (!c.r.Ok()) return false;
        if (key.empty()) return c.Fail("empty property key");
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
            default:
                return c.Fail(fmt::format("unknown property type {} for '{}'", type, key));
        }
        // The value reads above are not tested one by one; a failed one is caught here, before the
        // value is stored.
        if (!c.r.Ok()) return false;
        // emplace keeps the existing entry and sets second to false. The key may already have been
        // moved from by then, so the reason does not quote it.
        if (!out.emplace(std::move(key), std::move(value)).second)
            return c.Fail("duplicate property key");
    }
    return c.r.Ok();
}

bool ReadLobby(Check& c, LobbyDescriptor& lobby) {
    lobby.name = c.r.Str8();
    uint8_t kind = c.r.U8();
    if (!c.r.Ok()) return false;
    // Compared while still a plain byte, before the cast. Values from 0 up to this enumerator
    // pass, so a kind added above it is refused until the bound is raised.
    if (kind > uint8_t(LobbyKind::ASYNC_RANDOM_LOBBY))
        return c.Fail(fmt::format("unknown lobby kind {}", kind));
    lobby.kind = static_cast<LobbyKind>(kind);
    return true;
}

bool ReadOptions(Check& c, RoomOptions& o) {
    o.maxPlayers = c.r.U8();
    uint8_t flags = c.r.U8();
    if (!c.r.Ok()) return false;
    // Masking off the two known bits must leave zero: 3 passes, while 5 is binary 101, leaves 4
    // and is refused. A new flag needs a wider mask here as well as a bit in WriteOptions.
    if (flags & ~3u) return c.Fail(fmt::format("unknown room flags {}", flags));
    o.isVisible = flags & 1;
    o.isOpen = flags & 2;
    if (!ReadProperties(c, o.customProperties)) return false;
    uint8_t names = c.r.U8();
    // Counts a length byte and one character as the least a name can take, so 5 names need 10
    // bytes left.
    if (!c.r.CountFits(names, 2)) return c.Fail("lobby property count exceeds the message");
    for (uint8_t i = 0; i < names; ++i) o.lobbyProperties.push_back(c.r.Str8());
    // The loop does not test its reads. It relies on the reader staying failed, so a name cut
    // short shows up here.
    return c.r.Ok();
}

bool ReadPose(Check& c, Vec3& p, Quat& q) {
    p.x = c.r.F32(), p.y = c.r.F32(), p.z = c.r.F32();
    q.x = c.r.F32(), q.y = c.r.F32(), q.z = c.r.F32(), q.w = c.r.F32();
    if (!c.r.Ok()) return false;
    // Being finite is the only condition put on the pose; a quaternion of any length passes.
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
        if (!std::isfinite(v)) return c.Fail("pose is not finite");
    }
    return true;
}

bool ReadJoinRandom(Check& c, msg::JoinRandomRoom& m) {
    if (!ReadLobby(c, m.lobby) || !ReadProperties(c, m.expected)) return false;
    m.expectedMaxPlayers = c.r.U8();
    uint8_t mode = c.r.U8();
    if (!c.r.Ok()) return false;
    if (mode > uint8_t(MatchmakingMode::RANDOM_MATCHING))
        return c.Fail(fmt::format("unknown matching mode {}", mode));
    m.mode = static_cast<MatchmakingMode>(mode);
    return true;
}

bool ReadStates(Check& c, std::vector<StateEntry>& entries) {
    uint16_t count = c.r.U16();
    // Must come before the reserve below: the memory set aside is then limited by the size of the
    // packet and not by the count it claims. 100 entries need at least 1400 bytes left.
    if (!c.r.CountFits(count, Protocol::STATE_ENTRY_HEADER))
        return c.Fail(fmt::format("state count {} exceeds the message", count));
    entries.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        StateEntry e;
        e.id = c.r.U64();
        e.seq = c.r.U32();
        e.data = c.r.Bytes16();
        if (!c.r.Ok()) return false;
        entries.push_back(e);
    }
    return true;
}

// Sets op and code only after both have passed their range checks, while reason is filled in even
// when the call fails.
bool ReadOp(Check& c, NetOperation& op, ErrorCode& code, std::string& reason) {
    uint8_t o = c.r.U8();
    uint16_t e = c.r.U16();
    reason = c.r.Str8();
    if (!c.r.Ok()) return false;
    if (o > uint8_t(NetOperation::SET_NAME)) return c.Fail(fmt::format("unknown operation {}", o));
    if (e > uint16_t(ErrorCode::INVALID_ARGUMENT))
        return c.Fail(fmt::format("unknown error code {}", e));
    op = static_cast<NetOperation>(o);
    code = static_cast<ErrorCode>(e);
    return true;
}

// Starts just after the type byte. Cases that end in a helper can return true at once; those that
// end in plain reads return r.Ok(), the only place such a failure shows. Some, such as HELLO,
// assign out before that test, so a false result can leave a half-read message in it.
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
            // A name cut short is not tested here; the reader stays failed and ReadOptions returns
            // false at its first Ok() test.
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
            out = std::move(m);
            return true;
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
            // Both lists share one layout and add comes first, as in ClientWriter. Adding 1 and 2
            // and removing 3 arrives after the type byte as 2, 1, 2, 1, 3; an empty list is a
            // single 0.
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
        // Server types end up here too, so a 64 sent to the server gives "unknown client message
        // type 64".
        default:
            return c.Fail(fmt::format("unknown client message type {}", uint8_t(type)));
    }
}

// Follows the same pattern as DecodeClientBody: fields are read in the order ServerWriter's
// overloads define, and out counts only when the result is true.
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
            out = msg::RoomReady{};
            return true;
        case Type::PLAYER_ENTERED: {
            msg::PlayerEntered m;
            m.actor = r.U32();
            m.name = r.Str8();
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
            if (!r.Ok()) return false;
            // Copied, because state is a view into the packet. This message owns its state bytes,
            // unlike the entries of a SERVER_STATES batch.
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
            uint16_t count = r.U16();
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
            // No range check here, unlike in ReadOp; the raw number goes to
            // DisconnectCauseFromCode, which decides the cause.
            m.cause = DisconnectCauseFromCode(r.U32());
            m.reason = r.Str8();
            out = std::move(m);
            return r.Ok();
        }
        default:
            return c.Fail(fmt::format("unknown server message type {}", uint8_t(type)));
    }
}

// Runs both directions; body is DecodeClientBody or DecodeServerBody. ok starts out false and is
// set only on the last path, so each early return is a rejection with error filled in.
template <typename M, typename Body>
Decoded<M> DecodeWith(std::span<const uint8_t> bytes, Body body) {
    Decoded<M> result;
    ByteReader reader(bytes);
    Check check{reader, {}};
    if (bytes.empty()) {
        result.error = "empty message";
        return result;
    }
    auto type = static_cast<Type>(reader.U8());
    if (!body(check, type, result.message) || !check.Good()) {
        result.error = check.error.empty()
                           ? fmt::format("message type {} is truncated", uint8_t(type))
                           : check.error;
        return result;
    }
    // A DESTROY message is 1 + 8 = 9 bytes. Given 11, the body succeeds, but 2 bytes are left and
    // the message is refused. For the same reason a field added only to a writer makes the reader
    // reject that message.
    if (!reader.AtEnd()) {
        result.error =
            fmt::format("message type {} has {} trailing bytes", uint8_t(type), reader.Remaining());
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

// The visitor holds a reference to w, which writes into the caller's vector, so a caller can reuse
// one buffer and its capacity.
void Protocol::Encode(const ClientMessage& m, std::vector<uint8_t>& out) {
    ByteWriter w(out);
    std::visit(ClientWriter{w}, m);
}

void Protocol::Encode(const ServerMessage& m, std::vector<uint8_t>& out) {
    ByteWriter w(out);
    std::visit(ServerWriter{w}, m);
}

std::vector<uint8_t> Protocol::Encode(const ClientMessage& m) {
    std::vector<uint8_t> out;
    Encode(m, out);
    return out;
}

std::vector<uint8_t> Protocol::Encode(const ServerMessage& m) {
    std::vector<uint8_t> out;
    Encode(m, out);
    return out;
}

Decoded<ClientMessage> Protocol::DecodeClient(std::span<const uint8_t> bytes) {
    return DecodeWith<ClientMessage>(bytes, DecodeClientBody);
}

Decoded<ServerMessage> Protocol::DecodeServer(std::span<const uint8_t> bytes) {
    return DecodeWith<ServerMessage>(bytes, DecodeServerBody);
}

// The two zeros hold the place of the count, which is known only after the last entry. out may
// already contain other bytes, so the caller notes its size before this call and hands it to
// FinishStates as start.
void Protocol::BeginStates(std::vector<uint8_t>& out, msg::Type type) {
    out.push_back(static_cast<uint8_t>(type));
    out.push_back(0);
    out.push_back(0);
}

void Protocol::AppendState(std::vector<uint8_t>& out, ObjectId id, uint32_t seq,
                           std::span<const uint8_t> data) {
    // A new writer over the same vector has to carry on at its end, where the header and earlier
    // entries already are. The field order must match the loop in ReadStates; an entry with 10
    // bytes of data adds 24.
    ByteWriter w(out);
    w.U64(id);
    w.U32(seq);
    w.Bytes16(data);
}

void Protocol::FinishStates(std::vector<uint8_t>& out, size_t start, uint16_t count) {
    ByteWriter w(out);
    // Skips the type byte: a batch begun at offset 40 has its type at 40 and its count at 41 and
    // 42. The count must equal the number of entries appended. One too few leaves trailing bytes
    // and one too many makes the reader run out, and either way the whole batch is refused.
    w.PatchU16(start + 1, count);
}

}  // namespace vorn
