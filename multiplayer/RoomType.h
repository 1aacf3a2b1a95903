#pragma once
// Kind of game played in a room, stored as the room property "room_type".
#include <cstdint>
#include <string>

namespace vorn {

enum class RoomType : int32_t {
    UNDEFINED = 0,
    FREE_RIDE = 1,
    SPRINT_RACE = 2,
    LAP_RACE = 3,
    PURSUIT = 4,
    TIME_TRIAL = 5,
};

// "FREE_RIDE"; a value outside the list prints as its number.
std::string RoomTypeName(RoomType type);

}  // namespace vorn
