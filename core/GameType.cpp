/*
 * Converts game types to and from their names. Parsing compares against GameTypeName, so both
 * directions share one spelling, and case matters: "RACE" parses, "race" gives nullopt.
 */
#include "core/GameType.h"

namespace vorn {

std::optional<GameType> ParseGameType(std::string_view name) {
    for (GameType t : {GameType::FREE_RIDE, GameType::RACE, GameType::MULTIPLAYER_FREE_RIDE,
                       GameType::MULTIPLAYER_RACE})
        if (name == GameTypeName(t)) return t;
    return std::nullopt;
}

const char* GameTypeName(GameType type) {
    switch (type) {
        case GameType::FREE_RIDE:
            return "FREE_RIDE";
        case GameType::RACE:
            return "RACE";
        case GameType::MULTIPLAYER_FREE_RIDE:
            return "MULTIPLAYER_FREE_RIDE";
        case GameType::MULTIPLAYER_RACE:
            return "MULTIPLAYER_RACE";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "FREE_RIDE";
}

}  // namespace vorn
