/*
 * Breaks text into lines, picks a pixel size and places one quad per visible glyph for the node's
 * rectangle. Layout measures in pixels, the rectangle multiplied by the node's scale, and divides
 * by that scale when storing results in canvas units. It reuses the cached layout while a key
 * built from its inputs stays the same. The preferred sizes are computed apart from the cache, at
 * fontSize itself and without wrapping.
 */
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Utf8.h"

namespace vorn {
namespace {

struct Line {
    std::u32string chars;
    float width = 0.f;  // pixels, trailing spaces excluded
};

float Advance(Font& font, const std::u32string& s, size_t from, size_t to, int px) {
    float w = 0;
    for (size_t i = from; i < to; ++i) {
        w += font.Glyph(s[i], px).advance;
        // Kerning counts only between two characters inside the range, so nothing is added after
        // the last one.
        if (i + 1 < to) w += font.Kerning(s[i], s[i + 1], px);
    }
    return w;
}

float TrimmedWidth(Font& font, const std::u32string& s, int px) {
    size_t end = s.size();
    while (end > 0 && s[end - 1] == U' ') --end;
    return Advance(font, s, 0, end, px);
}

// Greedy word wrap; a word longer than the whole width is broken between characters.
std::vector<Line> BreakLines(Font& font, const std::u32string& text, int px, float maxWidth,
                             bool wrap) {
    std::vector<Line> lines;
    std::u32string paragraph;
    auto flushParagraph = [&] {
        if (!wrap) {
            lines.push_back({paragraph, TrimmedWidth(font, paragraph, px)});
            return;
        }
        // An empty paragraph skips the loop and still adds an empty line, so blank lines keep
        // their height and the result has at least one line.
        Line current;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t j = i;
            while (j < paragraph.size() && paragraph[j] != U' ') ++j;
            while (j < paragraph.size() && paragraph[j] == U' ') ++j;  // word plus its spaces
            std::u32string word = paragraph.substr(i, j - i);
            std::u32string candidate = current.chars + word;
            // Measured without trailing spaces, so a word is not pushed to the next line merely
            // because the space after it does not fit. An empty line takes any word; the loop
            // below then splits it if needed.
            if (current.chars.empty() || TrimmedWidth(font, candidate, px) <= maxWidth) {
                current.chars = std::move(candidate);
            } else {
                lines.push_back({current.chars, TrimmedWidth(font, current.chars, px)});
                current.chars = word;
            }
            // Break an over-long word character by character.
            while (TrimmedWidth(font, current.chars, px) > maxWidth && current.chars.size() > 1) {
                // Starting at 1 guarantees progress even when a single character is wider than the
                // line. With 10-pixel characters and a width of 35, an 8-character word becomes 3,
                // 3 and 2, and the last 2 stay open for the next word.
                size_t fit = 1;
                while (fit < current.chars.size() &&
                       Advance(font, current.chars, 0, fit + 1, px) <= maxWidth)
                    ++fit;
                if (fit >= current.chars.size()) break;
                std::u32string head = current.chars.substr(0, fit);
                lines.push_back({head, TrimmedWidth(font, head, px)});
                current.chars.erase(0, fit);
            }
            i = j;
        }
        lines.push_back({current.chars, TrimmedWidth(font, current.chars, px)});
    };
    for (char32_t c : text) {
        if (c == U'\n') {
            flushParagraph();
            paragraph.clear();
        } else if (c != U'\r') {
            paragraph.push_back(c == U'\t' ? U' ' : c);
        }
    }
    // The last paragraph has no newline to flush it. Text ending in a newline therefore gets a
    // final empty line, which preferredHeight counts too.
    flushParagraph();
    return lines;
}

}  // namespace

Font* Text::ActiveFont() const {
    if (font) return font.get();
    return Font::Default(fontStyle).get();
}

