/*
 * Shows the player's current car on a turning stand and frames it with the camera. Start picks the
 * car, creates its model, fits the camera, loads the stored look where the controller does not do
 * so itself, and writes the name; Update then turns the stand. The two button handlers are bound
 * by name and leave for other scenes.
 */
#include "garage/CarShowcase.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/SceneLoader.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "garage/CarTuningController.h"

namespace vorn {

// Falls back to the first catalogue car when no current car is set or its id is not found; null
// means no catalogue or an empty one.
CarState* CarShowcase::CurrentCarState() {
    ContentSettings* catalogue = ContentSettings::Instance();
    if (!catalogue || catalogue->cars.empty()) return nullptr;
    if (auto id = PlayerInfo::CurrentCar())
        if (CarState* s = catalogue->FindCarById(*id)) return s;
    return catalogue->cars.front().get();
}

void CarShowcase::Start() {
    CarState* car = CurrentCarState();
    if (!car) {
        Log::Error("CarShowcase: the catalogue has no car to show");
        return;
    }
    Node* stand = carContainer.Get();
    const Vec3 base = (stand ? stand->position() : Vec3(0.f)) + Vec3(0.f, standHeight, 0.f);
    Node* model = car->InstantiateGarageModel(base, QuatFromEuler(Vec3(0.f, 150.f, 0.f)), stand);
    shown = Handle<Node>(model);
    // Without a model there is nothing to frame or tune, and the name text stays unchanged.
    if (!model) return;
    if (Camera* cam = frameCamera.Get()) FrameCar(*cam, *model, frameFill);
    // The look the player stored for this car (or its defaults, logged, when there is none). A
    // controller that keeps its look in the store has loaded it already when it was enabled.
    if (auto* tuning = model->GetComponentInChildren<CarTuningController>();
        tuning && !tuning->saveInPrefs)
        tuning->Load();
    if (Text* t = carNameText.Get()) {
        std::string name = car->id;
        // toupper needs a non-negative value, and a plain char may be negative.
        if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        t->text = name;
    }
}

bool CarShowcase::Framing(const Camera& cam, const Node& model, float fill, Vec3& target,
                          float& distance) {
    // The sphere round every mesh of the car: it stays the same while the stand turns.
    bool any = false;
    Vec3 lo(0.f), hi(0.f);
    for (MeshRenderer* r : model.GetComponentsInChildren<MeshRenderer>(true)) {
        if (!r->mesh) continue;
        const Bounds& b = r->mesh->bounds();
        const Mat4 m = r->node()->localToWorld();
        // The bits of i pick the corner: 5 takes max x, min y, max z.
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                              (i & 4) ? b.max.z : b.min.z);
            const Vec3 w = Vec3(m * Vec4(corner, 1.f));
            // The first corner replaces the zero start values, which would otherwise stretch the
            // box to the world origin.
            lo = any ? glm::min(lo, w) : w;
            hi = any ? glm::max(hi, w) : w;
            any = true;
        }
    }
    if (!any) return false;
    const Vec3 centre = (lo + hi) * 0.5f;
    const float radius = glm::length(hi - lo) * 0.5f;
    const float halfFov = glm::radians(std::clamp(cam.fieldOfView, 10.f, 120.f)) * 0.5f;
    // A radius of 2, a 60 degree field of view and fill 1 give 2 / 0.577, about 3.46; a larger
    // fill brings the camera closer. The clamps keep the divisor above zero.
    distance = radius / (std::tan(halfFov) * std::clamp(fill, 0.2f, 2.f));
    // Aim a little above the middle: the header covers the top of the view.
    target = centre + Vec3(0.f, radius * 0.12f, 0.f);
    return true;
}

void CarShowcase::FrameCar(Camera& camera, Node& model, float fill) {
    Vec3 target;
    float distance = 0.f;
    if (!Framing(camera, model, fill, target, distance)) return;
    Node* camNode = camera.node();
    // The camera stays on the side it already looked from; only its distance and aim point change.
    const Vec3 back = -camNode->forward();
    camNode->SetPosition(target + back * distance);
    camNode->LookAt(target);
}

void CarShowcase::Update() {
    // Unscaled time keeps the stand turning while the game's time scale is zero.
    if (Node* stand = carContainer.Get())
        stand->Rotate(Vec3(0.f, turnSpeed * Time::unscaledDeltaTime, 0.f));
}

void CarShowcase::OnSelectLevelButtonClick() {
    SceneLoader::LoadScene(VornScene::SELECT_LEVEL, true, true);
}

void CarShowcase::OnBtnExit() {
    SceneManager::LoadScene(Constants::MENU_SCENE);
}

const OperationTable& CarShowcase::Operations() {
    static const OperationTable table{
        Bind("OnSelectLevelButtonClick", &CarShowcase::OnSelectLevelButtonClick),
        Bind("OnBtnExit", &CarShowcase::OnBtnExit),
    };
    return table;
}

}  // namespace vorn
