/*
 * Finds a node's clip rectangle by intersecting the enabled masks on it and its ancestors; clip
 * stays untouched when it returns false.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/Node.h"

namespace vorn {

bool RectMask2D::ClipOf(const Node* node, UiRect& clip) {
    bool any = false;
    for (const Node* n = node; n; n = n->parent()) {
        auto* m = n->GetComponent<RectMask2D>();
        if (!m || !m->enabled()) continue;
        const UiRect r = RectTransform::ScreenRectOf(n);
        clip = any ? clip.Intersect(r) : r;
        any = true;
    }
    return any;
}

}  // namespace vorn
