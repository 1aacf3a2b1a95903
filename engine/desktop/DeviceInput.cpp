#include "engine/desktop/DeviceInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace vorn {

// The map owns the opened controllers: each handle stored by OpenController is closed here or when
// its device is removed.
DeviceInput::~DeviceInput() {
    for (auto& [id, c] : controllers) SDL_GameControllerClose(c);
}

// Sizes are held at 1 or more because ToPixels divides by the window size, which may be reported
// as 0.
void DeviceInput::SetWindowSize(int ww, int wh, int dw, int dh) {
    winW = float(std::max(ww, 1));
    winH = float(std::max(wh, 1));
    drawW = float(std::max(dw, 1));
    drawH = float(std::max(dh, 1));
}

// Scales window coordinates to drawable pixels, then flips y, since SDL counts down from the top.
// With a 1280x720 window and a 2560x1440 drawable, (100, 50) becomes (200, 1340).
Vec2 DeviceInput::ToPixels(float x, float y) const {
    float px = x * drawW / winW;
    float py = y * drawH / winH;
    return {px, drawH - py};
}

// Letters, digits and F1-F12 are mapped by offset, which needs KeyCode to keep each of these runs
// contiguous and in SDL's order. Keys without a counterpart give None, which Handle drops.
KeyCode DeviceInput::MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // the back key of touch devices
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        default:
            return KeyCode::None;
    }
}

KeyCode DeviceInput::MapPadButton(uint8_t b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::PadA;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::PadB;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::PadX;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::PadY;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::PadStart;
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyCode::PadBack;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return KeyCode::PadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return KeyCode::PadRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::PadRight;
        default:
            return KeyCode::None;
    }
}

// Sticks give -1..1 with a dead zone, triggers 0..1 without one. The lower bound matters because
// int16 reaches -32768, slightly past -1 after the division.
float DeviceInput::MapAxis(int16_t raw, bool trigger) {
    float v = std::max(float(raw) / 32767.f, -1.f);
    if (trigger) return std::clamp(v, 0.f, 1.f);
    float a = std::abs(v);
    // Just outside the zone the result starts near 0 instead of jumping to 0.18: a deflection of
    // 0.5 gives (0.5 - 0.18) / 0.82, about 0.39.
    if (a < STICK_DEAD_ZONE) return 0.f;
    // Rescale past the dead zone so the stick still reaches full deflection smoothly.
    return std::copysign((a - STICK_DEAD_ZONE) / (1.f - STICK_DEAD_ZONE), v);
}

// Finds the smallest id no live finger uses, so ids stay small whatever SDL's own finger ids are:
// with 0 and 2 taken it returns 1. A finger marked ended no longer holds its id, even while it
// waits for Update to remove it.
int DeviceInput::FreeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = false;
        for (auto& [k, f] : fingers) used |= f.id == id && !f.ended;
        if (!used) return id;
    }
}

void DeviceInput::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    // The device index only serves to open the pad; the instance id is the key because removal
    // events carry that one.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL counts opens of the same device, so closing here gives back only this extra open and the
    // stored handle stays valid.
    if (controllers.count(id)) {
        SDL_GameControllerClose(c);
        return;
    }
    controllers[id] = c;
    Log::Info("Gamepad connected: {}",
              SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed");
}

void DeviceInput::Hold(KeyCode k, bool down) {
    Input::InjectKey(k, down);
    if (down)
        held.push_back(k);
    else
        std::erase(held, k);
}

