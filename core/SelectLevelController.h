#pragma once
// The level selection: game type, handling preset and start point, then the level itself.
// Its buttons call the operations below by name with their argument; a Level button sends its
// own node, which stands for its position among the sibling Level buttons.
#include <string>
#include <vector>

#include "core/GameType.h"
#include "core/VornScene.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Text;

class SelectLevelController : public Behaviour<SelectLevelController> {
public:
    std::vector<VornScene> levels;
    std::vector<Handle<Node>> singplePlayerLevels;
    Handle<Node> selectPanel;
    Handle<Text> label;
    std::string freeRideLabel = "Free ride";
    std::string raceLabel = "Select level";

    // Kept in the scene transaction ("game_type"), so it carries into the level and into the
    // next visit of the selection. FREE_RIDE when nothing was chosen yet.
    GameType CurrentGameType() const;
    void SetCurrentGameType(GameType type);

    void Start() override;

    // Unknown names are logged and change nothing.
    void SetGameType(std::string_view name);
    void SetGameMode(std::string_view presetName);
    void SetStartPoint(int index);
    void OnBtnLevelPressed(int index);

    static const OperationTable& Operations();

private:
    // The heading and the single-player-only objects for the current game type.
    void ShowForGameType();
};

}  // namespace vorn
