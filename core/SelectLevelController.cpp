#include "core/SelectLevelController.h"

#include <charconv>

#include "core/Level.h"
#include "core/SceneLoader.h"
#include "core/SceneTransaction.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "platform/vehicle/VehicleHandling.h"

namespace vorn {
namespace {

// Button arguments arrive as ints, or as texts when a scene writes them so.
std::optional<int> IntArgument(const std::any& arg) {
    if (auto* i = std::any_cast<int>(&arg)) return *i;
    const std::string* s = std::any_cast<std::string>(&arg);
    std::string_view sv;
    if (s)
        sv = *s;
    else if (auto* c = std::any_cast<const char*>(&arg))
        sv = *c ? *c : "";
    else
        return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), v);
    if (ec != std::errc() || p != sv.data() + sv.size()) return std::nullopt;
    return v;
}

std::optional<std::string> TextArgument(const std::any& arg) {
    if (auto* s = std::any_cast<std::string>(&arg)) return *s;
    if (auto* c = std::any_cast<const char*>(&arg); c && *c) return std::string(*c);
    return std::nullopt;
}

// A Level button's position among the Level buttons that share its parent.
int LevelIndexOf(const Node* button) {
    const Node* parent = button ? button->parent() : nullptr;
    if (!parent) return 0;
    int index = 0;
    for (auto& child : parent->Children()) {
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
    if (levels.empty()) {
        Log::Error("SelectLevelController: no levels set up");
        return;
    }
    if (Node* p = selectPanel.Get()) p->SetActive(false);
    if (index < 0 || index >= int(levels.size())) index = 0;
    SceneLoader::LoadScene(levels[size_t(index)]);
}

bool SelectLevelController::OnMessage(std::string_view m, const std::any& arg) {
    if (m == "SetGameType") {
        if (auto s = TextArgument(arg))
            SetGameType(*s);
        else
            Log::Warning("SelectLevelController: SetGameType needs a game type name");
    } else if (m == "SetGameMode") {
        if (auto s = TextArgument(arg))
            SetGameMode(*s);
        else
            Log::Warning("SelectLevelController: SetGameMode needs a preset name");
    } else if (m == "SetStartPoint") {
        if (auto i = IntArgument(arg))
            SetStartPoint(*i);
        else
            Log::Warning("SelectLevelController: SetStartPoint needs an index");
    } else if (m == "OnBtnLevelPressed") {
        if (auto* n = std::any_cast<Node*>(&arg))
            OnBtnLevelPressed(LevelIndexOf(*n));
        else
            OnBtnLevelPressed(IntArgument(arg).value_or(0));
    } else {
        return false;
    }
    return true;
}

}  // namespace vorn
