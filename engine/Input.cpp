#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>

namespace vorn {
namespace {

constexpr int kKeys = int(KeyCode::Count);
constexpr int kButtons = 5;

// One instance holds both halves of the input: what the devices reported since the last latch, and
// what the game reads during the frame.
struct InputState {
    // Raw device state, updated by Inject* as events arrive.
    std::array<bool, kKeys> rawKeys{};
    std::array<bool, kButtons> rawButtons{};
    std::array<int, kKeys> rawKeyPresses{};  // presses since the last frame (quick taps count)
    std::array<int, kButtons> rawButtonPresses{};
    // Releases are counted apart from presses, so a tap that begins and ends between two frames
    // yields both edges.
    std::array<int, kKeys> rawKeyReleases{};
    std::array<int, kButtons> rawButtonReleases{};
    std::string rawText;
    float rawScroll = 0;

    // Frame state, latched in BeginFrame.
    std::array<bool, kKeys> keys{}, keysDown{}, keysUp{};
    std::array<bool, kButtons> buttons{}, buttonsDown{}, buttonsUp{};
    std::string text;
    float scroll = 0;
    // From here down BeginFrame changes nothing: the setters write these fields directly, and each
    // keeps its last value until it is set again or the state is reset.
    Vec2 mouse{0.f};
    std::vector<Touch> touchList;
    Vec3 tilt{0.f};
    bool tiltInjected = false;
    std::array<float, 6> axes{};
    std::map<std::string, float, std::less<>> axisOverrides;
};

using BindingTable = std::array<std::vector<KeyCode>, size_t(InputAction::Count)>;

// A key may serve several actions: Up is both NavigateUp and Throttle, and PadB is both Cancel and
// ResetCar, so one press fires both and the caller decides which action to ask about. An action
// without an entry here keeps an empty list and never reads as pressed.
BindingTable DefaultBindings() {
    BindingTable t;
    auto set = [&](InputAction a, std::vector<KeyCode> keys) { t[size_t(a)] = std::move(keys); };
    using K = KeyCode;
    set(InputAction::Submit, {K::Return, K::PadA});
    set(InputAction::Cancel, {K::PadB});
    set(InputAction::Back, {K::Escape, K::PadBack});
    set(InputAction::NavigateUp, {K::Up, K::PadUp});
    set(InputAction::NavigateDown, {K::Down, K::PadDown});
    set(InputAction::NavigateLeft, {K::Left, K::PadLeft});
    set(InputAction::NavigateRight, {K::Right, K::PadRight});
    set(InputAction::Throttle, {K::W, K::Up, K::PadRightShoulder});
    set(InputAction::Brake, {K::S, K::Down, K::PadLeftShoulder});
    set(InputAction::SteerLeft, {K::A, K::Left, K::PadLeft});
    set(InputAction::SteerRight, {K::D, K::Right, K::PadRight});
    set(InputAction::Handbrake, {K::Space, K::PadX});
    set(InputAction::Horn, {K::H, K::PadY});
    set(InputAction::Lights, {K::L, K::PadDown});
    set(InputAction::Camera, {K::C, K::PadUp});
    set(InputAction::Pause, {K::P, K::PadStart});
    set(InputAction::Screenshot, {K::F12});
    set(InputAction::Fullscreen, {K::F11});
    set(InputAction::IndicatorLeft, {K::Q});
    set(InputAction::IndicatorRight, {K::E});
    set(InputAction::Hazard, {K::X});
    set(InputAction::ResetCar, {K::R, K::PadB});
    set(InputAction::Gear, {K::G});
    return t;
}

// Built from the defaults on first use and kept apart from the input state, so Input::Reset leaves
// rebound keys in place.
BindingTable& Table() {
    static BindingTable t = DefaultBindings();
    return t;
}

bool ValidAction(InputAction a) {
    return int(a) >= 0 && int(a) < int(InputAction::Count);
}

InputState& S() {
    static InputState s;
    return s;
}

// Zero is excluded because it is the None key: it can be neither injected nor read as held. Mouse
// buttons, in the overload below, do start at 0 and run to 4.
bool InRange(KeyCode k) {
    return int(k) > 0 && int(k) < kKeys;
}
bool InRange(int b) {
    return b >= 0 && b < kButtons;
}

}  // namespace

bool Input::GetKey(KeyCode key) {
    return InRange(key) && S().keys[int(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    return InRange(key) && S().keysDown[int(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return InRange(key) && S().keysUp[int(key)];
}
// Covers mouse buttons and the pad buttons that have key codes, but not touches, stick axes or
// scroll.
bool Input::AnyKeyDown() {
    for (bool b : S().keysDown)
        if (b) return true;
    for (bool b : S().buttonsDown)
        if (b) return true;
    return false;
}
bool Input::GetMouseButton(int b) {
    return InRange(b) && S().buttons[b];
}
bool Input::GetMouseButtonDown(int b) {
    return InRange(b) && S().buttonsDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    return InRange(b) && S().buttonsUp[b];
}
Vec2 Input::mousePosition() {
    return S().mouse;
}
float Input::mouseScrollDelta() {
    return S().scroll;
}
const std::vector<Touch>& Input::touches() {
    return S().touchList;
}
Vec3 Input::acceleration() {
    const auto& s = S();
    // Once a tilt has been injected, the keys and stick no longer contribute, until Reset clears
    // the flag.
    if (s.tiltInjected) return s.tilt;
    // Desktop stand-in for tilting the phone: steering keys and the left stick.
    float x = s.axes[0];
    if (GetAction(InputAction::SteerLeft)) x -= 1.f;
    if (GetAction(InputAction::SteerRight)) x += 1.f;
    // Keys add to the stick before the clamp: stick 0.5 with SteerRight held gives 1.5, returned
    // as 1, while stick 0.25 with SteerLeft gives -0.75. Both steering actions together cancel
    // out.
    return {std::clamp(x, -1.f, 1.f), 0.f, -1.f};
}

bool Input::GetAction(InputAction a) {
    if (!ValidAction(a)) return false;
    for (KeyCode k : Table()[size_t(a)])
        if (GetKey(k)) return true;
    return false;
}
bool Input::GetActionDown(InputAction a) {
    if (!ValidAction(a)) return false;
    for (KeyCode k : Table()[size_t(a)])
        if (GetKeyDown(k)) return true;
    return false;
}
bool Input::GetActionUp(InputAction a) {
    if (!ValidAction(a)) return false;
    for (KeyCode k : Table()[size_t(a)])
        if (GetKeyUp(k)) return true;
    return false;
}
bool Input::GetActionHeldNow(InputAction a) {
    if (!ValidAction(a)) return false;
    for (KeyCode k : Table()[size_t(a)])
        if (InRange(k) && S().rawKeys[int(k)]) return true;
    return false;
}
void Input::Bind(InputAction a, std::vector<KeyCode> keys) {
    if (ValidAction(a)) Table()[size_t(a)] = std::move(keys);
}
const std::vector<KeyCode>& Input::Bindings(InputAction a) {
    static const std::vector<KeyCode> none;
    return ValidAction(a) ? Table()[size_t(a)] : none;
}
void Input::ResetBindings() {
    Table() = DefaultBindings();
}

const char* Input::KeyName(KeyCode key) {
    static constexpr const char* names[] = {"None",
                                            "Escape",
                                            "Return",
                                            "Space",
                                            "Backspace",
                                            "Tab",
                                            "Up",
                                            "Down",
                                            "Left",
                                            "Right",
                                            "A",
                                            "B",
                                            "C",
                                            "D",
                                            "E",
                                            "F",
                                            "G",
                                            "H",
                                            "I",
                                            "J",
                                            "K",
                                            "L",
                                            "M",
                                            "N",
                                            "O",
                                            "P",
                                            "Q",
                                            "R",
                                            "S",
                                            "T",
                                            "U",
                                            "V",
                                            "W",
                                            "X",
                                            "Y",
                                            "Z",
                                            "0",
                                            "1",
                                            "2",
                                            "3",
                                            "4",
                                            "5",
                                            "6",
                                            "7",
                                            "8",
                                            "9",
                                            "LeftShift",
                                            "RightShift",
                                            "LeftControl",
                                            "RightControl",
                                            "LeftAlt",
                                            "RightAlt",
                                            "F1",
                                            "F2",
                                            "F3",
                                            "F4",
                                            "F5",
                                            "F6",
                                            "F7",
                                            "F8",
                                            "F9",
                                            "F10",
                                            "F11",
                                            "F12",
                                            "PadA",
                                            "PadB",
                                            "PadX",
                                            "PadY",
                                            "PadStart",
                                            "PadBack",
                                            "PadLeftShoulder",
                                            "PadRightShoulder",
                                            "PadUp",
                                            "PadDown",
                                            "PadLeft",
                                            "PadRight"};
    // Catches a key code added without a name, but only by count: the names must also stand in the
    // order of the enum, since the code is the index.
    static_assert(std::size(names) == size_t(KeyCode::Count));
    return int(key) >= 0 && int(key) < int(KeyCode::Count) ? names[int(key)] : "None";
}
float Input::GetAxis(int axis) {
    return axis >= 0 && axis < 6 ? S().axes[axis] : 0.f;
}
const std::string& Input::inputString() {
    return S().text;
}

// Call once per frame, before anything reads input. A second call in the same frame finds the
// counters at zero and wipes the down and up edges, text and scroll.
void Input::BeginFrame() {
    auto& s = S();
    for (int i = 0; i < kKeys; ++i) {
        // Edges come from the counters, not from comparing held states. A held key released and
        // pressed again between frames has counts 1 and 1, so it reads down, up and held at once,
        // where a comparison would see no change.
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
    // A moved-from string has unspecified contents, so it is cleared explicitly before new text is
    // appended.
    s.rawText.clear();
    s.scroll = s.rawScroll;
    s.rawScroll = 0;
}

// Also drops held keys, injected tilt and axis overrides. A key still physically down reads as up
// until another down event arrives, which then counts as a new press.
void Input::Reset() {
    S() = InputState{};
}

void Input::InjectKey(KeyCode key, bool down) {
    if (!InRange(key)) return;
    auto& s = S();
    // Only a change of state counts, so repeated down events for a held key add no presses, and a
    // release without a press is ignored.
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

void Input::InjectMousePosition(Vec2 p) {
    S().mouse = p;
}
// Adds up within a frame: two events of 1 read as 2 after the next latch.
void Input::InjectScroll(float d) {
    S().rawScroll += d;
}
void Input::InjectTouches(std::vector<Touch> t) {
    S().touchList = std::move(t);
}
void Input::InjectAcceleration(Vec3 tilt) {
    S().tilt = tilt;
    S().tiltInjected = true;
}
// The value is stored as given, without clamping; an axis outside 0 to 5 is ignored.
void Input::InjectAxis(int axis, float v) {
    if (axis >= 0 && axis < 6) S().axes[axis] = v;
}
void Input::InjectText(const std::string& text) {
    S().rawText += text;
}

// Stays in force until replaced, cleared or reset. Values are clamped, so 3 is stored as 1.
// GetAxis does not consult these; they are read through AxisOverride.
void Input::SetAxisOverride(std::string_view name, float value) {
    S().axisOverrides.insert_or_assign(std::string(name), std::clamp(value, -1.f, 1.f));
}
// An empty result means no override is set, which differs from an override of 0. The map's
// transparent comparison finds the name without building a string.
std::optional<float> Input::AxisOverride(std::string_view name) {
    const auto& o = S().axisOverrides;
    auto it = o.find(name);
    if (it == o.end()) return std::nullopt;
    return it->second;
}
void Input::ClearAxisOverrides() {
    S().axisOverrides.clear();
}

}  // namespace vorn
