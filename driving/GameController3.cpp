#include "driving/GameController3.h"

#include <cmath>

#include "core/BackButton.h"
#include "core/CarState.h"
#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/SceneLoader.h"
#include "core/SceneTransaction.h"
#include "driving/ControlTypeEnum.h"
#include "driving/Dashboard.h"
#include "driving/Gasoline.h"
#include "driving/GuiController3.h"
#include "driving/Horn.h"
#include "driving/PlayerCarInput.h"
#include "driving/SpawnPointController.h"
#include "driving/ToggleHands.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "garage/CarTuningController.h"
#include "monetisation/AdsManagerV2.h"
#include "multiplayer/Matchmaker.h"
#include "multiplayer/MultiplayerSettings.h"
#include "platform/net/WebCheck.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

// An empty handle is skipped, so callers can pass optional panels without checking them.
void Show(const Handle<Node>& node, bool visible) {
    if (Node* n = node.Get()) n->SetActive(visible);
}

// Returns the first node of that name in visiting order, never the root itself, or null when there
// is none.
Node* FindDeep(Node* root, std::string_view name) {
    if (!root) return nullptr;
    Node* found = nullptr;
    root->Visit(
        [&](const Node& n) {
            // Keeps the first match even if the visitor is called again after it returned false.
            if (found) return false;
            if (&n != root && n.name == name) found = const_cast<Node*>(&n);
            return !found;
        },
        true);
    return found;
}

// The player's own car is on the Player layer, so cameras and triggers tell it from traffic.
void MarkAsPlayer(Node* car) {
    car->tag = Constants::PLAYER_TAG;
    car->Visit(
        [](const Node& n) {
            auto& m = const_cast<Node&>(n);
            // Parts on other layers keep them, so a model's special-purpose layers survive the
            // change.
            if (m.layer == Layers::Default || m.layer == Layers::Car) m.layer = Layers::Player;
            return true;
        },
        true);
}

// Accepts a null car, so callers can pass car.Get() unchecked.
Horn* HornOf(Node* car) {
    return car ? car->GetComponentInChildren<Horn>(true) : nullptr;
}

}  // namespace

// The scene transaction decides, with defaultGameType as the fallback. Start stores the answer in
// `multiplayer`, and pausing and leaving use that stored value.
bool GameController3::IsMultiplayer() const {
    return SceneTransaction::Instance().Get<GameType>(
               SceneTransaction::GAME_TYPE_TAG, defaultGameType) == GameType::MULTIPLAYER_FREE_RIDE;
}

void GameController3::OnEnable() {
    MatchmakerBehaviour::OnEnable();
    // The car is looked up when the reward arrives, not when subscribing, so the message goes to
    // whichever car is current by then.
    rewardListener = AdsManagerV2::onRewardWatched.Subscribe([this] {
        if (Node* c = car.Get()) c->SendMessage("FuelReward");
    });
    handsListener =
        ToggleHands::OnHandsVisibilityChanged.Subscribe([this](bool) { UpdateHands(); });
}

void GameController3::OnDisable() {
    // Both callbacks capture this object, so the subscriptions must not outlive its enabled time.
    rewardListener.Reset();
    handsListener.Reset();
    MatchmakerBehaviour::OnDisable();
}

