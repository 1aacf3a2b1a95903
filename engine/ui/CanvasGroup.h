#pragma once
// Fades, disables and hides from the pointer a node and everything below it.
//
// Alpha multiplies through nested groups; interactable and blocksRaycasts must hold on every
// group up to (and including) the first one with ignoreParentGroups.
#include "engine/Component.h"

namespace vorn {

class CanvasGroup : public Behaviour<CanvasGroup> {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Combined state of the running groups from node upwards.
    static float AlphaOf(const Node* node);
    static bool InteractableOf(const Node* node);
    static bool BlocksRaycastsOf(const Node* node);
};

}  // namespace vorn
