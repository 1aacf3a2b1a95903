#pragma once
// The build's scene list, by number.
namespace vorn {

enum class VornScene {
    INIT = 0,
    MENU = 1,
    GARAGE = 2,
    LEVEL_1 = 3,
    SELECT_LEVEL = 4,
    PRELOADER = 5
};

// Scene names of the build list, as loaded by name.
inline constexpr const char* kSceneNames[] = {"Init",    "Menu",        "Garage",
                                              "Level_1", "SelectLevel", "Preloader"};

}  // namespace vorn

namespace Vorn = vorn;