void GameController3::Start() {
    contentSettings = ContentSettings::Instance();
    Time::timeScale = 1.f;
    if (!guiCtrl) guiCtrl = Handle<GuiController3>(GetComponent<GuiController3>());

    Node* points = singlePlayerSpawnPoints.Get();
    // A container without children stands for a single start point: it gets one child at its own
    // pose, so the index lookup below has something to pick.
    if (points && points->childCount() == 0) {
        Node* only = Node::Create("0", points);
        only->SetPosition(points->position());
        only->SetRotation(points->rotation());
    }

    multiplayer = IsMultiplayer();
    if (InputField* field = nicknameField.Get())
        field->SetTextWithoutNotify(PlayerInfo::Nickname());

    if (multiplayer) {
        ShowOnlyFor(true);
        Connect(MultiplayerSettings::Instance().version);
        // No car exists yet on this path; SpawnOnline makes it once a room is joined.
        return;
    }
    ShowOnlyFor(false);
    int index = SceneTransaction::Instance().Get<int32_t>(SPAWN_POSITION_TAG,
                                                          defaultSingplePlayerSpawnPoint);
    Vec3 position(0.f);
    Quat rotation(1.f, 0.f, 0.f, 0.f);
    if (points) {
        // With three points, an index of 3 or -1 falls back to 0. Child 0 exists, because an empty
        // container was given one above.
        if (index < 0 || index >= points->childCount()) index = 0;
        Node* start = points->GetChild(index);
        position = start->position();
        rotation = start->rotation();
    } else {
        Log::Warning("GameController3: no single-player start points; starting at the origin");
    }
    InitializePlayer(position, rotation, false);
}

// Online, the common canvas stays hidden until a room is joined and the nickname panel until the
// connection event, so the preloader is what shows first.
void GameController3::ShowOnlyFor(bool online) {
    Show(singlePlayerContent, !online);
    Show(commonCanvas, !online);
    Show(multiplayerCanvas, online);
    Show(preloader, online);
    Show(nicknameUI, false);
    Show(navigatorMain, false);
}

// Builds the current car, adds the parts it lacks and applies the stored options. It returns
// early, leaving the handles untouched, when the catalogue is empty or no model could be made.
void GameController3::InitializePlayer(const Vec3& position, const Quat& rotation,
                                       bool isMultiplayer) {
    Log::Info("Initialize player");
    Show(commonCanvas, true);
    CarState* entry = nullptr;
    if (contentSettings) {
        if (auto id = PlayerInfo::CurrentCar()) entry = contentSettings->FindCarById(*id);
        // Covers both no chosen car and a chosen id that the catalogue does not know.
        if (!entry && !contentSettings->cars.empty()) entry = contentSettings->cars.front().get();
    }
    if (!entry) {
        Log::Error("GameController3: the catalogue has no car to drive");
        return;
    }
    Node* made = isMultiplayer ? entry->InstantiateMultiplayerModel(position, rotation, 0)
                               : entry->InstantiateGameModel(position, rotation);
    if (!made) return;
    MarkAsPlayer(made);

    if (dynamicMass)
        if (auto* body = made->GetComponent<Rigidbody>()) body->SetMass(massValue);

    auto* vc = made->GetComponent<VehicleController>();
    // Only a warning: the car is still spawned, and the handlers that work through carController
    // skip their work.
    if (!vc) Log::Warning("GameController3: car \"{}\" has no vehicle controller", entry->id);
    // Both handles must be set before the options and hands below, since SetManualTransmission,
    // SetCarDamage and UpdateHands read them rather than the locals here.
    carController = Handle<VehicleController>(vc);
    car = Handle<Node>(made);

    // Parts every driven car needs; a model may bring its own.
    if (!made->GetComponentInChildren<Horn>(true)) {
        auto* horn = made->AddComponent<Horn>();
        horn->defaultHorn = Resources::Load<AudioClip>("Sounds/horn");
        horn->Reset();
    }
    GuiController3* gui = guiCtrl.Get();
    if (!made->GetComponent<Dashboard>()) {
        auto* dash = made->AddComponent<Dashboard>();
        // Without a GUI the gauges stay empty, and Dashboard skips a gauge that has no needle.
        if (gui) {
            dash->tahometer = gui->tahometerGauge;
            dash->speedometer = gui->speedometerGauge;
        }
        // Given directly, so Dashboard::Start has no need to search for it.
        dash->carController = carController;
    }
    if (!made->GetComponent<PlayerCarInput>()) {
        auto* input = made->AddComponent<PlayerCarInput>();
        input->carController = carController;
        input->controls = guiCtrl;
    }
    // The stored gearbox and damage choices hold from the start; the control type waits for
    // the dialog shown at the start of the level.
    if (vc) {
        // A missing preference reads as 0, which means automatic gears; here and for damage, only
        // a stored 1 switches the option on.
        SetManualTransmission(Prefs::GetInt(Constants::TRANSMISSION_PREF, 0) == 1);
        SetCarDamage(Prefs::GetInt(Constants::CAR_DAMAGE_PREF, 0) == 1);
    }
    // Only the local car burns fuel, and only where the level runs the fuel model.
    if (auto* tank = made->GetComponent<Gasoline>()) tank->SetEnabled(enableGasoline);
    if (VehicleCamera* cam = cameraController.Get()) cam->SetTarget(made);
    UpdateHands();
}

