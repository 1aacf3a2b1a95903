#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <any>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "core/CarStateHolder.h"
#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "core/GameType.h"
#include "core/PlayerInfo.h"
#include "core/SceneLoader.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "driving/GameController3.h"
#include "driving/GuiController3.h"
#include "driving/Horn.h"
#include "driving/ToggleCarDamage.h"
#include "driving/ToggleControls.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "multiplayer/MatchmakerEventType.h"
#include "multiplayer/MultiplayerSettings.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRoadHint.h"
#include "support/GameFixture.h"

namespace vorn {
namespace {

// A small level: a flat road, three start points, the camera rig and the controller with the
// controls its display rules and buttons touch.
class Level : public testing::EngineFixture {
protected:
    // level and gui are null until Start has run or a test has built its own controller.
    GameController3* level = nullptr;
    GuiController3* gui = nullptr;
    VehicleCamera* rig = nullptr;
    Node* points = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        ContentSettings::ResetInstance();
        SceneTransaction::Instance().Clear();
        VehicleRoadHint::Get().nearestRoad = nullptr;
        Input::ResetBindings();
        testing::MakeFlatRoad();
        points = Node::Create("SinglePlayerSpawnPoints");
        for (int i = 0; i < 3; ++i) {
            Node* p = Node::Create("Point" + std::to_string(i), points);
            p->localPosition = Vec3(40.f * float(i), 0.05f, 0.f);
        }
        rig = Node::Create("Main Camera")->AddComponent<VehicleCamera>();
        rig->nextModeOnKey = false;
    }
    void TearDown() override {
        Time::timeScale = 1.f;
        AudioListener::SetPause(false);
        SceneTransaction::Instance().Clear();
        EngineFixture::TearDown();
    }

    Node* Ui(const char* name, bool active = true) {
        Node* n = Node::Create(name);
        n->SetActive(active);
        return n;
    }

