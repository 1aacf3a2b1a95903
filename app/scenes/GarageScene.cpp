#include "app/SceneKit.h"
#include "app/Scenes.h"
#include "app/scenes/GarageDeviceInfo.h"
#include "app/scenes/GarageInterface.h"
#include "app/scenes/GaragePaint.h"
#include "content/art/Environments.h"
#include "content/art/InterfaceArt.h"
#include "content/art/MeshBuilder.h"
#include "core/Constants.h"
#include "core/LockScreenController.h"
#include "core/ToggleShadows.h"
#include "engine/Node.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "garage/CarShowcase.h"
#include "garage/GarageController2.h"
#include "garage/ThumbReach.h"
#include "interactive/GestureDetector.h"
#include "interactive/MouseOrbitImproved.h"
#include "monetisation/AdsShower.h"
#include "multiplayer/MultiplayerSettings.h"
#include "ui/LoadSceneOnBack.h"

namespace vorn {

using art::InterfaceArt;

namespace {

// Warm grey studio: a dark floor, a lighter stand, a soft key light and two fills.
constexpr Color kFloor{0.13f, 0.15f, 0.19f, 1.f};
constexpr Color kStand{0.19f, 0.21f, 0.26f, 1.f};
constexpr Color kStandRim{0.78f, 0.45f, 0.12f, 1.f};

// Each call makes a material of its own named after the node, so recolouring one part leaves the
// others alone. The mesh pointer is moved in, and the renderer then holds it.
Node* MeshNode(const char* name, std::shared_ptr<Mesh> mesh, Color color, Node* parent = nullptr,
               const char* shader = "Vorn/Lit") {
    Node* n = Node::Create(name, parent);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    auto m = Material::Create(shader, name);
    m->SetColor(color);
    r->SetSharedMaterial(m);
    return n;
}

// The height is centred on the node: 0.12 runs from -0.06 to 0.06. A disc therefore has to be
// raised by half its height to rest on the floor.
std::shared_ptr<Mesh> Disc(float radius, float height, int segments, const char* name) {
    art::MeshBuilder b;
    // A cylinder along x, turned upright by its node.
    b.AddCylinderX(-height * 0.5f, height * 0.5f, radius, segments, true);
    return b.Build(name);
}

std::shared_ptr<Mesh> FloorMesh(float size) {
    art::MeshBuilder b;
    // The square is centred on the origin, so a size of 60 puts the corners 30 out along x and z.
    const float h = size * 0.5f;
    b.AddQuad(Vec3(-h, 0, -h), Vec3(h, 0, -h), Vec3(h, 0, h), Vec3(-h, 0, h), Vec3(0, 1, 0));
    return b.Build("GarageFloor");
}

}  // namespace

void BuildGarageScene(Scene&) {
    Node* env = Node::Create("Environment");
    auto* settings = env->AddComponent<RenderSettings>();
    settings->ambientLight = Color(0.36f, 0.39f, 0.46f, 1.f);
    settings->fog = true;
    settings->fogMode = FogMode::Linear;
    settings->fogColor = kit::kInk;
    settings->fogStartDistance = 9.f;
    settings->fogEndDistance = 24.f;
    settings->customReflection = art::Environments::Studio();

    Node* cameraNode = Node::Create("Main Camera");
    cameraNode->tag = Camera::MAIN_CAMERA_TAG;
    cameraNode->SetPosition(Vec3(5.8f, 2.5f, -7.0f));
    cameraNode->LookAt(Vec3(0.f, 0.45f, 0.f));
    auto* camera = cameraNode->AddComponent<Camera>();
    camera->fieldOfView = 34.f;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = kit::kInk;
    camera->farClipPlane = 60.f;

    Node* key = Node::Create("Key Light");
    key->SetEulerAngles(Vec3(52.f, -35.f, 0.f));
    auto* sun = key->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Color(1.f, 0.96f, 0.9f, 1.f);
    sun->intensity = 1.1f;
    sun->shadows = LightShadows::Soft;
    sun->shadowStrength = 0.7f;

    Node* fill = Node::Create("Fill Light");
    fill->SetPosition(Vec3(-4.f, 3.f, -3.f));
    auto* fillLight = fill->AddComponent<Light>();
    fillLight->type = LightType::Point;
    fillLight->color = Color(0.62f, 0.72f, 1.f, 1.f);
    fillLight->intensity = 0.8f;
    fillLight->range = 14.f;

    Node* rim = Node::Create("Rim Light");
    rim->SetPosition(Vec3(0.f, 3.5f, 5.f));
    auto* rimLight = rim->AddComponent<Light>();
    rimLight->type = LightType::Point;
    rimLight->color = Color(1.f, 0.78f, 0.5f, 1.f);
    rimLight->intensity = 0.9f;
    rimLight->range = 12.f;

    // The floor fills half the picture, so what it costs per pixel counts most: it takes the
    // key light and the fog only. The car's shadow falls on the stand, which takes the fills.
    Node* floor = MeshNode("Floor", FloorMesh(60.f), kFloor);
    floor->layer = Layers::Road;
    auto* floorRenderer = floor->GetComponent<MeshRenderer>();
    floorRenderer->receiveShadows = false;
    floorRenderer->castShadows = false;
    fillLight->cullingMask &= ~Layers::Mask(Layers::Road);
    rimLight->cullingMask &= ~Layers::Mask(Layers::Road);
    // The stand: a low disc with an accent ring; it turns, and the car turns with it.
    Node* stand = Node::Create("Turntable");
    Node* top = MeshNode("StandTop", Disc(3.1f, 0.12f, 72, "StandTop"), kStand, stand);
    top->localPosition = Vec3(0.f, 0.06f, 0.f);
    top->localRotation = QuatFromEuler(Vec3(0.f, 0.f, 90.f));
    Node* ring = MeshNode("StandRing", Disc(3.25f, 0.05f, 72, "StandRing"), kStandRim, stand);
    ring->localPosition = Vec3(0.f, 0.025f, 0.f);
    ring->localRotation = QuatFromEuler(Vec3(0.f, 0.f, 90.f));
    stand->localPosition = Vec3(0.f, 0.f, 0.f);
    // Nothing below the stand shows a shadow: it casts none.
    for (Node* piece : {top, ring}) piece->GetComponent<MeshRenderer>()->castShadows = false;

    Node* controllerNode = Node::Create("GarageController");
    controllerNode->tag = Constants::MAIN_TAG;
    auto* garage = controllerNode->AddComponent<GarageController2>();
    controllerNode->AddComponent<AdsShower>();  // one interstitial 30 s after it opens
    // The cars stand in their own node: child i is catalogue car i.
    Node* cars = Node::Create("CarContainer", stand);
    garage->carContainer = Handle<Node>(cars);
    garage->standHeight = 0.12f;
    // The device facts show for developers (--developer), top left under the header.
    garage->showDebugInfo = kit::DeveloperMode();
    garage->deviceFacts = ReadDeviceFacts;
    garage->connectionCheckAddress = MultiplayerSettings::Instance().ServerEndpoint().ToString();
    controllerNode->AddComponent<LockScreenController>();
    controllerNode->AddComponent<LoadSceneOnBack>()->target = VornScene::MENU;
    controllerNode->AddComponent<ToggleShadows>();  // the options' shadows choice

    Node* canvas = BuildGarageInterface(controllerNode, *garage);
    BuildPartsShop(canvas, controllerNode, *garage);

    // Drag to orbit, wheel or pinch to zoom; after a pause the view turns round the car by itself.
    auto* gestures = controllerNode->AddComponent<GestureDetector>();
    Node* orbitTarget = Node::Create("OrbitTarget");
    orbitTarget->SetPosition(Vec3(0.f, 0.7f, 0.f));
    auto* orbit = cameraNode->AddComponent<MouseOrbitImproved>();
    orbit->target = Handle<Node>(orbitTarget);
    orbit->gestures = Handle<GestureDetector>(gestures);
    orbit->yMinLimit = 4;
    orbit->yMaxLimit = 55;
    orbit->xSpeed = 60.f;  // 0.12 degrees a frame when idle: a slow showroom turn
    orbit->ySpeed = 40.f;
    orbit->pinchSpeed = 0.6f;
    orbit->distance = 8.f;
    orbit->minDistance = 4.f;
    orbit->maxDistance = 14.f;
    // The car stands in the middle of the room left of the colour panel, clear of the carousel
    // buttons; at 1280 x 720 that is about 170 pixels left of the screen's middle.
    orbit->offCentre = Vec2(0.14f, 0.f);
    // Each car is framed by its own size: the orbit's centre and distance follow it.
    // The same car shown again (after a colour is applied) keeps the player's view.
    garage->onCarShown.AddListener([g = Handle<GarageController2>(garage),
                                    o = Handle<MouseOrbitImproved>(orbit),
                                    t = Handle<Node>(orbitTarget), cam = Handle<Camera>(camera),
                                    framed = Handle<Node>()]() mutable {
        GarageController2* gc = g.Get();
        MouseOrbitImproved* ob = o.Get();
        Node* car = gc ? gc->currentCar.Get() : nullptr;
        if (!car || !ob || !t || !cam || framed.Get() == car) return;
        framed = Handle<Node>(car);
        Vec3 centre;
        float distance = 0.f;
        if (!CarShowcase::Framing(*cam.Get(), *car, 0.95f, centre, distance)) return;
        t.Get()->SetPosition(centre);
        ob->minDistance = distance * 0.6f;
        ob->maxDistance = distance * 1.6f;
        ob->distance = distance;
    });

    AddGarageThumbs(canvas, *garage);
    // The thumbs on the camera's side of the car are the ones offered.
    auto* reach = Node::Create("ThumbReach")->AddComponent<ThumbReach>();
    reach->target = Handle<Node>(orbitTarget);
    reach->viewer = Handle<Node>(cameraNode);
    AddGarageSocial(canvas, controllerNode);

    // Painting has its own interface and camera; the painting workshop fills them in.
    Node* paintCanvas = kit::MakeCanvas("PaintCanvas");
    paintCanvas->SetActive(false);
    garage->paintCanvas = Handle<Node>(paintCanvas);
    garage->mainCanvas = Handle<Node>(canvas);
    Node* paintCameraNode = Node::Create("PaintCamera");
    paintCameraNode->SetPosition(cameraNode->position());
    paintCameraNode->SetRotation(cameraNode->rotation());
    BuildPaintWorkshop(paintCanvas, paintCameraNode, cameraNode, controllerNode, *garage);

    kit::MakeEventSystem(canvas->Find("AvailableCarButtons/BtnDrive"));
}

}  // namespace vorn
