// The texture-space painter on small meshes whose texel positions are easy to reason about.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

#include "engine/Node.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderRegistry.h"
#include "engine/render/Texture2D.h"
#include "platform/decals/DecalPainter.h"
#include "platform/decals/WorkerPool.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Side of the square textures for which At computes indices.
constexpr int TEX = 64;

// Collects quads into one mesh. The triangle indices wait in their own list and are handed over
// once in Done, so a mesh is complete only after that call.
struct Builder {
    std::shared_ptr<Mesh> mesh = Mesh::Create("fixture");
    std::vector<uint32_t> tris;
    // A quad from corner `o` along edges `a` and `b` (normal a x b), mapped to a UV rectangle.
    void Quad(Vec3 o, Vec3 a, Vec3 b, Vec2 uv0, Vec2 uv1) {
        // Indices count from the first vertex of this quad: the second quad starts at 4.
        uint32_t base = uint32_t(mesh->vertices.size());
        // The order of the edges decides the facing: a along +x and b along +y gives +z, while a
        // along -x turns the quad to -z.
        Vec3 n = glm::normalize(glm::cross(a, b));
        Vec3 p[4] = {o, o + a, o + a + b, o + b};
        // Same order as the corners above, so u grows along `a` and v along `b`.
        Vec2 t[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
        for (int i = 0; i < 4; ++i) {
            mesh->vertices.push_back(p[i]);
            mesh->normals.push_back(n);
            mesh->uv.push_back(t[i]);
        }
        // Corners 0, 1, 2 and 0, 2, 3: both triangles wind the same way, counterclockwise when
        // seen from the side the normal points to.
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    std::shared_ptr<Mesh> Done() {
        mesh->SetTriangles(tris);
        mesh->RecalculateBounds();
        return mesh;
    }
};

std::shared_ptr<Texture2D> Solid(int w, int h, Color32 c) {
    auto t = Texture2D::Create(w, h);
    t->Fill(c);
    return t;
}

// Texel of a UV position.
int At(Vec2 uv) {
    // Row-major index, with fractions cut off: (0.1, 0.2) gives column 6 and row 12, so 12 * 64 +
    // 6 = 774. It fits only textures that are TEX wide.
    return int(uv.y * TEX) * TEX + int(uv.x * TEX);
}

class DecalPainterTest : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ShaderDefinition d;
        d.name = "Test/Decal";
        d.textures = {{"_AlbedoTex", DefaultTexture::Clear, ""}};
        ShaderRegistry::Register(d);
    }

    // Keeps the new material in the fixture, where StartWith and Painted reach it. StartWith
    // therefore has to come after this call, as `material` is null before it.
    Node* Target(std::shared_ptr<Mesh> mesh) {
        Node* n = Node::Create("Target");
        auto* r = n->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        material = Material::Create("Test/Decal", "Paint");
        r->SetSharedMaterial(material);
        return n;
    }
    // Null until something was painted: StartWith puts a plain Texture2D into the property, and
    // the first stroke replaces it with a RenderTexture.
    std::shared_ptr<RenderTexture> Painted() {
        return std::dynamic_pointer_cast<RenderTexture>(material->GetTexture("_AlbedoTex"));
    }
    // A 64 x 64 property texture: small enough for exact texel reasoning.
    void StartWith(Color32 c) { material->SetTexture("_AlbedoTex", Solid(TEX, TEX, c)); }

    // Looking down -z from in front of the z = 0.5 plane.
    const Vec3 spot{0.f, 0.f, 5.f};
    // Half a turn about y swings the forward direction from +z to -z, towards the plates.
    const Quat facingBack = QuatFromEuler({0.f, 180.f, 0.f});
    MaterialPtr material;
    DecalPainter& painter() { return DecalPainter::Get(); }
};

// Two parallel plates facing the spot, the near one covering half of the far one's footprint,
// and a plate behind them facing away.
std::shared_ptr<Mesh> Plates() {
    // The islands lie well apart in the texture, about 19 texels between near and far and 12 up to
    // the top one, so paint that runs over one border can't be taken for paint on another plate.
    Builder b;
    // near: x in [0, 0.5] at z = 0.5, uv island bottom-left
    b.Quad({0.f, -0.5f, 0.5f}, {0.5f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.0f, 0.0f}, {0.2f, 0.4f});
    // far: x in [-0.5, 0.5] at z = -0.5, island bottom-right
    b.Quad({-0.5f, -0.5f, -0.5f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.5f, 0.0f}, {0.9f, 0.4f});
    // away: facing -z at z = -1, island top
    b.Quad({0.5f, -0.5f, -1.f}, {-1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.1f, 0.6f}, {0.9f, 0.95f});
    return b.Done();
}

