// Opening parts and their thumbs, the gesture detector and the showroom's orbit camera, headless.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "garage/GarageController2.h"
#include "interactive/GestureDetector.h"
#include "interactive/InteractiveCanvas.h"
#include "interactive/InteractiveObject.h"
#include "interactive/InteractiveThumb.h"
#include "interactive/MouseOrbitImproved.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Parts made by Door report into the one states list, so a test with two doors cannot tell from it
// which of them moved.
class Interactive : public testing::EngineFixture {
protected:
    // The settings are written after the part is created, so they count only because the part
    // reads them when it starts to move. The listener appends true when a movement starts and
    // false when it ends.
    InteractiveCarPart* Door(float time = 1.f) {
        Node* n = Node::Create("Door");
        auto* part = n->AddComponent<InteractiveCarPart>();
        part->time = time;
        part->rotateOnInteract = true;
        part->targetLocalRotation = Vec3(0.f, 60.f, 0.f);
        part->onInteractionStateChanged.AddListener([this](bool s) { states.push_back(s); });
        return part;
    }
    // Takes the heading from the rotated forward axis instead of Euler angles, which can describe
    // one rotation in several ways. Closed gives (0, 0, 1) and 0 degrees; 60 degrees about y gives
    // about (0.87, 0, 0.5), and atan2 returns 60.
    static float Yaw(Node* n) {
        const Vec3 f = n->localRotation * Vec3(0.f, 0.f, 1.f);
        return glm::degrees(std::atan2(f.x, f.z));
    }
    std::vector<bool> states;
};

// IsOpened flips as soon as Interact is called, while the rotation follows over the next frames
// and states records when that movement begins and ends.
TEST_F(Interactive, ADoorSwingsOpenInItsTimeAndBackOnTheNextTap) {
    InteractiveCarPart* door = Door(1.f);
    door->Interact();
    EXPECT_TRUE(door->IsOpened);  // already, for the listeners of onInteract
    EXPECT_EQ(states, std::vector<bool>{true});
    // At 60 frames a second this is about 0.92 s of a 1 s swing: well on its way but not yet at 60
    // degrees. The wide range leaves room for easing.
    Frames(55);
    EXPECT_LT(Yaw(door->node()), 59.f);
    EXPECT_GT(Yaw(door->node()), 40.f);
    // 65 frames are about 1.08 s, so the swing is over and must rest on the target itself, without
    // overshoot.
    Frames(10);
    EXPECT_NEAR(Yaw(door->node()), 60.f, 1e-3f);
    // The outer parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    door->Interact();
    EXPECT_FALSE(door->IsOpened);
    Frames(70);
    EXPECT_NEAR(Yaw(door->node()), 0.f, 1e-3f);
}

// Thumbs lock and free their buttons by these state reports, so a part without any movement still
// has to send true and then false, or a button would stay locked.
TEST_F(Interactive, APartThatNeitherTurnsNorMovesStillReportsItsStates) {
    InteractiveCarPart* door = Door(0.2f);
    door->rotateOnInteract = false;
    int interacted = 0;
    door->onInteract.AddListener([&] { ++interacted; });
    door->Interact();
    Frames(20);
    EXPECT_TRUE(door->IsOpened);
    EXPECT_EQ(interacted, 1);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_NEAR(Yaw(door->node()), 0.f, 1e-3f);
}

// A second entry for the same thumb would make the part handle it twice.
TEST_F(Interactive, AttachingAThumbTwiceKeepsOneEntry) {
    InteractiveCarPart* door = Door();
    auto* thumb = Node::Create("Thumb")->AddComponent<CarPartThumb>();
    door->AttachThumb(thumb);
    door->AttachThumb(thumb);
    EXPECT_EQ(door->attachedThumbs.size(), 1u);
}

// A canvas with a thumb element template: a button with an InteractiveThumbButton.
struct ThumbLayer {
    InteractiveCanvas* canvas;
    explicit ThumbLayer() {
        Node* n = Node::Create("Canvas");
        n->AddComponent<RectTransform>()->Stretch();
        n->AddComponent<Canvas>();
        canvas = n->AddComponent<InteractiveCanvas>();
        // The template carries its Image and Button before the thumb component is added, and the
        // canvas makes the element of each shown thumb from it.
        auto t = Node::CreateTemplate("Element");
        t->AddComponent<RectTransform>();
        auto* image = t->AddComponent<Image>();
        t->AddComponent<Button>();
        t->AddComponent<InteractiveThumbButton>()->image = Handle<Image>(image);
        canvas->defaultThumbTemplate = t;
    }
};

