#pragma once
// A picture cut out of a texture: a pixel rectangle of it and a pivot (0..1 inside the rectangle).
#include <memory>

#include "engine/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture2D.h"

namespace vorn {

class Sprite {
public:
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;               // pixels, origin bottom-left
    Vec2 pivot{0.5f, 0.5f};  // normalised inside rect
    float pixelsPerUnit = 100.f;

    // The rectangle is clipped to the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          const Vec2& pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.f);
    // The whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture);

    // rect in texture coordinates (0..1), for drawing.
    Rect uvRect() const;
};

}  // namespace vorn