TEST_F(DecalPainterTest, StampPaintsOnlyFrontFacingUnhiddenTexels) {
    Node* t = Target(Plates());
    // Starts fully transparent, so an alpha above zero can only come from the stamp.
    StartWith(Color32(0, 0, 0, 0));
    auto red = Solid(8, 8, Color32(255, 0, 0, 255));
    DecalOptions o;
    o.size = 1.f / DecalPainter::HALF_SIZE_FACTOR;  // footprint covers x, y in -1..1
    o.textureName = "_AlbedoTex";
    ASSERT_TRUE(painter().Paint(t, spot, facingBack, *red, o));
    auto rt = Painted();
    ASSERT_TRUE(rt);
    auto px = rt->ReadPixels();
    // Looking along -z, world +x shows on the picture's left; both plates face the spot.
    EXPECT_EQ(px[At({0.1f, 0.2f})], Color32(255, 0, 0, 255)) << "near plate";
    // Far plate: u 0.5..0.9 spans x -0.5..0.5; x < 0 (u < 0.7) is in the open, x > 0 hidden.
    EXPECT_EQ(px[At({0.55f, 0.2f})], Color32(255, 0, 0, 255)) << "far plate in the open";
    // u = 0.85 is x = -0.5 + 0.35 / 0.4 = 0.375, which lies behind the near plate's 0..0.5. The
    // sample above at u = 0.55 is x = -0.375, beside it.
    EXPECT_EQ(px[At({0.85f, 0.2f})].a, 0) << "far plate behind the near one";
    EXPECT_EQ(px[At({0.5f, 0.8f})].a, 0) << "plate facing away";
    // Sweeps the whole island, since a single sample in its middle would miss paint creeping in at
    // the edges.
    for (int y = int(0.6f * TEX); y < int(0.95f * TEX); ++y)
        for (int x = int(0.1f * TEX); x < int(0.9f * TEX); ++x)
            ASSERT_EQ(px[y * TEX + x].a, 0) << "back face texel " << x << "," << y;
}

TEST_F(DecalPainterTest, RestoreBringsBackTheOriginalWhereAlphaIsOne) {
    Node* t = Target(Plates());
    StartWith(Color32(10, 20, 30, 200));
    DecalOptions o;
    o.size = 1.f / DecalPainter::HALF_SIZE_FACTOR;
    auto green = Solid(4, 4, Color32(0, 255, 0, 255));
    ASSERT_TRUE(painter().Paint(t, spot, facingBack, *green, o));
    // Held through both restores: they have to write into this same texture, or the checks below
    // would read old pixels.
    auto rt = Painted();
    // Texel (3, 3) lies in the near plate's island. Were it unpainted, the restore checks would
    // pass without proving anything.
    ASSERT_NE(rt->GetPixel32(3, 3), Color32(10, 20, 30, 200));

    // Half strength first: halfway back; then full strength: exactly the original.
    o.alpha = 0.5f;
    ASSERT_TRUE(painter().Restore(t, spot, facingBack, *green, o));
    Color32 half = rt->GetPixel32(3, 3);
    // Green goes from 255 halfway back to 20, which is 137; the tolerance allows for rounding to
    // bytes.
    EXPECT_NEAR(half.g, (255 + 20) / 2, 2);
    o.alpha = 1.f;
    ASSERT_TRUE(painter().Restore(t, spot, facingBack, *green, o));
    auto px = rt->ReadPixels();
    // Compares the whole texture, so the paint that bled past the islands must be undone as well.
    for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(px[i], Color32(10, 20, 30, 200)) << i;
}

