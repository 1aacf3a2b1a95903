/*
 * Draws a nickname pixel by pixel into a texture, shows it as a sprite on the board, and keeps the
 * board turned to its target. The drawing happens once per SetNickname() call; LateUpdate() only
 * changes the rotation. Enabling and disabling the component switches the board node with it.
 * Where a needed handle is empty, that step is skipped.
 */
#include "multiplayer/ProfileHolder.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Font.h"

namespace vorn {
namespace {

// The nickname in white on a dark plate, as a texture the board's sprite shows.
std::shared_ptr<Texture2D> RenderNickname(const std::string& text, int size) {
    auto font = Font::Default(FontStyle::Bold);
    // At size 40 the padding is 13 pixels, so the plate is 66 high. Without a font it is still
    // made, blank and 26 wide.
    const int pad = size / 3;
    float width = 0;
    if (font)
        for (unsigned char c : text) width += font->Glyph(c < 0x80 ? c : '?', size).advance;
    const int w = std::max(4, int(std::ceil(width)) + 2 * pad);
    const int h = size + 2 * pad;
    auto tex = Texture2D::Create(w, h);
    tex->Fill(Color32(18, 22, 30, 190));
    if (font) {
        const FontMetrics m = font->Metrics(size);
        const int baseline = pad + int(m.descender);
        float pen = float(pad);
        for (unsigned char c : text) {
            const GlyphInfo& g = font->Glyph(c < 0x80 ? c : '?', size);
            // The atlas may have grown while glyphs were added; read it after.
            const auto& a = font->atlas();
            for (int y = 0; y < g.atlasRect.height; ++y)
                for (int x = 0; x < g.atlasRect.width; ++x) {
                    Color32 src = a->GetPixel32(g.atlasRect.x + x, g.atlasRect.y + y);
                    if (src.a == 0) continue;
                    const int px = int(pen) + g.bearingX + x;
                    // Rows count upwards from the bottom of the plate. A glyph 30 high with
                    // bearingY 28 has its lowest row 2 below the baseline.
                    const int py = baseline + g.bearingY - g.atlasRect.height + y;
                    Color32 dst = tex->GetPixel32(px, py);
                    const float t = src.a / 255.f;
                    // Moves each channel towards white by the glyph's coverage: at alpha 128, a
                    // red of 18 becomes 136.
                    dst.r = uint8_t(dst.r + (255 - dst.r) * t);
                    dst.g = uint8_t(dst.g + (255 - dst.g) * t);
                    dst.b = uint8_t(dst.b + (255 - dst.b) * t);
                    // The larger alpha wins, so soft glyph edges never make the plate more
                    // transparent than its 190.
                    dst.a = std::max(dst.a, src.a);
                    tex->SetPixel32(px, py, dst);
                }
            pen += g.advance;
        }
    }
    tex->Apply();
    return tex;
}

}  // namespace

void ProfileHolder::SetNickname(const std::string& nickname) {
    text = nickname.substr(0, MAX_NICKNAME_CHARACTERS);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    // Without a renderer the text is still stored, and nickname() returns it.
    if (SpriteRenderer* r = nicknameSprite.Get()) {
        auto tex = RenderNickname(text, pixelSize);
        r->sprite = Sprite::Create(tex, Rect{0.f, 0.f, float(tex->width()), float(tex->height())},
                                   {0.5f, 0.f}, float(pixelSize) * 3.f);
    }
}

void ProfileHolder::OnEnable() {
    if (Node* b = billboardCanvas.Get()) b->SetActive(true);
}

void ProfileHolder::OnDisable() {
    if (Node* b = billboardCanvas.Get()) b->SetActive(false);
}

void ProfileHolder::LateUpdate() {
    Node* board = billboardCanvas.Get();
    Node* target = lookAt.Get();
    if (!board || !target) return;
    // Upright, its face towards the camera (sprites face -Z).
    Vec3 away = board->position() - target->position();
    away.y = 0;
    // A target straight above or below leaves no horizontal direction to normalize; the board
    // keeps its last rotation.
    if (glm::length(away) < 1e-3f) return;
    away = glm::normalize(away);
    // Turns +Z along `away`, which leaves -Z facing the target. With the board at the origin and
    // the target at (0, 0, -5), `away` is (0, 0, 1) and the board is unrotated.
    board->SetRotation(glm::quatLookAtLH(away, Vec3(0, 1, 0)));
}

}  // namespace vorn
