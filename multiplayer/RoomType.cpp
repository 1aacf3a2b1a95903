/*
 * Gives each listed type its name. The switch has no default, so compilers can warn when a new
 * type lacks a case; values outside the list reach the number below it.
 */
#include "multiplayer/RoomType.h"

namespace vorn {

std::string RoomTypeName(RoomType type) {
    switch (type) {
        case RoomType::UNDEFINED:
            return "UNDEFINED";
        case RoomType::FREE_RIDE:
            return "FREE_RIDE";
        case RoomType::SPRINT_RACE:
            return "SPRINT_RACE";
        case RoomType::LAP_RACE:
            return "LAP_RACE";
        case RoomType::PURSUIT:
            return "PURSUIT";
        case RoomType::TIME_TRIAL:
            return "TIME_TRIAL";
    }
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace vorn