// Swaps the two handles and nothing else: unlike InitializePlayer it does not mark the car, add
// parts, apply options or retarget the camera. Passing null clears both handles.
void GameController3::SetPlayerCar(Node* newCar) {
    car = Handle<Node>(newCar);
    carController =
        Handle<VehicleController>(newCar ? newCar->GetComponent<VehicleController>() : nullptr);
}

// Visibility depends on the car, the camera mode and the player's setting, so this runs after a
// spawn, after a camera change and when the setting changes. A model without a node named "Hands"
// is left alone.
void GameController3::UpdateHands() {
    Node* hands = FindDeep(car.Get(), "Hands");
    if (!hands) return;
    VehicleCamera* cam = cameraController.Get();
    hands->SetActive(cam && cam->mode == CameraMode::FirstPerson && ToggleHands::IsHandsVisible());
}

void GameController3::Update() {
    // The back key answers an open dialog (a mission's panel, the restart panel in the water)
    // before it pauses; in the pause menu it resumes.
    const bool back = Input::GetActionDown(InputAction::Back);
    if ((back && (isPause || !BackButton::PressFront())) ||
        Input::GetActionDown(InputAction::Pause))
        SetPause();
    VehicleController* vc = carController.Get();
    if (GuiController3* gui = guiCtrl.Get()) Show(gui->resetBtn, car && vc && vc->speed() < 1.f);
    if (isPause || !car) return;
    // The keys and pad buttons of the level's on-screen buttons.
    if (Input::GetActionDown(InputAction::Lights)) OnBtnFrontLight();
    if (Input::GetActionDown(InputAction::Camera)) OnBtnChangeCam();
    if (Input::GetActionDown(InputAction::Horn)) OnBtnHorn();
    if (Input::GetActionUp(InputAction::Horn)) OnBtnHornUp();
    if (Input::GetActionDown(InputAction::IndicatorLeft)) OnBtnLeftLight();
    if (Input::GetActionDown(InputAction::IndicatorRight)) OnBtnRightLight();
    if (Input::GetActionDown(InputAction::Hazard)) OnBtnEmergency();
    if (Input::GetActionDown(InputAction::ResetCar)) OnBtnResetCar();
    if (Input::GetActionDown(InputAction::Gear) && vc) OnBtnChangeGear(vc->gear() < 0 ? 1 : -1);
}

// A toggle: offline, the second call writes a time scale of 1 rather than the value held before
// the pause.
void GameController3::SetPause() {
    isPause = !isPause;
    if (GuiController3* gui = guiCtrl.Get()) gui->Pause(isPause);
    if (multiplayer) return;  // the room's world keeps running
    Time::timeScale = isPause ? Constants::FREEZE_TIME : 1.f;
    AudioListener::SetPause(isPause);
}

// Ends a pause if there is one and restores time and sound either way, so it can be called when
// nothing is paused. Unlike SetPause it does this online as well.
void GameController3::ResumeTime() {
    if (isPause) {
        isPause = false;
        if (GuiController3* gui = guiCtrl.Get()) gui->Pause(false);
    }
    Time::timeScale = 1.f;
    AudioListener::SetPause(false);
}

void GameController3::LeaveLevel(int sceneIndex) {
    // Comes first because the time scale and the listener's pause are global and would carry over
    // into the next scene.
    ResumeTime();
    if (multiplayer && Client().InRoom()) Client().LeaveRoom();
    SceneLoader::LoadScene(sceneIndex);
}