TEST_F(DecalPainterTest, RestoreWeighsByTheDecalsAlpha) {
    Node* t = Target(Plates());
    DecalOptions o;
    o.size = 1.f / DecalPainter::HALF_SIZE_FACTOR;
    // No StartWith here, so the painter makes its copy at its own default size instead of TEX.
    ASSERT_TRUE(painter().Paint(t, spot, facingBack, *Solid(4, 4, Color32(0, 0, 255, 255)), o));
    ASSERT_TRUE(painter().Restore(t, spot, facingBack, *Solid(4, 4, Color32(0, 0, 0, 0)), o));
    // Splits the index back into column 6 and row 12. The near plate's island begins at the
    // texture's corner, so this texel lies inside it at 64 and at larger sizes too.
    EXPECT_EQ(Painted()->GetPixel32(At({0.1f, 0.2f}) % TEX, At({0.1f, 0.2f}) / TEX),
              Color32(0, 0, 255, 255))
        << "a transparent decal restores nothing";
}

TEST_F(DecalPainterTest, PaintBleedsPastIslandBorders) {
    Node* t = Target(Plates());
    StartWith(Color32(0, 0, 0, 0));
    DecalOptions o;
    o.size = 1.f / DecalPainter::HALF_SIZE_FACTOR;
    ASSERT_TRUE(painter().Paint(t, spot, facingBack, *Solid(4, 4, Color32(255, 255, 0, 255)), o));
    auto rt = Painted();
    // The near plate's island is u 0..0.2, v 0..0.4 (x < 12.8, y < 25.6 in texels): the texels just
    // past its right and top borders carry the border's paint, further out nothing.
    const int edgeX = int(0.2f * TEX), edgeY = int(0.4f * TEX);
    for (int k = 0; k < TexelMap::BLEED_TEXELS; ++k) {
        EXPECT_EQ(rt->GetPixel32(edgeX + k, 5).a, 255) << "right of the island +" << k;
        EXPECT_EQ(rt->GetPixel32(5, edgeY + k).a, 255) << "above the island +" << k;
    }
    // Bleed counted from texel 12 ends at 12 + BLEED_TEXELS; looking two texels further leaves one
    // of slack.
    EXPECT_EQ(rt->GetPixel32(edgeX + TexelMap::BLEED_TEXELS + 2, 5).a, 0);
}

