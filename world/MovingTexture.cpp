/*
 * Turns the game clock into a vertical texture offset and writes it to the renderer's first
 * material as two floats. Start must run first, since it finds the renderer and builds the two
 * property names that Update reuses each frame. The static pair builds the same names on each
 * call, for use with any material.
 */
#include "world/MovingTexture.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

void MovingTexture::SetTextureOffset(Material& m, std::string_view texture, Vec2 offset) {
    std::string name(texture);
    m.SetFloat(name + "_OffsetX", offset.x);
    m.SetFloat(name + "_OffsetY", offset.y);
}

Vec2 MovingTexture::GetTextureOffset(const Material& m, std::string_view texture) {
    std::string name(texture);
    return Vec2(m.GetFloat(name + "_OffsetX"), m.GetFloat(name + "_OffsetY"));
}

void MovingTexture::Start() {
    if (!rend) rend = Handle<MeshRenderer>(node()->GetComponent<MeshRenderer>());
    offsetX = textureName + "_OffsetX";
    offsetY = textureName + "_OffsetY";
}

void MovingTexture::Update() {
    MeshRenderer* r = rend.Get();
    if (!r || !r->IsRunning()) return;
    MaterialPtr m = r->GetMaterial(0);
    if (!m) return;
    // Wrapped to one turn: the texture repeats, and a small number keeps its precision.
    float v = -float(std::fmod(Time::time * double(scrollSpeed), 1.0));
    // At scrollSpeed 0.5 and time 3.5 the product is 1.75, so v is -0.75.
    m->SetFloat(offsetX, 0.f);
    m->SetFloat(offsetY, v);
}

}  // namespace vorn
