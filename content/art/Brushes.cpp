/*
 * Draws the brush pictures from distance functions: a Shape takes a pixel position and returns a
 * value that is negative inside the figure and positive outside. Each category has a maker that
 * turns an index into a Shape, and kCategories ties the category's id, its count and its maker
 * together. Make() looks an entry up there, rasterises the Shape in white and fades it out at the
 * border, while Register() hands the same work to Resources as factories keyed by PathOf().
 * Positions are in pixels with y growing upwards, and sizes are written as fractions of S.
 * Throughout, std::min of two distances joins figures and std::max cuts one with the other.
 */
#include "content/art/Brushes.h"

#include <array>
#include <cmath>
#include <functional>

#include "content/art/Raster.h"
#include "engine/Resources.h"

namespace vorn::art {
namespace {

constexpr float S = float(Brushes::SIZE);
constexpr float SOFT = 1.5f;  // the rim, in pixels
const Color kWhite(1.f, 1.f, 1.f, 1.f);
constexpr float kPi = 3.14159265f;

using Shape = std::function<float(Vec2)>;

Vec2 C() {
    return Vec2(S * 0.5f);
}

// A regular star (points outer, inner radius ratio) as a polygon.
std::vector<Vec2> StarPoints(int points, float outer, float inner, float turn = 90.f) {
    // Both radii are used as pixel lengths. The corners alternate between tip and notch, 180 /
    // points degrees apart. With 5 points the step is 36 degrees, so i = 0 is a tip at 90
    // (straight up), i = 1 a notch at 126 and i = 2 the next tip at 162.
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = (turn + i * 180.f / points) * kPi / 180.f;
        float r = i % 2 ? inner : outer;
        v.push_back(C() + Vec2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}

float Poly(Vec2 p, const std::vector<Vec2>& v) {
    return sdf::Polygon(p, v);
}

// Gives null for an index without a case, which Make() passes on. Where corners are computed
// before the lambda they are captured by value, because the Shape is called long after this
// function's locals are gone.
Shape Shapes(int i) {
    switch (i) {
        case 0:
            return [](Vec2 p) { return sdf::Circle(p, C(), S * 0.42f); };
        case 1:
            return [](Vec2 p) { return sdf::RoundBox(p, C(), Vec2(S * 0.38f), S * 0.04f); };
        case 2: {
            std::vector<Vec2> t{
                {S * 0.1f, S * 0.15f}, {S * 0.9f, S * 0.15f}, {S * 0.5f, S * 0.88f}};
            return [t](Vec2 p) { return Poly(p, t); };
        }
        case 3: {
            std::vector<Vec2> d{{S * 0.5f, S * 0.06f},
                                {S * 0.86f, S * 0.5f},
                                {S * 0.5f, S * 0.94f},
                                {S * 0.14f, S * 0.5f}};
            return [d](Vec2 p) { return Poly(p, d); };
        }
        case 4:
            return [](Vec2 p) { return sdf::Ring(p, C(), S * 0.34f, S * 0.07f); };
        case 5:  // heart: two circles over a point
            return [](Vec2 p) {
                std::vector<Vec2> tip{
                    {S * 0.16f, S * 0.58f}, {S * 0.5f, S * 0.1f}, {S * 0.84f, S * 0.58f}};
                float lobes = std::min(sdf::Circle(p, {S * 0.33f, S * 0.64f}, S * 0.2f),
                                       sdf::Circle(p, {S * 0.67f, S * 0.64f}, S * 0.2f));
                // The lobes and the triangle overlap, so their union has no seam where they meet.
                return std::min(lobes, Poly(p, tip));
            };
        case 6:  // hexagon
            return [](Vec2 p) {
                std::vector<Vec2> h;
                for (int k = 0; k < 6; ++k)
                    h.push_back(C() +
                                Vec2(std::cos(k * kPi / 3), std::sin(k * kPi / 3)) * S * 0.42f);
                return Poly(p, h);
            };
        case 7:  // arrow
            return [](Vec2 p) {
                std::vector<Vec2> a{{S * 0.08f, S * 0.4f},  {S * 0.55f, S * 0.4f},
                                    {S * 0.55f, S * 0.22f}, {S * 0.92f, S * 0.5f},
                                    {S * 0.55f, S * 0.78f}, {S * 0.55f, S * 0.6f},
                                    {S * 0.08f, S * 0.6f}};
                return Poly(p, a);
            };
    }
    return nullptr;
}

// Most of these take the vertical distance to a centre line and subtract half the band's
// thickness, which makes the inside negative.
Shape Stripes(int i) {
    switch (i) {
        case 0:
            return [](Vec2 p) { return std::abs(p.y - S * 0.5f) - S * 0.12f; };
        case 1:
            return [](Vec2 p) {
                return std::min(std::abs(p.y - S * 0.36f), std::abs(p.y - S * 0.64f)) - S * 0.07f;
            };
        case 2:  // chevron
            return [](Vec2 p) {
                // The centre line is a V: it sits at y = 44.8 in the middle of the picture and
                // climbs 0.7 per pixel to 89.6 at the left and right edges.
                return std::abs(p.y - S * 0.35f - std::abs(p.x - S * 0.5f) * 0.7f) - S * 0.09f;
            };
        case 3:  // dashes
            return [](Vec2 p) {
                // Folds x into four cells 32 pixels wide and measures from each cell's middle. A
                // dash reaches 10.24 to either side, so dashes are 20.48 long with gaps of 11.52;
                // the max below cuts them out of the band.
                float dx = std::fmod(p.x, S / 4.f) - S / 8.f;
                return std::max(std::abs(p.y - S * 0.5f) - S * 0.08f, std::abs(dx) - S * 0.08f);
            };
        case 4:  // checker band
            return [](Vec2 p) {
                // Cells are 16 pixels square and rows 2 to 5 form the band, y from 32 to 96. The
                // result is a plain inside or outside value, so unlike the other stripes it does
                // not grow with the distance to the edge.
                int cx = int(p.x / (S / 8.f)), cy = int(p.y / (S / 8.f));
                bool in = cy >= 2 && cy < 6 && ((cx + cy) % 2 == 0);
                return in ? -1.f : 1.f;
            };
        case 5:  // swoosh: a stripe that thins to a point
            return [](Vec2 p) {
                float t = std::clamp(p.x / S, 0.f, 1.f);
                float centre = S * (0.3f + 0.35f * t * t);
                // Half the thickness shrinks from 17.92 at the left to nothing at the right; the
                // extra 1 keeps the tip a pixel thick on either side of the centre line.
                return std::abs(p.y - centre) - S * 0.14f * (1.f - t) - 1.f;
            };
    }
    return nullptr;
}

Shape Flames(int i) {
    if (i < 0 || i >= 5) return nullptr;
    // Tongues licking to the right: a wavy band whose thickness falls off towards the tips.
    const int tongues = 3 + i % 3;
    // Indices 0 to 4 give 3, 4, 5, 3 and 4 tongues. The phase shifts with the index, so two flames
    // with the same number of tongues still differ.
    const float phase = i * 0.9f;
    return [tongues, phase](Vec2 p) {
        float t = p.x / S;
        float best = 1e9f;
        for (int k = 0; k < tongues; ++k) {
            // Spreads the roots evenly over the middle half of the height: with three tongues they
            // start at 1/3, 1/2 and 2/3 of S. The reach below then varies from 0.65 to 0.95 of the
            // width, so the tips do not line up.
            float base = S * (0.25f + 0.5f * (k + 0.5f) / tongues);
            float reach = 0.65f + 0.3f * std::sin(phase + k * 2.1f) * 0.5f + 0.15f;
            // The wave is scaled by t, so a tongue is still at its root and sways more towards its
            // tip.
            float y = base + std::sin(t * 7.f + phase + k) * S * 0.05f * t;
            float half = S * 0.16f / tongues * 2.2f * std::max(0.f, 1.f - t / reach);
            float d = std::abs(p.y - y) - half;
            // Past the tip half is 0, and d alone would stay at zero all along the centre line.
            // Taking the distance beyond the reach as well ends the tongue there.
            if (t > reach) d = std::max(d, (t - reach) * S);
            best = std::min(best, d);
        }
        // A rounded root on the left joins the tongues.
        best = std::min(best, sdf::Circle(p, {S * 0.08f, S * 0.5f}, S * 0.24f));
        // Cuts away everything left of x = 3.84. The root circle reaches past the left edge and
        // would otherwise run into the border.
        return std::max(best, S * 0.03f - p.x);
    };
}

Shape Stars(int i) {
    switch (i) {
        case 0: {
            auto v = StarPoints(5, S * 0.45f, S * 0.18f);
            return [v](Vec2 p) { return Poly(p, v); };
        }
        case 1: {
            auto v = StarPoints(4, S * 0.46f, S * 0.1f);
            return [v](Vec2 p) { return Poly(p, v); };
        }
        case 2: {
            auto v = StarPoints(6, S * 0.44f, S * 0.24f);
            return [v](Vec2 p) { return Poly(p, v); };
        }
        case 3: {
            auto v = StarPoints(12, S * 0.46f, S * 0.3f);
            return [v](Vec2 p) { return Poly(p, v); };
        }
        case 4: {  // star in a ring
            auto v = StarPoints(5, S * 0.3f, S * 0.12f);
            return [v](Vec2 p) {
                return std::min(Poly(p, v), sdf::Ring(p, C(), S * 0.4f, S * 0.04f));
            };
        }
        case 5: {  // three little stars
            std::vector<std::vector<Vec2>> stars;
            const Vec2 at[3] = {{-0.2f, -0.15f}, {0.22f, -0.05f}, {0.f, 0.24f}};
            const float r[3] = {0.2f, 0.15f, 0.12f};
            for (int k = 0; k < 3; ++k) {
                auto v = StarPoints(5, S * r[k], S * r[k] * 0.4f);
                // StarPoints() builds round the picture's centre, so each star is then shifted by
                // its fraction of S. The first one ends up centred at (38.4, 44.8).
                for (auto& q : v) q += at[k] * S;
                stars.push_back(v);
            }
            return [stars](Vec2 p) {
                float d = 1e9f;
                for (auto& v : stars) d = std::min(d, Poly(p, v));
                return d;
            };
        }
    }
    return nullptr;
}

// Strokes on a 0..1 grid (x, y), drawn as capsules: digits and letters in a sporty block hand.
using Strokes = std::vector<std::array<float, 4>>;

// Maps the 0..1 grid to x from 28.16 to 99.84 and y from 12.8 to 115.2, which leaves room for the
// stroke's thickness. Strokes that share an end point merge there through the union. An empty list
// yields a huge distance, so nothing is drawn.
Shape FromStrokes(Strokes strokes) {
    return [strokes](Vec2 p) {
        float d = 1e9f;
        for (auto& s : strokes) {
            Vec2 a(S * (0.22f + 0.56f * s[0]), S * (0.1f + 0.8f * s[1]));
            Vec2 b(S * (0.22f + 0.56f * s[2]), S * (0.1f + 0.8f * s[3]));
            d = std::min(d, sdf::Capsule(p, a, b, S * 0.075f));
        }
        return d;
    };
}

const std::vector<Strokes>& Glyphs() {
    // Segments: a top, b top-right, c bottom-right, d bottom, e bottom-left, f top-left, g middle.
    static const std::array<float, 4> a{0, 1, 1, 1}, b{1, 1, 1, 0.5f}, c{1, 0.5f, 1, 0},
        d{0, 0, 1, 0}, e{0, 0.5f, 0, 0}, f{0, 1, 0, 0.5f}, g{0, 0.5f, 1, 0.5f};
    // The position in this list is the brush index and so part of its path: 0 to 9 are the digits,
    // 10 is V and 21 is F. Adding or removing a glyph must go with the count in kCategories, and
    // inserting one in the middle renumbers those after it.
    static const std::vector<Strokes> glyphs = {
        {a, b, c, d, e, f},
        {{0.5f, 0, 0.5f, 1}, {0.2f, 0.8f, 0.5f, 1}},
        {a, b, g, e, d},
        {a, b, g, c, d},
        {f, g, b, c},
        {a, f, g, c, d},
        {a, f, e, d, c, g},
        {a, b, c},
        {a, b, c, d, e, f, g},
        {a, b, c, d, f, g},
        // V O R N X Z L T H K E F
        {{0, 1, 0.5f, 0}, {0.5f, 0, 1, 1}},
        {a, b, c, d, e, f},
        {{0, 0, 0, 1}, a, b, {0, 0.5f, 1, 0.5f}, {0.4f, 0.5f, 1, 0}},
        {{0, 0, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 1}},
        {{0, 0, 1, 1}, {0, 1, 1, 0}},
        {a, {1, 1, 0, 0}, d},
        {{0, 1, 0, 0}, d},
        {a, {0.5f, 1, 0.5f, 0}},
        {{0, 0, 0, 1}, {1, 0, 1, 1}, g},
        {{0, 0, 0, 1}, {0, 0.5f, 1, 1}, {0.3f, 0.65f, 1, 0}},
        {a, {0, 0, 0, 1}, g, d},
        {a, {0, 0, 0, 1}, g},
    };
    return glyphs;
}

Shape Numbers(int i) {
    if (i < 0 || i >= int(Glyphs().size())) return nullptr;
    return FromStrokes(Glyphs()[size_t(i)]);
}

Shape Tribal(int i) {
    if (i < 0 || i >= 6) return nullptr;
    // Spiral arms that taper: distance to an Archimedean spiral with a falling width.
    const int arms = 1 + i % 3;
    // Indices 0 to 2 and 3 to 5 both run through one, two and three arms. The winding still grows
    // with every index, and the second three get the hooked width.
    const float wind = 1.2f + 0.35f * i;
    const bool hooked = i >= 3;
    return [arms, wind, hooked](Vec2 p) {
        // Scales the picture so that the figure fills a unit disc of radius 57.6 pixels; results
        // are multiplied by the same factor to get back to pixels.
        Vec2 q = (p - C()) / (S * 0.45f);
        float r = glm::length(q);
        if (r > 1.f) return (r - 1.f) * S;
        float ang = std::atan2(q.y, q.x);
        float best = 1e9f;
        for (int k = 0; k < arms; ++k) {
            float offset = k * 2.f * kPi / arms;
            // Arm radius grows with the turn: r = (theta) / (wind * 2 pi).
            for (int turn = 0; turn < 3; ++turn) {
                // A ray from the centre can cross one arm several times, so angles a full turn
                // apart are tried and the nearest crossing wins. Crossings beyond the disc are
                // dropped.
                float theta = ang - offset + turn * 2.f * kPi;
                if (theta < 0.f) theta += 2.f * kPi;
                float ra = theta / (wind * 2.f * kPi);
                if (ra > 1.f) continue;
                // The width falls from 0.11 at the centre to 0.0165 at the disc's edge. In the
                // hooked variants a wave along the arm scales it between 0.2 and 1, which makes it
                // swell and pinch.
                float width = 0.11f * (1.f - ra * 0.85f) *
                              (hooked ? (0.6f + 0.4f * std::sin(theta * 2.f)) : 1.f);
                best = std::min(best, (std::abs(r - ra) - width) * S * 0.45f);
            }
        }
        return best;
    };
}

struct Entry {
    const char* id;
    int count;
    Shape (*make)(int);
};

// The order here is the order Categories() reports. Each count must match the indices its maker
// answers: a larger one would register paths whose texture is null, a smaller one would hide
// brushes.
const Entry kCategories[] = {
    {"shapes", 8, Shapes}, {"stripes", 6, Stripes},  {"flames", 5, Flames},
    {"stars", 6, Stars},   {"numbers", 22, Numbers}, {"tribal", 6, Tribal},
};

}  // namespace

const std::vector<Brushes::Category>& Brushes::Categories() {
    static const std::vector<Category> all = [] {
        std::vector<Category> v;
        for (auto& e : kCategories) v.push_back({e.id, e.count});
        return v;
    }();
    return all;
}

std::string Brushes::PathOf(const std::string& category, int index) {
    return "Brushes/" + category + "/" + std::to_string(index);
}

// Draws a new texture on every call; nothing is cached here. An index at or above the count fails
// the test for its own category, matches no other entry and ends in the null at the bottom.
std::shared_ptr<Texture2D> Brushes::Make(const std::string& category, int index) {
    for (auto& e : kCategories) {
        if (category != e.id || index < 0 || index >= e.count) continue;
        Shape shape = e.make(index);
        if (!shape) return nullptr;
        Raster r(SIZE, SIZE);
        r.Fill(shape, kWhite, SOFT);
        // Nothing may reach the picture's border: a stamp's footprint ends there.
        r.MaskAlpha([](Vec2 p) {
            // Alpha is 0 within one pixel of the border and full from four pixels in; at 2.5
            // pixels it is one half.
            float edge = std::min({p.x, p.y, S - p.x, S - p.y});
            return std::clamp((edge - 1.f) / 3.f, 0.f, 1.f);
        });
        auto t = r.ToTexture(PathOf(category, index), false);
        // With a repeating texture, filtering at one edge would mix in texels from the opposite
        // edge.
        t->wrapMode = TextureWrapMode::Clamp;
        return t;
    }
    return nullptr;
}

// Draws nothing itself. Each factory holds its own copies of the id and index, so it does not
// depend on the loop's variables when it runs later.
void Brushes::Register() {
    for (auto& e : kCategories)
        for (int i = 0; i < e.count; ++i) {
            std::string id = e.id;
            Resources::RegisterFactory<Texture2D>(PathOf(id, i), [id, i] { return Make(id, i); });
        }
}

}  // namespace vorn::art
