#pragma once
// Shared vocabulary of the room service: ids, channels, causes and result codes.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// Objects are named by their creator: the high half is the owner's actor number, so the server
// can check ownership without a lookup table and ids never collide between players.
using ObjectId = uint64_t;
inline constexpr uint32_t ObjectOwner(ObjectId id) {
    return static_cast<uint32_t>(id >> 32);
}
inline constexpr ObjectId MakeObjectId(uint32_t actor, uint32_t local) {
    return (static_cast<ObjectId>(actor) << 32) | local;
}
// State sequence numbers wrap; a later one is at most half the range ahead.
inline constexpr bool SeqNewer(uint32_t seq, uint32_t than) {
    return static_cast<int32_t>(seq - than) > 0;
}

namespace net {
inline constexpr uint16_t DEFAULT_PORT = 27450;
// Bumped whenever the wire format changes; sent as the connect data and in Hello.
inline constexpr uint16_t PROTOCOL_VERSION = 2;
inline constexpr uint32_t CONNECT_MAGIC = 0x564E0000u;  // "VN" + protocol version
inline constexpr uint8_t CHANNEL_CONTROL = 0;           // reliable, ordered
inline constexpr uint8_t CHANNEL_STATE = 1;             // unreliable, sequenced
inline constexpr uint8_t CHANNEL_COUNT = 2;
inline constexpr float DEFAULT_SEND_RATE = 20.0f;
// State batches stay below one datagram so they are never fragmented (fragments go reliable).
inline constexpr size_t MAX_STATE_PACKET_BYTES = 1100;
}  // namespace net

// Why a connection ended or never started. Sent by the server as the disconnect data.
enum class DisconnectCause : uint32_t {
    NONE = 0,
    CLIENT_REQUESTED = 1,
    CONNECT_FAILED = 2,      // no answer from the server
    VERSION_MISMATCH = 3,    // game version differs from the server's
    PROTOCOL_MISMATCH = 4,   // wire format differs
    PROTOCOL_VIOLATION = 5,  // malformed or out-of-order message
    LIMIT_EXCEEDED = 6,      // message or property over a size limit
    RATE_LIMITED = 7,        // too many messages or bytes per second
    TIMEOUT = 8,             // the other side stopped answering
    SERVER_SHUTDOWN = 9,
    SERVER_FULL = 10,
};
const char* DisconnectCauseName(DisconnectCause cause);
DisconnectCause DisconnectCauseFromCode(uint32_t code);

// Why a room operation failed (the connection stays up).
enum class ErrorCode : uint16_t {
    OK = 0,
    NO_MATCHING_ROOM = 1,
    ROOM_NOT_FOUND = 2,
    ROOM_FULL = 3,
    ROOM_CLOSED = 4,
    ROOM_NAME_TAKEN = 5,
    INVALID_OPERATION = 6,  // e.g. joining while already in a room
    NOT_IN_ROOM = 7,
    NOT_YOUR_PLAYER = 8,
    NOT_YOUR_OBJECT = 9,
    UNKNOWN_OBJECT = 10,
    OBJECT_LIMIT = 11,
    INVALID_ARGUMENT = 12,
};
const char* ErrorCodeName(ErrorCode code);

// Lobbies separate rooms: a random join only looks at rooms of the same lobby.
enum class LobbyKind : uint8_t { DEFAULT = 0, ASYNC_RANDOM_LOBBY = 1 };

struct LobbyDescriptor {
    std::string name;
    LobbyKind kind = LobbyKind::DEFAULT;
    bool operator==(const LobbyDescriptor&) const = default;
};

// FILL_ROOM prefers the fullest matching room (oldest first); RANDOM_MATCHING picks any.
enum class MatchmakingMode : uint8_t { FILL_ROOM = 0, RANDOM_MATCHING = 1 };

// Operation codes, reported with refusals so the client knows what was refused.
enum class NetOperation : uint8_t {
    NONE = 0,
    SET_PLAYER_PROPERTIES = 1,
    SET_ROOM_PROPERTIES = 2,
    JOIN_RANDOM_ROOM = 3,
    CREATE_ROOM = 4,
    JOIN_ROOM = 5,
    JOIN_RANDOM_OR_CREATE = 6,
    LEAVE_ROOM = 7,
    INSTANTIATE = 8,
    DESTROY = 9,
    WRITE_STATE = 10,
    SET_INTEREST_GROUPS = 11,
    ROOM_LIST = 12,
    SET_NAME = 13,
};
const char* NetOperationName(NetOperation op);

}  // namespace vorn
