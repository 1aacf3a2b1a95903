/*
 * Checks the on-screen steering wheel and the car's gauges by feeding in angles, finger positions
 * and speeds and reading back numbers and node rotations. Plain tests set wheelAngle on a bare
 * SteeringWheel and read its getters, while those on the Wheel fixture move a finger round a 200
 * px picture and step frames between moves. The Gauges fixture wires a Dashboard to two needle
 * nodes and two labels, and expects Show to have updated them by the time it returns. Rotations
 * are read through NeedleAngle, which folds at a half turn, so the sweep test compares through
 * Wrapped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "driving/Dashboard.h"
#include "driving/Speedometr.h"
#include "driving/SteeringWheel.h"
#include "engine/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "ui/UiTestKit.h"

namespace vorn {
namespace {

// The angle a needle was turned to, clockwise positive (the needle turns by -angle about z).
float NeedleAngle(const Node& needle) {
    // The rotated x axis gives the angle anticlockwise, hence the minus below. A needle turned 90
    // clockwise sends x to (0, -1), atan2 gives -90 and the result is 90. Whole turns are lost:
    // 320 reads back as -40.
    const Vec3 x = needle.localRotation * Vec3(1.f, 0.f, 0.f);
    return -std::atan2(x.y, x.x) * 180.f / 3.14159265f;
}

// An angle difference in -180..180 (a turn of 180 reads back as -180).
float Wrapped(float degrees) {
    // remainder takes the nearest multiple of 360 away, so a needle at 180 that reads as -180
    // gives -180 - 180 = -360, which becomes 0.
    return std::remainder(degrees, 360.f);
}

TEST(SteeringWheelInput, IsTheAngleOverTheLimitToTheNearestEvenHundredth) {
    // The limit of a fresh wheel is 500 degrees: 123 / 500 = 0.246, which rounds to 0.25. The
    // halfway rows tell rounding to even from rounding away from zero, which would give 0.01 for
    // 2.5 and 0.03 for 12.5.
    const std::pair<float, float> cases[] = {
        {250.f, 0.5f},   {-500.f, -1.f}, {500.f, 1.f},
        {0.f, 0.f},      {2.5f, 0.f},  // 0.005: halfway, goes to the even 0.00
        {7.5f, 0.02f},                 // 0.015 -> 0.02
        {12.5f, 0.02f},                // 0.025 -> 0.02
        {-7.5f, -0.02f}, {123.f, 0.25f}};
    SteeringWheel w;
    for (auto [angle, input] : cases) {
        w.wheelAngle = angle;
        EXPECT_FLOAT_EQ(w.GetInput(), input) << angle;
    }
}

TEST(SteeringWheelInput, AngleIsTheFloorOfTheWheelAngle) {
    SteeringWheel w;
    // The negative rows tell floor from a plain cast to int, which would turn -0.5 into 0.
    const std::pair<float, int> cases[] = {{25.9f, 25}, {-0.5f, -1}, {-25.f, -25}, {0.f, 0}};
    for (auto [angle, whole] : cases) {
        w.wheelAngle = angle;
        EXPECT_EQ(w.GetAngle(), whole) << angle;
    }
}

class Wheel : public uitest::UiFixture {
protected:
    SteeringWheel* wheel = nullptr;
    // The middle of the picture: SetUp places its corner 100 px less on both axes and makes it 200
    // px wide and high.
    Vec2 centre{640.f, 360.f};

    void SetUp() override {
        UiFixture::SetUp();
        Node* canvas = uitest::Canvas1280();
        Node* pic = uitest::MakeRect(canvas, "Wheel", Vec2(0.f), centre - Vec2(100.f), Vec2(200.f));
        Image* img = pic->AddComponent<Image>();
        // The tests read this group through wheel->canvasGroup without assigning it, so it has to
        // sit on the wheel's own node.
        pic->AddComponent<CanvasGroup>();
        wheel = pic->AddComponent<SteeringWheel>();
        wheel->steeringWheel = Handle<Image>(img);
        // The first frame lets the wheel work out its centre, which the tests rely on before they
        // touch it.
        Frames(1);
    }
    // A finger at `degrees` clockwise from straight up, `radius` pixels from the centre.
    Vec2 At(float degrees, float radius = 80.f) const {
        // Sine goes to x and cosine to y because zero points up and angles grow clockwise: 90
        // degrees gives (80, 0), right of the centre.
        const float a = degrees * 3.14159265f / 180.f;
        return centre + Vec2(std::sin(a), std::cos(a)) * radius;
    }
    // Moves the held finger round in steps of `step` degrees, one frame per step.
    void Turn(float from, float to, float step) {
        // The finger must already be down at `from`, which is not sent again: 10 to 170 by 10
        // makes 16 moves, 20 up to 170. A range that is no multiple of the step stops short of
        // `to`.
        const int n = int(std::abs(to - from) / step);
        for (int i = 1; i <= n; ++i) {
            wheel->PointerDrag(At(from + (to > from ? step : -step) * float(i)));
            Frames(1);
        }
    }
};

TEST_F(Wheel, TakesItsCentreFromThePictureAndDimsWhileFree) {
    EXPECT_EQ(wheel->wheelCenter, centre);
    EXPECT_FLOAT_EQ(wheel->canvasGroup->alpha, 0.5f);
    wheel->PointerDown(At(0.f));
    Frames(1);
    EXPECT_FLOAT_EQ(wheel->canvasGroup->alpha, 1.f);
    EXPECT_TRUE(wheel->isPressed());
}

TEST_F(Wheel, TurningTheFingerClockwiseGrowsTheAngleOnBothHalves) {
    wheel->PointerDown(At(10.f));
    Turn(10.f, 170.f, 10.f);  // down the right half
    EXPECT_NEAR(wheel->wheelAngle, 160.f, 0.5f);
    // The new grip must not count as a move. From 170 to -170 is 20 degrees clockwise, which would
    // make the final angle 340 instead of 160 + 160 = 320.
    wheel->PointerDown(At(-170.f));  // a fresh grip on the left half, near the bottom
    Turn(-170.f, -10.f, 10.f);       // up the left half: still clockwise
    EXPECT_NEAR(wheel->wheelAngle, 320.f, 0.5f);
    // The picture turns with it, clockwise on screen.
    EXPECT_NEAR(NeedleAngle(*wheel->node()), 320.f - 360.f, 0.5f);
}

TEST_F(Wheel, StopsAtTheLimitAndLeavesItAtOnceWhenTurnedBack) {
    wheel->PointerDown(At(10.f));
    // Two laps of 320 degrees ask for 640, well past the limit of 500. The last press of a lap is
    // the grip for the next one.
    for (int lap = 0; lap < 2; ++lap) {
        Turn(10.f, 170.f, 10.f);
        wheel->PointerDown(At(-170.f));
        Turn(-170.f, -10.f, 10.f);
        wheel->PointerDown(At(10.f));
    }
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 500.f);
    EXPECT_FLOAT_EQ(wheel->GetInput(), 1.f);
    // Back, anticlockwise: the first step already moves it off the stop.
    wheel->PointerDown(At(60.f));
    // Ten degrees back from 500 is 490. If the 140 degrees turned beyond the limit had been
    // stored, the wheel would still be on its stop here.
    wheel->PointerDrag(At(50.f));
    Frames(1);
    EXPECT_NEAR(wheel->wheelAngle, 490.f, 0.5f);
}

TEST_F(Wheel, AFingerInsideTheDeadZoneDoesNotTurnIt) {
    wheel->PointerDown(centre + Vec2(0.f, 4.f));
    wheel->PointerDrag(centre + Vec2(4.f, -1.f));  // a half turn, but 4 px from the centre
    Frames(1);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 0.f);
    // The motion inside the zone is dropped: leaving it measures from the last angle seen.
    wheel->PointerDrag(At(100.f));
    Frames(1);
    // The point (4, -1) lies about 104 degrees clockwise from up, so a finger arriving at 100 has
    // turned the wheel by -4.
    EXPECT_NEAR(wheel->wheelAngle, 100.f - 104.f, 1.f);
}

TEST_F(Wheel, SpringsBackInSteadyStepsAndSnapsTheLastOne) {
    // A free wheel loses 10 degrees a frame. The last step has only 5 left and must end on 0, not
    // swing over to -5.
    wheel->wheelAngle = 25.f;
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        seen.push_back(wheel->wheelAngle);
    }
    EXPECT_EQ(seen, (std::vector<float>{15.f, 5.f, 0.f, 0.f}));
}

TEST_F(Wheel, AReleasedPressLetsItGoEvenWithoutADrag) {
    // This press goes through Input instead of a direct PointerDown call, so the wheel has to
    // notice the release of the mouse button with no drag event to tell it.
    Input::InjectMousePosition(At(30.f));
    Input::InjectMouseButton(0, true);
    Frames(2);
    EXPECT_TRUE(wheel->isPressed());
    Input::InjectMouseButton(0, false);
    Frames(2);
    EXPECT_FALSE(wheel->isPressed());
}

TEST_F(Wheel, HeldButNotInteractableItNeitherTurnsNorSpringsBack) {
    wheel->wheelAngle = 40.f;
    // A working wheel would follow the drag to 130, and a free one would spring back to 10 in
    // three frames. Staying at 40 rules out both.
    wheel->Interactable = false;
    wheel->PointerDown(At(0.f));
    wheel->PointerDrag(At(90.f));
    Frames(3);
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 40.f);
}

class Gauges : public uitest::UiFixture {
protected:
    Dashboard* dash = nullptr;
    Node* tach = nullptr;
    Node* speedo = nullptr;
    Text* tachLabel = nullptr;
    Text* speedLabel = nullptr;

    void SetUp() override {
        UiFixture::SetUp();
        Node* canvas = uitest::Canvas1280();
        tach = Node::Create("Tach", canvas);
        speedo = Node::Create("Speedo", canvas);
        tachLabel = Node::Create("TachLabel", canvas)->AddComponent<Text>();
        speedLabel = Node::Create("SpeedLabel", canvas)->AddComponent<Text>();
        dash = Node::Create("Car")->AddComponent<Dashboard>();
        // The two numbers are the needle angles at zero and at the top value.
        dash->tahometer = {Handle<Node>(tach), Handle<Text>(tachLabel), 0.f, 180.f};
        dash->speedometer = {Handle<Node>(speedo), Handle<Text>(speedLabel), -120.f, 120.f};
    }
};

TEST_F(Gauges, NeedlesSweepTheirRangeAndStopAtTheEnds) {
    // The angle is the start plus the share of the top value times the sweep. A speed of 50 out of
    // 200 is a quarter, so -120 + 0.25 * 240 = -60.
    const struct {
        float rpm, speed;
        float tachAngle, speedAngle;
    } cases[] = {{0.f, 0.f, 0.f, -120.f},
                 {3500.f, 100.f, 90.f, 0.f},
                 {9000.f, 260.f, 180.f, 120.f},   // past the top: held at the end
                 {-3500.f, -50.f, 90.f, -60.f}};  // reversing reads as forward
    for (const auto& c : cases) {
        dash->Show(c.rpm, 7000.f, c.speed, 200.f);
        EXPECT_NEAR(Wrapped(NeedleAngle(*tach) - c.tachAngle), 0.f, 0.01f) << c.rpm;
        EXPECT_NEAR(Wrapped(NeedleAngle(*speedo) - c.speedAngle), 0.f, 0.01f) << c.speed;
    }
}

TEST_F(Gauges, LabelsShowWholeKilometresAndTheRpm) {
    // The sign is dropped and the fraction cut off, so -12.7 shows as 12, neither -13 nor 13. The
    // rpm keeps its fraction.
    dash->Show(3120.5f, 7000.f, -12.7f, 200.f);
    EXPECT_EQ(speedLabel->text, "12");
    EXPECT_EQ(tachLabel->text, "3120.5 rpm");
    // The multiplier changes the speed label: 100 * 0.621371 = 62.1, shown as 62. The rpm text
    // stays as it is.
    dash->speedMultiplier = 0.621371f;  // miles
    dash->Show(800.f, 7000.f, 100.f, 200.f);
    EXPECT_EQ(speedLabel->text, "62");
    EXPECT_EQ(tachLabel->text, "800 rpm");
}

TEST_F(Gauges, WithoutALabelOnlyTheNeedleTurnsAndWithoutANeedleNothingIsWritten) {
    // Each gauge loses a different half. The label is optional, but a gauge without its needle is
    // skipped whole, so its text must survive.
    dash->speedometer.uiPresentation = {};
    dash->tahometer.transform = {};
    tachLabel->text = "untouched";
    dash->Show(5000.f, 7000.f, 100.f, 200.f);
    EXPECT_NEAR(NeedleAngle(*speedo), 0.f, 0.01f);
    EXPECT_EQ(tachLabel->text, "untouched");
}

TEST_F(Gauges, AZeroTopDoesNotThrowTheNeedleOffTheDial) {
    // Dividing by a zero top would give infinity, which a clamp would turn into the far end of the
    // dial. Both needles must rest at their start instead.
    dash->Show(1000.f, 0.f, 10.f, 0.f);
    EXPECT_NEAR(NeedleAngle(*tach), 0.f, 0.01f);
    EXPECT_NEAR(NeedleAngle(*speedo), -120.f, 0.01f);
}

TEST(SpeedometrNeedle, RestsAtItsMinimumAndStopsAtTopSpeed) {
    // With a top of 150 and a dial from -90 to 180, a speed of 75 is half of the 270 degree sweep:
    // -90 + 135 = 45.
    const std::pair<float, float> cases[] = {
        {0.f, -90.f}, {75.f, 45.f}, {150.f, 180.f}, {220.f, 180.f}};
    for (auto [speed, angle] : cases)
        EXPECT_FLOAT_EQ(Speedometr::PointerAngle(speed, 150.f, -90, 180), angle) << speed;
}

TEST(SpeedometrNeedle, MeasuresGroundSpeedOnlyInKilometresAnHour) {
    // The speed is the length of the velocity's forward and sideways parts, times 3.6. In the last
    // case 3 and -4 give 5 m/s, or 18 km/h, and the vertical 5 is left out.
    const Vec3 forward(0.f, 0.f, 1.f), right(1.f, 0.f, 0.f);
    EXPECT_FLOAT_EQ(Speedometr::GroundSpeed({0.f, 0.f, 10.f}, forward, right), 36.f);
    EXPECT_FLOAT_EQ(Speedometr::GroundSpeed({0.f, -20.f, 0.f}, forward, right), 0.f);  // falling
    EXPECT_FLOAT_EQ(Speedometr::GroundSpeed({3.f, 5.f, -4.f}, forward, right),
                    18.f);  // sliding back
}

}  // namespace
}  // namespace vorn
