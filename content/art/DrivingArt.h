#pragma once
// The driving level's pictures, drawn by code at first use: gauge dials and needles, the
// on-screen steering wheel, and the icons of the level's buttons. White on transparent, tinted
// with Image::color like the rest of the interface art (dials carry their own shading).
//
// Dials are 256 x 256 with their scale running clockwise from DIAL_MIN_ANGLE to DIAL_MAX_ANGLE
// degrees from straight up; needles are 32 x 128 pointing up with their pivot at the bottom
// centre, so a needle turned by -angle about the depth axis points at `angle` on the dial.
namespace vorn::art {

class DrivingArt {
public:
    static constexpr float DIAL_MIN_ANGLE = -125.f;
    static constexpr float DIAL_MAX_ANGLE = 125.f;

    static constexpr const char* DIAL = "Art/Driving/Dial";
    static constexpr const char* NEEDLE = "Art/Driving/Needle";
    static constexpr const char* WHEEL = "Art/Driving/Wheel";  // 256 x 256 steering wheel

    // Icons, 128 x 128.
    static constexpr const char* ICON_PAUSE = "Art/Driving/Pause";
    static constexpr const char* ICON_RESET = "Art/Driving/Reset";  // round arrow
    static constexpr const char* ICON_CAMERA = "Art/Driving/Camera";
    static constexpr const char* ICON_HORN = "Art/Driving/Horn";
    static constexpr const char* ICON_HEADLIGHT = "Art/Driving/Headlight";
    static constexpr const char* ICON_LEFT = "Art/Driving/Left";  // turn arrow
    static constexpr const char* ICON_RIGHT = "Art/Driving/Right";
    static constexpr const char* ICON_HAZARD = "Art/Driving/Hazard";  // warning triangle
    static constexpr const char* ICON_SIREN = "Art/Driving/Siren";
    static constexpr const char* ICON_DRIVE = "Art/Driving/Drive";      // arrow up
    static constexpr const char* ICON_REVERSE = "Art/Driving/Reverse";  // arrow down
    static constexpr const char* ICON_PEDAL = "Art/Driving/Pedal";      // ribbed pedal plate

    static void Register();
};

}  // namespace vorn::art