TEST_F(DecalPainterTest, NegativeSizeMirrorsAndAngleTurns) {
    // One plate facing +z, x and y in -1..1, the whole texture its island.
    Builder b;
    // Here u = (x + 1) / 2, so a quarter of the texture is about world x = -0.5 and three quarters
    // about +0.5.
    b.Quad({-1.f, -1.f, 0.f}, {2.f, 0.f, 0.f}, {0.f, 2.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
    Node* t = Target(b.Done());
    // Left half red, right half blue.
    auto decal = Texture2D::Create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            decal->SetPixel32(x, y, x < 4 ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255));
    const int left = TEX / 4, right = TEX * 3 / 4, mid = TEX / 2, top = TEX * 3 / 4;
    struct Case {
        const char* name;
        float size, angle;
        int x, y;  // a texel and the colour it must get
        Color32 expect;
    };
    const Color32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    // The viewer looks along -z and so has world +x on the left. That is why the decal's red left
    // half lands on the right side of the texture when nothing is mirrored, and on the left with a
    // negative size.
    for (const Case& c : {Case{"plain, world -x", 1.f, 0.f, left, mid, blue},
                          Case{"plain, world +x", 1.f, 0.f, right, mid, red},
                          Case{"mirrored", -1.f, 0.f, left, mid, red},
                          Case{"turned 90: the left half below", 1.f, 90.f, mid, TEX / 4, red},
                          Case{"turned 90: the right half above", 1.f, 90.f, mid, top, blue}}) {
        // Puts a fresh clear texture in place for each case; otherwise the strokes would pile up
        // and an earlier colour could satisfy a later check.
        StartWith(Color32(0, 0, 0, 0));
        DecalOptions o;
        o.size = c.size / DecalPainter::HALF_SIZE_FACTOR;
        o.angle = c.angle;
        ASSERT_TRUE(painter().Paint(t, spot, facingBack, *decal, o)) << c.name;
        EXPECT_EQ(Painted()->GetPixel32(c.x, c.y), c.expect) << c.name;
    }
}

TEST_F(DecalPainterTest, ColourTintsAndAlphaZeroChangesNothing) {
    Node* t = Target(Plates());
    DecalOptions o;
    o.size = 1.f / DecalPainter::HALF_SIZE_FACTOR;
    // A stroke with no strength is still a valid call: it succeeds, but it must not count any
    // texel as changed.
    o.alpha = 0.f;
    ASSERT_TRUE(painter().Paint(t, spot, facingBack, *Solid(4, 4, Color32(255, 255, 255, 255)), o));
    auto rt = Painted();
    ASSERT_TRUE(rt) << "even a stroke of no strength makes the painted copy";
    // The property held no texture whose size could be taken over, so the default applies.
    EXPECT_EQ(rt->width(), DecalPainter::DEFAULT_TEXTURE_SIZE);
    EXPECT_EQ(painter().last().texelsChanged, 0u);
    o.alpha = 1.f;
    o.color = Color(1.f, 0.5f, 0.f, 1.f);
    ASSERT_TRUE(painter().Paint(t, spot, facingBack, *Solid(4, 4, Color32(255, 255, 255, 255)), o));
    // Scales by the real size, since At assumes a width of 64. The texture fetched after the first
    // stroke is still the one in use, so it shows the second stroke too.
    Color32 c = rt->GetPixel32(int(0.1f * rt->width()), int(0.2f * rt->height()));
    EXPECT_EQ(c.r, 255);
    // The white decal is multiplied by the colour: 255 * 0.5 = 127.5, rounded either way.
    EXPECT_NEAR(c.g, 128, 1);
    EXPECT_EQ(c.b, 0);
}

TEST_F(DecalPainterTest, SmallStampVisitsOnlyItsNeighbourhoodAndMarksItsRectangle) {
    Builder b;
    b.Quad({-1.f, -1.f, 0.f}, {2.f, 0.f, 0.f}, {0.f, 2.f, 0.f}, {0.f, 0.f}, {1.f, 1.f});
    Node* t = Target(b.Done());
    material->SetTexture("_AlbedoTex", Solid(256, 256, Color32(0, 0, 0, 0)));
    DecalOptions o;
    o.size = 0.1f / DecalPainter::HALF_SIZE_FACTOR;  // 0.2 wide of a 2-wide plate
    ASSERT_TRUE(
        painter().Paint(t, {0.5f, 0.5f, 5.f}, facingBack, *Solid(4, 4, Color32(9, 9, 9, 255)), o));
    const auto& s = painter().last();
    // The limit is 8192 of 65536 texels, while the stamp itself covers about 26 x 26 = 676. That
    // leaves room for the way texels are looked up but not for a full scan.
    EXPECT_LT(s.texelsVisited, size_t(256 * 256 / 8)) << "never the whole texture";
    EXPECT_GT(s.texelsChanged, 0u);
    // Painted x in 0.4..0.6 maps to u = 0.7..0.8 -> texels 179..205 (mirrored along -z: -x).
    auto rt = Painted();
    RectInt r = s.changed;
    // 0.7 * 256 = 179.2 and 0.8 * 256 = 204.8, so the rectangle is about 26 wide. The slack of 2
    // covers rounding at both edges.
    EXPECT_NEAR(r.x, 179, 2);
    EXPECT_NEAR(r.width, 26, 2);
    EXPECT_NEAR(r.y, 179, 2);
    // A reader that is already at the current version has nothing left to fetch.
    EXPECT_EQ(rt->ChangedSince(rt->version()), RectInt{});
}

TEST_F(DecalPainterTest, RenderTextureReportsOnlyCommittedRectangles) {
    auto rt = RenderTexture::Create(32, 32);
    // The version stands for the state a reader has already copied; ChangedSince then answers with
    // one rectangle around all that was committed later.
    uint64_t synced = rt->version();
    rt->EditPixels()[0] = Color32(1, 2, 3, 4);
    rt->CommitRegion({0, 0, 1, 1});
    rt->EditPixels()[5 * 32 + 7] = Color32(1, 2, 3, 4);
    rt->CommitRegion({7, 5, 2, 2});
    // The box around (0,0) to (1,1) and (7,5) to (9,7). It takes in untouched texels between the
    // two, which costs a reader some copying but loses no change.
    EXPECT_EQ(rt->ChangedSince(synced), (RectInt{0, 0, 9, 7})) << "synced before the first commit";
    synced = rt->version();
    rt->CommitRegion({3, 3, 4, 4});
    rt->CommitRegion({10, 1, 2, 2});
    // x runs from 3 to 12 and y from 1 to 7, so neither commit alone gives the corner: x comes
    // from the first and y from the second.
    EXPECT_EQ(rt->ChangedSince(synced), (RectInt{3, 1, 9, 6}));
    synced = rt->version();
    rt->SetPixel32(30, 30, Color32(1, 1, 1, 1));  // an unmarked write: everything
    // The small commit afterwards must not narrow the answer, as the write before it could have
    // been anywhere.
    rt->CommitRegion({0, 0, 1, 1});
    EXPECT_EQ(rt->ChangedSince(synced), (RectInt{0, 0, 32, 32}));
}

TEST_F(DecalPainterTest, BadInputIsRefusedAndChangesNothing) {
    Node* t = Target(Plates());
    Node* bare = Node::Create("NoPaint");
    auto* r = bare->AddComponent<MeshRenderer>();
    r->mesh = Plates();
    r->SetSharedMaterial(Material::Create("Test/Plain", "Plain"));
    auto decal = Solid(4, 4, Color32(255, 0, 0, 255));
    auto empty = Texture2D::Create(0, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad call: `reason` is a piece of the error text that has to appear in the log. The raw
    // decal pointers stay valid because their owners above live until the end of the test.
    struct Case {
        const char* name;
        Node* target;
        Vec3 pos;
        Quat rot;
        const Texture2D* decal;
        float size;
        std::string property;
        const char* reason;
    };
    // Each row spoils one argument and keeps the others valid, so the logged reason can only come
    // from that one.
    const Case cases[] = {
        {"no target", nullptr, spot, facingBack, decal.get(), 1.f, "_AlbedoTex", "no target"},
        {"empty decal", t, spot, facingBack, empty.get(), 1.f, "_AlbedoTex", "has no pixels"},
        {"nan position", t, {nan, 0.f, 5.f}, facingBack, decal.get(), 1.f, "_AlbedoTex", "finite"},
        {"nan rotation", t, spot, Quat(nan, 0, 0, 0), decal.get(), 1.f, "_AlbedoTex", "finite"},
        {"infinite size", t, spot, facingBack, decal.get(), inf, "_AlbedoTex", "finite"},
        {"zero size", t, spot, facingBack, decal.get(), 0.f, "_AlbedoTex", "finite"},
        {"unknown property", t, spot, facingBack, decal.get(), 1.f, "_Nope", "texture _Nope"},
        {"no such property", bare, spot, facingBack, decal.get(), 1.f, "_AlbedoTex",
         "texture _AlbedoTex"},
    };
    for (const Case& c : cases) {
        // Without this an earlier case's message would do for a later one, as several share the
        // word "finite".
        log->Clear();
        DecalOptions o;
        o.size = c.size;
        o.textureName = c.property;
        EXPECT_FALSE(painter().Paint(c.target, c.pos, c.rot, *c.decal, o)) << c.name;
        EXPECT_FALSE(painter().Restore(c.target, c.pos, c.rot, *c.decal, o)) << c.name;
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.reason)) << c.name << ": " << log->Joined();
        // No texture was ever set, so the property must still be empty: a refused call must not
        // leave a painted copy behind.
        EXPECT_FALSE(material->GetTexture("_AlbedoTex")) << c.name;
        EXPECT_FALSE(r->sharedMaterial()->GetTexture("_AlbedoTex")) << c.name;
    }
}

