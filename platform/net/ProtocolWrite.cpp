/*
 * Turns client and server messages into bytes: one type byte, then the fields in a fixed order
 * without names, so a reader has to take them in exactly the order written here. Encode wraps the
 * caller's vector in a ByteWriter, and std::visit picks the ClientWriter or ServerWriter overload
 * for the message held; the shared helpers write the parts that several messages have in common.
 * Batches of object states have a second route, BeginStates, AppendState and FinishStates in that
 * order, which builds a batch piece by piece without first collecting StateEntry values.
 */
#include <cmath>

#include "platform/net/ByteWriter.h"
#include "platform/net/Protocol.h"

// Writing messages; reading them back is in ProtocolRead.cpp.
namespace vorn {

namespace {

using msg::Type;

// Each entry goes out as key, type tag, value. The tag has to come before the value because the
// values differ in width, and a reader can't find the start of the next entry without knowing
// which one it has. An INT of 7 under the key "hp", for example, is Str8("hp"), the INT tag, then
// I32(7).
void WriteProperties(ByteWriter& w, const Properties& props) {
    w.U16(static_cast<uint16_t>(props.size()));
    for (const auto& [key, value] : props) {
        w.Str8(key);
        w.U8(static_cast<uint8_t>(TypeOf(value)));
        switch (TypeOf(value)) {
            // A null property is written as its key and tag with no value bytes. It still counts
            // in the size above, so an update can carry the key of a property that is to be
            // removed.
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

void WriteOptions(ByteWriter& w, const RoomOptions& o) {
    w.U8(o.maxPlayers);
    // Two flags share one byte: bit 0 is visible and bit 1 is open. A visible but closed room
    // gives 1, a hidden open one 2, and a room that is both gives 3.
    w.U8((o.isVisible ? 1 : 0) | (o.isOpen ? 2 : 0));
    WriteProperties(w, o.customProperties);
    w.U8(static_cast<uint8_t>(o.lobbyProperties.size()));
    // Only names are written here; the values of these properties travel in customProperties just
    // before.
    for (const auto& key : o.lobbyProperties) w.Str8(key);
}

void WritePose(ByteWriter& w, const Vec3& p, const Quat& q) {
    w.F32(p.x), w.F32(p.y), w.F32(p.z);
    w.F32(q.x), w.F32(q.y), w.F32(q.z), w.F32(q.w);
}

// Shared by JoinRandomRoom and JoinRandomOrCreate, so a change to this layout changes both
// messages. The lobby is part of it, which is why JoinRandomOrCreate adds the room options but no
// second lobby.
void WriteJoinRandom(ByteWriter& w, const msg::JoinRandomRoom& m) {
    WriteLobby(w, m.lobby);
    WriteProperties(w, m.expected);
    w.U8(m.expectedMaxPlayers);
    w.U8(static_cast<uint8_t>(m.mode));
}

// Writes a whole batch whose entries are already collected. BeginStates, AppendState and
// FinishStates produce the same layout (type, 16-bit count, then id, seq and data per entry), so
// the two must be changed together.
void WriteStates(ByteWriter& w, Type type, const std::vector<StateEntry>& entries) {
    w.U8(static_cast<uint8_t>(type));
    w.U16(static_cast<uint16_t>(entries.size()));
    for (const auto& e : entries) {
        w.U64(e.id);
        w.U32(e.seq);
        w.Bytes16(e.data);
    }
}

// Has one overload per client message; std::visit doesn't compile if an alternative of
// ClientMessage has none that accepts it. Each overload writes its type byte first, since that
// byte tells the reader which fields follow.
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
        w.U32(m.start);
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
        // The length is masked the same way the cast above narrows the count, so the count and the
        // bytes after it agree: 3 groups give count 3 and 3 bytes, 256 give count 0 and no bytes.
        // Without the mask, a longer list would leave surplus bytes to be read as the next field.
        w.Raw(m.add.data(), m.add.size() & 0xFF);
        w.U8(static_cast<uint8_t>(m.remove.size()));
        w.Raw(m.remove.data(), m.remove.size() & 0xFF);
    }
    void operator()(const msg::ClientStates& m) { WriteStates(w, Type::CLIENT_STATES, m.entries); }
};

// The server-side counterpart of ClientWriter, following the same rule of type byte first.
// Messages without fields, such as RoomReady and LeftRoom, consist of that byte alone.
struct ServerWriter {
    ByteWriter& w;
    void operator()(const msg::Welcome& m) {
        w.U8(uint8_t(Type::WELCOME));
        w.U16(m.protocol);
        w.Str8(m.serverName);
    }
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
        w.U32(m.start);
        w.U32(m.total);
        w.U16(static_cast<uint16_t>(m.rooms.size()));
        for (const auto& r : m.rooms) {
            w.Str8(r.name);
            w.U32(r.playerCount);
            w.U8(r.maxPlayers);
            w.U8(r.isOpen ? 1 : 0);
            // Unlike the lobbyProperties of RoomOptions, which is a list of names, this one holds
            // keys with their values, so a list entry can be read without the room's full
            // properties.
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
        // The cause takes 32 bits here, while operations are written in 8 and error codes in 16.
        w.U32(uint32_t(m.cause));
        w.Str8(m.reason);
    }
};

}  // namespace

// Appends to out and doesn't clear it, so a caller reusing a buffer has to empty it first unless
// it wants several messages in a row.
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

// Starts a batch with the type byte and two zero bytes that hold the place of the count, which
// isn't known yet. The caller has to remember the size of out before this call, because
// FinishStates needs it as start.
void Protocol::BeginStates(std::vector<uint8_t>& out, msg::Type type) {
    out.push_back(static_cast<uint8_t>(type));
    out.push_back(0);
    out.push_back(0);
}

// Adds one entry at the end of out. The entries aren't counted here; the caller keeps the number
// and passes it to FinishStates.
void Protocol::AppendState(std::vector<uint8_t>& out, ObjectId id, uint32_t seq,
                           std::span<const uint8_t> data) {
    ByteWriter w(out);
    w.U64(id);
    w.U32(seq);
    w.Bytes16(data);
}

void Protocol::FinishStates(std::vector<uint8_t>& out, size_t start, uint16_t count) {
    ByteWriter w(out);
    // The count sits one byte past start, after the type byte. For a batch begun when out held 10
    // bytes, start is 10, the type is at 10 and the count fills 11 and 12.
    w.PatchU16(start + 1, count);
}

}  // namespace vorn