void GameController3::OnBtnRestart() {
    LeaveLevel(SceneManager::ActiveSceneIndex());
}
void GameController3::OnBtnGarage() {
    LeaveLevel(int(VornScene::GARAGE));
}
void GameController3::OnBtnMenu() {
    LeaveLevel(int(VornScene::MENU));
}

void GameController3::OnBtnResetCar() {
    // Real time, so the guard holds while paused too. The first press is always taken.
    const double now = Time::realtimeSinceStartup();
    // With a delay of 5 seconds and a reset taken at 10, a press at 15 is still refused and one at
    // 15.1 is taken.
    if (anyResetAccepted && now - double(lastResetTime) <= double(resetCarDelaySeconds)) return;
    anyResetAccepted = true;
    // Recorded before the controller is looked up, so a press without a controller also starts the
    // delay.
    lastResetTime = float(now);
    if (VehicleController* vc = carController.Get()) vc->ResetCar();
}

void GameController3::OnBtnChangeCam() {
    VehicleCamera* cam = cameraController.Get();
    if (!cam) return;
    cam->NextMode();
    // The hands belong to the first-person view and the help below to the orbit view, so both have
    // to follow the new mode.
    UpdateHands();
    if (GuiController3* gui = guiCtrl.Get())
        Show(gui->cameraTPSFreeHelp, cam->mode == CameraMode::Orbit);
}

// One field holds the indicator state, so hazard lights replace a turn signal. From Left, the
// first press gives All and the second gives Off, not Left again.
void GameController3::OnBtnEmergency() {
    if (VehicleController* vc = carController.Get())
        vc->indicator =
            vc->indicator != IndicatorState::All ? IndicatorState::All : IndicatorState::Off;
}

// Pressed during a right signal or the hazard lights, this changes to Left; only a press while
// Left is on turns it off.
void GameController3::OnBtnLeftLight() {
    if (VehicleController* vc = carController.Get())
        vc->indicator =
            vc->indicator != IndicatorState::Left ? IndicatorState::Left : IndicatorState::Off;
}

void GameController3::OnBtnRightLight() {
    if (VehicleController* vc = carController.Get())
        vc->indicator =
            vc->indicator != IndicatorState::Right ? IndicatorState::Right : IndicatorState::Off;
}

void GameController3::OnBtnFrontLight() {
    if (VehicleController* vc = carController.Get()) vc->highBeam = !vc->highBeam;
}

// Starts the horn on the press; OnBtnHornUp has to follow on the release to stop it.
void GameController3::OnBtnHorn() {
    if (Horn* h = HornOf(car.Get())) h->PlayHorn();
}

void GameController3::OnBtnHornUp() {
    if (Horn* h = HornOf(car.Get())) h->StopHorn();
}

void GameController3::OnBtnSirene() {
    // The siren the car carries (a pickup adds it) answers "SetSirenActive".
    Node* c = car.Get();
    if (!c) return;
    sirenActive = !sirenActive;
    // The flag was flipped first because it is the message's argument. When nothing on the car
    // answers, it returns to false, so the next press asks for "on" again.
    if (!c->BroadcastMessage("SetSirenActive", sirenActive)) sirenActive = false;
}

void GameController3::OnBtnChangeGear(int gear) {
    VehicleController* vc = carController.Get();
    // From the lowest gear of either way only: the car stands in first (or reverse), not in
    // neutral, so that is where the driver changes direction.
    if (!vc || (gear != -1 && gear != 1) || vc->gear() < -1 || vc->gear() > 1) return;
    vc->ChangeGear(gear);
}

// Tries a rewarded video first; its reward comes back through the subscription made in OnEnable.
// If no video can be shown, a connection check picks the dialog that explains why.
void GameController3::OnBtnRefuel() {
    AdsManagerV2* ads = AdsManagerV2::Instance();
    if (ads && ads->ShowRewardedVideo(AdsType::USE_ORDER)) return;
    // One check at a time; a second press while it runs waits for the same answer.
    if (connectionCheck && connectionCheck.IsRunning()) return;
    connectionCheck = StartRoutine(ConnectionCheck());
}

