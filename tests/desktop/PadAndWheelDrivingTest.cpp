// The level driven with a gamepad and with the mouse on the on-screen steering wheel, through
// the desktop backend's own event loop: a virtual SDL game controller and pushed SDL mouse
// events, down to the player's car's inputs.
#include <SDL.h>

#include "app/Game.h"
#include "core/VornScene.h"
#include "desktop/DesktopTestKit.h"
#include "driving/SteeringWheel.h"
#include "engine/InputScript.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UI.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn::desktoptest {
namespace {

class PadAndWheel : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        if (IsSkipped()) return;
        RegisterGameContent();
        SceneManager::LoadScene(int(VornScene::LEVEL_1));
        Frames(5);
        ASSERT_EQ(SceneManager::ActiveSceneIndex(), int(VornScene::LEVEL_1));
        Node* player = Node::FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        car = player->GetComponent<VehicleController>();
        ASSERT_NE(car, nullptr);
    }
    void TearDown() override {
        ClosePad();
        DesktopFixture::TearDown();
    }

    // Picks a steering choice and starts driving, as the player does at the level's start.
    void Choose(const char* toggle) {
        Node* n = UI::Find(toggle);
        ASSERT_NE(n, nullptr);
        auto* t = n->GetComponent<Toggle>();
        ASSERT_NE(t, nullptr);
        if (t->isOn) t->SetIsOn(false);  // a choice already on sends nothing when pressed
        t->SetIsOn(true);
        ASSERT_TRUE(UI::Press("BtnDrive"));
        Frames(2);
    }

    void PlugPad() {
        // SDL drops pad input while no window of the process has the keyboard focus, and the
        // suite's window is hidden.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // Every button and axis in the game controller's own order, so SDL maps it as one.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "Test pad";
        padIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(padIndex, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(padIndex);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(padIndex));
        Frames(2);  // the backend sees the controller arrive and opens it
    }
    void ClosePad() {
        if (pad) SDL_JoystickClose(pad);
        if (padIndex >= 0) SDL_JoystickDetachVirtual(padIndex);
        pad = nullptr;
        padIndex = -1;
    }
    void Axis(SDL_GameControllerAxis a, int16_t v) { SDL_JoystickSetVirtualAxis(pad, a, v); }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0);
    }

    // A mouse event at a screen pixel (x from the left, y from the bottom), as SDL sends it.
    void Mouse(Uint32 type, Vec2 pixel) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &ww, &wh);
        const float sx = float(ww) / float(Screen::width()),
                    sy = float(wh) / float(Screen::height());
        SDL_Event e{};
        e.type = type;
        const int x = int(pixel.x * sx), y = int((float(Screen::height()) - pixel.y) * sy);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    VehicleController* car = nullptr;
    SDL_Joystick* pad = nullptr;
    int padIndex = -1;
};

TEST_F(PadAndWheel, PadTriggersStickAndButtonsDriveTheCar) {
    Choose("ToggleArrows");
    PlugPad();
    Frames(2);
    EXPECT_EQ(car->throttleInput, 0.f) << "a pad at rest must not drive";
    EXPECT_EQ(car->brakeInput, 0.f);
    EXPECT_EQ(car->steerInput, 0.f);

    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Frames(2);
    EXPECT_FLOAT_EQ(car->throttleInput, 1.f);
    EXPECT_FLOAT_EQ(car->steerInput, -1.f);

    // A trigger's raw axis runs over the whole range: its lowest value is released.
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
    Button(SDL_CONTROLLER_BUTTON_X, true);
    Frames(2);
    EXPECT_EQ(car->throttleInput, 0.f);
    EXPECT_NEAR(car->brakeInput, 0.5f, 0.02f);
    EXPECT_EQ(car->steerInput, 0.f);
    EXPECT_EQ(car->handbrakeInput, 1.f);

    // Pulled out with the handbrake button and the trigger held: nothing may stay pressed.
    ClosePad();
    Frames(2);
    EXPECT_EQ(car->handbrakeInput, 0.f);
    EXPECT_EQ(car->brakeInput, 0.f);
}