// Follows one click through the whole chain: the button opens the door, the door reports that it
// moves, and the thumb locks the button until the report of the end arrives.
TEST_F(Interactive, AThumbLocksItsButtonWhileThePartMovesAndShowsOnce) {
    Node* camNode = Node::Create("Camera");
    camNode->AddComponent<Camera>();
    ThumbLayer layer;
    InteractiveCarPart* door = Door(0.3f);
    Node* anchor = Node::Create("Anchor");
    anchor->SetPosition(Vec3(0.f, 0.f, 5.f));
    auto* thumb = anchor->AddComponent<CarPartThumb>();
    thumb->attachedObject = Handle<InteractiveObject>(door);
    thumb->OnDisable();
    thumb->OnEnable();  // subscribes to the door set after it was made
    thumb->Show();
    thumb->Show();
    // The second Show must not add another element for a thumb that is already on the canvas.
    EXPECT_EQ(layer.canvas->shownCount(), 1u);
    Button* button = thumb->thumbObject->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->interactable);
    // Invoke raises the click directly, without a pointer or a hit test.
    button->onClick.Invoke();
    EXPECT_TRUE(door->IsOpened);
    // No frame has passed since the click: the lock comes from the state report that Interact
    // sends at once, so a quick second tap finds the button locked.
    EXPECT_FALSE(button->interactable);
    // Half a second, longer than the 0.3 s movement, so the report that frees the button has
    // arrived.
    Frames(30);
    EXPECT_TRUE(button->interactable);
    thumb->Hide();
    EXPECT_EQ(layer.canvas->shownCount(), 0u);
}

TEST_F(Interactive, AThumbBehindTheCameraIsPlacedOffScreen) {
    Node* camNode = Node::Create("Camera");
    camNode->AddComponent<Camera>();
    ThumbLayer layer;
    InteractiveCarPart* door = Door();
    Node* front = Node::Create("Front");
    front->SetPosition(Vec3(0.f, 0.f, 5.f));
    Node* behind = Node::Create("Behind");
    behind->SetPosition(Vec3(0.f, 0.f, -5.f));
    auto* a = front->AddComponent<CarPartThumb>();
    auto* b = behind->AddComponent<CarPartThumb>();
    // Both thumbs may share a door, since only the position of their own nodes matters here.
    a->attachedObject = b->attachedObject = Handle<InteractiveObject>(door);
    a->Show();
    b->Show();
    Frames(1);
    // anchoredPosition is in canvas units, so it is multiplied by the canvas scale to compare it
    // with screen pixels.
    const float scale = layer.canvas->GetComponent<Canvas>()->ScaleFactor();
    const Vec2 pa = a->thumbObject->GetComponent<RectTransform>()->anchoredPosition * scale;
    const Vec2 pb = b->thumbObject->GetComponent<RectTransform>()->anchoredPosition * scale;
    // The anchor lies on the camera's axis, 5 units ahead, and so lands in the middle of the
    // screen.
    EXPECT_NEAR(pa.x, Screen::width() * 0.5f, 1.f);
    EXPECT_NEAR(pa.y, Screen::height() * 0.5f, 1.f);
    // Projected plainly, a point straight behind the camera would also land in the middle and show
    // a false thumb. Twice the screen height keeps it out of view at any screen size.
    EXPECT_NEAR(pb.y, Screen::height() * 2.f, 1.f);
}

TEST_F(Interactive, OfTwoThumbsOnTheSameSpotOnlyTheNearerIsOffered) {
    Node* camNode = Node::Create("Camera");
    camNode->AddComponent<Camera>();
    ThumbLayer layer;
    layer.canvas->minSeparation = 40.f;
    InteractiveCarPart* door = Door();
    struct Case {
        Vec3 far;
        bool farAside;
    };
    // Straight behind the near one, a little beside it, and well clear of it.
    for (const Case& c : {Case{Vec3(0.f, 0.f, 9.f), true}, Case{Vec3(0.3f, 0.f, 9.f), true},
                          Case{Vec3(3.f, 0.f, 9.f), false}}) {
        Node* nearNode = Node::Create("Near");
        nearNode->SetPosition(Vec3(0.f, 0.f, 5.f));
        Node* farNode = Node::Create("Far");
        farNode->SetPosition(c.far);
        auto* a = nearNode->AddComponent<CarPartThumb>();
        auto* b = farNode->AddComponent<CarPartThumb>();
        a->attachedObject = b->attachedObject = Handle<InteractiveObject>(door);
        // The far one shown first: the order of showing decides nothing.
        b->Show();
        a->Show();
        Frames(1);
        const float scale = layer.canvas->GetComponent<Canvas>()->ScaleFactor();
        const Vec2 pa = a->thumbObject->GetComponent<RectTransform>()->anchoredPosition * scale;
        const Vec2 pb = b->thumbObject->GetComponent<RectTransform>()->anchoredPosition * scale;
        EXPECT_NEAR(pa.y, Screen::height() * 0.5f, 1.f);
        EXPECT_EQ(pb.y > float(Screen::height()), c.farAside) << c.far.x;
        Node::Destroy(nearNode);
        Node::Destroy(farNode);
        Frames(1);
    }
}

