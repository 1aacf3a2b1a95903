// Drawing through the real OpenGL renderer into a hidden window, checked by reading pixels back.
#include <gmock/gmock.h>

#include "DesktopTestKit.h"
#include "content/art/GameShaders.h"
#include "engine/Screen.h"
#include "engine/desktop/BuiltinShaders.h"
#include "engine/desktop/GlRenderer.h"
#include "engine/desktop/ShaderLibrary.h"
#include "engine/desktop/ShadowPass.h"
#include "engine/render/ColorCorrection.h"
#include "engine/render/Light.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"

namespace vorn::desktoptest {
namespace {

// Builds small scenes of boxes, cards, lights and projectors in code, draws them and judges the
// renderer by the colour of a few pixels. A test sets up a camera and objects, runs Frames() and
// then reads Center() or Pixel(); many go on to change one property and draw again, so that one
// picture is the reference for the other. Unlit materials give colours that can be compared
// closely, while lit ones are mostly held to loose thresholds. The fixture's log is searched where
// a warning, or the lack of one, matters.
MaterialPtr Unlit(Color c) {
    auto m = Material::Create("Vorn/Unlit");
    m->SetColor(c);
    return m;
}

// Fill writes the pixels in memory and Apply makes them count for drawing, so both come before the
// texture is used. With one flat colour the result does not depend on texture coordinates or
// filtering.
std::shared_ptr<Texture2D> Solid(Color32 c, int size = 4) {
    auto t = Texture2D::Create(size, size, TextureFormat::RGBA32, false);
    t->Fill(c);
    t->Apply();
    return t;
}

// The angles alone aim a directional light, so the node's position is left as created. Zero angles
// shine along +z, x = 90 shines straight down, and x = 45 goes down and forward in equal parts.
Light* MakeSun(Vec3 euler, float intensity = 1.f) {
    Node* n = Node::Create("Sun");
    n->SetEulerAngles(euler);
    auto* l = n->AddComponent<Light>();
    l->type = LightType::Directional;
    l->intensity = intensity;
    return l;
}

using RendererTest = DesktopFixture;

// The box is centred on the view and covers the middle pixel, while the pixel near the corner
// misses it and shows the clear colour.
TEST_F(RendererTest, UnlitBoxShowsItsColourAndTheCameraClearColourAround) {
    MakeCamera(Color(0.f, 0.f, 1.f));
    MakeBox("Box", {0, 0, 5}, Vec3(1.f), Unlit(Color(1.f, 0.f, 0.f)));
    Frames();
    EXPECT_LE(Distance(Center(), Color32(255, 0, 0, 255)), 3);
    EXPECT_LE(Distance(Pixel(2, 2), Color32(0, 0, 255, 255)), 3);
}

TEST_F(RendererTest, ColourCorrectionGreysTheCamerasPictureByItsSaturation) {
    Camera* cam = MakeCamera(Color(0.f, 0.f, 1.f));
    auto* grade = cam->node()->AddComponent<ColorCorrection>();
    MakeBox("Box", {0, 0, 5}, Vec3(1.f), Unlit(Color(1.f, 0.f, 0.f)));
    // The component is changed after it was added and again between frames, so the renderer has to
    // read the saturation anew for a frame rather than keep the first value.
    grade->saturation = 0.f;
    Frames();
    const Color32 grey = Center();
    EXPECT_NEAR(grey.r, 76, 4);  // red's share of the brightness
    EXPECT_NEAR(grey.g, grey.r, 2);
    EXPECT_NEAR(grey.b, grey.r, 2);
    const Color32 sky = Pixel(2, 2);
    EXPECT_NEAR(sky.r, sky.b, 2) << "the clear colour greys too";
    grade->saturation = 0.5f;
    Frames();
    // Half saturation is the midpoint between the grey and the full colour: red (255 + 76) / 2 =
    // 165, and green, which starts at 0, (0 + 76) / 2 = 38.
    EXPECT_NEAR(Center().r, (255 + 76) / 2, 5);
    EXPECT_NEAR(Center().g, 76 / 2, 5);
    grade->saturation = 1.f;
    Frames();
    EXPECT_LE(Distance(Center(), Color32(255, 0, 0, 255)), 3);
}

TEST_F(RendererTest, FacesTurnedAwayAreCulledUnlessCullingIsInverted) {
    MakeCamera();
    auto* card = MakeCard("Card", {0, 0, 5}, 2.f, Unlit(Color::White()));
    // A card is a single sheet with one visible side, which faces the camera until this half turn.
    // A box would not do here, because it shows a front face whichever way it is turned.
    card->node()->SetEulerAngles({0.f, 180.f, 0.f});  // now facing away
    Frames();
    EXPECT_LE(Distance(Center(), Color32(0, 0, 0, 255)), 3);
    Camera::invertCulling = true;  // a mirrored view draws the other faces
    Frames();
    EXPECT_GT(Center().r, 240);
}

TEST_F(RendererTest, CullingMaskLeavesOutOtherLayers) {
    Camera* cam = MakeCamera();
    auto* box = MakeBox("Box", {0, 0, 5}, Vec3(1.f), Unlit(Color::White()));
    box->node()->layer = 8;
    // The mask has one bit per layer. This one has every bit but 8 set, so only the box's own
    // layer is left out; the later mask is the exact opposite and keeps layer 8 alone.
    cam->cullingMask = ~(1u << 8);
    Frames();
    EXPECT_EQ(Center().r, 0);
    cam->cullingMask = 1u << 8;
    Frames();
    EXPECT_GT(Center().r, 240);
}

TEST_F(RendererTest, LayerCullDistanceHidesObjectsBeyondIt) {
    Camera* cam = MakeCamera();
    auto* box = MakeBox("Box", {0, 0, 5}, Vec3(1.f), Unlit(Color::White()));
    box->node()->layer = 3;
    // The unit box centred at z = 5 has its front at 4.5, already past a limit of 4. With the
    // later limit of 6 the whole box, which ends at 5.5, is inside.
    cam->layerCullDistances[3] = 4.f;
    Frames();
    EXPECT_EQ(Center().r, 0);
    cam->layerCullDistances[3] = 6.f;
    Frames();
    EXPECT_GT(Center().r, 240);
    // Other layers keep drawing to the far plane.
    cam->layerCullDistances[3] = 0.f;
    // A distance of 0 means no limit of its own for layer 3. The short limit on layer 4 would hide
    // the box if the distances were looked up under the wrong layer.
    cam->layerCullDistances[4] = 1.f;
    Frames();
    EXPECT_GT(Center().r, 240);
}

TEST_F(RendererTest, UnknownShaderDrawsLitAndWarnsOncePerName) {
    MakeCamera();
    MakeSun({0.f, 0.f, 0.f}, 1.f);  // shining along +z, onto the faces the camera sees
    // Two separate materials share the unknown name and are drawn for three frames, so a warning
    // kept per material or per frame would be counted more than once.
    auto legacy = Material::Create("Legacy/Shiny Thing");
    legacy->SetColor(Color(0.f, 1.f, 0.f));
    MakeBox("A", {-1, 0, 5}, Vec3(1.f), legacy);
    MakeBox("B", {1, 0, 5}, Vec3(1.f), Material::Create("Legacy/Shiny Thing"));
    Frames(3);
    EXPECT_EQ(log->Count("\"Legacy/Shiny Thing\" is unknown"), 1);
    Color32 a = Pixel(kWidth / 2 - 33, kHeight / 2);
    EXPECT_GT(a.g, 150);
    EXPECT_LT(a.r, 40);
}

// The engine's shaders and the game's, as the game registers them at start.
std::vector<std::string> AllMaterialShaderNames() {
    // Both sets must be registered before the names are read, or the list would lack them. The
    // registration cannot be left to a fixture, since the test framework asks for the parameter
    // values before any test's SetUp runs.
    RegisterBuiltinShaders();
    art::GameShaders::Register();
    return ShaderRegistry::MaterialShaderNames();
}

// Every material shader compiles, links and puts something on the screen.
class ShaderNameTest : public DesktopFixture, public ::testing::WithParamInterface<std::string> {};

// Two shaders do not belong on an ordinary object and get a scene of their own: the sky is drawn
// by the camera's clear, and a projector needs something to fall on. The rest are put on a lit
// box. A newly registered material shader joins the test by itself and takes that last branch.
TEST_P(ShaderNameTest, DrawsSomething) {
    Camera* cam = MakeCamera(Color(0.f, 0.f, 0.f));
    MakeSun({30.f, 0.f, 0.f}, 1.f);
    const std::string& name = GetParam();
    if (name == "Vorn/Sky") {
        cam->clearFlags = CameraClearFlags::Skybox;
    } else if (name == "Vorn/Projector") {
        // The receiver is black and unlit, so brightness in the middle can only have come from the
        // projector.
        MakeBox("Receiver", {0, 0, 5}, Vec3(3.f, 3.f, 0.2f), Unlit(Color::Black()));
        Node* p = Node::Create("Projector");
        // The projector stands between the camera and the receiver and looks along +z, so its
        // picture lands on the side the camera sees.
        p->localPosition = {0, 0, 1};
        auto* proj = p->AddComponent<Projector>();
        proj->orthographic = true;
        proj->orthographicSize = 1.f;
        proj->material = Material::Create("Vorn/Projector");
    } else {
        auto m = Material::Create(name);
        m->SetColor(Color(0.9f, 0.9f, 0.9f, 1.f));
        MakeBox("Box", {0, 0, 5}, Vec3(1.5f), m);
    }
    Frames();
    EXPECT_EQ(log->Count("is unknown"), 0);
    EXPECT_GT(Distance(Center(), Color32(0, 0, 0, 255)), 30) << name;
}

// Makes one test per shader name, so a failure names the shader that broke and the others still
// run.
INSTANTIATE_TEST_SUITE_P(AllMaterialShaders, ShaderNameTest,
                         ::testing::ValuesIn(AllMaterialShaderNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n;
                             // Test names may hold only letters, digits and underscores, so
                             // "Vorn/Mask Specular A" becomes "Vorn_Mask_Specular_A". The names
                             // must also stay distinct: two shaders that differ only in
                             // punctuation would clash. The cast keeps isalnum from being given a
                             // negative char.
                             for (char c : info.param)
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

TEST_F(RendererTest, CarPaintTakesTheMaskColourAndTheDecalCoversIt) {
    MakeCamera();
    MakeSun({0.f, 0.f, 0.f});
    RenderSettings::Current().ambientLight = Color(0.3f, 0.3f, 0.3f, 1.f);
    auto paint = Material::Create("Vorn/Mask Specular A");
    paint->SetColor("_MaskColor", Color(0.8f, 0.05f, 0.05f));
    // Reflection and highlight are turned off because either would add light of another colour and
    // blur the check of the paint itself.
    paint->SetFloat("_Reflection", 0.f);
    paint->SetColor("_SpecColor", Color::Black());
    MakeCard("Panel", {0, 0, 5}, 3.f, paint);
    Frames();
    Color32 red = Center();
    EXPECT_GT(red.r, 150);
    EXPECT_LT(red.g, 40);
    // The decal is opaque blue, so none of the red paint may be left in the middle. With a lower
    // alpha the two would be expected to mix.
    paint->SetTexture("_AlbedoTex", Solid(Color32(0, 0, 255, 255)));
    Frames();
    Color32 decal = Center();
    EXPECT_GT(decal.b, 150);
    EXPECT_LT(decal.r, 40);
}

// A shader the engine has never heard of, registered at run time: its declared default
// shows, a declared skippable texture is fetched only once the material sets it, and
// registering the name again takes effect on the next frame.
TEST_F(RendererTest, RegisteredShaderDrawsWithItsDeclaredDefaultsAndTextures) {
    // The definition stays in a local variable so that it can be changed and registered a second
    // time under the same name further down.
    ShaderDefinition d;
    d.name = "Test/Detail";
    d.lit = false;
    // The two branches make the chosen variant visible: with NO_DETAIL defined the tint is drawn,
    // and without it only the texture is, so the colour tells which one was compiled in.
    d.fragment = R"(
in vec2 v_UV;
out vec4 o_Color;
uniform vec4 _Tint;
uniform sampler2D _DetailTex;
void main() {
#ifdef NO_DETAIL
    o_Color = _Tint;
#else
    o_Color = texture(_DetailTex, v_UV);
#endif
})";
    d.defaults = {{"_Tint", Vec4(0.f, 1.f, 0.f, 1.f)}};
    // The third value is the define used while the material has no such texture. Should the plain
    // variant run instead, the default white texture would show in place of the green tint.
    d.textures = {{"_DetailTex", DefaultTexture::White, "NO_DETAIL"}};
    ShaderRegistry::Register(d);
    MakeCamera();
    auto m = Material::Create("Test/Detail");
    MakeCard("Card", {0, 0, 5}, 3.f, m);
    Frames();
    EXPECT_LE(Distance(Center(), Color32(0, 255, 0, 255)), 3);
    m->SetTexture("_DetailTex", Solid(Color32(255, 0, 0, 255)));
    Frames();
    EXPECT_LE(Distance(Center(), Color32(255, 0, 0, 255)), 3);
    // Changing the local definition has no effect until it is registered again. Blue differs from
    // both the old green default and the red texture, so neither can pass for it.
    d.defaults = {{"_Tint", Vec4(0.f, 0.f, 1.f, 1.f)}};
    ShaderRegistry::Register(d);
    // Taking the texture away brings back the NO_DETAIL variant. With the red texture still set,
    // the new default tint would not be visible.
    m->SetTexture("_DetailTex", nullptr);
    Frames();
    EXPECT_LE(Distance(Center(), Color32(0, 0, 255, 255)), 3);
    EXPECT_EQ(log->Count("is unknown"), 0);
}

TEST_F(RendererTest, ColourMaskTintsEachChannelsArea) {
    MakeCamera();
    RenderSettings::Current().ambientLight = Color(1.f, 1.f, 1.f, 1.f);
    auto m = Material::Create("ColorMask/Lit");
    // The colour for the green area is set to blue on purpose: if the mask itself were shown, the
    // picture would be green instead.
    m->SetColor("_GreenColor", Color(0.f, 0.f, 1.f));
    // Only the mask's green channel is filled, so the colours belonging to the other channels must
    // add nothing.
    m->SetTexture("_MaskTex", Solid(Color32(0, 255, 0, 0)));
    MakeCard("Rim", {0, 0, 5}, 3.f, m);
    Frames();
    Color32 c = Center();
    EXPECT_GT(c.b, 150);
    EXPECT_LT(c.r, 30);
    EXPECT_LT(c.g, 30);
}

TEST_F(RendererTest, FogBlendsFarObjectsIntoTheFogColour) {
    MakeCamera();
    auto& env = RenderSettings::Current();
    env.fog = true;
    env.fogMode = FogMode::Linear;
    env.fogColor = Color(0.f, 1.f, 0.f);
    // Linear fog is absent up to 10 and complete from 20 on. The box's front at 4.5 keeps its red;
    // moved to z = 60 and ten units deep, its front at 55 is wholly fog.
    env.fogStartDistance = 10.f;
    env.fogEndDistance = 20.f;
    auto* box = MakeBox("Box", {0, 0, 5}, Vec3(1.f), Unlit(Color(1.f, 0.f, 0.f)));
    Frames();
    EXPECT_GT(Center().r, 240);  // nearer than the fog's start
    box->node()->localPosition = {0, 0, 60};
    // The box grows with the distance so that it still covers the middle pixel. The clear colour
    // there would not show whether an object had been fogged.
    box->node()->localScale = Vec3(10.f);
    Frames();
    EXPECT_LE(Distance(Center(), Color32(0, 255, 0, 255)), 6);
}

class FogModeTest : public DesktopFixture,
                    public ::testing::WithParamInterface<std::pair<FogMode, float>> {};

// These modes have no start distance, so the near box is already a little fogged and only has to
// stay clearly redder than green. With density 0.1 its front at 4.5 keeps exp(-0.45), about 64
// percent: red near 163 against green near 92.
TEST_P(FogModeTest, FarObjectsTakeTheFogColourAndNearOnesKeepTheirOwn) {
    MakeCamera();
    auto& env = RenderSettings::Current();
    env.fog = true;
    env.fogMode = GetParam().first;
    env.fogDensity = GetParam().second;
    env.fogColor = Color(0.f, 1.f, 0.f);
    auto* box = MakeBox("Box", {0, 0, 5}, Vec3(1.f), Unlit(Color(1.f, 0.f, 0.f)));
    Frames();
    Color32 near = Center();
    EXPECT_GT(near.r, near.g + 60);
    // Ten units deep and centred at 55, the box has its front at 50. Density 0.1 leaves exp(-5),
    // under one percent of its own colour, and the squared mode at 0.06 leaves exp(-9), so both
    // fit the tolerance of 6.
    box->node()->localPosition = {0, 0, 55};
    box->node()->localScale = Vec3(10.f);
    Frames();
    EXPECT_LE(Distance(Center(), Color32(0, 255, 0, 255)), 6);
}

INSTANTIATE_TEST_SUITE_P(ExponentialModes, FogModeTest,
                         ::testing::Values(std::pair{FogMode::Exponential, 0.1f},
                                           std::pair{FogMode::ExponentialSquared, 0.06f}));

TEST_F(RendererTest, EveryPointLightUpToTheLimitAddsItsLight) {
    MakeCamera();
    auto lit = Material::Create("Vorn/Lit");
    // A black specular colour removes the highlights, so what is measured is the plain light each
    // lamp adds.
    lit->SetColor("_SpecColor", Color::Black());
    MakeCard("Wall", {0, 0, 5}, 4.f, lit);
    Frames();  // the unlit wall first: there is no frame to read before one is drawn
    int previous = Center().r;
    for (int i = 0; i < GlRenderer::MAX_LOCAL_LIGHTS; ++i) {
        Node* lamp = Node::Create("Lamp");
        // The lamps stand in a row 0.4 apart, beginning at x = -0.6 and two units in front of the
        // wall. The first is about 2.1 from the wall's middle, well within the range of 6.
        lamp->localPosition = {-0.6f + 0.4f * float(i), 0, 3};
        auto* point = lamp->AddComponent<Light>();
        point->range = 6.f;
        // Each lamp is weak so that the sum stays below 255. Once the channel were full, a further
        // lamp could not raise it by the required 15.
        point->intensity = 0.2f;
        Frames();
        int now = Center().r;
        EXPECT_GT(now, previous + 15) << "with " << i + 1 << " lights";
        previous = now;
    }
}

TEST_F(RendererTest, LitMaterialShowsItsMainTextureOnlyOnceOneIsSet) {
    MakeCamera();
    // Full white ambient light is the only light added here, which keeps the wall evenly lit and
    // leaves the texture as the one thing that changes.
    RenderSettings::Current().ambientLight = Color(1.f, 1.f, 1.f, 1.f);
    auto lit = Material::Create("Vorn/Lit");
    lit->SetColor("_SpecColor", Color::Black());
    MakeCard("Wall", {0, 0, 5}, 4.f, lit);
    Frames();
    Color32 plain = Center();
    EXPECT_GT(plain.r, 150);
    EXPECT_GT(plain.b, 150);
    // The texture multiplies the white material, so blue stays and red drops to nothing. If the
    // texture were ignored, red would stay as high as before.
    lit->SetTexture(Material::MAIN_TEXTURE, Solid(Color32(0, 0, 255, 255)));
    Frames();
    Color32 textured = Center();
    EXPECT_LT(textured.r, 30);
    EXPECT_GT(textured.b, 150);
}

TEST_F(RendererTest, SunShadowDarkensWhatIsBehindAnOccluder) {
    Camera* cam = MakeCamera();
    cam->fieldOfView = 30.f;
    cam->node()->localPosition = {0, 6, 0};
    cam->node()->SetEulerAngles({90.f, 0.f, 0.f});  // looking straight down
    // At 45 degrees the light moves forward as far as it falls. From the occluder at y = 3, z = -3
    // it comes down 3 and forward 3 to the origin, which is the point the camera looks at.
    Light* sun = MakeSun({45.f, 0.f, 0.f});         // down and towards +z
    sun->shadows = LightShadows::Soft;
    auto floor = Material::Create("Vorn/Lit");
    floor->SetColor(Color(0.8f, 0.8f, 0.8f));
    MakeBox("Floor", {0, -0.05f, 0}, Vec3(20.f, 0.1f, 20.f), floor);
    // Out of view, up and back, so its shadow falls on the middle of the picture.
    MakeBox("Occluder", {0, 3, -3}, Vec3(3.f, 3.f, 0.5f), Unlit(Color::White()));
    Frames();
    int shadowed = Center().r;
    // The same scene without shadows gives the lit value to compare with, so the test does not
    // depend on how bright the floor happens to be.
    sun->shadows = LightShadows::None;
    Frames();
    int lit = Center().r;
    EXPECT_LT(shadowed + 60, lit);
}

// Casters that stand still are drawn into a kept map once, not every frame; one that moves
// must leave its old shadow and cast its new one on the very next frame, moving or settled.
TEST_F(RendererTest, StillCastersAreKeptInTheShadowMapAndMovedOnesFollowAtOnce) {
    Camera* cam = MakeCamera();
    cam->fieldOfView = 30.f;
    cam->node()->localPosition = {0, 6, 0};
    cam->node()->SetEulerAngles({90.f, 0.f, 0.f});
    Light* sun = MakeSun({45.f, 0.f, 0.f});
    sun->shadows = LightShadows::Soft;
    auto floor = Material::Create("Vorn/Lit");
    floor->SetColor(Color(0.8f, 0.8f, 0.8f));
    MakeBox("Floor", {0, -0.05f, 0}, Vec3(20.f, 0.1f, 20.f), floor);
    auto* occluder = MakeBox("Occluder", {0, 3, -3}, Vec3(3.f, 3.f, 0.5f), Unlit(Color::White()));
    // A caster counts as still only after SETTLE_FRAMES frames without moving. The two extra
    // frames leave room for the kept map to be drawn before its redraws are counted.
    const int settle = int(ShadowPass::SETTLE_FRAMES) + 2;
    GlRenderer& renderer = window->renderer();
    Frames(settle);
    const int shadowed = Center().r;
    // The counter is read only after everything has settled, so any increase in the next ten
    // frames means a redraw without a cause.
    const uint64_t redraws = renderer.settledShadowRedraws();
    Frames(10);
    EXPECT_EQ(renderer.settledShadowRedraws(), redraws) << "nothing moved, nothing to redraw";
    EXPECT_EQ(Center().r, shadowed);

    // Moved 6 to the side, the three-unit-wide occluder shadows x from 4.5 to 7.5, well away from
    // the middle pixel at x = 0.
    occluder->node()->localPosition = {6.f, 3.f, -3.f};  // its shadow now falls to the side
    Frames();
    const int lit = Center().r;
    EXPECT_LT(shadowed + 60, lit) << "the old shadow stayed where the caster was";
    // One frame has shown the moving case; these frames let the caster settle again, so that the
    // kept map itself is tested and not only the drawing of moving casters.
    Frames(settle);
    EXPECT_EQ(Center().r, lit) << "settled again, it must cast at its new place";
    EXPECT_GT(renderer.settledShadowRedraws(), redraws);

    // Back at its first place, the occluder must darken the middle after a single call to
    // Frames(), before it has had time to settle.
    occluder->node()->localPosition = {0.f, 3.f, -3.f};
    Frames();
    EXPECT_LE(std::abs(Center().r - shadowed), 3) << "a caster that just moved casts at once";

    // The sun turning far enough aims the map anew.
    Frames(settle);
    // The count is taken after settling, since the occluder's own return to the kept map would
    // otherwise be added to the one redraw expected from the sun.
    const uint64_t before = renderer.settledShadowRedraws();
    sun->node()->SetEulerAngles({50.f, 0.f, 0.f});
    Frames();
    EXPECT_EQ(renderer.settledShadowRedraws(), before + 1);
}

TEST_F(RendererTest, SpotLightLightsInsideItsConeOnly) {
    Camera* cam = MakeCamera();
    cam->node()->localPosition = {0, 6, 0};
    // The camera and the lamp both look straight down at the origin, so the cone's bright spot
    // falls on the middle pixel and the picture's corner lies outside it.
    cam->node()->SetEulerAngles({90.f, 0.f, 0.f});
    auto floor = Material::Create("Vorn/Lit");
    floor->SetColor(Color::White());
    MakeBox("Floor", {0, -0.05f, 0}, Vec3(30.f, 0.1f, 30.f), floor);
    Node* lamp = Node::Create("HeadLamp");
    lamp->localPosition = {0, 3, 0};
    lamp->SetEulerAngles({90.f, 0.f, 0.f});
    auto* spot = lamp->AddComponent<Light>();
    spot->type = LightType::Spot;
    spot->range = 10.f;
    spot->spotAngle = 30.f;
    spot->intensity = 2.f;
    Frames();
    EXPECT_GT(Center().r, 150);
    EXPECT_LT(Pixel(10, 10).r, 10);
    // The lamp is the only light the test adds. Switching it off has to darken the same pixel,
    // which shows that the brightness did not come from elsewhere.
    lamp->GetComponent<Light>()->SetEnabled(false);
    Frames();
    EXPECT_LT(Center().r, 10);
}

TEST_F(RendererTest, PointLightDoesNotReachBeyondItsRange) {
    MakeCamera();
    auto lit = Material::Create("Vorn/Lit");
    MakeCard("Wall", {0, 0, 5}, 4.f, lit);
    Node* lamp = Node::Create("Lamp");
    // The lamp is 2 units in front of the wall at z = 5. A range of 4 reaches it and the later 1.5
    // ends before it, although the intensity stays the same.
    lamp->localPosition = {0, 0, 3};
    auto* point = lamp->AddComponent<Light>();
    point->range = 4.f;
    point->intensity = 2.f;
    Frames();
    EXPECT_GT(Center().r, 100);
    point->range = 1.5f;
    Frames();
    EXPECT_LT(Center().r, 10);
}

TEST_F(RendererTest, ProjectorPaintsItsPictureOnReceiversButNotIgnoredLayers) {
    MakeCamera();
    // A black unlit wall shows nothing of its own, so the red in the middle comes from the
    // projector alone.
    auto* wall = MakeCard("Wall", {0, 0, 5}, 6.f, Unlit(Color::Black()));
    Node* p = Node::Create("Brush");
    p->localPosition = {0, 0, 2};
    auto* proj = p->AddComponent<Projector>();
    proj->orthographic = true;
    proj->orthographicSize = 0.5f;
    proj->material = Material::Create("Vorn/Projector");
    proj->material->SetColor(Color(1.f, 0.f, 0.f, 1.f));
    proj->material->SetMainTexture(Solid(Color32(255, 255, 255, 255)));
    Frames();
    EXPECT_GT(Center().r, 200);
    EXPECT_LT(Pixel(5, 5).r, 10);  // outside the projected square
    // The wall changes layer and the projector is told to pass over that layer. The camera still
    // draws the wall, so the middle goes back to black because the projection is gone.
    wall->node()->layer = 5;
    proj->ignoreLayers = 1u << 5;
    Frames();
    EXPECT_LT(Center().r, 10);
}

TEST_F(RendererTest, CameraDrawsIntoRenderTextureThatReadsBackAndShowsOnScreen) {
    auto rt = RenderTexture::Create(64, 64, 24);
    Camera* offscreen = MakeCamera(Color(0.f, 0.f, 1.f));
    offscreen->node()->tag = "Untagged";
    offscreen->targetTexture = rt;
    // The offscreen camera sees only layer 9 and the main camera everything else. The red box can
    // therefore reach the screen only by way of the texture, and the texture never contains the
    // monitor that displays it.
    offscreen->cullingMask = 1u << 9;
    auto* subject = MakeBox("Subject", {0, 0, 5}, Vec3(1.f), Unlit(Color(1.f, 0.f, 0.f)));
    subject->node()->layer = 9;

    Camera* main = MakeCamera(Color::Black());
    main->cullingMask = ~(1u << 9);
    auto screenMat = Unlit(Color::White());
    screenMat->SetMainTexture(rt);
    MakeCard("Monitor", {0, 0, 3}, 3.f, screenMat);
    Frames();
    EXPECT_GT(Center().r, 200);  // the render texture's middle, on the monitor
    EXPECT_LT(Center().b, 40);
    // Reading the texture directly checks its content apart from the monitor: the middle of the 64
    // by 64 picture shows the box, and the corner shows the offscreen camera's blue clear colour.
    Color32 mid = rt->GetPixel32(32, 32);
    Color32 corner = rt->GetPixel32(1, 1);
    EXPECT_GT(mid.r, 200);
    EXPECT_GT(corner.b, 200);
}

TEST_F(RendererTest, PixelsWrittenInMemoryReachTheScreenAfterEachChange) {
    MakeCamera();
    auto tex = Solid(Color32(0, 255, 0, 255));
    auto mat = Unlit(Color::White());
    mat->SetMainTexture(tex);
    MakeCard("Card", {0, 0, 5}, 4.f, mat);
    Frames();
    EXPECT_GT(Center().g, 240);
    // Magenta is the opposite of the first green in every channel, so an old copy of the texture
    // cannot pass the checks.
    tex->Fill(Color32(255, 0, 255, 255));
    tex->Apply();
    Frames();
    EXPECT_GT(Center().r, 240);
    EXPECT_LT(Center().g, 20);

    auto painted = RenderTexture::Create(8, 8);
    // A render texture painted from memory is shown without a call to Apply, unlike the Texture2D
    // above. The second Clear checks that a later change is noticed too, not only the first use.
    painted->Clear(Color32(0, 0, 255, 255));
    mat->SetMainTexture(painted);
    Frames();
    EXPECT_GT(Center().b, 240);
    painted->Clear(Color32(255, 255, 0, 255));
    Frames();
    EXPECT_GT(Center().g, 240);
    EXPECT_LT(Center().b, 20);
}

TEST_F(RendererTest, SpriteRendererDrawsTheSpriteTinted) {
    MakeCamera();
    Node* n = Node::Create("Glow");
    n->localPosition = {0, 0, 5};
    auto* s = n->AddComponent<SpriteRenderer>();
    s->sprite = Sprite::Create(Solid(Color32(255, 255, 255, 255), 100));  // 1 x 1 world units
    // The tint multiplies the white picture, giving yellow. An ignored tint would leave blue at
    // full strength, which the last check would catch.
    s->color = Color(1.f, 1.f, 0.f, 1.f);
    Frames();
    Color32 c = Center();
    EXPECT_GT(c.r, 240);
    EXPECT_GT(c.g, 240);
    EXPECT_LT(c.b, 10);
}

TEST_F(RendererTest, BlendedMaterialShowsWhatIsBehindIt) {
    MakeCamera();
    MakeCard("Back", {0, 0, 8}, 6.f, Unlit(Color(0.f, 0.f, 1.f)));
    auto glass = Material::Create("Vorn/Transparent");
    glass->SetColor(Color(1.f, 0.f, 0.f, 0.5f));
    // No light is added, so the red has to come from the emission and not from the lit colour.
    glass->SetColor("_EmissionColor", Color(1.f, 0.f, 0.f, 1.f));
    MakeCard("Front", {0, 0, 5}, 2.f, glass);
    Frames();
    Color32 c = Center();
    // At an alpha of 0.5 an even mix leaves about 127 of the red and 127 of the blue. The limit of
    // 90 accepts small differences but neither an opaque nor an invisible front card.
    EXPECT_GT(c.r, 90);
    EXPECT_GT(c.b, 90);
}

TEST_F(RendererTest, MeshWithBrokenIndicesIsSkippedWithOneWarning) {
    MakeCamera();
    auto* box = MakeBox("Broken", {0, 0, 5}, Vec3(1.f), Unlit(Color::White()));
    box->mesh->vertices.resize(3);  // indices now point past the end
    // The mesh was edited in place, so it has to be marked for the renderer to take in the
    // shortened array.
    box->mesh->MarkChanged();
    // Three frames give the warning a chance to repeat; it may be logged only the first time.
    Frames(3);
    EXPECT_EQ(Center().r, 0);
    EXPECT_EQ(log->Count("inconsistent vertex arrays"), 1);
}

TEST_F(RendererTest, LowerRenderScaleStillFillsTheScreenAndLeavesTheInterfaceAlone) {
    MakeCamera(Color(0.f, 0.f, 1.f));
    MakeBox("Box", {0, 0, 5}, Vec3(1.f), Unlit(Color(1.f, 0.f, 0.f)));
    window->SetRenderScale(0.5f);
    Frames();
    EXPECT_GT(Center().r, 240);
    // A half-size picture that was not stretched would fill only part of the window, so opposite
    // corners are both checked for the clear colour.
    EXPECT_GT(Pixel(kWidth - 2, kHeight - 2).b, 240);  // stretched to the far corner
    EXPECT_GT(Pixel(1, 1).b, 240);
    EXPECT_FLOAT_EQ(window->renderScale(), 0.5f);
}

TEST_F(RendererTest, ResizedWindowDrawsAndReportsTheNewSize) {
    MakeCamera(Color(0.f, 0.f, 1.f));
    MakeBox("Box", {0, 0, 5}, Vec3(1.f), Unlit(Color(1.f, 0.f, 0.f)));
    // The new size has a different shape from before, so a projection or viewport kept from the
    // old size would move the box away from (240, 100), the new middle.
    window->Resize(480, 200);
    Frames();
    EXPECT_EQ(Screen::width(), window->drawableWidth());
    EXPECT_EQ(Screen::height(), window->drawableHeight());
    EXPECT_EQ(window->drawableWidth(), 480);
    EXPECT_GT(Pixel(240, 100).r, 240);  // the box is still in the middle of the wider picture
    EXPECT_GT(Pixel(470, 100).b, 240);
    // The kWidth and kHeight positions used by the other tests need this size, and going back also
    // checks that shrinking or growing again is reported.
    window->Resize(kWidth, kHeight);
    Frames();
    EXPECT_EQ(Screen::width(), kWidth);
}

// A street of one mesh and one material under a shadowing sun, turned, stretched and mirrored
// in different ways: drawn as instances it must look as it does drawn one by one (matrices,
// normals, shadows), for a handful of draw calls instead of one per object.
TEST_F(RendererTest, RepeatedMeshesDrawAsInstancesThatLookLikeSingleDraws) {
    Camera* cam = MakeCamera(Color(0.1f, 0.1f, 0.1f));
    cam->node()->localPosition = {0, 6, -6};
    cam->node()->SetEulerAngles({40.f, 0.f, 0.f});
    Light* sun = MakeSun({50.f, 30.f, 0.f});
    sun->shadows = LightShadows::Soft;
    RenderSettings::Current().ambientLight = Color(0.2f, 0.2f, 0.2f, 1.f);
    auto floor = Material::Create("Vorn/Lit");
    floor->SetColor(Color(0.8f, 0.8f, 0.8f));
    MakeBox("Floor", {0, -0.05f, 6}, Vec3(30.f, 0.1f, 30.f), floor);
    auto paint = Material::Create("Vorn/Lit");
    paint->SetColor(Color(0.9f, 0.3f, 0.2f));
    // This box exists to supply the mesh that all posts share. It is switched off before drawing
    // so that it does not count among them.
    auto* first = MakeBox("Post", {0, 0, 0}, Vec3(0.6f, 1.5f, 0.6f), paint);
    const int kPosts = 40;
    for (int i = 0; i < kPosts; ++i) {
        Node* n = Node::Create("Post");
        // Eight columns and five rows hold the forty posts. Post 10, for example, is in column 2
        // of row 1, at x = -4.5 + 2.6 = -1.9 and z = 1 + 1.6 = 2.6. Half the post's height, 0.75,
        // lifts its middle off the floor.
        n->localPosition = {-4.5f + float(i % 8) * 1.3f, 0.75f, 1.f + float(i / 8) * 1.6f};
        n->SetEulerAngles({float(i % 3) * 12.f, float(i) * 23.f, 0.f});
        // Every fifth post has a negative z scale, which mirrors it and reverses the winding of
        // its triangles. If that were overlooked in an instanced draw, the wrong faces would be
        // culled.
        n->localScale = Vec3(1.f + float(i % 4) * 0.3f, 1.f, (i % 5 == 0) ? -1.f : 1.f);
        auto* r = n->AddComponent<MeshRenderer>();
        r->mesh = first->mesh;
        r->SetSharedMaterial(paint);
    }
    first->node()->SetActive(false);
    GlRenderer& renderer = window->renderer();
    // The posts are first drawn one by one, and both the pixels and the draw calls of that picture
    // become the reference for the instanced one.
    renderer.instancing = false;
    Frames(2);
    const int singleDraws = renderer.stats().drawCalls;
    std::vector<Color32> single;
    for (int y = 4; y < kHeight; y += 8)
        for (int x = 4; x < kWidth; x += 8) single.push_back(Pixel(x, y));
    renderer.instancing = true;
    Frames(2);
    EXPECT_GE(renderer.stats().instanced, kPosts);
    // Joining the posts in a single pass over the scene can save at most 39 calls. A saving of
    // more than 40 therefore also needs another pass, such as the one for shadows, to use
    // instances.
    EXPECT_LT(renderer.stats().drawCalls, singleDraws - kPosts);
    size_t i = 0, differ = 0;
    // The grid is walked in the same order as when the reference was filled, so single[i] is the
    // colour of the same pixel.
    for (int y = 4; y < kHeight; y += 8)
        for (int x = 4; x < kWidth; x += 8)
            differ += Distance(Pixel(x, y), single[i++]) > 9 ? 1 : 0;
    EXPECT_EQ(differ, 0u);
}

// The renderer keeps what it draws between frames; moving, hiding, adding and removing
// objects must show at once.
TEST_F(RendererTest, MovedHiddenAddedAndDestroyedObjectsShowOnTheNextFrame) {
    MakeCamera();
    auto white = Unlit(Color::White());
    auto* box = MakeBox("Box", {-1.5f, 0, 5}, Vec3(1.f), white);
    // These two columns are where objects at x = -1.5 and x = 1.5 appear. Watching both shows that
    // an object has left its old place as well as reached its new one.
    const int left = kWidth / 2 - 48, right = kWidth / 2 + 48;
    Frames();
    EXPECT_GT(Pixel(left, kHeight / 2).r, 240);
    EXPECT_EQ(Pixel(right, kHeight / 2).r, 0);
    box->node()->localPosition = {1.5f, 0, 5};
    Frames();
    EXPECT_EQ(Pixel(left, kHeight / 2).r, 0);
    EXPECT_GT(Pixel(right, kHeight / 2).r, 240);
    box->SetEnabled(false);
    Frames();
    EXPECT_EQ(Pixel(right, kHeight / 2).r, 0);
    box->SetEnabled(true);
    Node* parent = Node::Create("Parent");
    // With false the box keeps its local position of 1.5 and does not hold its place in the world,
    // so the parent's -3 puts it at -1.5. Only the parent moves afterwards, and the child must
    // follow.
    box->node()->SetParent(parent, false);
    parent->localPosition = {-3.f, 0, 0};  // the box now sits on the left through its parent
    auto* other = MakeBox("Other", {1.5f, 0, 5}, Vec3(1.f), white);
    Frames();
    EXPECT_GT(Pixel(left, kHeight / 2).r, 240);
    EXPECT_GT(Pixel(right, kHeight / 2).r, 240);
    // The destroyed object is given two frames to disappear, one more than the single changes
    // above.
    Node::Destroy(other->node());
    Frames(2);
    EXPECT_EQ(Pixel(right, kHeight / 2).r, 0);
}

// Opaque surfaces are drawn nearest first, so a pixel hidden behind a near object is never
// shaded for the far one too. The ground the camera stands over has its middle behind the
// camera, yet it must come after the box standing on it: every pixel is then shaded once.
TEST_F(RendererTest, GroundUnderTheCameraIsDrawnAfterWhatStandsOnIt) {
    Camera* cam = MakeCamera();
    cam->node()->localPosition = {0, 3, 0};
    cam->node()->SetEulerAngles({45.f, 0.f, 0.f});
    MakeBox("Ground", {0, -0.05f, -10}, Vec3(80.f, 0.1f, 80.f), Unlit(Color::White()));
    MakeBox("Box", {0, 1.f, 3}, Vec3(2.f), Unlit(Color(1.f, 0.f, 0.f)));
    Frames();
    ASSERT_LE(Distance(Center(), Color32(255, 0, 0, 255)), 3) << "the box is in view";
    ASSERT_EQ(Pixel(2, kHeight - 2).g, 255) << "the ground fills the view around it";
    GLuint query = 0;
    gl::GenQueries(1, &query);
    gl::BeginQuery(GL_SAMPLES_PASSED, query);
    Frames();
    gl::EndQuery(GL_SAMPLES_PASSED);
    GLuint shaded = 0;
    gl::GetQueryObjectuiv(query, GL_QUERY_RESULT, &shaded);
    gl::DeleteQueries(1, &query);
    EXPECT_EQ(shaded, GLuint(kWidth * kHeight));
}

// With no camera in the scene nothing else would clear the window, so the renderer has to paint
// its own backdrop instead of leaving the previous test's picture.
TEST_F(RendererTest, NoCameraClearsToTheBackdrop) {
    Frames();
    Color32 c = Center();
    EXPECT_LE(Distance(c, Color32(Color(GlRenderer::BACKDROP[0], GlRenderer::BACKDROP[1],
                                        GlRenderer::BACKDROP[2], 1.f))),
              3);
}

}  // namespace
}  // namespace vorn::desktoptest
