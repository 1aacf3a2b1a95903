#include "app/SceneKit.h"
#include "app/Scenes.h"
#include "content/art/InterfaceArt.h"
#include "core/SceneLoader.h"
#include "engine/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/LoadingBar.h"
#include "ui/RandomImage.h"

namespace vorn {

using art::InterfaceArt;

void BuildPreloaderScene(Scene&) {
    Node* loaderNode = Node::Create("SceneLoader");
    auto* loader = loaderNode->AddComponent<SceneLoader>();

    Node* canvas = kit::MakeCanvas("LoadingCanvas");
    kit::MakeImage(kit::MakeFill(canvas, "Backdrop"), "Ink", Vec2(0.5f), Vec2(0.f), Vec2(4000.f),
                   kit::kInk);
    // What the player reads sits in a group that shows only when the load takes a while.
    Node* shown = kit::MakeFill(canvas, "Shown");
    auto* group = shown->AddComponent<CanvasGroup>();
    group->alpha = 0.f;
    group->blocksRaycasts = false;
    // Over the label, one of the game's pictures, a different one from load to load.
    Image* picture =
        kit::MakeImage(shown, "Picture", Vec2(0.5f), Vec2(0.f, 140.f), Vec2(112.f), kit::kAccent);
    picture->raycastTarget = false;
    picture->node()->SetActive(false);  // it picks when shown: the list comes first
    auto* pick = picture->node()->AddComponent<RandomImage>();
    for (const char* icon :
         {InterfaceArt::ICON_CAR, InterfaceArt::ICON_FREE_RIDE, InterfaceArt::ICON_FUEL,
          InterfaceArt::ICON_TROPHY, InterfaceArt::ICON_FLAG})
        if (auto sprite = kit::Art(icon)) pick->images.push_back(sprite);
    picture->node()->SetActive(true);
    Text* label = kit::MakeText(shown, "Label", "Loading", Vec2(0.5f), Vec2(0.f, 40.f),
                                Vec2(600.f, 60.f), 36);
    kit::MakeImage(shown, "Track", Vec2(0.5f), Vec2(0.f, -20.f), Vec2(520.f, 14.f), kit::kPanel);
    Image* fill = kit::MakeImage(shown, "Fill", Vec2(0.5f), Vec2(0.f, -20.f), Vec2(520.f, 14.f),
                                 kit::kAccent);
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0.f;

    auto* bar = canvas->AddComponent<LoadingBar>();
    bar->loader = loader;
    bar->fill = fill;
    bar->label = label;
    bar->group = group;
    bar->showAfter = 0.3f;
}

}  // namespace vorn