// A second request must neither restart the running highlight nor lengthen it.
TEST_F(Interactive, AHighlightDuringAHighlightDoesNothing) {
    ThumbLayer layer;
    layer.canvas->HighlightInteractiveElements();
    // About 0.67 s, enough for the alpha to come within 0.03 of its upper value.
    Frames(40);
    EXPECT_TRUE(layer.canvas->highlighted);
    EXPECT_NEAR(layer.canvas->interactiveUIAlpha, InteractiveCanvas::MAX_ALPHA, 0.03f);
    layer.canvas->HighlightInteractiveElements();
    // Counted from the first call this makes about 8.3 s, but only 7.6 s from the second, so a
    // highlight restarted by the second call would end later than the one checked here.
    Seconds(7.6);
    EXPECT_FALSE(layer.canvas->highlighted);
    EXPECT_NEAR(layer.canvas->interactiveUIAlpha, InteractiveCanvas::MIN_ALPHA, 0.03f);
}

// The thumb works the window but takes its visibility from the door, so two parts are needed.
TEST_F(Interactive, ADependedThumbShowsOnlyWhileItsDoorIsOpen) {
    Node* camNode = Node::Create("Camera");
    camNode->AddComponent<Camera>();
    ThumbLayer layer;
    InteractiveCarPart* door = Door(0.2f);
    InteractiveCarPart* window = Door(0.2f);
    Node* anchor = Node::Create("Anchor");
    // The anchor stays inactive until both objects are set, so that the thumb finds them when it
    // is enabled and can subscribe to them.
    anchor->SetActive(false);
    auto* thumb = anchor->AddComponent<CarPartThumb>();
    thumb->attachedObject = Handle<InteractiveObject>(window);
    thumb->dependedObject = Handle<DependableInteractiveObject>(door);
    thumb->visibleOnOpenDepended = true;
    anchor->SetActive(true);
    thumb->Show();
    // Show has made the element, but the closed door keeps it inactive.
    EXPECT_FALSE(thumb->thumbObject->activeSelf());
    door->Interact();
    Frames(20);
    EXPECT_TRUE(thumb->thumbObject->activeSelf());
    door->Interact();
    EXPECT_FALSE(thumb->thumbObject->activeSelf());  // as soon as it starts closing
}

// These are static functions of plain numbers, so no engine is needed.
TEST(OrbitAngles, TargetAnglesTakeTheShortWayRound) {
    // -90 and 270 are the same direction. From 170 the way to 270 is 100 degrees and to -90 it is
    // 260, so 270 wins; from 30 in the next line it is 240 against 120, so -90 stays.
    EXPECT_FLOAT_EQ(MouseOrbitImproved::GetTargetAngle(170.f, -90.f), 270.f);
    EXPECT_FLOAT_EQ(MouseOrbitImproved::GetTargetAngle(30.f, -90.f), -90.f);
    EXPECT_FLOAT_EQ(MouseOrbitImproved::ClampAngle(-400.f, 10.f, 80.f), 10.f);
    // The angle is wrapped before it is limited: 370 becomes 10, where limiting alone would give
    // 360.
    EXPECT_FLOAT_EQ(MouseOrbitImproved::ClampAngle(370.f, -360.f, 360.f), 10.f);
    EXPECT_FLOAT_EQ(MouseOrbitImproved::ClampAngle(45.f, 10.f, 80.f), 45.f);
}