// A stroke big enough to be split between threads paints exactly what one thread paints, in the
// wide vector lanes as in the narrow ones, and still leaves hidden and back-facing texels alone,
// for painting and for restoring (to a kept copy and to nothing). The picture varies everywhere
// and the pixels start part-covered, so the bilinear sample and the "over" blend both run.
TEST_F(DecalPainterTest, AStrokeSplitBetweenThreadsPaintsWhatOneThreadPaints) {
    constexpr int BIG = 512;
    auto map = painter().MapFor(Plates(), 0, BIG, BIG);
    ASSERT_TRUE(map);
    ASSERT_GT(map->size(), 4 * DecalPainter::SPLIT_TEXELS) << "enough texels for several jobs";
    auto decal = Texture2D::Create(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            decal->SetPixel32(x, y,
                              Color32(uint8_t(x * 16), uint8_t(y * 16), 90, uint8_t(128 + x * 8)));
    std::vector<Color32> kept(size_t(BIG) * BIG, Color32(5, 6, 7, 255));
    struct Setup {
        int threads;
        bool wide;
    };
    const Setup setups[] = {{0, false}, {3, false}, {0, true}, {3, true}};
    for (int mode = 0; mode < 3; ++mode) {
        const bool restore = mode > 0;
        const Color32* keptPixels = mode == 2 ? nullptr : kept.data();
        std::vector<Color32> results[4];
        DecalPainter::Stats stats[4];
        for (int k = 0; k < 4; ++k) {
            DecalPainter p;
            p.SetHelperThreads(setups[k].threads);
            p.UseWideLanes(setups[k].wide);
            auto& px = results[k];
            px.assign(size_t(BIG) * BIG, Color32(40, 40, 40, 200));
            DecalPainter::Stamp s;
            s.position = spot;
            s.rotation = facingBack;
            s.decal = decal.get();
            s.options.size = 1.f / DecalPainter::HALF_SIZE_FACTOR;
            s.options.angle = 30.f;
            s.options.alpha = 0.8f;
            s.restore = restore;
            p.Run(*map, s, px.data(), keptPixels, stats[k]);
        }
        EXPECT_GT(stats[0].texelsChanged, 10000u) << mode;
        EXPECT_GT(stats[1].jobs, 1) << mode << ": split between threads";
        EXPECT_GT(stats[3].jobs, 1) << mode << ": split between threads";
        for (int k = 1; k < 4; ++k) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", threads "
                                              << setups[k].threads << ", wide " << setups[k].wide);
            EXPECT_EQ(stats[0].texelsChanged, stats[k].texelsChanged);
            EXPECT_EQ(stats[0].texelsVisited, stats[k].texelsVisited);
            EXPECT_EQ(stats[0].changed, stats[k].changed);
            EXPECT_TRUE(results[0] == results[k]);
        }
        // The plate facing away (island u 0.1..0.9, v 0.6..0.95) and the far plate's hidden half
        // keep their colour.
        for (int y = int(0.6f * BIG) + 2; y < int(0.95f * BIG) - 2; ++y)
            for (int x = int(0.1f * BIG) + 2; x < int(0.9f * BIG) - 2; ++x)
                ASSERT_EQ(results[1][size_t(y) * BIG + x], Color32(40, 40, 40, 200))
                    << x << "," << y;
        EXPECT_EQ(results[1][size_t(0.2f * BIG) * BIG + size_t(0.85f * BIG)],
                  Color32(40, 40, 40, 200));
    }
}

