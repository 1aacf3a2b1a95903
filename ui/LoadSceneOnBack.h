#pragma once
// The back key (Escape) leaves this scene for another, through the preloader, unless a panel
// or dialog with a BackButton is showing: then it closes that one first.
#include "core/VornScene.h"
#include "engine/Component.h"

namespace vorn {

class LoadSceneOnBack : public Behaviour<LoadSceneOnBack> {
public:
    VornScene target = VornScene::MENU;
    void Update() override;
};

}  // namespace vorn
