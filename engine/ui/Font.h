#pragma once
// TrueType fonts rasterised with FreeType into one atlas texture per font.
//
// Glyphs are rasterised on first use at the pixel size asked for and packed into the atlas
// (white RGB, coverage in alpha). When the atlas is full it grows (a new texture; glyph
// rectangles stay valid); past its largest size it is cleared and refilled, and generation()
// changes so cached layouts are redone. Read atlas() when drawing, not once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/Rect.h"
#include "engine/render/Texture2D.h"

namespace vorn {

enum class FontStyle { Normal = 0, Bold = 1 };

struct GlyphInfo {
    RectInt atlasRect;    // where the image is in the atlas (empty for blanks)
    int bearingX = 0;     // pixels from the pen to the image's left edge
    int bearingY = 0;     // pixels from the baseline up to the image's top edge
    float advance = 0.f;  // pixels the pen moves
};

struct FontMetrics {
    float ascender = 0.f;   // pixels above the baseline
    float descender = 0.f;  // pixels below the baseline (positive)
    float lineHeight = 0.f;
};

class Font {
public:
    static constexpr const char* DEFAULT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* DEFAULT_BOLD_PATH =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr int MAX_PIXEL_SIZE = 512;

    // Null (and a logged error) when the file is missing or not a font FreeType reads.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file);
    // DejaVu Sans or DejaVu Sans Bold, loaded once. Null when the fonts are not installed.
    static std::shared_ptr<Font> Default(FontStyle style = FontStyle::Normal);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return familyName; }
    // Pixel sizes are clamped to 1..MAX_PIXEL_SIZE.
    FontMetrics Metrics(int pixelSize);
    const GlyphInfo& Glyph(char32_t codepoint, int pixelSize);
    float Kerning(char32_t left, char32_t right, int pixelSize);

    const std::shared_ptr<Texture2D>& atlas() const { return atlasTexture; }
    uint64_t generation() const { return atlasGeneration; }

private:
    Font() = default;
    struct Face;
    void SetSize(int pixelSize);
    bool Pack(int w, int h, RectInt& out);
    void ResetAtlas(int size);

    std::unique_ptr<Face> face;
    std::string familyName;
    int currentSize = 0;
    std::shared_ptr<Texture2D> atlasTexture;
    uint64_t atlasGeneration = 1;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    std::unordered_map<uint64_t, GlyphInfo> glyphs;
};

}  // namespace vorn
