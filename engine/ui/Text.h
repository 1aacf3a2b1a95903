#pragma once
// Interface text drawn with a TrueType font (DejaVu Sans by default).
//
// Layout() measures and places the glyphs for the text's current rectangle; the glyph images
// live in the font's atlas texture (Font::atlas). Text is UTF-8; "\n" breaks a line and long
// lines wrap at spaces when horizontalOverflow is Wrap.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace vorn {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct GlyphQuad {
    UiRect rect;        // own space of the text node, canvas units
    RectInt atlasRect;  // pixels in the font atlas
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    Vec2 size{0.f};  // extent of the laid-out text, canvas units
    int lineCount = 0;
    int pixelSize = 0;  // size the glyphs were rasterised at
};

class Text : public Behaviour<Text, Graphic> {
public:
    std::string text;
    std::shared_ptr<Font> font;  // null: the default font for fontStyle
    FontStyle fontStyle = FontStyle::Normal;
    int fontSize = 14;  // canvas units
    float lineSpacing = 1.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // Shrinks the font size (down to resizeTextMinSize) until the text fits its rectangle.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;

    Text() { raycastTarget = false; }

    Font* ActiveFont() const;
    // Glyphs placed in the current rectangle (cached until something changes).
    const TextLayout& Layout() const;
    // Size the text needs on one line per "\n" (no wrapping), canvas units.
    float preferredWidth() const;
    float preferredHeight() const;

private:
    mutable TextLayout cached;
    mutable std::string cachedKey;
};

}  // namespace vorn
