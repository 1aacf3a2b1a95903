#include "engine/Input.h"

#include <array>

namespace vorn {
namespace {

constexpr int kKeys = int(KeyCode::Count);
constexpr int kButtons = 5;

struct InputState {
    // Raw device state, updated by Inject* as events arrive.
    std::array<bool, kKeys> rawKeys{};
    std::array<bool, kButtons> rawButtons{};
    std::array<int, kKeys> rawKeyPresses{};  // presses since the last frame (quick taps count)
    std::array<int, kButtons> rawButtonPresses{};
    std::array<int, kKeys> rawKeyReleases{};
    std::array<int, kButtons> rawButtonReleases{};
    std::string rawText;
    float rawScroll = 0;

    // Frame state, latched in BeginFrame.
    std::array<bool, kKeys> keys{}, keysDown{}, keysUp{};
    std::array<bool, kButtons> buttons{}, buttonsDown{}, buttonsUp{};
    std::string text;
    float scroll = 0;
    Vec2 mouse{0.f};
    std::vector<Touch> touchList;
    Vec3 tilt{0.f};
    std::array<float, 6> axes{};
};

InputState& S() {
    static InputState s;
    return s;
}

bool InRange(KeyCode k) { return int(k) > 0 && int(k) < kKeys; }
bool InRange(int b) { return b >= 0 && b < kButtons; }

}  // namespace

bool Input::GetKey(KeyCode key) { return InRange(key) && S().keys[int(key)]; }
bool Input::GetKeyDown(KeyCode key) { return InRange(key) && S().keysDown[int(key)]; }
bool Input::GetKeyUp(KeyCode key) { return InRange(key) && S().keysUp[int(key)]; }
bool Input::AnyKeyDown() {
    for (bool b : S().keysDown)
        if (b) return true;
    for (bool b : S().buttonsDown)
        if (b) return true;
    return false;
}
bool Input::GetMouseButton(int b) { return InRange(b) && S().buttons[b]; }
bool Input::GetMouseButtonDown(int b) { return InRange(b) && S().buttonsDown[b]; }
bool Input::GetMouseButtonUp(int b) { return InRange(b) && S().buttonsUp[b]; }
Vec2 Input::mousePosition() { return S().mouse; }
float Input::mouseScrollDelta() { return S().scroll; }
const std::vector<Touch>& Input::touches() { return S().touchList; }
Vec3 Input::acceleration() { return S().tilt; }
float Input::GetAxis(int axis) { return axis >= 0 && axis < 6 ? S().axes[axis] : 0.f; }
const std::string& Input::inputString() { return S().text; }

void Input::BeginFrame() {
    auto& s = S();
    for (int i = 0; i < kKeys; ++i) {
        s.keysDown[i] = s.rawKeyPresses[i] > 0;
        s.keysUp[i] = s.rawKeyReleases[i] > 0;
        // A press and release between two frames still reads as held for this one frame.
        s.keys[i] = s.rawKeys[i] || s.keysDown[i];
        s.rawKeyPresses[i] = s.rawKeyReleases[i] = 0;
    }
    for (int i = 0; i < kButtons; ++i) {
        s.buttonsDown[i] = s.rawButtonPresses[i] > 0;
        s.buttonsUp[i] = s.rawButtonReleases[i] > 0;
        s.buttons[i] = s.rawButtons[i] || s.buttonsDown[i];
        s.rawButtonPresses[i] = s.rawButtonReleases[i] = 0;
    }
    s.text = std::move(s.rawText);
    s.rawText.clear();
    s.scroll = s.rawScroll;
    s.rawScroll = 0;
}

void Input::Reset() { S() = InputState{}; }

void Input::InjectKey(KeyCode key, bool down) {
    if (!InRange(key)) return;
    auto& s = S();
    if (down && !s.rawKeys[int(key)]) ++s.rawKeyPresses[int(key)];
    if (!down && s.rawKeys[int(key)]) ++s.rawKeyReleases[int(key)];
    s.rawKeys[int(key)] = down;
}

void Input::InjectMouseButton(int b, bool down) {
    if (!InRange(b)) return;
    auto& s = S();
    if (down && !s.rawButtons[b]) ++s.rawButtonPresses[b];
    if (!down && s.rawButtons[b]) ++s.rawButtonReleases[b];
    s.rawButtons[b] = down;
}

void Input::InjectMousePosition(Vec2 p) { S().mouse = p; }
void Input::InjectScroll(float d) { S().rawScroll += d; }
void Input::InjectTouches(std::vector<Touch> t) { S().touchList = std::move(t); }
void Input::InjectAcceleration(Vec3 tilt) { S().tilt = tilt; }
void Input::InjectAxis(int axis, float v) {
    if (axis >= 0 && axis < 6) S().axes[axis] = v;
}
void Input::InjectText(const std::string& text) { S().rawText += text; }

}  // namespace vorn
