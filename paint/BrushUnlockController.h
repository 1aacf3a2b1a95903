#pragma once
// Offers one locked brush as a pickup in the driving level: chosen at random among every brush
// of the catalogue the rules still lock (the unlock-all mode does not count), placed at a random
// child of spawnPointsContainer; collecting it unlocks that brush for good.
#include <memory>

#include "engine/Component.h"
#include "engine/Operations.h"
#include "engine/render/Texture2D.h"
#include "paint/BrushHolder.h"
#include "paint/PaintSettings.h"

namespace vorn {

class BrushUnlockController : public Behaviour<BrushUnlockController> {
public:
    struct ChosenBrush {
        std::shared_ptr<Texture2D> texture;
        std::shared_ptr<BrushCategory> category;
        int index = -1;
    };

    Handle<BrushHolder> holder;
    Handle<Node> spawnPointsContainer;
    ChosenBrush brush;

    void OnEnable() override;
    void OnPickedUp();

    static const OperationTable& Operations();
};

}  // namespace vorn
