/*
 * Carries the choices of the selection screen into the level that is started from it. The game
 * type and the start point go into SceneTransaction under their tags, the handling preset goes
 * straight to VehicleHandling, and a level press loads an entry of `levels` through SceneLoader.
 * Start and SetGameType refresh the heading and the single-player objects from the stored type;
 * SetCurrentGameType by itself only stores it.
 */
#include "core/SelectLevelController.h"

#include "core/Level.h"
#include "core/SceneLoader.h"
#include "core/SceneTransaction.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/ui/Text.h"
#include "platform/vehicle/VehicleHandling.h"

namespace vorn {
namespace {

// A Level button's position among the Level buttons that share its parent.
int LevelIndexOf(const Node* button) {
    const Node* parent = button ? button->parent() : nullptr;
    if (!parent) return 0;
    int index = 0;
    for (auto& child : parent->Children()) {
        // The match is tested before counting, so the result is the number of Level siblings ahead
        // of the button: for the children heading, A, B, where A and B carry a Level, pressing B
        // gives 1.
        if (child.get() == button) return index;
        if (child->GetComponent<Level>()) ++index;
    }
    return 0;
}

}  // namespace

GameType SelectLevelController::CurrentGameType() const {
    return SceneTransaction::Instance().Get<GameType>(SceneTransaction::GAME_TYPE_TAG,
                                                      GameType::FREE_RIDE);
}

void SelectLevelController::SetCurrentGameType(GameType type) {
    SceneTransaction::Instance().Put(SceneTransaction::GAME_TYPE_TAG, type);
}

void SelectLevelController::Start() {
    ShowForGameType();
}

void SelectLevelController::ShowForGameType() {
    const GameType type = CurrentGameType();
    if (Text* t = label.Get()) {
        const bool race = type == GameType::RACE || type == GameType::MULTIPLAYER_RACE;
        t->text = race ? raceLabel : freeRideLabel;
    }
    // MULTIPLAYER_RACE gets the race heading above, yet hides these objects.
    const bool single = type == GameType::FREE_RIDE || type == GameType::RACE;
    for (auto& h : singplePlayerLevels)
        if (Node* n = h.Get()) n->SetActive(single);
}

void SelectLevelController::SetGameType(std::string_view name) {
    auto type = ParseGameType(name);
    if (!type) {
        Log::Warning("SelectLevelController: unknown game type \"{}\"", name);
        return;
    }
    SetCurrentGameType(*type);
    // The heading follows the choice at once rather than on the next visit.
    ShowForGameType();
}

void SelectLevelController::SetGameMode(std::string_view presetName) {
    VehicleHandling::SetGlobalPreset(presetName);
}

void SelectLevelController::SetStartPoint(int index) {
    SceneTransaction::Instance().Put(SceneTransaction::SPAWN_POSITION_TAG, int32_t(index));
}

void SelectLevelController::OnBtnLevelPressed(int index) {
    // Checked before the panel is hidden, so the selection stays on screen when there is nothing
    // to load. It also guarantees that the fallback entry below exists.
    if (levels.empty()) {
        Log::Error("SelectLevelController: no levels set up");
        return;
    }
    if (Node* p = selectPanel.Get()) p->SetActive(false);
    // With three levels, both -1 and 3 open levels[0].
    if (index < 0 || index >= int(levels.size())) index = 0;
    SceneLoader::LoadScene(levels[size_t(index)]);
}

// A Level button sends its own node; scenes and scripts may send the index. Anything else
// opens the first level, as a button with a broken argument should still do something.
const OperationTable& SelectLevelController::Operations() {
    // Built on the first call and shared by all controllers, which is why the lambdas receive
    // their controller as `self`.
    static const OperationTable table{
        Bind("SetGameType", &SelectLevelController::SetGameType),
        Bind("SetGameMode", &SelectLevelController::SetGameMode),
        Bind("SetStartPoint", &SelectLevelController::SetStartPoint),
        Bind(
            "OnBtnLevelPressed",
            +[](SelectLevelController& self, Node* button) {
                self.OnBtnLevelPressed(LevelIndexOf(button));
            }),
        Bind<int>("OnBtnLevelPressed", &SelectLevelController::OnBtnLevelPressed),
        Bind(
            "OnBtnLevelPressed", +[](SelectLevelController& self) { self.OnBtnLevelPressed(0); }),
    };
    return table;
}

}  // namespace vorn