// Polls once a frame until there is a result. Any final result other than Reachable opens the
// no-connection dialog.
Routine GameController3::ConnectionCheck() {
    WebCheck check(connectionCheckAddress, connectionCheckSeconds);
    WebCheck::Result result;
    // Real time: the answer comes while the game is paused too.
    while ((result = check.Poll(Time::realtimeSinceStartup())) == WebCheck::Result::Pending)
        co_await NextFrame();
    // Looked up after the wait, since the GUI may have gone in the meantime.
    if (GuiController3* gui = guiCtrl.Get())
        Show(result == WebCheck::Result::Reachable ? gui->noVideoDialog : gui->noConnectionDialog,
             true);
}

void GameController3::RefuelWithCans() {
    GuiController3* gui = guiCtrl.Get();
    if (!gui) return;
    Show(gui->helpWhenFuelEnded, false);
    Show(gui->refuelWithCansDialog, true);
}

// Equips the siren and a random siren sound. A positive time ends it automatically; with zero or
// less it stays until SirenEnded is called.
void GameController3::SirenTaked(float time) {
    Node* c = car.Get();
    if (GuiController3* gui = guiCtrl.Get()) Show(gui->sirenBtn, true);
    if (c) c->BroadcastMessage("Spawn");
    // The index relies on Random::Range leaving out its upper bound: with three clips it has to be
    // 0, 1 or 2. With no clips the horn keeps its sound.
    if (!sirenClips.empty())
        if (Horn* h = HornOf(c))
            h->SetCustomHorn(sirenClips[size_t(Random::Range(0, int(sirenClips.size())))]);
    // A new pickup replaces the old timer; otherwise the first one would end the siren early.
    if (sirenRoutine) StopRoutine(sirenRoutine);
    sirenRoutine = {};
    if (time > 0.f) sirenRoutine = StartRoutine(SirenTimer(time));
}

Routine GameController3::SpawnOnline() {
    // The cars already in the room arrive just after the join; a few physics steps let the
    // start points' volumes notice them, so a taken point is not taken twice.
    for (int i = 0; i < 3; ++i) co_await NextPhysicsStep();
    // Cleared once the waiting is over, so a later ROOM_JOINED does not try to stop a routine that
    // is already spawning.
    spawnRoutine = {};
    if (Node* spot = FreeOnlineSpawnPoint()) {
        Log::Info("Online start point {}", spot->name);
        InitializePlayer(spot->position(), spot->rotation(), true);
    } else {
        // Without start points the car is still made, at the origin, so the player is not left in
        // the room without one.
        InitializePlayer(Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f), true);
    }
}

// Waits in real time so the message stays readable whatever the time scale. It does not leave the
// room as LeaveLevel does, because the connection is already gone.
Routine GameController3::BackToGarage() {
    co_await WaitRealSeconds(disconnectMessageSeconds);
    ResumeTime();
    SceneLoader::LoadScene(VornScene::GARAGE);
}

Routine GameController3::SirenTimer(float seconds) {
    co_await WaitSeconds(seconds);
    // Cleared before the siren ends, so the handle no longer refers to this finishing routine.
    sirenRoutine = {};
    SirenEnded();
}

void GameController3::SirenEnded() {
    Node* c = car.Get();
    if (GuiController3* gui = guiCtrl.Get()) Show(gui->sirenBtn, false);
    // The next pickup starts with the siren off, so the first press on its button turns it on.
    sirenActive = false;
    if (c) c->BroadcastMessage("Detach");
    if (Horn* h = HornOf(c)) h->Reset();
}

void GameController3::OnFreightMissionComplete() {
    if (Node* c = car.Get()) {
        c->BroadcastMessage("SetFuelLevel", 100.f);
        c->BroadcastMessage("Refuel");
    }
}

void GameController3::SetCarDamage(bool damage) {
    // Both ways: a car that starts without damage can have it switched on from the options.
    if (VehicleController* vc = carController.Get()) vc->useDamage = damage;
}

