/*
 * Paints a plate's text, background colour and border into a texture and puts it on the board's
 * material. Start draws the first picture; after that LateUpdate compares the text and colours
 * with those last drawn and calls Redraw only on a difference. Draw itself keeps no state, so it
 * can be used without a component.
 */
#include "app/cars/PlateText.h"

#include <algorithm>
#include <cmath>

#include "engine/Utf8.h"
#include "engine/render/Material.h"
#include "engine/ui/Font.h"

namespace vorn {

void PlateText::Start() {
    Redraw();
}

void PlateText::LateUpdate() {
    const Text* t = source.Get();
    if (!t) return;
    const Image* bg = background.Get();
    const Color paper = bg ? bg->color : Color::White();
    // If the board was absent earlier, the drawn values are still unset and differ from real
    // colours, so this tries again each frame until a drawing succeeds.
    if (t->text != drawnText || t->color != drawnInk || paper != drawnPaper) Redraw();
}

void PlateText::Redraw() {
    const Text* t = source.Get();
    MeshRenderer* r = board.Get();
    if (!t || !r) return;
    const Image* bg = background.Get();
    drawnText = t->text;
    drawnInk = t->color;
    drawnPaper = bg ? bg->color : Color::White();
    if (MaterialPtr m = r->GetMaterial(0)) {
        m->SetMainTexture(Draw(drawnText, textureWidth, textureHeight, drawnInk, drawnPaper));
        // The paper colour is already in the texture; white keeps the material from tinting it a
        // second time.
        m->SetColor(Color::White());
    }
}

std::shared_ptr<Texture2D> PlateText::Draw(const std::string& text, int width, int height,
                                           const Color& ink, const Color& paper) {
    width = std::clamp(width, 8, 1024);
    height = std::clamp(height, 8, 512);
    auto tex = Texture2D::Create(width, height, TextureFormat::RGBA32, true);
    tex->name = "Plate " + text;
    tex->Fill(Color32(paper));
    Color32* px = tex->MutablePixels();
    const Color32 rim(Color::Lerp(paper, ink, 0.85f));
    // A height of 64 gives a border of 3 pixels; small plates still get 1.
    const int border = std::max(1, height / 20);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < border || y < border || x >= width - border || y >= height - border)
                px[size_t(y) * size_t(width) + size_t(x)] = rim;

    std::shared_ptr<Font> font = Font::Default(FontStyle::Bold);
    const std::u32string cps = utf8::Decode(text);
    // Without a font or text the result is a blank plate with its border.
    if (!font || cps.empty()) {
        tex->Apply();
        return tex;
    }
    // Starts at 43 for a height of 64, then shrinks until the text fits 88 percent of the width,
    // stopping at 6 even if it is still too wide.
    int size = int(float(height) * 0.68f);
    auto measure = [&](int s) {
        float w = 0.f;
        for (size_t i = 0; i < cps.size(); ++i) {
            w += font->Glyph(cps[i], s).advance;
            if (i + 1 < cps.size()) w += font->Kerning(cps[i], cps[i + 1], s);
        }
        return w;
    };
    const float room = float(width) * 0.88f;
    while (size > 6 && measure(size) > room) --size;
    const FontMetrics fm = font->Metrics(size);
    float pen = (float(width) - measure(size)) * 0.5f;
    const int baseline = int(
        std::lround((float(height) - (fm.ascender - fm.descender)) * 0.5f + fm.descender * 0.35f));
    for (size_t i = 0; i < cps.size(); ++i) {
        const GlyphInfo& g = font->Glyph(cps[i], size);
        // The atlas may have grown while glyphs were added: read it after asking for them.
        const std::shared_ptr<Texture2D>& atlas = font->atlas();
        if (atlas && g.atlasRect.width > 0 && g.atlasRect.height > 0) {
            const int x0 = int(std::lround(pen)) + g.bearingX;
            // Rows count upwards: bearingY leads from the baseline to the glyph's top, and taking
            // off its height gives the bottom row.
            const int y0 = baseline + g.bearingY - g.atlasRect.height;
            for (int j = 0; j < g.atlasRect.height; ++j)
                for (int k = 0; k < g.atlasRect.width; ++k) {
                    const int x = x0 + k, y = y0 + j;
                    // Text too wide at the smallest size is cut at the edges here instead of
                    // writing outside the pixels.
                    if (x < 0 || y < 0 || x >= width || y >= height) continue;
                    const float cov =
                        atlas->GetPixel32(g.atlasRect.x + k, g.atlasRect.y + j).a / 255.f;
                    if (cov <= 0.f) continue;
                    Color32& dst = px[size_t(y) * size_t(width) + size_t(x)];
                    // The atlas alpha is the glyph's coverage, so edge pixels mix ink with what is
                    // already there.
                    dst = Color32(Color::Lerp(dst.ToColor(), Color(ink.r, ink.g, ink.b, 1.f), cov));
                }
        }
        pen += g.advance;
        if (i + 1 < cps.size()) pen += font->Kerning(cps[i], cps[i + 1], size);
    }
    tex->Apply();
    return tex;
}

}  // namespace vorn