class Orbit : public testing::EngineFixture {
protected:
    // The camera is placed and aimed before the orbit runs its first frame, and the last call lets
    // that frame pass, so that the tests read settled targets. The distance of 6 lies midway
    // between the limits 3 and 9, leaving room to zoom both ways.
    void SetUp() override {
        EngineFixture::SetUp();
        target = Node::Create("Target");
        Node* cam = Node::Create("Camera");
        cam->AddComponent<Camera>();
        cam->SetPosition(Vec3(0.f, 5.f, -6.f));  // about 40 degrees down
        cam->LookAt(Vec3(0.f));
        gestures = Node::Create("Gestures")->AddComponent<GestureDetector>();
        orbit = cam->AddComponent<MouseOrbitImproved>();
        orbit->target = Handle<Node>(target);
        orbit->distance = 6.f;
        orbit->minDistance = 3.f;
        orbit->maxDistance = 9.f;
        orbit->pinchSpeed = 1.f;
        Frames(1);
    }
    // Press, move and release each get a frame of their own, so the movement seen with the button
    // down is exactly to minus from, and the release adds none.
    void Drag(Vec2 from, Vec2 to) {
        Input::InjectMousePosition(from);
        Input::InjectMouseButton(0, true);
        Frames(1);
        Input::InjectMousePosition(to);
        Frames(1);
        Input::InjectMouseButton(0, false);
        Frames(1);
    }
    Node* target = nullptr;
    GestureDetector* gestures = nullptr;
    MouseOrbitImproved* orbit = nullptr;
};

TEST_F(Orbit, AMouseDragTurnsTheViewAndStopsTheIdleTurn) {
    const float x0 = orbit->targetX, y0 = orbit->targetY;
    Drag(Vec2(600.f, 300.f), Vec2(610.f, 310.f));
    // The drag is 10 pixels each way: 35 degrees of yaw is 3.5 per pixel, and -15 of pitch is 1.5
    // per pixel, with the opposite sign.
    EXPECT_NEAR(orbit->targetX - x0, 35.f, 0.5f);
    EXPECT_NEAR(orbit->targetY - y0, -15.f, 0.5f);
    EXPECT_TRUE(orbit->isManualRotate);
    const float held = orbit->targetX;
    Seconds(2.0);
    EXPECT_FLOAT_EQ(orbit->targetX, held);  // no idle turn during the pause
    // Six seconds after the drag the pause is over, and the idle turn raises targetX again.
    Seconds(4.0);
    EXPECT_FALSE(orbit->isManualRotate);
    EXPECT_GT(orbit->targetX, held);  // idle turning again
}

TEST_F(Orbit, ThePitchStaysWithinItsLimits) {
    // One drag of 100 pixels asks for about 150 degrees of pitch, so five of them push hard
    // against the lower limit; the reverse drags do the same at the upper one.
    for (int i = 0; i < 5; ++i) Drag(Vec2(600.f, 300.f), Vec2(600.f, 400.f));
    Frames(1);
    EXPECT_GE(orbit->targetY, float(orbit->yMinLimit));
    for (int i = 0; i < 5; ++i) Drag(Vec2(600.f, 400.f), Vec2(600.f, 300.f));
    Frames(1);
    EXPECT_LE(orbit->targetY, float(orbit->yMaxLimit));
}

TEST_F(Orbit, TheWheelAndAPinchZoomWithinTheLimits) {
    Input::InjectScroll(1.f);  // forward: closer
    Frames(1);
    EXPECT_LT(orbit->distance, 6.f);
    // Far more scrolling than the 3 units left to the limit, so the distance has to stop at
    // exactly 9.
    for (int i = 0; i < 30; ++i) {
        Input::InjectScroll(-3.f);
        Frames(1);
    }
    EXPECT_FLOAT_EQ(orbit->distance, 9.f);
    // Spreading two fingers brings the camera in.
    Input::InjectTouches({{0, Vec2(500.f, 300.f), Vec2(-20.f, 0.f), TouchPhase::Moved},
                          {1, Vec2(700.f, 300.f), Vec2(20.f, 0.f), TouchPhase::Moved}});
    // Called directly, so the touches are used without a frame passing. The fingers are 200 pixels
    // apart and were 160 apart before their deltas, so they have spread by 40.
    orbit->UpdateCameraPosition();
    EXPECT_LT(orbit->distance, 9.f);
    Input::InjectTouches({});
}

TEST_F(Orbit, AnOffCentreViewKeepsTheTargetAsideAtEveryAngleAndDistance) {
    Camera* cam = orbit->node()->GetComponent<Camera>();
    const float halfWidth = float(Screen::width()) * 0.5f;
    auto targetOnScreen = [&] { return cam->WorldToScreenPoint(target->position()); };
    Frames(30);
    EXPECT_NEAR(targetOnScreen().x, halfWidth, 1.f);
    orbit->offCentre = Vec2(0.15f, 0.f);
    Frames(30);
    const float aside = targetOnScreen().x;
    EXPECT_LT(aside, halfWidth - 50.f);
    // Turned and zoomed, it stays where it was on screen.
    Drag(Vec2(600.f, 300.f), Vec2(640.f, 300.f));
    Input::InjectScroll(-2.f);
    Seconds(1.0);
    EXPECT_NEAR(targetOnScreen().x, aside, 2.f);
}

