#pragma once
// Draws a sprite as a flat quad in the world (lamp glows, signs), in the node's XY plane facing
// -Z like a card held up to the camera. Its size is the sprite's pixel rectangle divided by
// pixelsPerUnit, times the node's scale; the pivot sits at the node's position.
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace vorn {

class SpriteRenderer : public Behaviour<SpriteRenderer> {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    // Null: the built-in "Vorn/Sprite" look (unlit, blended).
    std::shared_ptr<Material> material;
    // Among sprites, higher orders draw later (on top).
    int sortingOrder = 0;
};

}  // namespace vorn
