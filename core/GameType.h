#pragma once
#include <optional>
#include <string_view>

namespace vorn {

enum class GameType { FREE_RIDE = 0, RACE = 1, MULTIPLAYER_FREE_RIDE = 2, MULTIPLAYER_RACE = 3 };

// Parses the enum value's name, as level-selection buttons pass it.
std::optional<GameType> ParseGameType(std::string_view name);
const char* GameTypeName(GameType type);

}  // namespace vorn
