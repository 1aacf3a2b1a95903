/*
 * Draws pictures, a band pattern and a sign in code, and builds meshes to carry such images. Each
 * picture function paints a Raster from back to front, because later fills cover earlier ones, and
 * Finish turns it into a sprite with mip levels. BandTexture, Band and ScrollingShader fit
 * together: the pattern tiles along v, the mesh runs v along its length, and the shader's Y offset
 * slides it. Pictures, textures and meshes are made anew on each call.
 */
#include "content/art/StreetArt.h"

#include <cmath>

#include "content/art/MeshBuilder.h"
#include "content/art/Raster.h"

namespace vorn::art {
namespace {

constexpr int kPicW = 256, kPicH = 144;

Color Mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                 a.a + (b.a - a.a) * t);
}

void Gradient(Raster& r, const Color& bottom, const Color& top) {
    r.Paint([&](Vec2 p) { return Mix(bottom, top, p.y / float(r.height())); });
}

std::shared_ptr<Sprite> Finish(const Raster& r, const char* name) {
    auto t = r.ToTexture(name, true);
    return Sprite::Create(t);
}

// A low car under a setting sun.
std::shared_ptr<Sprite> SunsetCar() {
    Raster r(kPicW, kPicH, Color(0, 0, 0, 1));
    Gradient(r, Color::FromHex("#F28C38"), Color::FromHex("#5B2A6E"));
    r.Fill(
        [](Vec2 p) {
            return sdf::Circle(p, {180.f, 70.f}, 34.f);
        },
        Color::FromHex("#FFD66B"), 2.f);
    // A half-plane: the value is negative below y = 40, so the ground fills the whole width. Drawn
    // after the sun, which spans y 36 to 104, it hides the sun's lowest 4 pixels.
    r.Fill([](Vec2 p) { return p.y - 40.f; }, Color::FromHex("#2B1838"));
    auto body = [](Vec2 p) {
        // The lower body spans y 46 to 70 and the cabin 66 to 86; the overlap of 4 pixels joins
        // them into one silhouette.
        return sdf::Union(sdf::RoundBox(p, {96.f, 58.f}, {58.f, 12.f}, 8.f),
                          sdf::RoundBox(p, {90.f, 76.f}, {30.f, 10.f}, 9.f));
    };
    r.Fill(body, Color::FromHex("#14101C"));
    for (float x : {62.f, 130.f})
        r.Fill([x](Vec2 p) { return sdf::Circle(p, {x, 44.f}, 11.f); }, Color::FromHex("#050407"));
    return Finish(r, "Screen Sunset");
}

// A big fuel drop with rising bubbles.
std::shared_ptr<Sprite> FuelDrop() {
    Raster r(kPicW, kPicH, Color(0, 0, 0, 1));
    Gradient(r, Color::FromHex("#0E3B66"), Color::FromHex("#2C8FD6"));
    auto drop = [](Vec2 p) {
        float round = sdf::Circle(p, {128.f, 58.f}, 34.f);
        // The triangle's base is 30 pixels wide on each side at y = 70, where the circle reaches
        // nearly 32, so the corners stay inside the circle and only the tip shows.
        Vec2 tri[] = {{98.f, 70.f}, {158.f, 70.f}, {128.f, 122.f}};
        return sdf::Union(round, sdf::Polygon(p, tri));
    };
    r.Fill(drop, Color::FromHex("#F4C542"), 1.f);
    for (int i = 0; i < 7; ++i) {
        // The remainders scatter the bubbles without random numbers: i = 0, 1, 2 give heights 20,
        // 57, 94 and radii 6, 7, 8, the same on every run.
        Vec2 c(30.f + 31.f * float(i), 20.f + float((i * 37) % 90));
        r.Fill([c](Vec2 p) { return sdf::Ring(p, c, 6.f + float(int(c.x) % 5), 1.5f); },
               Color(1.f, 1.f, 1.f, 0.6f));
    }
    return Finish(r, "Screen Fuel");
}

