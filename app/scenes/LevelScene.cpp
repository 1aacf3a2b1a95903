#include "app/SceneKit.h"
#include "app/Scenes.h"
#include "engine/Node.h"
#include "ui/LoadSceneOnBack.h"

namespace vorn {

// The town, its controller and the driven car arrive with the driving subsystem; until then the
// level says so plainly and the back key returns to the menu.
void BuildLevelScene(Scene&) {
    Node* canvas = kit::MakeCanvas("LevelCanvas");
    kit::MakeImage(kit::MakeFill(canvas, "Backdrop"), "Ink", Vec2(0.5f), Vec2(0.f), Vec2(4000.f),
                   kit::kInk);
    kit::MakeText(canvas, "Notice", "The town is still being built.", Vec2(0.5f), Vec2(0.f, 30.f),
                  Vec2(900.f, 60.f), 34);
    kit::MakeText(canvas, "Hint", "Press Esc to return to the menu", Vec2(0.5f), Vec2(0.f, -30.f),
                  Vec2(900.f, 40.f), 22, kit::kMuted);
    canvas->AddComponent<LoadSceneOnBack>()->target = VornScene::MENU;
}

}  // namespace vorn