// Pictures one texel wide or tall are sampled like any other (the sampler reads texels in pairs
// along a row), and the right column of a picture reaches its edge of the footprint.
TEST_F(DecalPainterTest, NarrowPicturesAndTheLastColumnAreSampled) {
    auto map = painter().MapFor(Plates(), 0, TEX, TEX);
    ASSERT_TRUE(map);
    struct Case {
        const char* name;
        int w, h;
    };
    for (const Case& c : {Case{"one wide", 1, 7}, Case{"one tall", 5, 1}, Case{"one texel", 1, 1},
                          Case{"two wide", 2, 3}}) {
        // First column red, the rest blue: a one-wide picture is all red.
        auto decal = Texture2D::Create(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                decal->SetPixel32(x, y, x == 0 ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255));
        std::vector<Color32> px(size_t(TEX) * TEX, Color32{});
        // The footprint exactly over the near plate's width (x 0..0.5, uv x 0..0.2).
        DecalPainter::Stamp s;
        s.position = {0.25f, 0.f, 5.f};
        s.rotation = facingBack;
        s.decal = decal.get();
        s.options.size = 0.25f / DecalPainter::HALF_SIZE_FACTOR;
        DecalPainter::Stats st;
        painter().Run(*map, s, px.data(), nullptr, st);
        EXPECT_GT(st.texelsChanged, 0u) << c.name;
        const Color32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
        const Color32 a = px[At({0.01f, 0.2f})], b = px[At({0.19f, 0.2f})];
        if (c.w == 1) {
            EXPECT_EQ(a, red) << c.name;
            EXPECT_EQ(b, red) << c.name;
        } else {
            EXPECT_TRUE((a == red && b == blue) || (a == blue && b == red))
                << c.name << ": the first and last columns at the footprint's edges";
        }
    }
}

