#pragma once
// The driving level's controller. Single-player it creates the profile's current car at the
// chosen start point and hands it to the camera; it owns pause, restart and the ways out, and
// turns the level's buttons (and their keys) into calls on the car's parts and its vehicle
// controller. Online it connects through the matchmaker base, asks for a nickname, publishes
// the car and its look, joins a room and creates a networked car at a free online start point.
//
// Pause stops game time (FREEZE_TIME) and sound single-player; online the world keeps running
// and only the pause menu shows. Every way out of the level resumes time first.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameType.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "multiplayer/MatchmakerBehaviour.h"

namespace vorn {

class AudioClip;
class ContentSettings;
class GuiController3;
class InputField;
class VehicleCamera;
class VehicleController;

class GameController3 : public Behaviour<GameController3, MatchmakerBehaviour> {
public:
    static constexpr const char* SPAWN_POSITION_TAG = "spawn_pos";

    int32_t defaultSingplePlayerSpawnPoint = 0;
    Handle<Node> singlePlayerSpawnPoints;  // its children are the start points, in order
    Handle<Node> multiplayerSpawnPoints;   // children carry a SpawnPointController
    Handle<VehicleCamera> cameraController;
    float resetCarDelaySeconds = 2.f;  // real time between two accepted reset presses
    bool enableGasoline = false;
    bool dynamicMass = false;
    float massValue = 1500.f;
    std::vector<std::shared_ptr<AudioClip>> sirenClips;
    GameType defaultGameType = GameType::FREE_RIDE;
    Handle<Node> singlePlayerContent;
    Handle<Node> multiplayerCanvas;
    Handle<Node> commonCanvas;
    Handle<Node> nicknameUI;
    Handle<InputField> nicknameField;
    Handle<Node> preloader;
    Handle<Node> navigatorMain;
    bool isPause = false;
    Handle<GuiController3> guiCtrl;
    Handle<VehicleController> carController;
    Handle<Node> car;
    float lastResetTime = 0.f;
    ContentSettings* contentSettings = nullptr;
    // Online start points drawn at random before any point is taken regardless (all busy).
    int maxSpawnDraws = 32;
    // When no rewarded video can be shown: one web request here (a public web server, by
    // number, so no name lookup blocks the frame) picks the dialog: no connection or no video.
    std::string connectionCheckAddress = "1.1.1.1:80";
    float connectionCheckSeconds = 5.f;
    // Online, a lost connection shows its message this long (real time) before the garage.
    float disconnectMessageSeconds = 2.f;

    // The scene transaction's "game_type" (default defaultGameType) is MULTIPLAYER_FREE_RIDE.
    bool IsMultiplayer() const;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    // Buttons of the level.
    void OnBtnContinue() { SetPause(); }
    void OnBtnRestart();
    void OnBtnGarage();
    void OnBtnMenu();
    void OnBtnResetCar();
    void OnBtnChangeCam();
    void OnBtnEmergency();
    void OnBtnLeftLight();
    void OnBtnRightLight();
    void OnBtnFrontLight();
    void OnBtnHorn();
    void OnBtnHornUp();
    void OnBtnSirene();
    void OnBtnChangeGear(int gear);
    void OnBtnRefuel();
    void RefuelWithCans();
    void OnNicknameEntered();

    // Calls from other parts of the game.
    Node* GetPlayerCar() const { return car.Get(); }
    void SetPlayerCar(Node* newCar);
    void SirenTaked(float time = 0.f);
    void SirenEnded();
    void OnFreightMissionComplete();
    void SetCarDamage(bool damage);
    void SetManualTransmission(bool manual);
    void SetControlType(int type);
    void SetPause();

    // Creates the current car (catalogue's first when unknown) and wires it up.
    void InitializePlayer(const Vec3& position, const Quat& rotation, bool isMultiplayer);
    // The driver's hands show only in the in-car camera (and while the option allows).
    void UpdateHands();

    using MatchmakerBehaviour::OnMatchmakerEvent;
    void OnMatchmakerEvent(MatchmakerEventType e, const std::any& arg) override;

    static const OperationTable& Operations();

private:
    void ResumeTime();
    void LeaveLevel(int sceneIndex);
    void ShowOnlyFor(bool online);
    Node* FreeOnlineSpawnPoint();
    Routine SirenTimer(float seconds);
    Routine ConnectionCheck();
    Routine BackToGarage();
    Routine SpawnOnline();

    bool anyResetAccepted = false;
    bool sirenActive = false;
    bool multiplayer = false;
    bool steeringOffered = false;  // online: the steering choice follows the first join
    Subscription rewardListener;
    Subscription handsListener;
    RoutineHandle sirenRoutine;
    RoutineHandle connectionCheck;
    RoutineHandle disconnectRoutine;
    RoutineHandle spawnRoutine;
};

}  // namespace vorn
