#pragma once
// Turns a panel (selfTransform, its own node when unset) to face lookTransform every frame:
// the panel's forward points from the reference point (customTransform when
// useCustomTransform, else its own node) towards the target. The turn is set in world space,
// so a panel under a turned parent faces the target all the same.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class CanvasBillboard : public Behaviour<CanvasBillboard> {
public:
    bool useCustomTransform = false;
    Handle<Node> customTransform;
    Handle<Node> lookTransform;
    Handle<Node> selfTransform;
    bool keepUpright = true;  // turn about the vertical only (signs on posts)

    Node* mainTransform() const;
    void LateUpdate() override;
};

}  // namespace vorn
