#include "app/scenes/LevelHazards.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "app/SceneKit.h"
#include "app/Trace.h"
#include "content/art/DrivingArt.h"
#include "content/art/InterfaceArt.h"
#include "content/art/MeshBuilder.h"
#include "core/BackButton.h"
#include "core/CarState.h"
#include "core/ContentSettings.h"
#include "core/GraphicQuality.h"
#include "core/PlayerCar.h"
#include "driving/CameraInverter.h"
#include "driving/CarUnlockTrigger.h"
#include "driving/CollisionDetector.h"
#include "driving/DebugInfo.h"
#include "driving/DrownController.h"
#include "driving/GameController3.h"
#include "driving/GasStationGuide.h"
#include "driving/GuiController3.h"
#include "driving/Navigator.h"
#include "driving/RearViewMirror.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorCorrection.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/vehicle/VehicleCamera.h"
#include "ui/GUIGroup.h"
#include "ui/ObjectEvents.h"
#include "world/ReflectionManager.h"
#include "world/TownBuilder.h"

namespace vorn {
namespace {

// Shown while the car sinks: a banner over the top of the screen that fades in.
Node* WastedBanner(Node* canvas) {
    Node* panel =
        kit::MakePanel(canvas, "WastedGui", Vec2(0.5f, 1.f), Vec2(0.f, -120.f), Vec2(560.f, 150.f));
    Text* title = kit::MakeText(panel, "Title", "WASTED", Vec2(0.5f, 1.f), Vec2(0.f, -20.f),
                                Vec2(520.f, 70.f), 56, kit::kDanger);
    title->fontStyle = FontStyle::Bold;
    kit::MakeText(panel, "Message", "Your car is sinking. R puts it back on the road.",
                  Vec2(0.5f, 0.f), Vec2(0.f, 18.f), Vec2(520.f, 40.f), 22, kit::kMuted);
    // The group does the fading: with autoShow on, activating the panel is meant to be enough to
    // fade it in over 0.3 seconds.
    auto* group = panel->AddComponent<GUIGroup>();
    group->autoShow = true;
    group->fadeDuration = 0.3f;
    // Hidden until it is needed; AddWater gives the node to the DrownController.
    panel->SetActive(false);
    return panel;
}

// Shown once the game has stopped in the water: the ways on.
Node* RestartPanel(Node* canvas, Node* controller) {
    Node* modal = kit::MakeModal(canvas, "RestartGui");
    Node* panel = kit::MakePanel(modal, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(640.f, 320.f));
    Text* title = kit::MakeText(panel, "Title", "Your car sank", Vec2(0.5f, 1.f), Vec2(0.f, -40.f),
                                Vec2(600.f, 56.f), 38);
    title->fontStyle = FontStyle::Bold;
    kit::MakeText(panel, "Message", "Start the level again, or go to the garage or the menu.",
                  Vec2(0.5f), Vec2(0.f, 20.f), Vec2(580.f, 60.f), 22, kit::kMuted);
    // Four lists run in parallel, one entry for each button: text, node name, the controller
    // method called by name, and style. A new button needs an entry in each of them and a higher
    // loop bound.
    const char* labels[] = {"Restart", "Garage", "Menu"};
    const char* names[] = {"BtnRestartLevel", "BtnGarageFromWater", "BtnMenuFromWater"};
    const char* ops[] = {"OnBtnRestart", "OnBtnGarage", "OnBtnMenu"};
    const kit::ButtonStyle styles[] = {kit::ButtonStyle::Primary, kit::ButtonStyle::Secondary,
                                       kit::ButtonStyle::Danger};
    Button* restart = nullptr;
    for (int i = 0; i < 3; ++i) {
        // The centres fall at -200, 0 and 200. With a width of 180 that leaves gaps of 20 and a
        // row of 580 inside the 640 panel.
        Button* b =
            kit::MakeButton(panel, names[i], labels[i], Vec2(0.5f, 0.f),
                            Vec2(-200.f + 200.f * float(i), 40.f), Vec2(180.f, 64.f), styles[i]);
        kit::Bind(b, controller, ops[i]);
        // Kept for later: Restart is both the back key's button and the one selected first.
        if (i == 0) restart = b;
    }
    // Escape restarts; keys and the pad move between the buttons while it shows.
    modal->AddComponent<BackButton>()->button = Handle<Button>(restart);
    auto* events = modal->AddComponent<ObjectEvents>();
    // Runs each time the panel is enabled, not once at building, so Restart is selected again on
    // every showing. Nothing happens without an event system or once the button is gone.
    events->onEnabled.AddListener([b = Handle<Button>(restart)] {
        EventSystem* es = EventSystem::current();
        if (!es || !b) return;
        // Navigation must be on for keys and the pad to move the selection.
        es->sendNavigationEvents = true;
        es->SetSelectedGameObject(b->node());
    });
    // Switched off after the listener is in place, so the next activation reaches it.
    modal->SetActive(false);
    return modal;
}

// The main picture's colour grade, one for all: the river greys it and the mirror follows it.
ColorCorrection* MainGrade(Camera* camera) {
    if (!camera) return nullptr;
    if (auto* grade = camera->node()->GetComponent<ColorCorrection>()) return grade;
    return camera->node()->AddComponent<ColorCorrection>();
}

void AddWater(Node* town, Node* canvas, GameController3* level, Camera* camera) {
    Node* water = kit::FindBelow(town, "Water");
    if (!water) {
        Log::Warning("Level: the town has no water");
        return;
    }
    ColorCorrection* grey = MainGrade(camera);
    auto* drown = water->AddComponent<DrownController>();
    drown->collisionMask = 1u << Layers::Player;
    drown->time = 0.75f;  // about nine seconds from the splash to the stand-still
    if (level) drown->cameraController = level->cameraController;
    drown->colorCorrection = Handle<ColorCorrection>(grey);
    drown->wastedGUI = Handle<Node>(WastedBanner(canvas));
    drown->restartGui = Handle<Node>(RestartPanel(canvas, level ? level->node() : nullptr));
}

// A hidden car stands on a glowing pad in its spot while it is locked; driving onto the pad
// unlocks it and says so.
void AddUnlockSpots(Node* town, GameController3* level) {
    Node* spots = kit::FindBelow(town, "CarUnlockSpots");
    ContentSettings* catalogue = ContentSettings::Instance();
    // Both the spots and the catalogue are needed, since a spot's name means something only as a
    // car id.
    if (!spots || !catalogue) return;
    // One material and one mesh serve all the pads, so changing the colour here changes every pad.
    auto pad = Material::Create("Vorn/Emissive", "Unlock Pad");
    pad->SetColor(Color(0.98f, 0.62f, 0.16f, 1.f));
    pad->SetColor("_GlowColor", Color(1.2f, 0.7f, 0.2f, 1.f));
    art::MeshBuilder b;
    // A slab 0.06 thick resting on the ground, with the same 4 by 6.4 footprint as the trigger
    // volume below, so the glow marks the area that counts.
    b.AddBox(Vec3(0.f, 0.03f, 0.f), Vec3(4.f, 0.06f, 6.4f));
    auto padMesh = b.Build("UnlockPad");
    // Held by handle because the listeners keep it after this function returns. It is empty
    // without a level, and then no popup is shown.
    Handle<GuiController3> gui(level ? level->guiCtrl.Get() : nullptr);
    int placed = 0;
    for (int i = 0; i < spots->childCount(); ++i) {
        Node* spot = spots->GetChild(i);
        // The child's node name is the car's id, used for the catalogue lookup, the trigger and
        // the popup.
        const std::string id = spot->name;
        CarState* car = catalogue->FindCarById(id);
        spot->SetActive(false);  // set up first; the trigger decides whether it shows
        spot->layer = Layers::Trigger;
        auto* r = Node::Create("Pad", spot)->AddComponent<MeshRenderer>();
        r->mesh = padMesh;
        r->castShadows = false;
        r->SetSharedMaterial(pad);
        // The model is skipped for an id that the catalogue does not know; the pad and the trigger
        // are still made.
        if (car) car->InstantiateGarageModel(Vec3(0.f), QuatIdentity(), spot);  // local to the spot
        auto* volume = spot->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        // Centre 1 and height 2 make the volume reach from the ground to 2 units up.
        volume->center = Vec3(0.f, 1.f, 0.f);
        volume->size = Vec3(4.f, 2.f, 6.4f);
        auto* trigger = spot->AddComponent<CarUnlockTrigger>();
        trigger->carId = id;
        auto* detector = spot->AddComponent<CollisionDetector>();
        detector->collisionMask = 1u << Layers::Player;
        std::string name = id;
        // Capitalises the first letter for the popup, so an id such as "comet" reads "Comet". The
        // cast matters because toupper is undefined for negative char values, and the test keeps
        // an empty name from being indexed.
        if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        detector->onCollide.AddListener([t = Handle<CarUnlockTrigger>(trigger), gui,
                                         name](Collider&) {
            CarUnlockTrigger* tr = t.Get();
            // Unless MakeCarAvailable returns true, the listener stops here, with no popup and the
            // spot unchanged.
            if (!tr || !tr->MakeCarAvailable()) return;
            if (GuiController3* g = gui.Get())
                g->ShowPopup("You found the hidden " + name + "! It waits for you in the garage.");
            // Hiding the spot also hides its children, the pad and the car model.
            tr->node()->SetActive(false);
        });
        // Activated only now that the trigger has its car id and the listener is attached, so
        // nothing starts half configured.
        spot->SetActive(true);
        ++placed;
    }
    Log::Debug("Level: {} hidden cars", placed);
}

// The compass arrow under the pause button: up while the tank is low, toward the nearest
// gas station.
void AddNavigator(Node* town, Node* canvas, GameController3* level, Camera* camera) {
    Node* disc =
        kit::MakeRect(canvas, "Navigator", Vec2(0.f, 1.f), Vec2(24.f, -160.f), Vec2(96.f, 118.f));
    Image* back = kit::MakeImage(disc, "Disc", Vec2(0.5f, 1.f), Vec2(0.f), Vec2(88.f), kit::kPanel);
    back->sprite = kit::Art(art::InterfaceArt::CIRCLE);
    back->raycastTarget = false;
    Image* arrow =
        kit::MakeImage(back->node(), "Arrow", Vec2(0.5f), Vec2(0.f), Vec2(56.f), kit::kAccent);
    arrow->sprite = Resources::Load<Sprite>(art::DrivingArt::ICON_DRIVE);
    arrow->raycastTarget = false;
    Text* label = kit::MakeText(disc, "Label", "Gas", Vec2(0.5f, 0.f), Vec2(0.f), Vec2(96.f, 26.f),
                                18, kit::kPaper);
    label->raycastTarget = false;
    auto* nav = disc->AddComponent<Navigator>();
    // Only the arrow is handed over for turning, so the disc and the label under it stay upright.
    nav->myTransform = Handle<Node>(arrow->node());
    if (camera) nav->viewer = Handle<Node>(camera->node());
    // The guide sits on the canvas and not on the disc, because the disc is hidden at first and a
    // component on an inactive node would not run to bring it back.
    auto* guide = canvas->AddComponent<GasStationGuide>();
    guide->navigator = Handle<Navigator>(nav);
    // The stations are gathered once, here. Without this node the list stays empty, and stations
    // added to the town later are not picked up.
    if (Node* stations = kit::FindBelow(town, "GasStations"))
        for (int i = 0; i < stations->childCount(); ++i)
            guide->stations.emplace_back(stations->GetChild(i));
    // The level gets the whole disc, so switching that node takes arrow and label with it.
    if (level) level->navigatorMain = Handle<Node>(disc);
    disc->SetActive(false);
}

// Fits every new player car with the scene's mirror: the level builds the mirror rig once,
// inactive, as the template its ReflectionManager copies onto the car, so the mirror rides
// with the car and goes with it.
class MirrorForPlayerCar : public Behaviour<MirrorForPlayerCar> {
public:
    Handle<ReflectionManager> manager;