// Whatever steering the player chose on screen, a pad's stick steers.
TEST_F(PadAndWheel, PadStickSteersWithTiltAndWheelChoicesToo) {
    Node* choose = UI::Find("SelectControls");
    ASSERT_NE(choose, nullptr);
    PlugPad();
    for (const char* choice : {"ToggleTilt", "ToggleWheel"}) {
        SCOPED_TRACE(choice);
        choose->SetActive(true);
        Frames(1);
        Choose(choice);
        Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
        Frames(3);
        EXPECT_GT(car->steerInput, 0.9f);
        Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        Frames(3);
        EXPECT_NEAR(car->steerInput, 0.f, 0.05f);
    }
    // With tilt, the d-pad leans the phone as the steering keys do.
    choose->SetActive(true);
    Frames(1);
    Choose("ToggleTilt");
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Frames(30);
    EXPECT_GT(car->steerInput, 0.5f);
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    Frames(30);
    EXPECT_NEAR(car->steerInput, 0.f, 0.05f);
}

// A script's key steers the car as the same key pressed on the keyboard does, whichever
// steering the player chose (the wheel choice steers with neither).
TEST_F(PadAndWheel, ScriptedSteeringKeysSteerLikeRealOnesUnderEveryChoice) {
    Node* choose = UI::Find("SelectControls");
    ASSERT_NE(choose, nullptr);
    auto realKey = [](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_RIGHT;
        e.key.keysym.scancode = SDL_SCANCODE_RIGHT;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    auto scriptedKey = [](bool down) {
        InputScriptPlayer(InputScript::Parse(down ? "0 key Right down" : "0 key Right up"))
            .Advance(0);
    };
    const std::pair<const char*, bool> choices[] = {
        {"ToggleTilt", true}, {"ToggleArrows", true}, {"ToggleWheel", false}};
    for (auto [choice, steers] : choices) {
        SCOPED_TRACE(choice);
        float steer[2] = {};
        for (int scripted = 0; scripted < 2; ++scripted) {
            choose->SetActive(true);
            Frames(1);
            Choose(choice);
            if (scripted)
                scriptedKey(true);
            else
                realKey(true);
            Frames(15);
            steer[scripted] = car->steerInput;
            if (scripted)
                scriptedKey(false);
            else
                realKey(false);
            Frames(15);
            EXPECT_NEAR(car->steerInput, 0.f, 0.05f);
        }
        EXPECT_NEAR(steer[1], steer[0], 0.05f) << "scripted and real keys steer apart";
        if (steers)
            EXPECT_GT(steer[1], 0.5f);
        else
            EXPECT_EQ(steer[1], 0.f);
    }
}

TEST_F(PadAndWheel, MouseTurnsTheOnScreenWheelAndTheCarSteersWithIt) {
    Choose("ToggleWheel");
    Node* wheel = UI::Find("Wheel");
    ASSERT_NE(wheel, nullptr);
    const UiRect r = RectTransform::ScreenRectOf(wheel);
    const Vec2 c = r.center();
    const float radius = r.size().y * 0.4f;
    auto* steering = wheel->GetComponent<SteeringWheel>();
    ASSERT_NE(steering, nullptr);
    // Round the rim a frame at a time, as a hand moves: clockwise from the top to the right,
    // then back over the top to the left.
    auto along = [&](float degrees) {
        const float a = glm::radians(degrees);
        Mouse(SDL_MOUSEMOTION, c + Vec2(std::sin(a), std::cos(a)) * radius);
        Frames(1);
    };
    Mouse(SDL_MOUSEBUTTONDOWN, c + Vec2(0.f, radius));
    Frames(1);
    for (float d = 15.f; d <= 90.f; d += 15.f) along(d);
    Frames(1);
    EXPECT_GT(steering->GetInput(), 0.1f) << "clockwise is a right turn";
    EXPECT_GT(car->steerInput, 0.1f) << "the car steers with the wheel (a frame behind)";
    for (float d = 75.f; d >= -90.f; d -= 15.f) along(d);
    Frames(1);
    EXPECT_LT(steering->GetInput(), -0.1f) << "back past the top is a left turn";
    EXPECT_LT(car->steerInput, -0.05f);
    Mouse(SDL_MOUSEBUTTONUP, c + Vec2(-radius, 0.f));
    Frames(90);  // let go, the wheel springs back
    EXPECT_FALSE(steering->isPressed());
    EXPECT_NEAR(car->steerInput, 0.f, 0.02f);
}

}  // namespace
}  // namespace vorn::desktoptest
