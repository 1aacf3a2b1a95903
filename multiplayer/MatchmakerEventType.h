#pragma once
// What the matchmaker reports to the level through OnMatchmakerEvent.
#include <cstdint>
#include <string>

namespace vorn {

enum class MatchmakerEventType : int32_t {
    FAIL_TO_JOIN_ROOM = 0,
    FAIL_TO_CREATE_ROOM = 1,
    ROOM_JOINED = 2,
    PLAYER_CONNECTED = 3,     // argument: the player who joined (std::shared_ptr<NetPlayer>)
    PLAYER_DISCONNECTED = 4,  // argument: the player who left (std::shared_ptr<NetPlayer>)
    SWITCH_ROOM_STARTED = 5,
    SWITCH_ROOM_FAIL = 6,  // declared for completeness; nothing raises it
    CONNECTED = 7,
    DISCONNECTED = 8,
    CONNECTION_LOST = 9,  // argument: the service's DisconnectCause
};

std::string MatchmakerEventTypeName(MatchmakerEventType type);

}  // namespace vorn