    // Builds the controller node and runs the first frame (the car is made at Start).
    void Start(bool withPoints = true) {
        Node* node = Node::Create("GameController");
        node->tag = Constants::MAIN_TAG;
        node->SetActive(false);
        level = node->AddComponent<GameController3>();
        gui = node->AddComponent<GuiController3>();
        level->guiCtrl = Handle<GuiController3>(gui);
        level->cameraController = Handle<VehicleCamera>(rig);
        level->singlePlayerSpawnPoints = Handle<Node>(withPoints ? points : nullptr);
        level->commonCanvas = Handle<Node>(Ui("Common", false));
        level->multiplayerCanvas = Handle<Node>(Ui("Online"));
        gui->btnPause = Handle<Node>(Ui("BtnPause"));
        gui->pauseGui = Handle<Node>(Ui("PauseGui", false));
        gui->resetBtn = Handle<Node>(Ui("BtnReset"));
        gui->sirenBtn = Handle<Node>(Ui("BtnSiren"));
        gui->selectControlGui = Handle<Node>(Ui("SelectControls", false));
        gui->cameraTPSFreeHelp = Handle<Node>(Ui("OrbitHelp", false));
        auto image = [&](const char* name) {
            return Handle<Image>(Ui(name)->AddComponent<Image>());
        };
        gui->emergencyBtn = image("BtnEmergency");
        gui->leftLightBtn = image("BtnLeftLight");
        gui->rightLightBtn = image("BtnRightLight");
        gui->frontLightBtn = image("BtnFrontLight");
        gui->btnGears = image("BtnGears");
        gui->driveGearSprite = std::make_shared<Sprite>();
        gui->reverseGearSprite = std::make_shared<Sprite>();
        node->SetActive(true);
        Frames(1);
    }
    VehicleController* Car() const { return level->carController.Get(); }
    Node* CarNode() const { return level->GetPlayerCar(); }
};

TEST_F(Level, TheCurrentCarStartsAtTheChosenPointOrTheFirstWhenTheChoiceIsOutside) {
    // With three points the valid choices are 0 to 2. The row {-2, 2, 0} shows that a choice
    // outside the range goes to the first point and not to the fallback, which counts only when
    // nothing was chosen.
    const struct {
        std::optional<int32_t> chosen;
        int32_t fallback;
        int expected;
    } cases[] = {{1, 0, 1}, {7, 0, 0}, {-2, 2, 0}, {std::nullopt, 2, 2}};
    for (const auto& c : cases) {
        // On the first round this undoes the SetUp that the test framework ran. The last round
        // leaves one level standing for the framework's own TearDown.
        TearDown();  // a fresh level per case
        SetUp();
        PlayerInfo::SetCurrentCar("pickup");
        if (c.chosen)
            SceneTransaction::Instance().Put<int32_t>(GameController3::SPAWN_POSITION_TAG,
                                                      *c.chosen);
        // Start is not used here because the fallback point must be set before the node is
        // switched on. This controller also has to manage without a GuiController3.
        Node* node = Node::Create("GameController");
        node->SetActive(false);
        level = node->AddComponent<GameController3>();
        level->defaultSingplePlayerSpawnPoint = c.fallback;
        level->singlePlayerSpawnPoints = Handle<Node>(points);
        level->cameraController = Handle<VehicleCamera>(rig);
        node->SetActive(true);
        Frames(1);
        Node* car = level->GetPlayerCar();
        ASSERT_NE(car, nullptr);
        const Vec3 at = points->GetChild(c.expected)->position();
        EXPECT_NEAR(glm::length(car->position() - at), 0.f, 0.5f) << c.expected;
        EXPECT_EQ(car->tag, Constants::PLAYER_TAG);
        EXPECT_EQ(car->layer, Layers::Player);
        EXPECT_EQ(car->GetComponent<CarStateHolder>()->state->id, "pickup");
        EXPECT_EQ(rig->target.Get(), car);
        EXPECT_TRUE(log->Contains("Initialize player"));
    }
}

TEST_F(Level, AnUnknownCurrentCarFallsBackToTheCataloguesFirst) {
    PlayerInfo::SetCurrentCar("hovercraft");
    Start();
    ASSERT_NE(CarNode(), nullptr);
    EXPECT_EQ(CarNode()->GetComponent<CarStateHolder>()->state->id,
              ContentSettings::Instance()->cars.front()->id);
}

TEST_F(Level, AContainerWithoutStartPointsGetsOneAtItsOwnPlace) {
    // Going from the last child down keeps the indexes valid whether Destroy acts at once or at
    // the end of the frame. The frame after it makes sure that Start finds the container empty.
    for (int i = points->childCount() - 1; i >= 0; --i) Node::Destroy(points->GetChild(i));
    Frames(1);
    points->SetPosition(Vec3(15.f, 0.05f, -30.f));
    Start();
    ASSERT_EQ(points->childCount(), 1);
    // The point made by the controller is named after its index and takes the container's place,
    // so the car stands there.
    EXPECT_EQ(points->GetChild(0)->name, "0");
    EXPECT_NEAR(glm::length(CarNode()->position() - Vec3(15.f, 0.05f, -30.f)), 0.f, 0.5f);
}

TEST_F(Level, OnlyOnlineFreeRideGoesOnline) {
    const std::pair<GameType, bool> cases[] = {{GameType::FREE_RIDE, false},
                                               {GameType::RACE, false},
                                               {GameType::MULTIPLAYER_RACE, false},
                                               {GameType::MULTIPLAYER_FREE_RIDE, true}};
    for (auto [type, online] : cases) {
        SceneTransaction::Instance().Put(SceneTransaction::GAME_TYPE_TAG, type);
        // A controller without a node is enough, because the answer comes from the game type in
        // the transaction.
        GameController3 probe;
        EXPECT_EQ(probe.IsMultiplayer(), online) << GameTypeName(type);
    }
    // An online race still plays alone: the car is there and the online layer is not.
    SceneTransaction::Instance().Put(SceneTransaction::GAME_TYPE_TAG, GameType::MULTIPLAYER_RACE);
    Start();
    EXPECT_NE(CarNode(), nullptr);
    EXPECT_TRUE(level->commonCanvas->activeSelf());
    EXPECT_FALSE(level->multiplayerCanvas->activeSelf());
}

TEST_F(Level, ResetTakesOnePressPerTwoSecondsOfRealTimeEvenWhilePaused) {
    Start();
    Seconds(0.5);
    level->OnBtnResetCar();  // the first press is taken at once
    const float first = level->lastResetTime;
    // The stamp is real time, not game time, so the wait between presses also runs out during a
    // pause.
    EXPECT_NEAR(first, Time::realtimeSinceStartup(), 1e-3);
    level->SetPause();
    Seconds(1.5);
    level->OnBtnResetCar();
    // Compared exactly, because a refused press must leave the stamp alone. If it moved the stamp,
    // quick tapping would keep putting the next reset off.
    EXPECT_EQ(level->lastResetTime, first);  // 1.5 s later: refused
    Seconds(0.6);
    level->OnBtnResetCar();  // 2.1 s of real time, game time frozen
    EXPECT_GT(level->lastResetTime, first + 2.f);
}

TEST_F(Level, ResetPutsARolledCarBackOnItsWheels) {
    Start();
    Seconds(1);
    Node* car = CarNode();
    // Half a turn about the forward axis, 1.5 m up, lets the car drop onto its roof.
    car->GetComponent<Rigidbody>()->Teleport(Vec3(0.f, 1.5f, 0.f),
                                             QuatFromEuler(Vec3(0.f, 0.f, 180.f)));
    Seconds(2);
    // up().y is 1 for a car on its wheels and -1 on its roof. Without this check the reset could
    // pass on a car that had never rolled over.
    ASSERT_LT(car->up().y, -0.5f);  // on its roof
    EXPECT_TRUE(gui->resetBtn->activeSelf());
    level->OnBtnResetCar();
    Seconds(2);
    // 0.95 allows a tilt of about 18 degrees, and the height check below makes sure the car is
    // back on the road and not in the air.
    EXPECT_GT(car->up().y, 0.95f);
    EXPECT_LT(car->position().y, 1.f);
}

TEST_F(Level, PauseFreezesTimeAndSoundAndEveryWayOutResumesThem) {
    Start();
    Seconds(0.5);
    // The throttle stays on through the pause, so a car that does not move is frozen and not
    // merely parked.
    Input::SetAxisOverride("throttle", 1.f);
    Seconds(1);
    level->SetPause();
    EXPECT_TRUE(level->isPause);
    EXPECT_FLOAT_EQ(Time::timeScale, Constants::FREEZE_TIME);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_TRUE(gui->pauseGui->activeSelf());
    EXPECT_FALSE(gui->btnPause->activeSelf());
    const Vec3 at = CarNode()->position();
    Seconds(1);
    EXPECT_NEAR(glm::length(CarNode()->position() - at), 0.f, 0.01f);
    level->OnBtnMenu();
    EXPECT_FALSE(level->isPause);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.f);
    EXPECT_FALSE(AudioListener::pause());
    Input::ClearAxisOverrides();
}

