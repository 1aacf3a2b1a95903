/*
 * Turns a code point and pixel size into a cached atlas rectangle with its metrics. On a miss,
 * Glyph has FreeType render the image, finds room for it on a shelf and copies it into the
 * texture. All sizes share one FreeType face whose current size is mutable state, so each method
 * must call SetSize before it reads scaled values. The texture, shelf position and glyph map
 * describe the same atlas and have to change together.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "engine/Log.h"

namespace vorn {
namespace {

constexpr int kAtlasStart = 512;
// Reached from the start size by three doublings: 1024, 2048, 4096.
constexpr int kAtlasMax = 4096;
// An empty texel beside and above each glyph keeps bilinear filtering from picking up its
// neighbour.
constexpr int kPadding = 1;

// Initialised on first use. A failure is remembered as null, so it is logged once and not tried
// again.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("Font: FreeType could not be initialised");
            return FT_Library(nullptr);
        }
        return l;
    }();
    return lib;
}

// The size fills the upper 32 bits and the code point the lower, so the same character at two
// sizes gets two entries.
uint64_t GlyphKey(char32_t cp, int px) {
    return (uint64_t(px) << 32) | uint64_t(cp);
}

}  // namespace

struct Font::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

// Defined here because unique_ptr needs the complete Face type to destroy it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file) {
    FT_Library lib = Library();
    if (!lib) return nullptr;
    auto face = std::make_unique<Face>();
    if (FT_New_Face(lib, file.c_str(), 0, &face->face) != 0 || !face->face) {
        // Cleared so that the Face destructor does not release a face that never opened.
        face->face = nullptr;
        Log::Error("Font: cannot load \"{}\"", file.string());
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face->face)) {
        Log::Error("Font: \"{}\" is not a scalable font", file.string());
        return nullptr;
    }
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Font> font(new Font());
    font->familyName = face->face->family_name ? face->face->family_name : file.stem().string();
    if (face->face->style_name) font->familyName += std::string(" ") + face->face->style_name;
    font->face = std::move(face);
    font->ResetAtlas(kAtlasStart);
    return font;
}

std::shared_ptr<Font> Font::Default(FontStyle style) {
    // Loaded once; a missing font is reported once too.
    static std::shared_ptr<Font> regular = Load(DEFAULT_PATH);
    static std::shared_ptr<Font> bold = [] {
        auto f = Load(DEFAULT_BOLD_PATH);
        // Without the bold file, bold text falls back to the regular font.
        return f ? f : regular;
    }();
    return style == FontStyle::Bold ? bold : regular;
}

void Font::SetSize(int pixelSize) {
    if (pixelSize == currentSize) return;
    // A width of 0 tells FreeType to use the same value as the height.
    FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(pixelSize));
    currentSize = pixelSize;
}

FontMetrics Font::Metrics(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    SetSize(pixelSize);
    const FT_Size_Metrics& m = face->face->size->metrics;
    FontMetrics out;
    // FreeType gives these in 1/64 pixel. Its descender is negative below the baseline, hence the
    // sign change: -320 becomes 5.
    out.ascender = float(m.ascender) / 64.f;
    out.descender = float(-m.descender) / 64.f;
    out.lineHeight = float(m.height) / 64.f;
    return out;
}

void Font::ResetAtlas(int size) {
    atlasTexture = Texture2D::Create(size, size, TextureFormat::RGBA32, false, true);
    atlasTexture->name = familyName + " atlas";
    atlasTexture->filterMode = FilterMode::Bilinear;
    atlasTexture->wrapMode = TextureWrapMode::Clamp;
    // Transparent but white, so filtering at glyph edges does not blend in a dark colour.
    atlasTexture->Fill(Color32(255, 255, 255, 0));
    shelfX = shelfY = shelfHeight = 0;
    // The old rectangles point into the discarded texture. References returned by Glyph end here
    // too.
    glyphs.clear();
    ++atlasGeneration;
}

// Fills shelves from left to right, each as tall as its tallest glyph. In a 512 atlas with shelfX
// at 500, a glyph 20 wide needs 521 and opens a new shelf. A failed call may already have moved on
// to that shelf.
bool Font::Pack(int w, int h, RectInt& out) {
    const int size = atlasTexture->width();
    if (w + kPadding > size || h + kPadding > size) return false;
    if (shelfX + w + kPadding > size) {
        shelfY += shelfHeight;
        shelfX = 0;
        shelfHeight = 0;
    }
    if (shelfY + h + kPadding > size) return false;
    out = {shelfX, shelfY, w, h};
    shelfX += w + kPadding;
    shelfHeight = std::max(shelfHeight, h + kPadding);
    return true;
}

const GlyphInfo& Font::Glyph(char32_t codepoint, int pixelSize) {
    // Clamped before the key is made, so sizes 600 and 512 share one entry.
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    auto key = GlyphKey(codepoint, pixelSize);
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;

    SetSize(pixelSize);
    GlyphInfo info;
    FT_UInt index = FT_Get_Char_Index(face->face, FT_ULong(codepoint));
    // If loading fails, the blank info is still cached and the glyph is not tried again.
    if (FT_Load_Glyph(face->face, index, FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = face->face->glyph;
        const FT_Bitmap& bmp = slot->bitmap;
        info.advance = float(slot->advance.x) / 64.f;
        info.bearingX = slot->bitmap_left;
        info.bearingY = slot->bitmap_top;
        int w = int(bmp.width), h = int(bmp.rows);
        // A space has no image but keeps its advance, so the pen still moves.
        if (w > 0 && h > 0 && bmp.pixel_mode == FT_PIXEL_MODE_GRAY) {
            RectInt place;
            if (!Pack(w, h, place)) {
                // Grow the atlas, keeping what is there; past the largest size start over.
                const int size = atlasTexture->width();
                if (size < kAtlasMax) {
                    auto old = atlasTexture;
                    auto bigger =
                        Texture2D::Create(size * 2, size * 2, TextureFormat::RGBA32, false, true);
                    bigger->name = old->name;
                    bigger->filterMode = old->filterMode;
                    bigger->wrapMode = old->wrapMode;
                    bigger->Fill(Color32(255, 255, 255, 0));
                    Color32* dst = bigger->MutablePixels();
                    auto src = old->GetPixels32();
                    // Rows are copied one by one because the new stride is twice the old: from
                    // 512, row 3 moves from offset 1536 to 3072, at the same x and y.
                    for (int y = 0; y < size; ++y)
                        std::copy_n(src.data() + y * size, size, dst + y * size * 2);
                    atlasTexture = bigger;
                    // Existing glyph rectangles stay valid; start a new shelf row below them.
                    shelfY += shelfHeight;
                    shelfX = 0;
                    shelfHeight = 0;
                } else {
                    ResetAtlas(kAtlasStart);
                }
                // Try again in the new space (a glyph larger than the whole atlas is dropped).
                if (!Pack(w, h, place)) w = h = 0;
            }
            if (w > 0 && h > 0) {
                Color32* px = atlasTexture->MutablePixels();
                const int aw = atlasTexture->width();
                // Texture rows are stored bottom row first; the bitmap is top row first.
                for (int y = 0; y < h; ++y) {
                    const uint8_t* row = bmp.buffer + std::ptrdiff_t(y) * bmp.pitch;
                    // Flips the image: in a glyph 3 rows high, bitmap row 0 goes to place.y + 2.
                    Color32* dst = px + std::ptrdiff_t(place.y + (h - 1 - y)) * aw + place.x;
                    for (int x = 0; x < w; ++x) dst[x] = Color32(255, 255, 255, row[x]);
                }
                info.atlasRect = place;
            }
        }
    }
    return glyphs.emplace(key, info).first->second;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
    if (!FT_HAS_KERNING(face->face)) return 0.f;
    pixelSize = std::clamp(pixelSize, 1, MAX_PIXEL_SIZE);
    // Kerning is scaled to the face's current size, which an earlier call may have left at another
    // value.
    SetSize(pixelSize);
    FT_Vector k{};
    FT_UInt a = FT_Get_Char_Index(face->face, FT_ULong(left));
    FT_UInt b = FT_Get_Char_Index(face->face, FT_ULong(right));
    if (FT_Get_Kerning(face->face, a, b, FT_KERNING_DEFAULT, &k) != 0) return 0.f;
    return float(k.x) / 64.f;
}

}  // namespace vorn
