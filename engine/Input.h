#pragma once
// Input state for the current frame: keys, mouse (the primary pointer), touches, gamepad, tilt.
// Devices (the desktop backend) and tests feed events with the Inject* calls; the engine calls
// BeginFrame at frame step 4, after which "down this frame" / "up this frame" are readable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace vorn {

enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    // Gamepad buttons map onto keys of their own so bindings read alike.
    PadA,
    PadB,
    PadX,
    PadY,
    PadStart,
    PadBack,
    PadLeftShoulder,
    PadRightShoulder,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// What the player means, independent of the device. Each action has default bindings (keys and
// gamepad buttons, which are keys too); Bind replaces them.
//   Submit      Return, gamepad A            press the selected interface widget
//   Cancel      gamepad B                    interface cancel
//   Back        Escape, gamepad Back         the back key: leaves a screen, quits from the menu
//   NavigateUp/Down/Left/Right  arrow keys, gamepad pad (and the left stick, in the event system)
//   Throttle    W, Up, gamepad right shoulder     Brake       S, Down, gamepad left shoulder
//   SteerLeft   A, Left, gamepad pad left         SteerRight  D, Right, gamepad pad right
//   Handbrake   Space, gamepad X                  Horn        H, gamepad Y
//   Lights      L                                 Camera      C
//   Pause       P, gamepad Start                  Screenshot  F12
//   Fullscreen  F11
//   IndicatorLeft Q    IndicatorRight E    Hazard X    ResetCar R, gamepad B    Gear G
enum class InputAction {
    Submit,
    Cancel,
    Back,
    NavigateUp,
    NavigateDown,
    NavigateLeft,
    NavigateRight,
    Throttle,
    Brake,
    SteerLeft,
    SteerRight,
    Handbrake,
    Horn,
    Lights,
    Camera,
    Pause,
    Screenshot,
    Fullscreen,
    IndicatorLeft,
    IndicatorRight,
    Hazard,
    ResetCar,
    Gear,
    Count
};

struct Touch {
    int fingerId = 0;
    Vec2 position{0.f};  // pixels, origin bottom-left
    Vec2 deltaPosition{0.f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKeyDown();

    // Mouse button 0 is the primary pointer.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();  // pixels, origin bottom-left
    static float mouseScrollDelta();

    static const std::vector<Touch>& touches();
    static int touchCount() { return int(touches().size()); }

    // Device tilt; on the desktop it comes from keys or the gamepad's left stick. x: left/right.
    // Without an injected tilt, x follows SteerLeft/SteerRight and the left stick (-1..1).
    static Vec3 acceleration();
    // Gamepad axes, -1..1: 0 left x, 1 left y, 2 right x, 3 right y, 4 left trigger, 5 right.
    // Stick y axes are positive upwards (devices flip SDL's downward y).
    static float GetAxis(int axis);
    // Text typed this frame (input fields).
    static const std::string& inputString();

    // Actions: held, pressed this frame, released this frame (any of their bindings).
    static bool GetAction(InputAction action);
    static bool GetActionDown(InputAction action);
    static bool GetActionUp(InputAction action);
    // Held by the devices right now, before this frame's latch: for device code that builds
    // a per-frame value from keys (the desktop tilt), so scripted and real presses both count.
    static bool GetActionHeldNow(InputAction action);
    static void Bind(InputAction action, std::vector<KeyCode> keys);
    static const std::vector<KeyCode>& Bindings(InputAction action);
    static void ResetBindings();
    // Name of a key for menus and logs ("Escape", "A", "PadA").
    static const char* KeyName(KeyCode key);

    static void BeginFrame();
    // Clears device state (bindings are kept).
    static void Reset();

    static void InjectKey(KeyCode key, bool down);
    static void InjectMouseButton(int button, bool down);
    static void InjectMousePosition(Vec2 pixels);
    static void InjectScroll(float delta);
    static void InjectTouches(std::vector<Touch> touches);
    static void InjectAcceleration(Vec3 tilt);
    static void InjectAxis(int axis, float value);
    static void InjectText(const std::string& text);

    // Named driving axes set by code (scripted input: "steer", "throttle", "brake", -1..1).
    // An override holds until it is set again or cleared; readers prefer it to the devices.
    static void SetAxisOverride(std::string_view name, float value);
    static std::optional<float> AxisOverride(std::string_view name);
    static void ClearAxisOverrides();
};

}  // namespace vorn
