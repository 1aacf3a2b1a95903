#pragma once
// Clips the drawing and the pointer hits of everything below it to its rectangle.
#include "engine/Component.h"
#include "engine/ui/RectTransform.h"

namespace vorn {

class RectMask2D : public Behaviour<RectMask2D> {
public:
    // The screen rectangle that clips node (the intersection of every running mask above it),
    // or nothing when no mask applies.
    static bool ClipOf(const Node* node, UiRect& clip);
};

}  // namespace vorn