void GameController3::SetManualTransmission(bool manual) {
    if (VehicleController* vc = carController.Get()) vc->autoReverse = !manual;
    if (GuiController3* gui = guiCtrl.Get()) {
        // The picture may sit inside the button: the whole button comes and goes.
        Node* button = gui->gearsButton.Get();
        if (!button)
            if (Image* gears = gui->btnGears.Get()) button = gears->node();
        if (button) button->SetActive(manual);
    }
}

void GameController3::SetControlType(int type) {
    VehicleController* vc = carController.Get();
    // Keeps the cast below within the enum's values 0 to 2, so a new control type has to widen
    // this test. The operation without an argument passes -1 and stops here, leaving source and
    // controls unchanged.
    if (type < 0 || type > 2) return;
    if (vc) {
        switch (ControlTypeEnum(type)) {
            case ControlTypeEnum::Accelerometr:
                vc->steeringSource = SteeringSource::Tilt;
                break;
            case ControlTypeEnum::Arrows:
                vc->steeringSource = SteeringSource::Keys;
                break;
            case ControlTypeEnum::SteeringWheel:
                vc->steeringSource = SteeringSource::Wheel;
                break;
        }
    }
    // Runs without a car too, so the on-screen controls can be chosen before one exists.
    if (GuiController3* gui = guiCtrl.Get()) gui->ShowSteeringFor(type);
}

// Null means there are no points at all. Draws may repeat, so a busy point can come up twice, and
// at least one draw is made even when maxSpawnDraws is zero or negative.
Node* GameController3::FreeOnlineSpawnPoint() {
    Node* points = multiplayerSpawnPoints.Get();
    if (!points || points->childCount() == 0) return nullptr;
    Node* pick = nullptr;
    // Drawn at random until a free one turns up; when every point stays busy the last draw is
    // taken, rather than waiting for good.
    for (int i = 0; i < std::max(1, maxSpawnDraws); ++i) {
        pick = points->GetChild(Random::Range(0, points->childCount()));
        auto* spot = pick->GetComponent<SpawnPointController>();
        // A point without a SpawnPointController cannot report being taken, so it counts as free.
        if (!spot || !spot->IsOccupied()) break;
    }
    return pick;
}

// Stores the name, fills in the player's data and then joins. The name is read back from
// PlayerInfo, so the player object gets the stored form rather than the raw field text.
void GameController3::OnNicknameEntered() {
    if (InputField* field = nicknameField.Get()) PlayerInfo::SetNickname(field->text());
    if (auto player = Matchmaker::Player()) {
        player->SetNickname(PlayerInfo::Nickname());
        const std::string carId = PlayerInfo::CurrentCar().value_or("");
        player->SetCar(carId);
        // Tuning is set only for a car the catalogue knows.
        if (CarState* entry = contentSettings ? contentSettings->FindCarById(carId) : nullptr)
            player->SetTuningState(CarTuningController::TuningStateOf(*entry));
        player->Save();
    }
    // Comes after Save, so the name, car and tuning are set before the room is entered.
    JoinRace(RoomType::FREE_RIDE, SceneManager::ActiveSceneName(),
             MultiplayerSettings::Instance().maxPlayersInRoom);
    Show(preloader, true);
}

void GameController3::OnMatchmakerEvent(MatchmakerEventType e, const std::any& arg) {
    MatchmakerBehaviour::OnMatchmakerEvent(e, arg);
    switch (e) {
        case MatchmakerEventType::CONNECTED:
        case MatchmakerEventType::FAIL_TO_JOIN_ROOM:
        case MatchmakerEventType::FAIL_TO_CREATE_ROOM:
            Show(preloader, false);
            Show(nicknameUI, true);
            break;
        case MatchmakerEventType::ROOM_JOINED:
            Show(multiplayerCanvas, false);
            Show(commonCanvas, true);
            // The steering choice waits for the nickname and the join, not behind them.
            if (GuiController3* gui = guiCtrl.Get(); gui && !steeringOffered) {
                steeringOffered = true;
                Show(gui->selectControlGui, true);
            }
            if (spawnRoutine) StopRoutine(spawnRoutine);
            spawnRoutine = StartRoutine(SpawnOnline());
            break;
        case MatchmakerEventType::SWITCH_ROOM_STARTED:
            Show(multiplayerCanvas, true);
            Show(preloader, true);
            Show(commonCanvas, false);
            Show(nicknameUI, false);
            break;
        case MatchmakerEventType::DISCONNECTED:
            // Said first, then the garage: a dropped game should not look like a crash.
            Log::Warning(
                "GameController3: the connection to the room server is gone; back to "
                "the garage");
            if (GuiController3* gui = guiCtrl.Get())
                gui->ShowPopup("The connection to the server was lost.");
            if (!disconnectRoutine) disconnectRoutine = StartRoutine(BackToGarage());
            break;
        default:
            break;
    }
}