const TextLayout& Text::Layout() const {
    Font* f = ActiveFont();
    const Node* n = node();
    const UiRect rect = RectTransform::LocalRectOf(n);
    // The lower limit keeps the divisions by scale below finite when a node is scaled to zero.
    const float scale = std::max(0.01f, std::abs(RectTransform::SpaceOf(n).scale.y));

    // Any input that affects placement must be part of this key, or a change to it would keep
    // showing the old layout. The font's generation is included because a cleared atlas makes the
    // stored rectangles stale.
    std::string key =
        fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|", (const void*)f,
                    f ? f->generation() : 0, fontSize, lineSpacing, int(alignment),
                    int(horizontalOverflow), int(verticalOverflow), resizeTextForBestFit,
                    resizeTextMinSize, rect.min.x, rect.min.y, rect.max.x, rect.max.y, scale);
    key += text;
    if (key == cachedKey) return cached;
    cachedKey = key;
    cached = TextLayout{};
    // The key is already stored, so the empty result is cached as well. Past this line fontSize is
    // at least 1, which the clamp of minSize relies on.
    if (!f || text.empty() || fontSize <= 0) return cached;

    const uint64_t generationBefore = f->generation();
    const std::u32string chars = utf8::Decode(text);
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    const float widthPx = rect.size().x * scale;
    const float heightPx = rect.size().y * scale;

    int size = fontSize;
    const int minSize = std::clamp(resizeTextMinSize, 1, fontSize);
    std::vector<Line> lines;
    FontMetrics m;
    int px = 1;
    float lineHeight = 0;
    // Best fit tries one canvas unit less each time and wraps again, since a smaller size can also
    // change the line count. Without it the loop ends after one pass. The last size tried is kept
    // at minSize even if the text still does not fit.
    for (;;) {
        px = std::clamp(int(std::lround(size * scale)), 1, Font::MAX_PIXEL_SIZE);
        m = f->Metrics(px);
        lineHeight = m.lineHeight * lineSpacing;
        lines = BreakLines(*f, chars, px, widthPx, wrap);
        if (!resizeTextForBestFit || size <= minSize) break;
        float widest = 0;
        for (auto& l : lines) widest = std::max(widest, l.width);
        const float total = m.ascender + m.descender + lineHeight * float(lines.size() - 1);
        // Half a pixel of tolerance keeps rounding errors from costing a whole size step.
        if (widest <= widthPx + 0.5f && total <= heightPx + 0.5f) break;
        --size;
    }

    if (verticalOverflow == VerticalWrapMode::Truncate && lines.size() > 1) {
        // Keep the lines that fit the rectangle's height, but always the first one.
        const float first = m.ascender + m.descender;
        // With ascender plus descender 16, line height 18 and 40 pixels of height, two lines need
        // 34 and fit, while a third would need 52 and is dropped.
        size_t fit = 1;
        while (fit < lines.size() && first + lineHeight * float(fit) <= heightPx + 0.5f) ++fit;
        lines.resize(fit);
    }

    // Measured again because truncation may have removed the widest line.
    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    const float blockHeight = m.ascender + m.descender + lineHeight * float(lines.size() - 1);

    // Relies on the order of TextAnchor: MiddleRight is 5, so 5 % 3 = 2 is right and 5 / 3 = 1 is
    // middle.
    const int h = int(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int v = int(alignment) / 3;  // 0 upper, 1 middle, 2 lower
    const float rectTop = rect.max.y * scale;
    // Y grows upwards, so top is the block's upper edge and each further line subtracts from it.
    float top = rectTop;
    if (v == 1) top = (rect.center().y * scale) + blockHeight * 0.5f;
    if (v == 2) top = rect.min.y * scale + blockHeight;

    cached.pixelSize = px;
    cached.lineCount = int(lines.size());
    cached.size = Vec2(widest, blockHeight) / scale;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = rect.min.x * scale;
        if (h == 1) x = rect.center().x * scale - line.width * 0.5f;
        if (h == 2) x = rect.max.x * scale - line.width;
        // Whole pixels keep glyphs sharp when the canvas maps them one to one.
        x = std::round(x);
        const float baseline = std::round(top - m.ascender - lineHeight * float(li));
        for (size_t i = 0; i < line.chars.size(); ++i) {
            const GlyphInfo& g = f->Glyph(line.chars[i], px);
            // Glyphs without an image, such as a space, add no quad but still move x forward
            // below.
            if (g.atlasRect.width > 0) {
                GlyphQuad q;
                const float gx = x + float(g.bearingX);
                const float gy = baseline + float(g.bearingY);
                q.rect.min = Vec2(gx, gy - float(g.atlasRect.height)) / scale;
                q.rect.max = Vec2(gx + float(g.atlasRect.width), gy) / scale;
                q.atlasRect = g.atlasRect;
                cached.quads.push_back(q);
            }
            x += g.advance;
            if (i + 1 < line.chars.size()) x += f->Kerning(line.chars[i], line.chars[i + 1], px);
        }
    }
    // A full atlas was cleared while placing these glyphs, so some rectangles are stale: the
    // key no longer matches and the next call lays out again into the fresh atlas.
    if (f->generation() != generationBefore) cachedKey.clear();
    return cached;
}

float Text::preferredWidth() const {
    Font* f = ActiveFont();
    if (!f || text.empty() || fontSize <= 0) return 0.f;
    const int px = std::clamp(fontSize, 1, Font::MAX_PIXEL_SIZE);
    float widest = 0;
    // The width of 0 is ignored because wrapping is off.
    for (auto& l : BreakLines(*f, utf8::Decode(text), px, 0.f, false))
        widest = std::max(widest, l.width);
    return widest;
}

float Text::preferredHeight() const {
    Font* f = ActiveFont();
    if (!f || text.empty() || fontSize <= 0) return 0.f;
    const int px = std::clamp(fontSize, 1, Font::MAX_PIXEL_SIZE);
    FontMetrics m = f->Metrics(px);
    size_t lines = 1;
    // Counting bytes is enough: in UTF-8 the newline byte never occurs inside a multi-byte
    // character.
    for (char c : text) lines += c == '\n';
    return m.ascender + m.descender + m.lineHeight * lineSpacing * float(lines - 1);
}

}  // namespace vorn