    void Update() override {
        Node* car = FindPlayerCar();
        if (!car || car == fitted.Get()) return;
        fitted = Handle<Node>(car);
        if (ReflectionManager* m = manager.Get()) m->ApplyReflection(car);
    }

private:
    Handle<Node> fitted;
};

// The rear-view mirror: a second camera riding on the car, mirrored, in a framed strip at the
// top of the screen.
void AddMirror(Node* canvas, GameController3* level, Camera* mainCamera) {
    const Vec2 lo(0.39f, 0.69f), hi(0.61f, 0.80f);
    Node* n = Node::Create("MirrorCamera");
    n->SetActive(false);  // the template; each player car gets a running copy
    auto* cam = n->AddComponent<Camera>();
    cam->depth = 1.f;
    cam->rect = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    cam->fieldOfView = 38.f;
    cam->nearClipPlane = 0.3f;
    cam->cullingMask = ~(1u << 5);  // not the interface layer
    ApplyTownDrawDistances(*cam);
    cam->farClipPlane = 220.f;
    n->AddComponent<CameraInverter>();
    n->AddComponent<ColorCorrection>();
    auto* mirror = n->AddComponent<RearViewMirror>();
    if (level) mirror->mainCamera = level->cameraController;
    mirror->colorSource = Handle<ColorCorrection>(MainGrade(mainCamera));
    // With the driving controls, so the pause menu and the dialogs draw over it.
    Node* controls = level && level->commonCanvas ? level->commonCanvas.Get() : canvas;
    Node* frame = kit::MakeRect(controls, "MirrorFrame", Vec2(0.f), Vec2(0.f), Vec2(0.f));
    frame->GetComponent<RectTransform>()->Fill(lo, hi);
    const float w = 6.f;
    const Vec4 sides[] = {{-w, -w, -w, 0.f},
                          {-w, 0.f, -w, -w},
                          {-w, -w, 0.f, -w},
                          {0.f, -w, -w, -w}};  // top, bottom, left, right as margins
    const Vec2 from[] = {{0.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}, {1.f, 0.f}};
    const Vec2 to[] = {{1.f, 1.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
    for (int i = 0; i < 4; ++i) {
        Image* bar = kit::MakeImage(frame, "Edge", Vec2(0.f), Vec2(0.f), Vec2(0.f), kit::kPanel);
        bar->node()->GetComponent<RectTransform>()->Fill(from[i], to[i], sides[i]);
        bar->raycastTarget = false;
    }
    mirror->frame = Handle<Node>(frame);
    frame->SetActive(false);
    Node* fitter = Node::Create("CarMirrors");
    auto* manager = fitter->AddComponent<ReflectionManager>();
    manager->reflectionTemplate = Handle<Node>(n);
    fitter->AddComponent<MirrorForPlayerCar>()->manager = Handle<ReflectionManager>(manager);
}

// Developer labels: the quality level and what the on-screen wheel reads.
void AddDeveloperLabels(Node* canvas, GameController3* level) {
    if (!kit::DeveloperMode()) return;
    Text* quality = kit::MakeText(canvas, "QualityLabel", "", Vec2(0.f, 0.f), Vec2(20.f, 300.f),
                                  Vec2(420.f, 26.f), 18, kit::kMuted);
    // With the pivot in the lower left corner the position is that corner. The labels at 300 and
    // 272 are 28 apart and 26 high, so they do not overlap.
    quality->node()->GetComponent<RectTransform>()->pivot = Vec2(0.f, 0.f);
    quality->alignment = TextAnchor::MiddleLeft;
    // The node is off while the component is added, so isShown is already true when the node
    // becomes active.
    quality->node()->SetActive(false);
    quality->node()->AddComponent<GraphicQuality>()->isShown = true;
    quality->node()->SetActive(true);
    Text* steer = kit::MakeText(canvas, "SteeringDebug", "", Vec2(0.f, 0.f), Vec2(20.f, 272.f),
                                Vec2(520.f, 26.f), 18, kit::kMuted);
    steer->node()->GetComponent<RectTransform>()->pivot = Vec2(0.f, 0.f);
    steer->alignment = TextAnchor::MiddleLeft;
    auto* debug = steer->node()->AddComponent<DebugInfo>();
    debug->debugText = Handle<Text>(steer);
    // The wheel's reading needs the level's interface; without it the debug label has no wheel to
    // read.
    if (GuiController3* gui = level ? level->guiCtrl.Get() : nullptr)
        debug->steeringWheelController = gui->steeringWheel;
}

}  // namespace

void AddLevelHazards(Node* town, Node* canvas, GameController3* level, Camera* camera) {
    if (!town || !canvas) return;
    // --trace: how far the car leans from upright, in degrees (above 90 it is on its roof).
    Trace::AddField("tilt", []() -> std::string {
        Node* car = FindPlayerCar();
        if (!car) return "";
        return fmt::format("{:.0f}", glm::degrees(std::acos(std::clamp(car->up().y, -1.f, 1.f))));
    });
    AddUnlockSpots(town, level);
    AddNavigator(town, canvas, level, camera);
    AddMirror(canvas, level, camera);
    AddDeveloperLabels(canvas, level);
    AddWater(town, canvas, level, camera);  // last: its panels cover everything else
}

}  // namespace vorn