// A closed convex body (a ball of flat patches, each on its own UV island): nothing on it facing
// a stroke is hidden, so a stroke over the cells it crosses must paint exactly what one over
// every texel paints.
TEST_F(DecalPainterTest, StrokesOverTheCellsTheyCrossPaintWhatAPassOverEveryTexelPaints) {
    Builder b;
    constexpr int LAT = 10, LON = 20;
    for (int i = 0; i < LAT; ++i)
        for (int j = 0; j < LON; ++j) {
            auto on = [](float t, float p) {
                return Vec3(std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p));
            };
            const float t0 = 3.14159f * (float(i) + 0.1f) / LAT, t1 = 3.14159f * (i + 0.9f) / LAT;
            const float p0 = 6.28318f * float(j) / LON, p1 = 6.28318f * (j + 0.9f) / LON;
            const Vec3 o = on(t0, p0);
            Vec3 a = on(t0, p1) - o, c = on(t1, p0) - o;
            if (glm::dot(glm::cross(a, c), o) < 0.f) std::swap(a, c);
            const Vec2 uv0(float(j) / LON, float(i) / LAT);
            b.Quad(o, a, c, uv0 + Vec2(0.005f), uv0 + Vec2(1.f / LON, 1.f / LAT) - Vec2(0.005f));
        }
    auto map = painter().MapFor(b.Done(), 0, 256, 256);
    ASSERT_TRUE(map);
    const TexelMap everything = map->OneCell();

    auto decal = Texture2D::Create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            decal->SetPixel32(x, y,
                              Color32(uint8_t(x * 30), uint8_t(y * 30), 7, uint8_t(60 + x * 25)));
    struct Pose {
        const char* name;
        Vec3 position;
        Vec3 euler;
        float size;
    };
    const Pose poses[] = {
        {"head on, small", {0.f, 0.2f, 5.f}, {0.f, 180.f, 0.f}, 0.4f},
        {"from above, large", {0.f, 5.f, 0.f}, {90.f, 0.f, 0.f}, 4.f},
        {"oblique", {3.f, 2.f, 3.f}, {30.f, 225.f, 0.f}, 1.5f},
        {"off the edge, grazing", {0.95f, 0.f, 5.f}, {0.f, 180.f, 0.f}, 0.5f},
    };
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        DecalPainter p;
        p.SetHelperThreads(0);
        DecalPainter::Stamp s;
        s.position = pose.position;
        s.rotation = QuatFromEuler(pose.euler);
        s.decal = decal.get();
        s.options.size = pose.size;
        s.options.angle = 20.f;
        std::vector<Color32> culled(256 * 256, Color32(1, 2, 3, 90)), full = culled;
        DecalPainter::Stats a, c;
        p.Run(*map, s, culled.data(), nullptr, c);
        p.Run(everything, s, full.data(), nullptr, a);
        EXPECT_GT(a.texelsChanged, 20u);
        EXPECT_EQ(c.texelsChanged, a.texelsChanged);
        EXPECT_LT(c.texelsVisited, a.texelsVisited);
        EXPECT_TRUE(culled == full);
    }
}

// A closed cube of the given half size about the origin, its six faces on UV islands side by side
// along row v0..v1.
void Cube(Builder& b, float h, float v0, float v1) {
    const Vec3 X(2.f * h, 0.f, 0.f), Y(0.f, 2.f * h, 0.f), Z(0.f, 0.f, 2.f * h);
    struct Face {
        Vec3 o, a, c;  // corner and edges, a x c pointing out
    };
    const Face faces[] = {{{-h, h, -h}, Z, X},  {{-h, -h, -h}, X, Z}, {{h, -h, -h}, Y, Z},
                          {{-h, -h, -h}, Z, Y}, {{-h, -h, h}, X, Y},  {{-h, -h, -h}, Y, X}};
    for (int k = 0; k < 6; ++k) {
        const Vec2 uv0(float(k) / 6.f + 0.01f, v0 + 0.01f);
        b.Quad(faces[k].o, faces[k].a, faces[k].c, uv0,
               uv0 + Vec2(1.f / 6.f - 0.02f, v1 - v0 - 0.02f));
    }
}

