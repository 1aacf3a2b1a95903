#pragma once
// Shared scene names, preference keys, scene tags and the pause time scale.
namespace vorn {

struct Constants {
    // Scene loaded by name when the garage exits to the menu.
    static constexpr const char* MENU_SCENE = "Menu";

    // Preference keys.
    static constexpr const char* SCENE_TO_LOAD_PREF = "Level";
    static constexpr const char* VERSION_CODE_PREF = "VersionCode";
    static constexpr const char* CAR_COLOR_PREF = "CarColor";  // + car number
    static constexpr const char* COLOR_STATE_PREF =
        "ColorState_";  // + car number + "_" + colour number
    static constexpr const char* CAR_DAMAGE_PREF = "CarDamage";
    static constexpr const char* TRANSMISSION_PREF = "Transmission";
    static constexpr const char* CONTROL_TYPE_PREF = "ControlType";
    static constexpr const char* SHADOWS_PREF = "Shadows";
    static constexpr const char* HANDS_PREF = "HandsVisible";
    static constexpr const char* SOUND_VOLUME_PREF = "SoundVolume";  // float 0..1, default 1
    static constexpr const char* MUSIC_VOLUME_PREF = "MusicVolume";  // float 0..1, default 0.7
    static constexpr const char* FULLSCREEN_PREF = "Fullscreen";     // bool, default false

    // Scene tags: the player's car (trigger volumes react only to it) and the scene's main
    // controller.
    static constexpr const char* PLAYER_TAG = "Player";
    static constexpr const char* MAIN_TAG = "MAIN";

    // Time scale while the game is paused: stops physics steps and game-time waits.
    static constexpr float FREEZE_TIME = 1e-9f;
};

}  // namespace vorn