TEST_F(Level, TheBackKeyTogglesPause) {
    Start();
    // Press and release fall in separate frames so that the press is seen once. Escape pauses and
    // P resumes, which shows that both keys work the same switch.
    Input::InjectKey(KeyCode::Escape, true);
    Frames(1);
    Input::InjectKey(KeyCode::Escape, false);
    Frames(1);
    EXPECT_TRUE(level->isPause);
    Input::InjectKey(KeyCode::P, true);
    Frames(1);
    Input::InjectKey(KeyCode::P, false);
    Frames(1);
    EXPECT_FALSE(level->isPause);
}

// The button works from the lowest gear of either way (neutral, first, reverse), as the car
// stands in first or reverse whenever it is slow: never from a higher gear.
TEST_F(Level, GearButtonsWorkOnlyFromTheLowestGearAndOnlyForDriveAndReverse) {
    Start();
    Car()->automaticGear = false;  // hold the gear the test sets
    const struct {
        int from, pressed, after;
    } cases[] = {{2, 1, 2}, {2, -1, 2}, {0, 0, 0},   {0, 2, 0}, {0, -1, -1},
                 {0, 1, 1}, {-1, 1, 1}, {1, -1, -1}, {1, 0, 1}, {3, -1, 3}};
    for (const auto& c : cases) {
        Car()->ChangeGear(c.from);
        ASSERT_EQ(Car()->gear(), c.from);
        level->OnBtnChangeGear(c.pressed);
        EXPECT_EQ(Car()->gear(), c.after) << c.from << " " << c.pressed;
    }
}

