/*
 * Sizes an image's rectangle from its sprite, collapsing the anchors so that sizeDelta alone gives
 * the size.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/Node.h"

namespace vorn {

void Image::SetNativeSize() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt || !sprite) return;
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta =
        Vec2(sprite->rect.width, sprite->rect.height) / std::max(0.01f, pixelsPerUnitMultiplier);
}

}  // namespace vorn