// A park: round trees on a green hill.
std::shared_ptr<Sprite> Park() {
    Raster r(kPicW, kPicH, Color(0, 0, 0, 1));
    Gradient(r, Color::FromHex("#BFE8F2"), Color::FromHex("#5DA9E9"));
    r.Fill(
        [](Vec2 p) {
            // Only the top of this huge circle is in the picture: the hill peaks at y = 50 in the
            // middle and falls to about 26 at the sides.
            return sdf::Circle(p, {128.f, -300.f}, 350.f);
        },
        Color::FromHex("#4F9D4A"));
    for (int i = 0; i < 5; ++i) {
        float x = 40.f + 44.f * float(i);
        float y = 40.f + 8.f * std::sin(float(i) * 1.7f);
        r.Fill(
            [=](Vec2 p) {
                return sdf::Capsule(p, {x, y - 14.f}, {x, y + 6.f}, 3.f);
            },
            Color::FromHex("#6B4A2B"));
        // The crown must follow the trunk: the trunk's round end reaches y + 9, and the crown,
        // starting at y + 3 or lower, covers it.
        r.Fill(
            [=](Vec2 p) {
                return sdf::Circle(p, {x, y + 18.f}, 15.f + float(i % 2) * 4.f);
            },
            Color::FromHex("#2E6B34"));
    }
    return Finish(r, "Screen Park");
}

// Rings of music from a speaker.
std::shared_ptr<Sprite> Music() {
    Raster r(kPicW, kPicH, Color(0, 0, 0, 1));
    Gradient(r, Color::FromHex("#1A0F2E"), Color::FromHex("#7A2A8C"));
    for (int i = 0; i < 4; ++i)
        r.Fill(
            [i](Vec2 p) {
                // The radii are 22, 38, 54 and 70, while the alpha falls from 1 to 0.4, so the
                // rings fade outwards.
                return sdf::Ring(p, {128.f, 72.f}, 22.f + 16.f * float(i), 3.f);
            },
            Color(0.95f, 0.55f, 0.9f, 1.f - 0.2f * float(i)));
    r.Fill([](Vec2 p) { return sdf::Circle(p, {128.f, 72.f}, 14.f); }, Color::FromHex("#FFE3F7"));
    return Finish(r, "Screen Music");
}

}  // namespace

std::vector<std::shared_ptr<Sprite>> StreetArt::ScreenPictures() {
    return {SunsetCar(), FuelDrop(), Park(), Music()};
}

std::shared_ptr<Texture2D> StreetArt::BandTexture() {
    // v runs along the band: the pattern repeats every 64 pixels of height.
    Raster r(32, 64, Color::FromHex("#101418"));
    r.Fill(
        [](Vec2 p) {
            // A chevron whose centre line rises from y = 16 in the middle to about 29 at the
            // sides. The 4 pixels either way are measured vertically, so it stays between 12 and
            // 33 and never crosses the tile's top or bottom edge.
            float y = p.y - 16.f - std::abs(p.x - 16.f) * 0.8f;
            return std::abs(y) - 4.f;
        },
        Color::FromHex("#F2A43A"));
    r.Fill([](Vec2 p) { return sdf::Circle(p, {16.f, 48.f}, 4.f); }, Color::FromHex("#48C0E8"));
    auto t = r.ToTexture("Street Band", false);
    // ToTexture sets Clamp, so this has to come after it. Band's v goes beyond 1 when repeats
    // does, and clamping would stretch the last row instead of tiling.
    t->wrapMode = TextureWrapMode::Repeat;
    return t;
}

std::shared_ptr<Texture2D> StreetArt::FuelSign() {
    Raster r(128, 128, Color(1.f, 1.f, 1.f, 0.f));
    r.Fill([](Vec2 p) { return sdf::Circle(p, {64.f, 64.f}, 60.f); }, Color::FromHex("#E8E2D0"));
    // Radius 56 with 4 on each side covers 52 to 60, so the rim ends flush with the plate's edge.
    r.Fill([](Vec2 p) { return sdf::Ring(p, {64.f, 64.f}, 56.f, 4.f); }, Color::FromHex("#2F9E55"));
    r.Fill(
        [](Vec2 p) {
            return sdf::RoundBox(p, {56.f, 58.f}, {18.f, 28.f}, 4.f);
        },
        Color::FromHex("#2F9E55"));
    r.Fill(
        [](Vec2 p) {
            return sdf::RoundBox(p, {56.f, 72.f}, {11.f, 8.f}, 2.f);
        },
        Color::FromHex("#E8E2D0"));
    r.Fill(
        [](Vec2 p) {
            return sdf::Capsule(p, {74.f, 78.f}, {86.f, 60.f}, 3.f);
        },
        Color::FromHex("#2F9E55"));
    r.Fill(
        [](Vec2 p) {
            return sdf::Capsule(p, {86.f, 60.f}, {86.f, 40.f}, 3.f);
        },
        Color::FromHex("#2F9E55"));
    auto t = r.ToTexture("Fuel Sign", true);
    return t;
}

