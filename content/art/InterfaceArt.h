#pragma once
// The interface's pictures, drawn by code at first use: the splash logo, backgrounds, button
// and panel shapes, and icons. Register() makes them loadable as sprites:
//     image->sprite = Resources::Load<Sprite>(InterfaceArt::BUTTON);
//
// Shapes and icons are white on transparent, meant to be tinted with Image::color (so one
// button picture serves every colour of the palette); logo and backgrounds carry their colours.
// Sliced pictures give the Image::border to use with ImageType::Sliced.
#include "engine/Math.h"

namespace vorn::art {

class InterfaceArt {
public:
    static constexpr const char* LOGO = "Art/Logo";                       // 768 x 384, on dark
    static constexpr const char* MENU_BACKGROUND = "Art/MenuBackground";  // 16:9, dusk road
    static constexpr const char* LOADING_BACKGROUND = "Art/LoadingBackground";
    static constexpr const char* LEVEL_DAY = "Art/Levels/TownDay";  // level thumbnails, 16:9
    static constexpr const char* LEVEL_NIGHT = "Art/Levels/TownNight";

    // Sliced shapes (white): use with ImageType::Sliced and the border beside them.
    static constexpr const char* BUTTON = "Art/Button";  // soft-shaded rounded button
    static constexpr const char* BUTTON_OUTLINE = "Art/ButtonOutline";
    static constexpr const char* BUTTON_SHADOW =
        "Art/ButtonShadow";  // black, soft; behind a button
    static constexpr const char* PANEL = "Art/Panel";
    static constexpr const char* PILL = "Art/Pill";  // round-ended bars: sliders, toggles, progress
    static inline const Vec4 BUTTON_BORDER{32.f, 32.f, 32.f, 32.f};
    static inline const Vec4 SHADOW_BORDER{44.f, 44.f, 44.f, 44.f};
    static inline const Vec4 PANEL_BORDER{40.f, 40.f, 40.f, 40.f};
    static inline const Vec4 PILL_BORDER{31.f, 31.f, 31.f, 31.f};

    // Simple shapes (white).
    static constexpr const char* CIRCLE = "Art/Circle";
    // The keyboard focus: a light ring with a dark edge, plain on any colour.
    static constexpr const char* FOCUS_RING = "Art/FocusRing";
    // Opaque on the left, fading smoothly to clear on the right.
    static constexpr const char* FADE_RIGHT = "Art/FadeRight";
    static constexpr const char* FOCUS_RING_ROUND = "Art/FocusRingRound";
    static inline const Vec4 FOCUS_RING_BORDER{36.f, 36.f, 36.f, 36.f};
    static constexpr const char* GLOW = "Art/Glow";  // soft radial fall-off (lamp glows)
    static constexpr const char* GRADIENT =
        "Art/Gradient";  // transparent at the bottom, opaque at the top

    // Icons, 128 x 128, white.
    static constexpr const char* ICON_PLAY = "Art/Icons/Play";
    static constexpr const char* ICON_FREE_RIDE = "Art/Icons/FreeRide";  // steering wheel
    static constexpr const char* ICON_GARAGE = "Art/Icons/Garage";
    static constexpr const char* ICON_EXIT = "Art/Icons/Exit";         // power symbol
    static constexpr const char* ICON_RATE = "Art/Icons/Rate";         // star
    static constexpr const char* ICON_MORE = "Art/Icons/More";         // four tiles
    static constexpr const char* ICON_SOCIAL_A = "Art/Icons/SocialA";  // speech bubble
    static constexpr const char* ICON_SOCIAL_B = "Art/Icons/SocialB";  // video
    static constexpr const char* ICON_LOCK = "Art/Icons/Lock";
    static constexpr const char* ICON_BACK = "Art/Icons/Back";
    static constexpr const char* ICON_CLOSE = "Art/Icons/Close";
    static constexpr const char* ICON_CHECK = "Art/Icons/Check";
    static constexpr const char* ICON_SETTINGS = "Art/Icons/Settings";
    static constexpr const char* ICON_COIN = "Art/Icons/Coin";
    static constexpr const char* ICON_FUEL = "Art/Icons/Fuel";
    static constexpr const char* ICON_TROPHY = "Art/Icons/Trophy";
    static constexpr const char* ICON_CAR = "Art/Icons/Car";
    static constexpr const char* ICON_FLAG = "Art/Icons/Flag";
    static constexpr const char* ICON_SOUND = "Art/Icons/Sound";
    static constexpr const char* ICON_SOUND_OFF = "Art/Icons/SoundOff";

    // Registers every picture above with Resources (each is drawn on its first Load).
    // Safe to call more than once.
    static void Register();
    // Every path Register() provides.
    static const char* const* Paths(int& count);
};

}  // namespace vorn::art
