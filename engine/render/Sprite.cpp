/*
 * Builds sprites from a texture and a pixel rectangle, and converts that rectangle to texture
 * coordinates for drawing.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace vorn {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                       const Vec2& pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    float tw = texture ? float(texture->width()) : 0.f;
    float th = texture ? float(texture->height()) : 0.f;
    float x0 = std::clamp(rect.x, 0.f, tw), y0 = std::clamp(rect.y, 0.f, th);
    // The far edge is clamped no lower than the near one, so the size never goes negative: on a
    // 64-pixel-wide texture, x 50 with width 30 becomes width 14.
    float x1 = std::clamp(rect.x + rect.width, x0, tw),
          y1 = std::clamp(rect.y + rect.height, y0, th);
    s->rect = {x0, y0, x1 - x0, y1 - y0};
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0.f ? pixelsPerUnit : 100.f;
    if (texture) s->name = texture->name;
    s->texture = std::move(texture);
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture) {
    // Measured before the pointer is moved away in the call below.
    Rect r{0, 0, texture ? float(texture->width()) : 0.f, texture ? float(texture->height()) : 0.f};
    return Create(std::move(texture), r);
}

Rect Sprite::uvRect() const {
    // Avoids dividing by a zero size.
    if (!texture || texture->width() == 0 || texture->height() == 0) return {};
    float tw = float(texture->width()), th = float(texture->height());
    return {rect.x / tw, rect.y / th, rect.width / tw, rect.height / th};
}

}  // namespace vorn
