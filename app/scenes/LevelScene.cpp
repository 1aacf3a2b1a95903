#include <string>

#include "app/SceneKit.h"
#include "app/Scenes.h"
#include "app/scenes/LevelHazards.h"
#include "app/scenes/LevelLife.h"
#include "app/scenes/LevelMissions.h"
#include "app/scenes/LevelOnline.h"
#include "app/scenes/LevelTraffic.h"
#include "app/scenes/LevelTuning.h"
#include "content/art/DrivingArt.h"
#include "content/art/InterfaceArt.h"
#include "core/Constants.h"
#include "driving/GameController3.h"
#include "driving/GuiController3.h"
#include "driving/HoldButton.h"
#include "driving/SteeringWheel.h"
#include "driving/ToggleCarDamage.h"
#include "driving/ToggleControls.h"
#include "driving/ToggleHands.h"
#include "driving/ToggleTransmission.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "ui/BringToTop.h"
#include "ui/ButtonEvent.h"
#include "ui/CanvasGroupFader.h"
#include "ui/CanvasGroupShower.h"
#include "ui/GuiPulseScale.h"
#include "ui/InputFieldController.h"
#include "ui/TranslatingPanel.h"
#include "world/TownBuilder.h"

namespace vorn {

using art::DrivingArt;
using art::InterfaceArt;

namespace {

// Level_1 is one town: the same streets and places every time it opens.
constexpr uint32_t kTownSeed = 1;

// Button colours of the lamp state: amber hazard, green indicators, blue high beam.
constexpr Color kHazard{0.98f, 0.62f, 0.16f, 1.f};
constexpr Color kIndicator{0.30f, 0.80f, 0.38f, 1.f};
constexpr Color kHighBeam{0.36f, 0.62f, 0.98f, 1.f};
constexpr Color kControl{0.15f, 0.18f, 0.24f, 0.78f};  // on-screen controls over the town

// Registers the driving art on the first request and then loads the sprite. The flag is static, so
// reopening the level does not register it again. Driving art should be loaded through here, since
// a direct load could come before the registration.
std::shared_ptr<Sprite> DriveArt(const char* path) {
    static bool registered = false;
    if (!registered) {
        DrivingArt::Register();
        registered = true;
    }
    return Resources::Load<Sprite>(path);
}

// A round button of the driving controls: translucent so the town shows through.
Button* ControlButton(Node* parent, const char* name, const char* icon, const char* caption,
                      Vec2 anchor, Vec2 position, Node* target, const char* operation,
                      float diameter = 76.f) {
    // The kit is given no icon; the picture is put in below through DriveArt, which makes sure the
    // driving art is registered first.
    Button* b = kit::MakeIconButton(parent, name, nullptr, caption, anchor, position, diameter);
    b->node()->GetComponent<Image>()->color = kControl;
    if (auto* icon_ = b->node()->Find("Icon"))
        icon_->GetComponent<Image>()->sprite = DriveArt(icon);
    // Without a target or an operation the button stays unbound, and the caller adds its own
    // listener, as the gear button does.
    if (target && operation) kit::Bind(b, target, operation);
    return b;
}

// A round control that acts while held (arrows, horn).
HoldButton* HoldControl(Node* parent, const char* name, const char* icon, Vec2 anchor,
                        Vec2 position, float diameter) {
    Node* n = kit::MakeRect(parent, name, anchor, position, Vec2(diameter));
    auto* bg = n->AddComponent<Image>();
    bg->sprite = kit::Art(InterfaceArt::CIRCLE);
    bg->color = kControl;
    Image* ic =
        kit::MakeImage(n, "Icon", Vec2(0.5f), Vec2(0.f), Vec2(diameter * 0.5f), kit::kPaper);
    ic->sprite = DriveArt(icon);
    // The icon ignores the pointer so that a press lands on the background, whose node carries the
    // HoldButton.
    ic->raycastTarget = false;
    return n->AddComponent<HoldButton>();
}

HoldButton* Pedal(Node* parent, const char* name, const char* label, Vec2 position, Vec2 size,
                  Color tint) {
    // Anchored to the bottom right corner, so a negative x moves the pedal left into the screen.
    Node* n = kit::MakeRect(parent, name, Vec2(1.f, 0.f), position, size);
    auto* bg = n->AddComponent<Image>();
    bg->sprite = kit::Art(InterfaceArt::BUTTON);
    // Sliced, so the corners keep their shape although the two pedals differ in height.
    bg->type = ImageType::Sliced;
    bg->border = InterfaceArt::BUTTON_BORDER;
    bg->pixelsPerUnitMultiplier = 2.f;
    bg->color = kControl;
    // Sized from the width alone: a pedal 120 wide gets a square of 84, so the taller one does not
    // stretch its ribs. The offset of 14 lifts them away from the label.
    Image* ribs = kit::MakeImage(n, "Icon", Vec2(0.5f), Vec2(0.f, 14.f), Vec2(size.x * 0.7f), tint);
    ribs->sprite = DriveArt(DrivingArt::ICON_PEDAL);
    ribs->raycastTarget = false;
    Text* t = kit::MakeText(n, "Label", label, Vec2(0.5f, 0.f), Vec2(0.f, 10.f), Vec2(size.x, 28.f),
                            18, kit::kPaper);
    t->fontStyle = FontStyle::Bold;
    return n->AddComponent<HoldButton>();
}

// A gauge: dial, needle at its centre (pivot at the needle's base), and a label inside.
DeviceConfig Gauge(Node* parent, const char* name, Vec2 anchor, Vec2 position, float size,
                   const char* unit, bool label, Text** gearOut = nullptr) {
    Node* dial = kit::MakeRect(parent, name, anchor, position, Vec2(size));
    Image* face = dial->AddComponent<Image>();
    face->sprite = DriveArt(DrivingArt::DIAL);
    face->raycastTarget = false;
    // The needle scales with the dial: a size of 200 gives one 18 wide and 88 long, which stays
    // inside the radius of 100.
    Node* needle =
        kit::MakeRect(dial, "Needle", Vec2(0.5f), Vec2(0.f), Vec2(size * 0.09f, size * 0.44f));
    needle->GetComponent<RectTransform>()->pivot = Vec2(0.5f, 0.f);
    Image* n = needle->AddComponent<Image>();
    n->sprite = DriveArt(DrivingArt::NEEDLE);
    n->color = kit::kAccent;
    n->raycastTarget = false;
    DeviceConfig config;
    config.transform = Handle<Node>(needle);
    // The end angles come from the same art class as the dial picture, so the needle and the
    // printed scale agree.
    config.minAngle = DrivingArt::DIAL_MIN_ANGLE;
    config.maxAngle = DrivingArt::DIAL_MAX_ANGLE;
    // The value and the gear letter are placed at the same spot, a fifth of the size below the
    // centre, so a gauge should ask for one of them. The speedometer takes the value and the
    // tachometer the gear.
    if (label) {
        Text* value = kit::MakeText(dial, "Value", "0", Vec2(0.5f), Vec2(0.f, -size * 0.2f),
                                    Vec2(size * 0.6f, size * 0.2f), int(size * 0.15f));
        value->fontStyle = FontStyle::Bold;
        value->raycastTarget = false;
        config.uiPresentation = Handle<Text>(value);
    }
    Text* u = kit::MakeText(dial, "Unit", unit, Vec2(0.5f), Vec2(0.f, -size * 0.34f),
                            Vec2(size * 0.6f, size * 0.1f), int(size * 0.075f), kit::kMuted);
    u->raycastTarget = false;
    // Returned through the pointer because DeviceConfig is filled with the needle and the value
    // text only.
    if (gearOut) {
        *gearOut = kit::MakeText(dial, "Gear", "N", Vec2(0.5f), Vec2(0.f, -size * 0.2f),
                                 Vec2(size * 0.4f, size * 0.2f), int(size * 0.15f), kit::kAccent);
        (*gearOut)->fontStyle = FontStyle::Bold;
        (*gearOut)->raycastTarget = false;
    }
    return config;
}

// Placed from the middle of the panel's top edge, so y is negative and a larger distance moves the
// title down.
Text* Heading(Node* panel, const char* text, float y, int size = 34) {
    Text* t =
        kit::MakeText(panel, "Title", text, Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(620.f, 50.f), size);
    t->fontStyle = FontStyle::Bold;
    return t;
}

// A message dialog with one button that closes it. It opens above every other panel; with
// `slideIn` its box drops into place (for messages that come while driving: it runs on game
// time, so it would hang above its place in a frozen pause).
Node* MessageDialog(Node* canvas, const char* name, const char* title, const char* message,
                    bool slideIn = false) {
    Node* modal = kit::MakeModal(canvas, name);
    modal->AddComponent<BringToTop>();
    Node* panel = kit::MakePanel(modal, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(620.f, 300.f));
    Heading(panel, title, -44.f);
    kit::MakeText(panel, "Message", message, Vec2(0.5f), Vec2(0.f, 10.f), Vec2(540.f, 90.f), 22,
                  kit::kMuted);
    Button* ok = kit::MakeButton(panel, "BtnOk", "OK", Vec2(0.5f, 0.f), Vec2(0.f, 36.f),
                                 Vec2(220.f, 64.f), kit::ButtonStyle::Primary);
    ok->onClick.AddListener([m = Handle<Node>(modal)] {
        if (Node* n = m.Get()) n->SetActive(false);
    });
    if (slideIn) {
        auto* slide = panel->AddComponent<TranslatingPanel>();
        slide->movingImmediatly = true;
        slide->speed = 240.f;  // 60 units in a quarter of a second
    }
    modal->SetActive(false);
    return modal;
}

// One switch of the control-type choice: sends its type to the option component when on.
Toggle* ControlChoice(Node* row, ToggleGroup* group, const char* name, const char* label, float y,
                      int type, Node* options) {
    Toggle* t = kit::MakeToggle(row, name, label, Vec2(0.5f), Vec2(0.f, y), 300.f, false);
    t->group = Handle<ToggleGroup>(group);
    // The event also comes when a switch goes off. Changing from Tilt to Wheel turns one off and
    // the other on, and the test for on lets only the 2 of Wheel through.
    t->onValueChanged.AddListener([o = Handle<Node>(options), type](bool on) {
        if (Node* n = o.Get(); n && on) n->SendMessage("ControlType", type);
    });
    return t;
}

}  // namespace

void BuildLevelScene(Scene&) {
    // The town: roads, blocks, parks, water, its sun and sky, start points and marked places.
    Node* world = Node::Create("Town");
    TownLayout layout;
    BuildTown(world, kTownSeed, layout);

    Node* cameraNode = Node::Create("Main Camera");
    cameraNode->tag = Camera::MAIN_CAMERA_TAG;
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->fieldOfView = 60.f;
    camera->nearClipPlane = 0.2f;
    camera->farClipPlane = 600.f;
    ApplyTownDrawDistances(*camera);
    cameraNode->AddComponent<AudioListener>();
    auto* rig = cameraNode->AddComponent<VehicleCamera>();
    rig->nextModeOnKey = false;  // the level controller owns the camera key (the hands follow it)

    Node* controllerNode = Node::Create("GameController");
    controllerNode->tag = Constants::MAIN_TAG;
    auto* level = controllerNode->AddComponent<GameController3>();
    auto* gui = controllerNode->AddComponent<GuiController3>();
    level->guiCtrl = Handle<GuiController3>(gui);
    gui->levelController = Handle<GameController3>(level);
    level->cameraController = Handle<VehicleCamera>(rig);
    level->singlePlayerSpawnPoints = Handle<Node>(kit::FindBelow(world, "SinglePlayerSpawnPoints"));
    level->multiplayerSpawnPoints = Handle<Node>(kit::FindBelow(world, "MultiplayerSpawnPoints"));
    if (!level->singlePlayerSpawnPoints) {
        // A town without start points still plays: the controller adds one at this node.
        Node* points = Node::Create("SinglePlayerSpawnPoints");
        points->localPosition = Vec3(0.f, 0.5f, 0.f);
        level->singlePlayerSpawnPoints = Handle<Node>(points);
        Log::Warning("Level: the town has no single-player start points");
    }
    level->sirenClips = {Resources::Load<AudioClip>("Sounds/siren")};
    level->enableGasoline = true;
    AddLevelLife(world);
    AddLevelTuning();
    AddLevelTraffic(world, cameraNode);
    AddLevelOnline(level, cameraNode);
    level->singlePlayerContent = Handle<Node>(Node::Create("SinglePlayerContent"));
    gui->emergencyBtnColor = kHazard;
    gui->turnLightBtnColor = kIndicator;
    gui->frontLightBtnColor = kHighBeam;
    gui->inactiveBtnColor = kControl;

    Node* canvas = kit::MakeCanvas("LevelCanvas");

    // ---- the driving controls
    Node* common = kit::MakeFill(canvas, "CommonCanvas");
    level->commonCanvas = Handle<Node>(common);
    Node* c = controllerNode;
    Button* pause = ControlButton(common, "BtnPause", DrivingArt::ICON_PAUSE, "", Vec2(0.f, 1.f),
                                  Vec2(56.f, -56.f), c, "OnBtnContinue", 68.f);
    gui->btnPause = Handle<Node>(pause->node());
    Button* cam = ControlButton(common, "BtnCamera", DrivingArt::ICON_CAMERA, "Camera",
                                Vec2(1.f, 1.f), Vec2(-56.f, -56.f), c, "OnBtnChangeCam", 68.f);
    Button* reset = ControlButton(common, "BtnReset", DrivingArt::ICON_RESET, "Reset",
                                  Vec2(1.f, 1.f), Vec2(-150.f, -56.f), c, "OnBtnResetCar", 68.f);
    gui->resetBtn = Handle<Node>(reset->node());
    (void)cam;
    Text* players = kit::MakeText(common, "PlayersCount", "", Vec2(0.5f, 1.f), Vec2(0.f, -30.f),
                                  Vec2(500.f, 36.f), 22, kit::kMuted);
    gui->playersCountText = Handle<Text>(players);
    // Below the top row of lamp buttons, which it would otherwise cover at 1280 wide.
    Text* orbitHint = kit::MakeText(common, "OrbitHelp", "Drag to look around the car",
                                    Vec2(0.5f, 1.f), Vec2(0.f, -150.f), Vec2(600.f, 36.f), 22);
    gui->cameraTPSFreeHelp = Handle<Node>(orbitHint->node());
    orbitHint->node()->AddComponent<CanvasGroup>();
    orbitHint->node()->AddComponent<CanvasGroupShower>()->durationTime = 0.25f;  // eases in
    orbitHint->node()->SetActive(false);

    // Lamps in a row along the top, left of the camera, reset and siren buttons.
    auto lampButton = [&](const char* name, const char* icon, float x, const char* op) {
        Button* b =
            ControlButton(common, name, icon, "", Vec2(1.f, 1.f), Vec2(x, -56.f), c, op, 64.f);
        return b->node()->GetComponent<Image>();
    };
    gui->frontLightBtn = Handle<Image>(
        lampButton("BtnFrontLight", DrivingArt::ICON_HEADLIGHT, -340.f, "OnBtnFrontLight"));
    gui->rightLightBtn = Handle<Image>(
        lampButton("BtnRightLight", DrivingArt::ICON_RIGHT, -420.f, "OnBtnRightLight"));
    gui->emergencyBtn = Handle<Image>(
        lampButton("BtnEmergency", DrivingArt::ICON_HAZARD, -500.f, "OnBtnEmergency"));
    gui->leftLightBtn =
        Handle<Image>(lampButton("BtnLeftLight", DrivingArt::ICON_LEFT, -580.f, "OnBtnLeftLight"));
    // The horn sounds while held: press and release are its two operations.
    HoldButton* horn = HoldControl(common, "BtnHorn", DrivingArt::ICON_HORN, Vec2(1.f, 0.f),
                                   Vec2(-130.f, 290.f), 76.f);
    horn->target = Handle<Node>(c);
    horn->pressOperation = "OnBtnHorn";
    horn->releaseOperation = "OnBtnHornUp";
    Button* siren = ControlButton(common, "BtnSiren", DrivingArt::ICON_SIREN, "Siren",
                                  Vec2(1.f, 1.f), Vec2(-244.f, -56.f), c, "OnBtnSirene", 68.f);
    gui->sirenBtn = Handle<Node>(siren->node());
    Button* refuel = ControlButton(common, "BtnRefuel", InterfaceArt::ICON_FUEL, "Fuel",
                                   Vec2(0.f, 1.f), Vec2(150.f, -56.f), c, "OnBtnRefuel", 68.f);
    refuel->node()->Find("Icon")->GetComponent<Image>()->sprite = kit::Art(InterfaceArt::ICON_FUEL);
    AddFuelGauge(common, gui);

    // Pedals bottom right; the gear button beside them (manual gearbox only).
    gui->brakePedal = Handle<HoldButton>(
        Pedal(common, "BrakePedal", "BRAKE", Vec2(-190.f, 36.f), Vec2(120.f, 150.f), kit::kDanger));
    gui->throttlePedal =
        Handle<HoldButton>(Pedal(common, "ThrottlePedal", "GAS", Vec2(-40.f, 36.f),
                                 Vec2(120.f, 190.f), Color(0.36f, 0.86f, 0.42f, 1.f)));
    Button* gears = ControlButton(common, "BtnGears", DrivingArt::ICON_DRIVE, "Gear",
                                  Vec2(1.f, 0.f), Vec2(-356.f, 80.f), nullptr, nullptr, 68.f);
    gears->onClick.AddListener([l = Handle<GameController3>(level)] {
        GameController3* g = l.Get();
        VehicleController* vc = g ? g->carController.Get() : nullptr;
        if (g && vc) g->OnBtnChangeGear(vc->gear() < 0 ? 1 : -1);  // the other way
    });
    Image* gearIcon = gears->node()->Find("Icon")->GetComponent<Image>();
    gui->btnGears = Handle<Image>(gearIcon);
    gui->gearsButton = Handle<Node>(gears->node());
    gui->driveGearSprite = DriveArt(DrivingArt::ICON_DRIVE);
    gui->reverseGearSprite = DriveArt(DrivingArt::ICON_REVERSE);
    gears->node()->SetActive(false);

    // Gauges bottom centre.
    Node* dash =
        kit::MakeRect(common, "Dashboard", Vec2(0.5f, 0.f), Vec2(0.f, 16.f), Vec2(420.f, 200.f));
    // The gauges fade in each time the driving controls come up.
    dash->AddComponent<CanvasGroup>();
    auto* dashFade = dash->AddComponent<CanvasGroupFader>();
    dashFade->fadeDuration = 0.6f;
    dashFade->delayTime = 0.2f;
    Text* gearText = nullptr;
    gui->tahometerGauge = Gauge(dash, "Tachometer", Vec2(0.f, 0.f), Vec2(0.f, 0.f), 180.f,
                                "x1000 rpm", false, &gearText);
    gui->speedometerGauge =
        Gauge(dash, "Speedometer", Vec2(1.f, 0.f), Vec2(0.f, 0.f), 200.f, "km/h", true);
    gui->gearText = Handle<Text>(gearText);

    // Steering: arrow buttons or the wheel, bottom left, by control type.
    Node* arrows =
        kit::MakeRect(common, "Arrows", Vec2(0.f, 0.f), Vec2(30.f, 36.f), Vec2(280.f, 130.f));
    auto arrow = [&](const char* name, const char* icon, float x) {
        return HoldControl(arrows, name, icon, Vec2(0.f, 0.5f), Vec2(x, 0.f), 120.f);
    };
    gui->leftArrow = Handle<HoldButton>(arrow("SteerLeft", DrivingArt::ICON_LEFT, 0.f));
    gui->rightArrow = Handle<HoldButton>(arrow("SteerRight", DrivingArt::ICON_RIGHT, 150.f));
    gui->arrowsGui = Handle<Node>(arrows);
    arrows->SetActive(false);
    Node* wheelArea =
        kit::MakeRect(common, "SteeringWheelGui", Vec2(0.f, 0.f), Vec2(40.f, 30.f), Vec2(230.f));
    Node* wheelPicture = kit::MakeRect(wheelArea, "Wheel", Vec2(0.5f), Vec2(0.f), Vec2(230.f));
    Image* wheelImage = wheelPicture->AddComponent<Image>();
    wheelImage->sprite = DriveArt(DrivingArt::WHEEL);
    wheelPicture->AddComponent<CanvasGroup>();
    auto* wheel = wheelPicture->AddComponent<SteeringWheel>();
    wheel->steeringWheel = Handle<Image>(wheelImage);
    gui->steeringWheel = Handle<SteeringWheel>(wheel);
    gui->steeringWheelGui = Handle<Node>(wheelArea);
    wheelArea->SetActive(false);

    AddLevelMissions(world, canvas, level);

    // ---- the control-type choice, shown at the start of every level
    Node* choose =
        kit::MakePanel(canvas, "SelectControls", Vec2(0.5f), Vec2(0.f, 40.f), Vec2(520.f, 380.f));
    Heading(choose, "How do you steer?", -40.f, 30);
    auto* controls = choose->AddComponent<ToggleControls>();
    // One choice a row: the labels keep their room.
    Node* row = kit::MakeRect(choose, "Choices", Vec2(0.5f), Vec2(0.f, 12.f), Vec2(300.f, 180.f));
    auto* group = row->AddComponent<ToggleGroup>();
    controls->toggleGSensor =
        Handle<Node>(ControlChoice(row, group, "ToggleTilt", "Tilt", 60.f, 0, choose)->node());
    controls->toggleArrows =
        Handle<Node>(ControlChoice(row, group, "ToggleArrows", "Arrows", 0.f, 1, choose)->node());
    controls->toggleWheel =
        Handle<Node>(ControlChoice(row, group, "ToggleWheel", "Wheel", -60.f, 2, choose)->node());
    Button* drive =
        kit::MakeButton(choose, "BtnDrive", "Drive", Vec2(0.5f, 0.f), Vec2(0.f, 24.f),
                        Vec2(240.f, 62.f), kit::ButtonStyle::Primary, InterfaceArt::ICON_FLAG);
    kit::Bind(drive, choose, "OnBtnOkSelectedControls");
    drive->node()->AddComponent<GuiPulseScale>()->scale = Vec3(0.06f, 0.06f, 0.f);
    drive->onClick.AddListener([p = Handle<Node>(choose)] {
        if (Node* n = p.Get()) n->SetActive(false);
    });
    gui->selectControlGui = Handle<Node>(choose);

    // ---- the pause menu with the driving options
    Node* pauseGui = kit::MakeModal(canvas, "PauseGui");
    Node* panel = kit::MakePanel(pauseGui, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(760.f, 560.f));
    Heading(panel, "Paused", -46.f, 40);
    const char* labels[] = {"Continue", "Restart", "Garage", "Menu"};
    const char* ops[] = {"OnBtnContinue", "OnBtnRestart", "OnBtnGarage", "OnBtnMenu"};
    const char* names[] = {"BtnContinue", "BtnRestart", "BtnGarage", "BtnMenu"};
    Button* firstButton = nullptr;
    for (int i = 0; i < 4; ++i) {
        Button* b = kit::MakeButton(panel, names[i], labels[i], Vec2(0.f, 1.f),
                                    Vec2(40.f, -110.f - 82.f * float(i)), Vec2(280.f, 66.f),
                                    i == 0   ? kit::ButtonStyle::Primary
                                    : i == 3 ? kit::ButtonStyle::Danger
                                             : kit::ButtonStyle::Secondary);
        kit::Bind(b, c, ops[i]);
        if (!firstButton) firstButton = b;
    }
    Node* options =
        kit::MakeRect(panel, "Options", Vec2(1.f, 1.f), Vec2(-30.f, -110.f), Vec2(380.f, 330.f));
    Text* optTitle = kit::MakeText(options, "Heading", "Driving", Vec2(0.5f, 1.f), Vec2(0.f, 0.f),
                                   Vec2(380.f, 36.f), 22, kit::kMuted);
    optTitle->alignment = TextAnchor::MiddleLeft;
    Toggle* manual = kit::MakeToggle(options, "ToggleTransmission", "Manual gearbox",
                                     Vec2(0.5f, 1.f), Vec2(0.f, -50.f), 380.f, false);
    auto* transmission = options->AddComponent<ToggleTransmission>();
    transmission->toggleTransmission = Handle<Node>(manual->node());
    manual->onValueChanged.AddPersistentListener(options, "Transmission");
    Toggle* damage = kit::MakeToggle(options, "ToggleCarDamage", "Car damage", Vec2(0.5f, 1.f),
                                     Vec2(0.f, -116.f), 380.f, false);
    auto* carDamage = options->AddComponent<ToggleCarDamage>();
    carDamage->toggleCarDamage = Handle<Node>(damage->node());
    damage->onValueChanged.AddPersistentListener(options, "CarDamage");
    Toggle* handsToggle = kit::MakeToggle(options, "ToggleHands", "Driver's hands", Vec2(0.5f, 1.f),
                                          Vec2(0.f, -182.f), 380.f, true);
    auto* hands = options->AddComponent<ToggleHands>();
    hands->toggle = Handle<Toggle>(handsToggle);
    handsToggle->onValueChanged.AddPersistentListener(options, "OnTggleStateChanged");
    Button* apply =
        kit::MakeButton(options, "BtnApply", "Apply", Vec2(0.5f, 1.f), Vec2(-100.f, -262.f),
                        Vec2(196.f, 60.f), kit::ButtonStyle::Primary, InterfaceArt::ICON_CHECK);
    apply->onClick.AddListener([o = Handle<Node>(options)] {
        if (Node* n = o.Get()) {
            if (auto* t = n->GetComponent<ToggleTransmission>()) t->OnBtnOk();
            if (auto* d = n->GetComponent<ToggleCarDamage>()) d->OnBtnOk();
        }
    });
    // Wide enough that the label keeps clear of its icon.
    Button* steer = kit::MakeButton(options, "BtnSteering", "Steering", Vec2(0.5f, 1.f),
                                    Vec2(100.f, -262.f), Vec2(196.f, 60.f),
                                    kit::ButtonStyle::Secondary, InterfaceArt::ICON_FREE_RIDE);
    // Back to the control-type choice, through an event the scene fills in.
    steer->node()->AddComponent<ButtonEvent>()->onClick.AddListener([p = Handle<Node>(choose)] {
        if (Node* n = p.Get()) n->SetActive(true);
    });
    gui->pauseGui = Handle<Node>(pauseGui);
    pauseGui->SetActive(false);

    // ---- popups and dialogs
    Node* popup = MessageDialog(canvas, "Popup", "Vorn", "", true);
    gui->popup = Handle<Node>(popup);
    gui->noVideoDialog =
        Handle<Node>(MessageDialog(canvas, "NoVideoDialog", "No video right now",
                                   "There is no video to watch. Try again later."));
    gui->noConnectionDialog = Handle<Node>(MessageDialog(
        canvas, "NoConnectionDialog", "No connection", "Check your connection and try again."));
    gui->refuelWithCansDialog = Handle<Node>(
        MessageDialog(canvas, "RefuelWithCansDialog", "Refuel", "Watch a video to fill the tank."));
    gui->helpWhenFuelEnded =
        Handle<Node>(MessageDialog(canvas, "HelpWhenFuelEnded", "Out of fuel",
                                   "Drive to a gas station or refuel with a can."));

    // ---- going online: connecting, then the nickname
    Node* online = kit::MakeFill(canvas, "MultiplayerCanvas");
    level->multiplayerCanvas = Handle<Node>(online);
    kit::MakeImage(online, "Shade", Vec2(0.5f), Vec2(0.f), Vec2(4000.f), kit::kShade);
    Text* connecting = kit::MakeText(online, "Preloader", "Going online...", Vec2(0.5f), Vec2(0.f),
                                     Vec2(600.f, 60.f), 32);
    level->preloader = Handle<Node>(connecting->node());
    Node* nick = kit::MakePanel(online, "NicknameUI", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 260.f));
    Heading(nick, "Your name on the road", -40.f, 28);
    Node* fieldNode =
        kit::MakeRect(nick, "Nickname", Vec2(0.5f), Vec2(0.f, 10.f), Vec2(440.f, 60.f));
    Image* fieldBg = fieldNode->AddComponent<Image>();
    fieldBg->color = kit::kRaised;
    Text* fieldText =
        kit::MakeText(fieldNode, "Text", "", Vec2(0.5f), Vec2(0.f), Vec2(420.f, 56.f), 26);
    auto* field = fieldNode->AddComponent<InputField>();
    field->textComponent = Handle<Text>(fieldText);
    level->nicknameField = Handle<InputField>(field);
    Button* go = kit::MakeButton(nick, "BtnJoin", "Join", Vec2(0.5f, 0.f), Vec2(0.f, 24.f),
                                 Vec2(220.f, 60.f), kit::ButtonStyle::Primary);
    kit::Bind(go, c, "OnNicknameEntered");
    fieldNode->AddComponent<InputFieldController>()->button = Handle<Button>(go);  // no empty names
    level->nicknameUI = Handle<Node>(nick);
    online->SetActive(false);

    AddLevelHazards(world, canvas, level, camera);
    kit::MakeEventSystem(nullptr);
}

}  // namespace vorn