TEST_F(Level, IndicatorButtonsSwitchBetweenStatesAndOff) {
    Start();
    using S = IndicatorState;
    // Pressing the lit indicator puts it out, and pressing a different one replaces it. ERR
    // therefore goes from Off to All, then Right, then Off again.
    const struct {
        const char* presses;  // E hazard, L left, R right
        S after;
    } cases[] = {{"R", S::Right},  {"RR", S::Off}, {"ER", S::Right}, {"ERR", S::Off},
                 {"LR", S::Right}, {"E", S::All},  {"EE", S::Off},   {"RE", S::All}};
    for (const auto& c : cases) {
        // Rows must not build on each other, so the lamps go out before the presses are played.
        Car()->indicator = S::Off;
        for (const char* p = c.presses; *p; ++p) {
            if (*p == 'E') level->OnBtnEmergency();
            if (*p == 'L') level->OnBtnLeftLight();
            if (*p == 'R') level->OnBtnRightLight();
        }
        EXPECT_EQ(Car()->indicator, c.after) << c.presses;
    }
}

TEST_F(Level, LightButtonsShowTheLampState) {
    Start();
    using S = IndicatorState;
    const Color on = gui->turnLightBtnColor, off = gui->inactiveBtnColor;
    // With all lamps on, the hazard button alone lights up, in its own colour. The left and right
    // buttons stay dark even though both sides are in use.
    const struct {
        S state;
        Color hazard, left, right;
    } cases[] = {{S::Off, off, off, off},
                 {S::Left, off, on, off},
                 {S::Right, off, off, on},
                 {S::All, gui->emergencyBtnColor, off, off}};
    for (const auto& c : cases) {
        Car()->indicator = c.state;
        // The buttons are coloured from the car's state as a frame runs, so a state set directly
        // on the car needs one to show.
        Frames(1);
        EXPECT_EQ(gui->emergencyBtn->color, c.hazard) << int(c.state);
        EXPECT_EQ(gui->leftLightBtn->color, c.left) << int(c.state);
        EXPECT_EQ(gui->rightLightBtn->color, c.right) << int(c.state);
    }
    level->OnBtnFrontLight();
    Frames(1);
    EXPECT_TRUE(Car()->highBeam);
    EXPECT_EQ(gui->frontLightBtn->color, gui->frontLightBtnColor);
    level->OnBtnFrontLight();
    Frames(1);
    EXPECT_EQ(gui->frontLightBtn->color, off);
}

TEST_F(Level, TheGearButtonShowsOnlyWithAManualGearboxAndFollowsTheDirection) {
    Start();
    EXPECT_FALSE(gui->btnGears->node()->activeSelf());  // automatic by default
    // No frame runs before the checks below: the switch must reach both the car and the button at
    // once.
    level->SetManualTransmission(true);
    EXPECT_FALSE(Car()->autoReverse);
    EXPECT_TRUE(gui->btnGears->node()->activeSelf());
    Input::SetAxisOverride("throttle", 1.f);
    // The picture follows the way the car goes, so it needs time to get moving forward.
    Seconds(2);
    EXPECT_EQ(Car()->direction(), 1);
    EXPECT_EQ(gui->btnGears->sprite, gui->driveGearSprite);
    Input::ClearAxisOverrides();
    level->SetManualTransmission(false);
    EXPECT_TRUE(Car()->autoReverse);
    EXPECT_FALSE(gui->btnGears->node()->activeSelf());
}

