#include "garage/CarShowcase.h"

#include <cctype>

#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/SceneLoader.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "garage/CarTuningController.h"

namespace vorn {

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
    if (!model) return;
    // The look the player stored for this car (or its defaults, logged, when there is none). A
    // controller that keeps its look in the store has loaded it already when it was enabled.
    if (auto* tuning = model->GetComponentInChildren<CarTuningController>();
        tuning && !tuning->saveInPrefs)
        tuning->Load();
    if (Text* t = carNameText.Get()) {
        std::string name = car->id;
        if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        t->text = name;
    }
}

void CarShowcase::Update() {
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