std::shared_ptr<Mesh> StreetArt::ScreenStand() {
    MeshBuilder b;
    const float w = kScreenWidth, h = kScreenHeight, y0 = kScreenBottom;
    // Centred at half their height, the posts run from y = 0 up to kScreenBottom.
    for (float x : {-w * 0.35f, w * 0.35f}) b.AddBox({x, y0 * 0.5f, -0.12f}, {0.16f, y0, 0.16f});
    // The frame behind and around the picture.
    b.AddBox({0.f, y0 + h * 0.5f, -0.1f}, {w + 0.24f, h + 0.24f, 0.16f});
    // The box behind the band hangs down from kScreenBottom. Like the frame, its front is at z =
    // -0.02, leaving room for a panel or band placed at z = 0.
    b.AddBox({0.f, y0 - kBandHeight * 0.5f - 0.06f, -0.1f},
             {w + 0.24f, kBandHeight + 0.12f, 0.16f});
    return b.Build("Screen Stand");
}

std::shared_ptr<Mesh> StreetArt::Panel(float width, float height) {
    MeshBuilder b;
    float x = width * 0.5f, y = height * 0.5f;
    b.AddQuad({-x, -y, 0.f}, {x, -y, 0.f}, {x, y, 0.f}, {-x, y, 0.f}, {0.f, 0.f, 1.f});
    return b.Build("Panel");
}

// A UvRect cannot swap u and v, so the corners are added by hand. With repeats = 3, v runs from 0
// at the left end to 3 at the right and the pattern appears three times.
std::shared_ptr<Mesh> StreetArt::Band(float length, float height, float repeats) {
    MeshBuilder b;
    float x = length * 0.5f, y = height * 0.5f;
    // u across the band, v along it: the scroll offset (0, v) runs the pattern sideways.
    uint32_t v0 = b.AddVertex({-x, -y, 0.f}, {0.f, 0.f}, {0.f, 0.f, 1.f});
    uint32_t v1 = b.AddVertex({x, -y, 0.f}, {0.f, repeats}, {0.f, 0.f, 1.f});
    uint32_t v2 = b.AddVertex({x, y, 0.f}, {1.f, repeats}, {0.f, 0.f, 1.f});
    uint32_t v3 = b.AddVertex({-x, y, 0.f}, {1.f, 0.f}, {0.f, 0.f, 1.f});
    b.AddTriangle(v0, v1, v2, {0.f, 0.f, 1.f});
    b.AddTriangle(v0, v2, v3, {0.f, 0.f, 1.f});
    return b.Build("Band");
}

ShaderDefinition StreetArt::ScrollingShader() {
    ShaderDefinition d;
    d.name = "Vorn/Scrolling";
    // The source declares only its own uniforms; v_UV, o_Color and ApplyFog have to be supplied
    // around it. Alpha is written as 1, so the alpha of _Color has no effect. With Band, a Y
    // offset of 0.25 moves the pattern a quarter tile towards -x, and with Repeat an offset of 1
    // looks the same as 0.
    d.fragment = R"(
uniform vec4 _Color;
uniform sampler2D _AlbedoTex;
uniform float _AlbedoTex_OffsetX;
uniform float _AlbedoTex_OffsetY;
void main() {
    vec4 c = texture(_AlbedoTex, v_UV + vec2(_AlbedoTex_OffsetX, _AlbedoTex_OffsetY)) * _Color;
    o_Color = vec4(ApplyFog(c.rgb), 1.0);
}
)";
    d.defaults = {{"_Color", Vec4(1.f)},
                  {"_AlbedoTex_OffsetX", Vec4(0.f)},
                  {"_AlbedoTex_OffsetY", Vec4(0.f)}};
    d.textures = {{"_AlbedoTex", DefaultTexture::White, ""}};
    return d;
}

void StreetArt::RegisterShaders() {
    // Once: registering a name again makes the renderer drop its compiled programs.
    if (!ShaderRegistry::Find("Vorn/Scrolling")) ShaderRegistry::Register(ScrollingShader());
}

}  // namespace vorn::art