TEST_F(Level, ControlTypesPickTheSteeringSource) {
    Start();
    // The order matters. An unknown type keeps the source set before it, so 3 and -1 come after
    // the row that chose Keys.
    const std::pair<int, SteeringSource> cases[] = {{0, SteeringSource::Tilt},
                                                    {2, SteeringSource::Wheel},
                                                    {1, SteeringSource::Keys},
                                                    {3, SteeringSource::Keys},  // unknown: kept
                                                    {-1, SteeringSource::Keys}};
    for (auto [type, source] : cases) {
        level->SetControlType(type);
        EXPECT_EQ(Car()->steeringSource, source) << type;
    }
}

TEST_F(Level, OptionDialogsReachTheCarOnlyThroughOk) {
    Start();
    Node* dialog = Node::Create("Options");
    auto* controls = dialog->AddComponent<ToggleControls>();
    auto* damage = dialog->AddComponent<ToggleCarDamage>();
    // The message only records the choice in the dialog. Until OK is pressed the car keeps the
    // steering and damage settings it started with.
    dialog->SendMessage("ControlType", 2);
    dialog->SendMessage("CarDamage", true);
    EXPECT_EQ(Car()->steeringSource, SteeringSource::Keys);
    EXPECT_FALSE(Car()->useDamage);
    controls->OnBtnOkSelectedControls();
    damage->OnBtnOk();
    EXPECT_EQ(Car()->steeringSource, SteeringSource::Wheel);
    EXPECT_TRUE(Car()->useDamage);
    dialog->SendMessage("CarDamage", false);
    damage->OnBtnOk();
    EXPECT_FALSE(Car()->useDamage);
}

TEST_F(Level, StoredGearboxAndDamageChoicesHoldFromTheStart) {
    // Both preferences are stored before Start because they are applied while the car is set up. A
    // 1 stands for the manual gearbox and for damage switched on.
    Prefs::SetInt(Constants::TRANSMISSION_PREF, 1);
    Prefs::SetInt(Constants::CAR_DAMAGE_PREF, 1);
    Start();
    EXPECT_FALSE(Car()->autoReverse);
    EXPECT_TRUE(Car()->useDamage);
}

TEST_F(Level, ASirenForAWhileGoesAfterThatMuchGameTimeAndNotWhilePaused) {
    // 441 samples at 44100 a second are 10 ms of silence. The test needs a clip it can tell from
    // the default horn, not one it can hear.
    auto siren = AudioClip::Create("siren", 1, 44100, std::vector<float>(441, 0.f));
    Start();
    // With a single clip in the list there is no doubt which one the siren will use.
    level->sirenClips = {siren};
    Horn* horn = CarNode()->GetComponent<Horn>();
    ASSERT_NE(horn, nullptr);
    EXPECT_FALSE(gui->sirenBtn->activeSelf());  // hidden at start
    level->SirenTaked(30.f);
    EXPECT_TRUE(gui->sirenBtn->activeSelf());
    EXPECT_EQ(horn->source->clip, siren);
    // Of the 30 seconds, 20 pass here and 9 after the pause, so at 29 the button is still there.
    // The last 1.5 bring it to 30.5, past the end.
    Seconds(20);
    level->SetPause();
    Seconds(30);  // real time passes, game time does not
    EXPECT_TRUE(gui->sirenBtn->activeSelf());
    // SetPause is a switch: this second call lets game time run again.
    level->SetPause();
    Seconds(9);
    EXPECT_TRUE(gui->sirenBtn->activeSelf());
    Seconds(1.5);
    EXPECT_FALSE(gui->sirenBtn->activeSelf());
    EXPECT_EQ(horn->source->clip, horn->defaultHorn);
}