bool DeviceInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;
            bool down = e.type == SDL_KEYDOWN;
            KeyCode k = MapKey(e.key.keysym.sym);
            if (k == KeyCode::None) return true;
            Hold(k, down);
            return true;
        }
        case SDL_TEXTINPUT:
            Input::InjectText(e.text.text);
            return true;
        case SDL_MOUSEMOTION:
            Input::InjectMousePosition(ToPixels(float(e.motion.x), float(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Input::InjectMousePosition(ToPixels(float(e.button.x), float(e.button.y)));
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : int(e.button.button) - 1;
            Input::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            float y = e.wheel.preciseY != 0.f ? e.wheel.preciseY : float(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            Input::InjectScroll(y);
            return true;
        }
        case SDL_FINGERDOWN: {
            Finger f;
            f.id = FreeFingerId();
            f.position = f.lastPosition = {e.tfinger.x * drawW, (1.f - e.tfinger.y) * drawH};
            f.began = true;
            fingers[e.tfinger.fingerId] = f;
            return true;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers.find(e.tfinger.fingerId);
            if (it == fingers.end()) return true;
            it->second.position = {e.tfinger.x * drawW, (1.f - e.tfinger.y) * drawH};
            it->second.moved = true;
            return true;
        }
        case SDL_FINGERUP: {
            auto it = fingers.find(e.tfinger.fingerId);
            if (it == fingers.end()) return true;
            it->second.position = {e.tfinger.x * drawW, (1.f - e.tfinger.y) * drawH};
            it->second.ended = true;
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = controllers.find(SDL_JoystickID(e.cdevice.which));
            if (it != controllers.end()) {
                SDL_GameControllerClose(it->second);
                controllers.erase(it);
                for (int a = 0; a < 6; ++a) Input::InjectAxis(a, 0.f);
                stickX = 0.f;
                Log::Info("Gamepad disconnected");
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            KeyCode k = MapPadButton(e.cbutton.button);
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (k == KeyCode::None) return true;
            Hold(k, down);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            int axis = -1;
            bool trigger = false, flip = false;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    axis = 0;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    axis = 1, flip = true;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    axis = 2;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    axis = 3, flip = true;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    axis = 4, trigger = true;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    axis = 5, trigger = true;
                    break;
                default:
                    return true;
            }
            float v = MapAxis(e.caxis.value, trigger);
            if (flip) v = -v;
            Input::InjectAxis(axis, v);
            if (axis == 0) stickX = v;
            return true;
        }
        default:
            return false;
    }
}

void DeviceInput::Update(double realSeconds) {
    std::vector<Touch> touches;
    for (auto it = fingers.begin(); it != fingers.end();) {
        Finger& f = it->second;
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        t.deltaPosition = f.began ? Vec2(0.f) : f.position - f.lastPosition;
        t.phase = f.began   ? TouchPhase::Began
                  : f.ended ? TouchPhase::Ended
                  : f.moved ? TouchPhase::Moved
                            : TouchPhase::Stationary;
        touches.push_back(t);
        // A finger that went down and up between two frames shows Began now and Ended next.
        if (f.ended && !f.began) {
            it = fingers.erase(it);
            continue;
        }
        f.began = false;
        f.moved = false;
        f.lastPosition = f.position;
        ++it;
    }
    Input::InjectTouches(std::move(touches));

    // From the steering actions as held now, whoever pressed them: a key, the d-pad, a script.
    float target = 0.f;
    const bool left = Input::GetActionHeldNow(InputAction::SteerLeft);
    const bool right = Input::GetActionHeldNow(InputAction::SteerRight);
    if (left != right) target = left ? -KEY_TILT : KEY_TILT;
    float step = KEY_TILT_RATE * float(std::clamp(realSeconds, 0.0, 0.1));
    tilt = target > tilt ? std::min(tilt + step, target) : std::max(tilt - step, target);
    float x = std::abs(stickX) > 0.f ? stickX : tilt;
    x = std::clamp(x, -1.f, 1.f);
    Input::InjectAcceleration(Vec3(x, -std::sqrt(1.f - x * x), 0.f));
}

void DeviceInput::ReleaseAll() {
    for (KeyCode k : held) Input::InjectKey(k, false);
    held.clear();
    for (int b = 0; b < 5; ++b) Input::InjectMouseButton(b, false);
}

}  // namespace vorn