// A cube inside a cube: the inner one faces every stroke from outside but lies wholly behind
// the outer one. Its cells are left out of the visit, and the stroke still paints exactly what
// a pass over every texel (one cell, so nothing left out) paints.
TEST_F(DecalPainterTest, CellsWhollyBehindANearerSurfaceAreNotVisited) {
    Builder both, outerOnly;
    Cube(both, 1.f, 0.f, 0.5f);
    Cube(both, 0.8f, 0.5f, 1.f);
    Cube(outerOnly, 1.f, 0.f, 0.5f);
    constexpr int SIZE = 256;
    auto map = painter().MapFor(both.Done(), 0, SIZE, SIZE);
    auto outerMap = painter().MapFor(outerOnly.Done(), 0, SIZE, SIZE);
    ASSERT_TRUE(map && outerMap);
    const TexelMap everything = map->OneCell();
    auto decal = Solid(8, 8, Color32(200, 20, 20, 255));
    struct Pose {
        const char* name;
        Vec3 position;
        Vec3 euler;
    };
    const Pose poses[] = {{"from above", {0.f, 5.f, 0.f}, {90.f, 0.f, 0.f}},
                          {"from the side", {0.f, 0.f, 5.f}, {0.f, 180.f, 0.f}},
                          {"oblique", {3.f, 2.f, 3.f}, {30.f, 225.f, 0.f}}};
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        DecalPainter p;
        p.SetHelperThreads(0);
        DecalPainter::Stamp s;
        s.position = pose.position;
        s.rotation = QuatFromEuler(pose.euler);
        s.decal = decal.get();
        s.options.size = 3.f;  // over a whole face
        const Color32 start(1, 2, 3, 90);
        std::vector<Color32> culled(SIZE * SIZE, start), full = culled, outer = culled;
        DecalPainter::Stats c, a, o;
        p.Run(*map, s, culled.data(), nullptr, c);
        p.Run(everything, s, full.data(), nullptr, a);
        p.Run(*outerMap, s, outer.data(), nullptr, o);
        EXPECT_GT(c.texelsChanged, 1000u);
        EXPECT_EQ(c.texelsChanged, a.texelsChanged);
        EXPECT_TRUE(culled == full);
        for (int y = SIZE / 2; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                ASSERT_EQ(culled[size_t(y) * SIZE + x], start) << "inner cube " << x << "," << y;
        // Visiting the inner cube's faces towards the stroke would make the visit 2.5 to 3.4
        // times the outer cube's alone; only the inner cube's edges, where a cell's normals
        // spread too wide to judge, are visited.
        EXPECT_LE(c.texelsVisited, 2 * o.texelsVisited) << "the inner cube's cells are left out";
    }
}

TEST(WorkerPool, EveryIndexRunsOnceInEveryCall) {
    for (int threads : {0, 1, 4}) {
        WorkerPool pool(threads);
        for (int count : {1, 2, 7, 100}) {
            // Many calls in a row: a helper that wakes late must never take the next call's work.
            for (int round = 0; round < 50; ++round) {
                std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
                pool.Run(count, [&](int i) { hits[size_t(i)].fetch_add(1); });
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(hits[size_t(i)].load(), 1)
                        << threads << " threads, " << count << " jobs, index " << i;
            }
        }
    }
}

TEST_F(DecalPainterTest, TexelMapIsKeptUntilTheMeshChanges) {
    auto mesh = Plates();
    auto first = painter().MapFor(mesh, 0, TEX, TEX);
    ASSERT_TRUE(first);
    EXPECT_EQ(painter().MapFor(mesh, 0, TEX, TEX), first);
    // The texture size belongs to what identifies a map, since the same mesh covers other texels
    // at another size.
    EXPECT_NE(painter().MapFor(mesh, 0, TEX * 2, TEX * 2), first);
    mesh->vertices[0].z += 0.1f;
    // The line above writes straight into the vertex list, so this call is what tells the painter
    // that its kept map is out of date.
    mesh->MarkChanged();
    auto again = painter().MapFor(mesh, 0, TEX, TEX);
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    // Texel centres inside the three islands: 13 x 26, 26 x 26 and 52 x 23 of 64 x 64.
    EXPECT_EQ(again->coveredCount, size_t(13 * 26 + 26 * 26 + 52 * 23));
}

}  // namespace
}  // namespace vorn