TEST_F(Level, ASirenWithoutATimeStaysUntilTheSceneEnds) {
    Start();
    level->SirenTaked();
    // Three times as long as the timed siren above. Without a duration no timer runs, so it takes
    // the SirenEnded call to remove the button.
    Seconds(90);
    EXPECT_TRUE(gui->sirenBtn->activeSelf());
    level->SirenEnded();
    EXPECT_FALSE(gui->sirenBtn->activeSelf());
}

TEST_F(Level, TheHornSoundsWhileItsButtonIsHeld) {
    Start();
    level->OnBtnHorn();
    Horn* horn = CarNode()->GetComponent<Horn>();
    EXPECT_TRUE(horn->IsPlaying());
    // The clip loops, so the horn lasts as long as the press, however short the recording is.
    EXPECT_TRUE(horn->source->loop);
    level->OnBtnHornUp();
    EXPECT_FALSE(horn->IsPlaying());
}

TEST_F(Level, TheResetButtonShowsOnlyWhileTheCarAlmostStands) {
    Start();
    // Lets the car settle on its wheels, so that the first check sees it standing.
    Seconds(1);
    EXPECT_TRUE(gui->resetBtn->activeSelf());
    Input::SetAxisOverride("throttle", 1.f);
    Seconds(2);
    EXPECT_GT(Car()->speed(), 1.f);
    EXPECT_FALSE(gui->resetBtn->activeSelf());
    Input::ClearAxisOverrides();
}

TEST_F(Level, CameraButtonCyclesModesAndShowsTheOrbitHintOnlyInOrbit) {
    Start();
    // The hands are looked up under the car when the mode changes, so a node added after Start
    // still counts. They are to show in first person and nowhere else.
    Node* hands = Node::Create("Hands", CarNode());
    hands->SetActive(false);
    // Columns are the mode, the orbit hint and the hands. Each press goes on from the mode before
    // it, so the rows must keep this order.
    const std::vector<std::tuple<CameraMode, bool, bool>> expected = {
        {CameraMode::FirstPerson, false, true},
        {CameraMode::Orbit, true, false},
        {CameraMode::Chase, false, false}};
    for (auto [mode, hint, handsShown] : expected) {
        level->OnBtnChangeCam();
        EXPECT_EQ(rig->mode, mode);
        EXPECT_EQ(gui->cameraTPSFreeHelp->activeSelf(), hint) << int(mode);
        EXPECT_EQ(hands->activeSelf(), handsShown) << int(mode);
    }
}

