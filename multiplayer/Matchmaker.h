#pragma once
// The matchmaking vocabulary: property keys, room properties and options, the lobby, and the
// current room and local player of the game's client (Network::Client()).
#include <cstdint>
#include <optional>
#include <string>

#include "multiplayer/PlayerHolder.h"
#include "multiplayer/RoomHolder.h"
#include "multiplayer/RoomType.h"
#include "platform/net/Protocol.h"

namespace vorn {

class Matchmaker {
public:
    static constexpr const char* PLAYER_CAR_PROPERTY = "player_car";
    static constexpr const char* PLAYER_CAR_COLOR_PROPERTY = "car_color";
    static constexpr const char* PLAYER_NICKNAME_PROPERTY = "nickname";
    static constexpr const char* PLAYER_CARNUMBER_PROPERTY = "car_number";
    static constexpr const char* PLAYER_TUNING_STATE_PROPERTY = "tuning_state";
    static constexpr const char* ROOM_TYPE_PROPERTY = "room_type";
    static constexpr const char* ROOM_MAP_PROPERTY = "room_map";
    static constexpr const char* MAP_PROPERTY_UNDEFINED = "map_undefined";
    static constexpr uint8_t MAX_PLAYERS_NO_LIMIT = 0;
    static inline uint8_t FREE_RIDE_PLAYERS_COUNT = 20;

    // {"room_type": type as a number, "room_map": map}
    static Properties GenerateRoomProperties(RoomType roomType, const std::string& map);
    // Those properties, shown in the lobby so random joins can match them, and the player limit.
    static RoomOptions GenerateRoomOptions(RoomType type, const std::string& map,
                                           uint8_t maxPlayers);
    // The default (unnamed) lobby of the kind used for random matching.
    static LobbyDescriptor Lobby();
    // The current room; none when not in one.
    static std::optional<RoomHolder> Room();
    // The local player; none while not connected.
    static std::optional<PlayerHolder> Player();
};

}  // namespace vorn
