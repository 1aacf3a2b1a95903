/*
 * Gives the text of an event type's enumerator name, or its number when the value has no
 * enumerator.
 */
#include "multiplayer/MatchmakerEventType.h"

namespace vorn {

std::string MatchmakerEventTypeName(MatchmakerEventType type) {
    // There is no default label, so a compiler that checks enum switches can warn when a new
    // enumerator has no case here.
    switch (type) {
        case MatchmakerEventType::FAIL_TO_JOIN_ROOM:
            return "FAIL_TO_JOIN_ROOM";
        case MatchmakerEventType::FAIL_TO_CREATE_ROOM:
            return "FAIL_TO_CREATE_ROOM";
        case MatchmakerEventType::ROOM_JOINED:
            return "ROOM_JOINED";
        case MatchmakerEventType::PLAYER_CONNECTED:
            return "PLAYER_CONNECTED";
        case MatchmakerEventType::PLAYER_DISCONNECTED:
            return "PLAYER_DISCONNECTED";
        case MatchmakerEventType::SWITCH_ROOM_STARTED:
            return "SWITCH_ROOM_STARTED";
        case MatchmakerEventType::SWITCH_ROOM_FAIL:
            return "SWITCH_ROOM_FAIL";
        case MatchmakerEventType::CONNECTED:
            return "CONNECTED";
        case MatchmakerEventType::DISCONNECTED:
            return "DISCONNECTED";
        case MatchmakerEventType::CONNECTION_LOST:
            return "CONNECTION_LOST";
    }
    // Reached by a value cast from outside the enumeration: 42 gives "42".
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace vorn