TEST_F(Level, RefuelWithoutAVideoShowsWhetherTheConnectionIsTheReason) {
    // A web server on this machine stands in for the public one.
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system for a free one, and getsockname reads back which it gave. A
    // fixed port could clash with another program or a parallel run.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(server, 1);
    // accept blocks, so the server needs its own thread while the test steps frames. It answers
    // one connection with a status line and a blank line, 19 bytes in all, and ends. MSG_NOSIGNAL
    // keeps a caller that has already hung up from killing the process with SIGPIPE.
    std::thread answer([server] {
        int c = ::accept(server, nullptr, nullptr);
        char buf[64];
        (void)::recv(c, buf, sizeof buf, 0);
        (void)::send(c, "HTTP/1.0 200 OK\r\n\r\n", 19, MSG_NOSIGNAL);
        ::close(c);
    });
    Start();
    gui->noVideoDialog = Handle<Node>(Ui("NoVideo", false));
    gui->noConnectionDialog = Handle<Node>(Ui("NoConnection", false));
    // The port sits in the struct in network byte order, so it is turned round before it is
    // printed.
    level->connectionCheckAddress = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    level->OnBtnRefuel();
    // The answer comes over a real socket, while frames run faster than real time. The 2 ms sleeps
    // give it at least 600 ms before the loop gives up.
    for (int i = 0; i < 300 && !gui->noVideoDialog->activeSelf(); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The thread has to finish before the socket it accepts on is closed, and a std::thread
    // destroyed unjoined ends the program.
    answer.join();
    ::close(server);
    EXPECT_TRUE(gui->noVideoDialog->activeSelf());
    EXPECT_FALSE(gui->noConnectionDialog->activeSelf());

    // Hidden again by hand, so that the second refuel must choose between the two dialogs afresh.
    gui->noVideoDialog->SetActive(false);
    level->connectionCheckAddress = "not an address";
    level->OnBtnRefuel();
    Frames(2);
    EXPECT_TRUE(gui->noConnectionDialog->activeSelf());
    EXPECT_FALSE(gui->noVideoDialog->activeSelf());
}

TEST_F(Level, ScriptedAxesDriveTheCarAndSteerIt) {
    Start();
    Seconds(0.5);
    const Vec3 start = CarNode()->position();
    Input::SetAxisOverride("throttle", 1.f);
    Seconds(6);
    // Taken before the steering starts. The x part of the forward direction is the sine of the
    // heading, so 0 means straight on and the 0.3 asked for below is a turn of about 17 degrees to
    // the right.
    const float straight = CarNode()->forward().x;
    Input::SetAxisOverride("steer", 1.f);
    Seconds(2);
    Input::ClearAxisOverrides();
    EXPECT_GT(glm::length(CarNode()->position() - start), 40.f);
    EXPECT_NEAR(straight, 0.f, 0.05f);
    EXPECT_GT(CarNode()->forward().x, 0.3f);  // turned right
}

// ---- online: the panels of going online, pause, and a lost connection

class OnlineLevel : public Level {
protected:
    void StartOnline() {
        // Nothing listens there: the tests drive the matchmaker's events themselves.
        MultiplayerSettings::ResetInstance();
        ASSERT_TRUE(MultiplayerSettings::SetServer("127.0.0.1:9"));
        SceneLoader::Storage::Instance()->loadScene = false;
        SceneTransaction::Instance().Put(SceneTransaction::GAME_TYPE_TAG,
                                         GameType::MULTIPLAYER_FREE_RIDE);
        Start();
        // These are handed over after Start because the matchmaker's events use them later. The
        // preloader begins shown and the nickname hidden, so the first event has to change both.
        level->preloader = Handle<Node>(Ui("Preloader"));
        level->nicknameUI = Handle<Node>(Ui("Nickname", false));
        gui->popup = Handle<Node>(Ui("Popup", false));
    }
    void TearDown() override {
        // The server address is shared by the whole process, and later tests must not try to reach
        // the dead one set here.
        MultiplayerSettings::ResetInstance();
        Level::TearDown();
    }
    // An empty handle counts as not shown, so a panel that was not wired fails a check instead of
    // crashing the test.
    bool Shown(const Handle<Node>& n) const { return n.Get() && n->activeSelf(); }
};

TEST_F(OnlineLevel, EveryStepOfGoingOnlineShowsItsPanel) {
    StartOnline();
    EXPECT_EQ(CarNode(), nullptr) << "no car before a room";
    EXPECT_TRUE(Shown(level->multiplayerCanvas));
    EXPECT_FALSE(Shown(level->commonCanvas));
    using E = MatchmakerEventType;
    level->OnMatchmakerEvent(E::CONNECTED);
    EXPECT_TRUE(Shown(level->nicknameUI));
    EXPECT_FALSE(Shown(level->preloader));
    level->OnNicknameEntered();
    EXPECT_TRUE(Shown(level->preloader));
    // A failed room search or creation brings the nickname back, to try again from.
    for (E failure : {E::FAIL_TO_JOIN_ROOM, E::FAIL_TO_CREATE_ROOM}) {
        // Both panels are set back to the searching state, so each failure has to switch them
        // itself and cannot pass on what the one before it did.
        level->nicknameUI->SetActive(false);
        level->preloader->SetActive(true);
        level->OnMatchmakerEvent(failure);
        EXPECT_TRUE(Shown(level->nicknameUI)) << MatchmakerEventTypeName(failure);
        EXPECT_FALSE(Shown(level->preloader));
    }
    // Stands for a player already driving in a room. The nickname is still up from the loop, so
    // the switch has two things to hide.
    level->commonCanvas->SetActive(true);
    level->OnMatchmakerEvent(E::SWITCH_ROOM_STARTED);
    EXPECT_TRUE(Shown(level->multiplayerCanvas));
    EXPECT_TRUE(Shown(level->preloader));
    EXPECT_FALSE(Shown(level->commonCanvas));
    EXPECT_FALSE(Shown(level->nicknameUI));
}

TEST_F(OnlineLevel, TheSteeringChoiceComesOnceAfterTheJoinNotBehindTheNickname) {
    StartOnline();
    using E = MatchmakerEventType;
    EXPECT_FALSE(Shown(gui->selectControlGui)) << "while going online";
    level->OnMatchmakerEvent(E::CONNECTED);
    EXPECT_FALSE(Shown(gui->selectControlGui)) << "with the nickname";
    level->OnNicknameEntered();
    EXPECT_FALSE(Shown(gui->selectControlGui)) << "while joining";
    level->OnMatchmakerEvent(E::ROOM_JOINED);
    EXPECT_TRUE(Shown(gui->selectControlGui));
    gui->selectControlGui->SetActive(false);  // chosen
    level->OnMatchmakerEvent(E::SWITCH_ROOM_STARTED);
    level->OnMatchmakerEvent(E::ROOM_JOINED);
    EXPECT_FALSE(Shown(gui->selectControlGui)) << "asked again on a room switch";
}

TEST_F(Level, AloneTheSteeringChoiceShowsAtTheStart) {
    Start();
    EXPECT_TRUE(gui->selectControlGui->activeSelf());
}

TEST_F(OnlineLevel, PausingOnlineShowsTheMenuAndTheCarKeepsMoving) {
    StartOnline();
    // Online the controller makes no car by itself at the start, so the test places one directly
    // instead of joining a room.
    level->InitializePlayer(Vec3(0.f, 0.05f, 0.f), QuatIdentity(), false);
    ASSERT_NE(Car(), nullptr);
    Input::SetAxisOverride("throttle", 1.f);
    Seconds(1);
    level->SetPause();
    EXPECT_TRUE(gui->pauseGui->activeSelf());
    // The time scale stays at 1 here, unlike in an offline pause, so game time and the car under
    // throttle go on behind the menu.
    EXPECT_FLOAT_EQ(Time::timeScale, 1.f);
    const Vec3 at = CarNode()->position();
    Seconds(1);
    EXPECT_GT(glm::length(CarNode()->position() - at), 1.f);
    Input::ClearAxisOverrides();
}

TEST_F(OnlineLevel, ALostConnectionSaysSoThenGoesToTheGarage) {
    StartOnline();
    level->OnMatchmakerEvent(MatchmakerEventType::DISCONNECTED);
    EXPECT_TRUE(gui->popup->activeSelf());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "connection to the room server is gone"));
    const int scene = SceneManager::ActiveSceneIndex();
    // The move to the garage has to come between 1 and 2.2 seconds after the loss, which leaves
    // time to read the message.
    Seconds(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), scene) << "the message shows first";
    Seconds(1.2);
    // The garage is reached through the preloader scene, so either may be active, depending on how
    // far the loading has come.
    const int now = SceneManager::ActiveSceneIndex();
    EXPECT_TRUE(now == int(VornScene::PRELOADER) || now == int(VornScene::GARAGE)) << now;
}

}  // namespace
}  // namespace vorn