TEST_F(Orbit, GesturesReportSwipesMovesAndZooms) {
    std::vector<Vec2> swipes, moves;
    std::vector<float> zooms;
    gestures->onSwipe.AddListener([&](Vec2 v) { swipes.push_back(v); });
    gestures->onMove.AddListener([&](Vec2 v) { moves.push_back(v); });
    // Even a press without movement ends in one swipe, of length zero, when the button is
    // released.
    Drag(Vec2(100.f, 100.f), Vec2(100.f, 100.f));
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_EQ(swipes[0], Vec2(0.f));
    // Two fingers: zooms replace moves.
    gestures->onZoom.AddListener([&](float z) { zooms.push_back(z); });
    moves.clear();
    Input::InjectTouches({{0, Vec2(400.f, 300.f), Vec2(0.f), TouchPhase::Began}});
    Frames(1);
    moves.clear();  // the press frame moves by nothing
    // The second finger joins here. Finger 0 came from 400, so the gap to 600 shrinks from 200 to
    // 190 pixels and the zoom is 10: positive means closing.
    Input::InjectTouches({{0, Vec2(410.f, 300.f), Vec2(10.f, 0.f), TouchPhase::Moved},
                          {1, Vec2(600.f, 300.f), Vec2(0.f), TouchPhase::Stationary}});
    Frames(1);
    ASSERT_FALSE(zooms.empty());
    EXPECT_NEAR(zooms.back(), 10.f, 1e-3f);  // fingers 10 px closer
    EXPECT_TRUE(moves.empty());
    Input::InjectTouches({{0, Vec2(410.f, 300.f), Vec2(0.f), TouchPhase::Ended}});
    Frames(1);
    Input::InjectTouches({});
}

// The garage shows the thumbs of the car on the stand on the camera's side, and one opens its
// door.
TEST_F(Interactive, TheGarageFloatsThumbsOverTheShownCarsDoors) {
    RegisterGameContent();
    CarTemplates::Register();
    ContentSettings::ResetInstance();
    Screen::SetSize(1280, 720);
    SceneTransaction::Instance().Clear();
    PlayerInfo::SetCurrentCar("sedan");
    SceneManager::LoadScene(int(VornScene::GARAGE));
    ASSERT_TRUE(engine->RunUntil(
        [] { return SceneManager::ActiveSceneIndex() == int(VornScene::GARAGE); }, 300));
    // The thumbs' trigger spheres come a physics step after they start.
    Frames(6);
    auto* garage = Node::FindObjectOfType<GarageController2>();
    auto* canvas = Node::FindObjectOfType<InteractiveCanvas>();
    ASSERT_TRUE(garage && canvas);
    Node* car = garage->currentCar.Get();
    auto thumbs = car->GetComponentsInChildren<InteractiveThumb>();
    ASSERT_GE(thumbs.size(), 4u);  // doors, hood, boot
    // The far side's are not offered.
    EXPECT_GT(canvas->shownCount(), 0u);
    EXPECT_LT(canvas->shownCount(), thumbs.size());
    Node* door = car->Find("Door Front Right");
    ASSERT_NE(door, nullptr);
    InteractiveThumb* thumb = nullptr;
    for (InteractiveThumb* t : thumbs)
        if (t->attachedObject.Get() == door->GetComponent<InteractiveCarPart>()) thumb = t;
    ASSERT_NE(thumb, nullptr);
    ASSERT_TRUE(thumb->thumbObject->GetComponent<Button>()->Press());
    Seconds(1.2);
    EXPECT_TRUE(door->GetComponent<InteractiveCarPart>()->IsOpened);
    const Vec3 f = door->localRotation * Vec3(0.f, 0.f, 1.f);
    EXPECT_GT(std::abs(glm::degrees(std::atan2(f.x, f.z))), 30.f);
    // Next car: the old car's thumbs go, the new one's near side come.
    garage->Next();
    Frames(6);
    size_t shownOfNew = 0;
    for (InteractiveThumb* t : garage->currentCar->GetComponentsInChildren<InteractiveThumb>())
        shownOfNew += canvas->IsThumbShown(t);
    EXPECT_GT(shownOfNew, 0u);
    EXPECT_EQ(canvas->shownCount(), shownOfNew);
}

}  // namespace
}  // namespace vorn
