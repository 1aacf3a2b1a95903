#pragma once
// An interface picture: a sprite (or, without one, a flat rectangle) tinted by `color`.
#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace vorn {

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1 };

class Image : public Behaviour<Image, Graphic> {
public:
    std::shared_ptr<Sprite> sprite;  // null: a flat rectangle in `color`
    ImageType type = ImageType::Simple;
    // Sliced: the sprite's border in sprite pixels (left, bottom, right, top), kept unscaled
    // (times pixelsPerUnitMultiplier) while the middle stretches.
    Vec4 border{0.f};
    float pixelsPerUnitMultiplier = 1.f;
    // Filled: the shown fraction, from the left (Horizontal) or the bottom (Vertical).
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.f;
    // Simple: fit the sprite's aspect ratio inside the rectangle.
    bool preserveAspect = false;
    // Simple: cover the whole rectangle keeping the sprite's aspect ratio, cropping what
    // overhangs evenly on both sides (backgrounds at any window shape).
    bool coverAspect = false;

    // Sets sizeDelta to the sprite's pixel size.
    void SetNativeSize();
};

}  // namespace vorn
