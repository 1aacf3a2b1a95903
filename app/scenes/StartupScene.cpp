#include "app/SceneKit.h"
#include "app/Scenes.h"
#include "core/BuildBehaviour.h"
#include "core/PreloadTarget.h"
#include "core/ScreenFader.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "ui/Patches.h"

namespace vorn {

void BuildStartupScene(Scene&) {
    Node* canvas = kit::MakeCanvas("SplashCanvas");
    canvas->AddComponent<BuildBehaviour>();
    canvas->AddComponent<Patches>()->newVersionCode = Build::Code;
    kit::MakeImage(kit::MakeFill(canvas, "Backdrop"), "Ink", Vec2(0.5f), Vec2(0.f), Vec2(4000.f),
                   kit::kInk);
    // The splash hands over to the preloader, which opens the menu behind its loading screen.
    canvas->AddComponent<PreloadTarget>()->target = VornScene::MENU;
    // The logo is the fading image: it fades in, holds, fades out and then moves on.
    Image* logo = kit::MakeImage(canvas, "Logo", Vec2(0.5f), Vec2(0.f, 20.f), Vec2(640.f, 320.f),
                                 Color::White());
    logo->sprite = Resources::Load<Sprite>("Art/Logo");
    logo->preserveAspect = true;
    auto* fader = logo->node()->AddComponent<ScreenFader>();
    fader->showLogoDelay = 1.5f;
    fader->skippable = true;       // a key, a click or a tap goes straight on
    fader->fadeOutSeconds = 0.4f;  // and the logo fades out rather than vanishing
    fader->nextLevelName = kSceneNames[int(VornScene::PRELOADER)];
}

}  // namespace vorn
