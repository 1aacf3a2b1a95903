#pragma once
// Names the scene the preloader opens when the start-up splash hands over to it, so the first
// trip to the menu shows the same loading screen as every later scene change.
#include "core/VornScene.h"
#include "engine/Component.h"

namespace vorn {

class PreloadTarget : public Behaviour<PreloadTarget> {
public:
    VornScene target = VornScene::MENU;
    void Awake() override;
};

}  // namespace vorn
