#pragma once
// Scrolls a texture of its renderer's own material (running water, advertising bands): the
// offset of textureName becomes (0, -(game seconds since start x scrollSpeed)) every frame
// while the renderer is enabled. Shaders read the offset as the floats
// "<texture>_OffsetX" and "<texture>_OffsetY".
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Material;
class MeshRenderer;

class MovingTexture : public Behaviour<MovingTexture> {
public:
    float scrollSpeed = 0.5f;
    Handle<MeshRenderer> rend;  // null: the renderer on its node
    std::string textureName = "_AlbedoTex";

    static void SetTextureOffset(Material& m, std::string_view texture, Vec2 offset);
    static Vec2 GetTextureOffset(const Material& m, std::string_view texture);

    void Start() override;
    void Update() override;

private:
    std::string offsetX, offsetY;
};

}  // namespace vorn
