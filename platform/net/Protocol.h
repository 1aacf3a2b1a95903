#pragma once
// The room service's wire format. One message per ENet packet, except state batches, which hold
// many per-object states. Every message starts with a one-byte type; every variable-length field
// carries its length. Decoders check every length and count against what is left of the packet
// and report a reason instead of throwing.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/Math.h"
#include "platform/net/NetTypes.h"
#include "platform/net/Properties.h"

namespace vorn {

struct RoomOptions {
    uint8_t maxPlayers = 0;  // 0: no limit
    bool isVisible = true;   // found by random joins and room lists
    bool isOpen = true;      // accepts joins
    Properties customProperties;
    std::vector<std::string> lobbyProperties;  // keys shown in the lobby and used for matching
    bool operator==(const RoomOptions&) const = default;
};

// One state of one object. `data` points into the packet it was decoded from.
struct StateEntry {
    ObjectId id = 0;
    uint32_t seq = 0;
    std::span<const uint8_t> data;
};

namespace msg {

enum class Type : uint8_t {
    // client -> server
    HELLO = 1,
    SET_NAME = 2,
    SET_PLAYER_PROPERTIES = 3,
    SET_ROOM_PROPERTIES = 4,
    JOIN_RANDOM_ROOM = 5,
    CREATE_ROOM = 6,
    JOIN_ROOM = 7,
    JOIN_RANDOM_OR_CREATE = 8,
    LEAVE_ROOM = 9,
    ROOM_LIST_REQUEST = 10,
    INSTANTIATE = 11,
    DESTROY = 12,
    SET_INTEREST_GROUPS = 13,
    CLIENT_STATES = 14,
    // server -> client
    WELCOME = 64,
    REFUSED = 65,
    OPERATION_FAILED = 66,
    ROOM_JOINED = 67,
    ROOM_READY = 68,
    PLAYER_ENTERED = 69,
    PLAYER_LEFT = 70,
    PLAYER_PROPERTIES = 71,
    ROOM_PROPERTIES = 72,
    OBJECT_CREATED = 73,
    OBJECT_REMOVED = 74,
    SERVER_STATES = 75,
    LEFT_ROOM = 76,
    ROOM_LIST = 77,
    PLAYER_RENAMED = 78,
    DISCONNECTING = 79,
};

// ---- client -> server
struct Hello {
    uint16_t protocol = net::PROTOCOL_VERSION;
    std::string gameVersion;
    std::string playerName;
    bool operator==(const Hello&) const = default;
};
struct SetName {
    std::string name;
    bool operator==(const SetName&) const = default;
};
struct SetPlayerProperties {
    uint32_t actor = 0;  // 0: the sender itself (also valid outside a room)
    Properties properties;
    bool operator==(const SetPlayerProperties&) const = default;
};
struct SetRoomProperties {
    Properties properties;
    bool operator==(const SetRoomProperties&) const = default;
};
struct JoinRandomRoom {
    LobbyDescriptor lobby;
    Properties expected;
    uint8_t expectedMaxPlayers = 0;  // 0: any
    MatchmakingMode mode = MatchmakingMode::FILL_ROOM;
    bool operator==(const JoinRandomRoom&) const = default;
};
struct CreateRoom {
    LobbyDescriptor lobby;
    std::string name;  // empty: the server picks one
    RoomOptions options;
    bool operator==(const CreateRoom&) const = default;
};
struct JoinRoom {
    std::string name;
    bool operator==(const JoinRoom&) const = default;
};
struct JoinRandomOrCreate {
    JoinRandomRoom join;
    RoomOptions options;  // for the room made when nothing matches
    bool operator==(const JoinRandomOrCreate&) const = default;
};
struct LeaveRoom {
    bool becomeInactive = false;
    bool operator==(const LeaveRoom&) const = default;
};
struct RoomListRequest {
    LobbyDescriptor lobby;
    uint32_t start = 0;  // index of the first room wanted, for the pages after the first
    bool operator==(const RoomListRequest&) const = default;
};
struct Instantiate {
    ObjectId id = 0;
    std::string prefab;
    Vec3 position{0.f};
    Quat rotation = QuatIdentity();
    uint8_t group = 0;
    bool operator==(const Instantiate&) const = default;
};
struct Destroy {
    ObjectId id = 0;
    bool operator==(const Destroy&) const = default;
};
struct SetInterestGroups {
    std::vector<uint8_t> add;
    std::vector<uint8_t> remove;
    bool operator==(const SetInterestGroups&) const = default;
};
struct ClientStates {
    std::vector<StateEntry> entries;
};

// ---- server -> client
struct Welcome {
    uint16_t protocol = net::PROTOCOL_VERSION;
    std::string serverName;
    bool operator==(const Welcome&) const = default;
};
struct Refused {
    NetOperation op = NetOperation::NONE;
    ErrorCode code = ErrorCode::OK;
    std::string reason;
    bool operator==(const Refused&) const = default;
};
struct OperationFailed {
    NetOperation op = NetOperation::NONE;
    ErrorCode code = ErrorCode::OK;
    std::string reason;
    bool operator==(const OperationFailed&) const = default;
};
struct RoomJoined {
    std::string roomName;
    uint32_t actor = 0;  // the joiner's own actor number
    RoomOptions options;
    bool operator==(const RoomJoined&) const = default;
};
struct RoomReady {
    bool operator==(const RoomReady&) const = default;
};
struct PlayerEntered {
    uint32_t actor = 0;
    std::string name;
    Properties properties;
    bool existing = false;  // already in the room when we joined (no "entered" callback)
    bool operator==(const PlayerEntered&) const = default;
};
struct PlayerLeft {
    uint32_t actor = 0;
    bool operator==(const PlayerLeft&) const = default;
};
struct PlayerProperties {
    uint32_t actor = 0;
    Properties changed;
    bool operator==(const PlayerProperties&) const = default;
};
struct RoomProperties {
    Properties changed;
    bool operator==(const RoomProperties&) const = default;
};
struct ObjectCreated {
    ObjectId id = 0;
    std::string prefab;
    Vec3 position{0.f};
    Quat rotation = QuatIdentity();
    uint8_t group = 0;
    uint32_t latestSeq = 0;
    std::vector<uint8_t> latestState;  // empty: nothing written yet
    bool operator==(const ObjectCreated&) const = default;
};
struct ObjectRemoved {
    ObjectId id = 0;
    bool operator==(const ObjectRemoved&) const = default;
};
struct ServerStates {
    std::vector<StateEntry> entries;
};
struct LeftRoom {
    bool operator==(const LeftRoom&) const = default;
};
struct RoomInfo {
    std::string name;
    uint32_t playerCount = 0;
    uint8_t maxPlayers = 0;
    bool isOpen = true;
    Properties lobbyProperties;
    bool operator==(const RoomInfo&) const = default;
};
// One page of the lobby's visible rooms; the server bounds a page by entries and bytes.
struct RoomList {
    std::vector<RoomInfo> rooms;
    uint32_t start = 0;  // index of rooms[0] among all visible rooms
    uint32_t total = 0;  // visible rooms in the lobby; more pages follow while start + size < total
    bool operator==(const RoomList&) const = default;
};
struct PlayerRenamed {
    uint32_t actor = 0;
    std::string name;
    bool operator==(const PlayerRenamed&) const = default;
};
struct Disconnecting {
    DisconnectCause cause = DisconnectCause::NONE;
    std::string reason;
    bool operator==(const Disconnecting&) const = default;
};

}  // namespace msg

using ClientMessage =
    std::variant<msg::Hello, msg::SetName, msg::SetPlayerProperties, msg::SetRoomProperties,
                 msg::JoinRandomRoom, msg::CreateRoom, msg::JoinRoom, msg::JoinRandomOrCreate,
                 msg::LeaveRoom, msg::RoomListRequest, msg::Instantiate, msg::Destroy,
                 msg::SetInterestGroups, msg::ClientStates>;

using ServerMessage =
    std::variant<msg::Welcome, msg::Refused, msg::OperationFailed, msg::RoomJoined, msg::RoomReady,
                 msg::PlayerEntered, msg::PlayerLeft, msg::PlayerProperties, msg::RoomProperties,
                 msg::ObjectCreated, msg::ObjectRemoved, msg::ServerStates, msg::LeftRoom,
                 msg::RoomList, msg::PlayerRenamed, msg::Disconnecting>;

template <typename M>
struct Decoded {
    bool ok = false;
    std::string error;  // why the bytes were rejected
    M message;
};

class Protocol {
public:
    // Fixed bytes of one state entry before its data: id, seq, length.
    static constexpr size_t STATE_ENTRY_HEADER = 8 + 4 + 2;
    // Type byte plus entry count.
    static constexpr size_t STATE_BATCH_HEADER = 1 + 2;

    static std::vector<uint8_t> Encode(const ClientMessage& m);
    static std::vector<uint8_t> Encode(const ServerMessage& m);
    static void Encode(const ClientMessage& m, std::vector<uint8_t>& out);
    static void Encode(const ServerMessage& m, std::vector<uint8_t>& out);

    // States views point into `bytes`; keep them alive while using the message.
    static Decoded<ClientMessage> DecodeClient(std::span<const uint8_t> bytes);
    static Decoded<ServerMessage> DecodeServer(std::span<const uint8_t> bytes);

    // State batches are built entry by entry on the hot path.
    static void BeginStates(std::vector<uint8_t>& out, msg::Type type);
    static void AppendState(std::vector<uint8_t>& out, ObjectId id, uint32_t seq,
                            std::span<const uint8_t> data);
    // Writes the entry count into a batch begun at offset `start`.
    static void FinishStates(std::vector<uint8_t>& out, size_t start, uint16_t count);
};

}  // namespace vorn
