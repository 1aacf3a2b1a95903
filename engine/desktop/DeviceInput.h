#pragma once
// Turns SDL events into the engine's input: keys, the mouse as the primary pointer, touches,
// gamepads and the tilt vector.
//
// Coordinates are drawable pixels with the origin at the bottom-left, like Input reports them.
// Gamepad buttons arrive as the Pad* keys; the left stick, right stick and triggers as axes 0-5
// (stick up is +1). Tilt: the SteerLeft/SteerRight actions (arrows, A/D, d-pad, scripted presses)
// lean the virtual device smoothly to a side, the left stick leans it directly;
// tilt = (x, -sqrt(1 - x^2), 0), a phone held upright in landscape and turned by asin(x).
#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/Input.h"

namespace vorn {

class DeviceInput {
public:
    static constexpr float STICK_DEAD_ZONE = 0.18f;
    static constexpr float KEY_TILT = 0.6f;       // lean reached by holding a steering key
    static constexpr float KEY_TILT_RATE = 3.0f;  // lean per second while a key is held

    DeviceInput() = default;
    ~DeviceInput();
    DeviceInput(const DeviceInput&) = delete;

    // Window size in SDL's window coordinates and in drawable pixels (they differ on HiDPI).
    void SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // One SDL event; returns true when it was input (consumed here).
    bool Handle(const SDL_Event& e);
    // Once per frame after the events: touches and tilt for this frame.
    void Update(double realSeconds);
    // Releases every held key and button (focus lost), so nothing stays stuck.
    void ReleaseAll();

    static KeyCode MapKey(SDL_Keycode key);
    static KeyCode MapPadButton(uint8_t button);
    static float MapAxis(int16_t raw, bool trigger);

    float tiltX() const { return tilt; }

private:
    struct Finger {
        int id = 0;
        Vec2 position{0.f};
        Vec2 lastPosition{0.f};
        bool began = false;
        bool ended = false;
        bool moved = false;
    };
    Vec2 ToPixels(float windowX, float windowY) const;
    int FreeFingerId() const;
    void OpenController(int deviceIndex);
    // A device pressed or released k: passed on, and kept in `held` while down.
    void Hold(KeyCode k, bool down);

    std::map<SDL_FingerID, Finger> fingers;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::vector<KeyCode> held;  // pressed by a device, released on focus loss
    float winW = 1, winH = 1, drawW = 1, drawH = 1;
    float tilt = 0.f;
    float stickX = 0.f;
};

}  // namespace vorn
