// SDL events turned into the engine's input (no window needed: the events are made here).
#include <gtest/gtest.h>

#include <functional>

#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/desktop/DeviceInput.h"

namespace vorn {
namespace {

// Feeds hand-made SDL events to a DeviceInput and checks what the global Input reports after a
// frame. Input is shared by the whole process, so it is reset both before and after each test; a
// key left held would otherwise leak into the next one.
class DeviceInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        devices.SetWindowSize(640, 360, 1280, 720);  // a HiDPI window: two pixels per point
    }
    void TearDown() override { Input::Reset(); }

    void Key(SDL_Keycode k, bool down) {
        // Zeroed so that the fields not set here, such as the repeat count, hold no garbage.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        devices.Handle(e);
    }
    // SDL gives finger positions as fractions of the window, 0 to 1 from the top left, so the
    // tests pass fractions and expect pixels.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        devices.Handle(e);
    }
    // One engine frame: the devices' per-frame update, then the input latch.
    void Frame(double seconds = 1.0 / 60.0) {
        // The order matters: BeginFrame latches what Update has prepared, so the checks that
        // follow a Frame call see this frame's values.
        devices.Update(seconds);
        Input::BeginFrame();
    }
    DeviceInput devices;
};

TEST_F(DeviceInputTest, KeyPressAndReleaseReachInputOnTheirFrames) {
    Key(SDLK_ESCAPE, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // No event arrives before this frame: the press edge has to vanish while the held state stays.
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Key(SDLK_ESCAPE, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(DeviceInputTest, KeysMapToTheEnginesCodes) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    // Covers both ends of the letter, digit and function key ranges, two pairs of keys where the
    // SDL code and the engine's code differ in name, and a key that has no engine code and must
    // give None.
    const Case cases[] = {{SDLK_a, KeyCode::A},
                          {SDLK_z, KeyCode::Z},
                          {SDLK_0, KeyCode::Alpha0},
                          {SDLK_9, KeyCode::Alpha9},
                          {SDLK_F1, KeyCode::F1},
                          {SDLK_F12, KeyCode::F12},
                          {SDLK_RETURN, KeyCode::Return},
                          {SDLK_KP_ENTER, KeyCode::Return},
                          {SDLK_AC_BACK, KeyCode::Escape},
                          {SDLK_LEFT, KeyCode::Left},
                          {SDLK_RSHIFT, KeyCode::RightShift},
                          {SDLK_CAPSLOCK, KeyCode::None}};
    for (const Case& c : cases)
        EXPECT_EQ(DeviceInput::MapKey(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST_F(DeviceInputTest, KeyRepeatsAreNotNewPresses) {
    Key(SDLK_SPACE, true);
    Frame();
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.sym = SDLK_SPACE;
    // SDL marks the key-downs it generates for a held key this way. The key is already down from
    // the first frame, so this event must not make a second press edge.
    repeat.key.repeat = 1;
    devices.Handle(repeat);
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
}

TEST_F(DeviceInputTest, MouseIsThePointerInDrawablePixelsFromTheBottomLeft) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 320;
    move.motion.y = 90;
    devices.Handle(move);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 320;
    down.button.y = 90;
    devices.Handle(down);
    Frame();
    // The point (320, 90) doubles to (640, 180) in pixels, and y is then flipped against the
    // height of 720: 720 - 180 = 540.
    EXPECT_EQ(Input::mousePosition(), Vec2(640.f, 540.f));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The left button is never released, so this also checks that a second button gets its own
    // press edge while the first is held.
    SDL_Event right = down;
    right.button.button = SDL_BUTTON_RIGHT;
    devices.Handle(right);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
}

TEST_F(DeviceInputTest, TouchGoesThroughItsPhasesWithSmallFingerIds) {
    Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touches()[0].fingerId, 0);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
    // x is 0.5 * 1280 = 640, and y is (1 - 0.25) * 720 = 540 after the flip to a bottom-left
    // origin.
    EXPECT_EQ(Input::touches()[0].position, Vec2(640.f, 540.f));

    Finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f);
    Finger(SDL_FINGERMOTION, 9001, 0.55f, 0.25f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    // The new touch is listed ahead of the older one, so from here on index 1 is the first finger.
    // The checks below depend on that order.
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);  // the second finger, id 0 is taken
    EXPECT_EQ(Input::touches()[0].fingerId, 1);
    EXPECT_EQ(Input::touches()[1].phase, TouchPhase::Moved);
    // The finger moved from 0.5 to 0.55 of the width: 0.05 * 1280 = 64 pixels.
    EXPECT_FLOAT_EQ(Input::touches()[1].deltaPosition.x, 64.f);

    // With no motion event since the last frame, the finger turns Stationary by itself.
    Frame();
    EXPECT_EQ(Input::touches()[1].phase, TouchPhase::Stationary);
    Finger(SDL_FINGERUP, 9001, 0.55f, 0.25f);
    Frame();
    EXPECT_EQ(Input::touches()[1].phase, TouchPhase::Ended);
    // An ended touch is reported for one frame and then removed, which leaves the second finger
    // alone.
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
}

// Both events arrive before the first frame. Began is shown on that frame and Ended is held back
// to the next, so code that waits for either phase does not miss a quick tap.
TEST_F(DeviceInputTest, TapBetweenTwoFramesStillBeginsAndEnds) {
    Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 5, 0.5f, 0.5f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(DeviceInputTest, SteeringKeysLeanTheTiltSmoothlyAndBack) {
    Frame();
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.f);
    EXPECT_FLOAT_EQ(Input::acceleration().y, -1.f);  // upright, in landscape
    Key(SDLK_RIGHT, true);
    // A tenth of a second is long enough to start the lean but too short to finish it, so the
    // value must lie strictly between zero and KEY_TILT.
    Frame(0.1);
    float early = Input::acceleration().x;
    EXPECT_GT(early, 0.f);
    EXPECT_LT(early, DeviceInput::KEY_TILT);
    // One more second of frames is enough to reach the limit, where the tilt must stop and not
    // overshoot.
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_FLOAT_EQ(Input::acceleration().x, DeviceInput::KEY_TILT);
    Vec3 g = Input::acceleration();
    EXPECT_NEAR(glm::length(g), 1.f, 1e-5f);  // still a unit gravity vector
    Key(SDLK_RIGHT, false);
    // With no steering key held the tilt returns to zero, which also gives the left turn below a
    // level start.
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.f);
    Key(SDLK_a, true);  // A steers left like the left arrow
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_FLOAT_EQ(Input::acceleration().x, -DeviceInput::KEY_TILT);
}

// Whatever holds a steering action leans the tilt the same way; a script injects no SDL events.
TEST_F(DeviceInputTest, EverySourceOfASteeringActionLeansTheTilt) {
    struct Case {
        const char* name;
        float lean;
        std::function<void(bool)> hold;
    };
    const Case cases[] = {
        {"scripted key", DeviceInput::KEY_TILT,
         [](bool down) {
             InputScriptPlayer(InputScript::Parse(down ? "0 key Right down" : "0 key Right up"))
                 .Advance(0);
         }},
        {"d-pad", -DeviceInput::KEY_TILT,
         [this](bool down) {
             SDL_Event e{};
             e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
             e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
             devices.Handle(e);
         }},
        {"rebound key", -DeviceInput::KEY_TILT,
         [this](bool down) {
             Input::Bind(InputAction::SteerLeft, {KeyCode::J});
             Key(SDLK_j, down);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hold(true);
        for (int i = 0; i < 10; ++i) Frame(0.1);
        EXPECT_FLOAT_EQ(Input::acceleration().x, c.lean);
        c.hold(false);
        for (int i = 0; i < 10; ++i) Frame(0.1);
        EXPECT_FLOAT_EQ(Input::acceleration().x, 0.f);
        Input::ResetBindings();
    }
}

// One frame is enough for the full lean here, unlike the keys, which ease towards theirs.
TEST_F(DeviceInputTest, GamepadStickTiltsDirectlyAndAxesHaveADeadZone) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = -32767;
    devices.Handle(e);
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // The engine's axis 1 has up as positive, so this full push must read as 1.
    e.caxis.value = -32767;  // SDL: up is negative
    devices.Handle(e);
    e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    // 3000 of 32767 is about 0.09, and it must read as exactly 0, not as a small value.
    e.caxis.value = 3000;  // inside the dead zone
    devices.Handle(e);
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // Half of the trigger's range: 16384 / 32767 is about 0.5.
    e.caxis.value = 16384;
    devices.Handle(e);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis(0), -1.f);
    EXPECT_FLOAT_EQ(Input::GetAxis(1), 1.f);
    EXPECT_FLOAT_EQ(Input::GetAxis(2), 0.f);
    EXPECT_NEAR(Input::GetAxis(5), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(Input::acceleration().x, -1.f);
}

TEST_F(DeviceInputTest, GamepadButtonsArriveAsPadKeys) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    devices.Handle(e);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::PadB));
    EXPECT_EQ(DeviceInput::MapPadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), KeyCode::PadLeft);
    EXPECT_EQ(DeviceInput::MapPadButton(SDL_CONTROLLER_BUTTON_START), KeyCode::PadStart);
}

TEST_F(DeviceInputTest, LosingFocusReleasesHeldKeysAndButtons) {
    Key(SDLK_w, true);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    devices.Handle(down);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    devices.Handle(pad);
    Frame();
    ASSERT_TRUE(Input::GetKey(KeyCode::W));
    devices.ReleaseAll();
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(KeyCode::PadRight));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.f);  // the d-pad no longer leans the tilt
}

TEST_F(DeviceInputTest, TypedTextIsCollectedForTheFrame) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The two escaped bytes are one accented letter in UTF-8; they must come through unchanged,
    // not split or converted. snprintf keeps the text within SDL's fixed-size array.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "h\xC3\xA9");
    devices.Handle(e);
    Frame();
    EXPECT_EQ(Input::inputString(), "h\xC3\xA9");
    // The text belongs to one frame, so a frame without typing must report an empty string.
    Frame();
    EXPECT_EQ(Input::inputString(), "");
}

}  // namespace
}  // namespace vorn