// Gears and control types come as integers or as numbers (rounded), the switches as true or
// false or as 0 and 1; with no argument each takes the value it always defaulted to.
const OperationTable& GameController3::Operations() {
    // Built once, on the first call. A name may be bound several times with different argument
    // types: a gear of -0.8 rounds to -1, and a "SirenTaked" without a time passes 0, which means
    // no timer.
    static const OperationTable table{
        Bind("OnBtnContinue", &GameController3::OnBtnContinue),
        Bind("OnBtnRestart", &GameController3::OnBtnRestart),
        Bind("OnBtnGarage", &GameController3::OnBtnGarage),
        Bind("OnBtnMenu", &GameController3::OnBtnMenu),
        Bind("OnBtnResetCar", &GameController3::OnBtnResetCar),
        Bind("OnBtnChangeCam", &GameController3::OnBtnChangeCam),
        Bind("OnBtnEmergency", &GameController3::OnBtnEmergency),
        Bind("OnBtnLeftLight", &GameController3::OnBtnLeftLight),
        Bind("OnBtnRightLight", &GameController3::OnBtnRightLight),
        Bind("OnBtnFrontLight", &GameController3::OnBtnFrontLight),
        Bind("OnBtnHorn", &GameController3::OnBtnHorn),
        Bind("OnBtnHornUp", &GameController3::OnBtnHornUp),
        Bind("OnBtnSirene", &GameController3::OnBtnSirene),
        Bind<int>("OnBtnChangeGear", &GameController3::OnBtnChangeGear),
        Bind(
            "OnBtnChangeGear",
            +[](GameController3& g, float gear) { g.OnBtnChangeGear(int(std::lround(gear))); }),
        Bind(
            "OnBtnChangeGear", +[](GameController3& g) { g.OnBtnChangeGear(0); }),
        Bind("OnBtnRefuel", &GameController3::OnBtnRefuel),
        Bind("RefuelWithCans", &GameController3::RefuelWithCans),
        Bind("OnNicknameEntered", &GameController3::OnNicknameEntered),
        Bind("SirenTaked", &GameController3::SirenTaked),
        Bind(
            "SirenTaked", +[](GameController3& g) { g.SirenTaked(0.f); }),
        Bind("SirenEnded", &GameController3::SirenEnded),
        Bind("OnFreightMissionComplete", &GameController3::OnFreightMissionComplete),
        Bind("SetCarDamage", &GameController3::SetCarDamage),
        Bind(
            "SetCarDamage", +[](GameController3& g, int on) { g.SetCarDamage(on != 0); }),
        Bind(
            "SetCarDamage", +[](GameController3& g) { g.SetCarDamage(true); }),
        Bind("SetManualTransmission", &GameController3::SetManualTransmission),
        Bind(
            "SetManualTransmission",
            +[](GameController3& g, int on) { g.SetManualTransmission(on != 0); }),
        Bind(
            "SetManualTransmission", +[](GameController3& g) { g.SetManualTransmission(false); }),
        Bind<int>("SetControlType", &GameController3::SetControlType),
        Bind(
            "SetControlType",
            +[](GameController3& g, float type) { g.SetControlType(int(std::lround(type))); }),
        Bind(
            "SetControlType", +[](GameController3& g) { g.SetControlType(-1); }),
        Bind("SetPause", &GameController3::SetPause),
    };
    return table;
}

}  // namespace vorn
