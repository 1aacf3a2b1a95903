/*
 * Checks the data objects that rendering works from: textures and their version numbers, render
 * targets, materials, meshes, sprites and the renderer's material slots. A version number has to
 * change with each pixel write and stay put on reads, so that a holder of a copy can tell when it
 * is stale. Invalid sizes, counts and indices must be refused without changing the object. The
 * renderer tests cover who owns a material: shared ones are seen by all their users, while asking
 * for an own one replaces the slot with a copy.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Node.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

TEST(Texture2D, EveryPixelChangeGivesANewVersion) {
    Texture2D t(4, 4);
    // The set remembers each version so far, and insert reports false for a repeat, so a return to
    // any earlier version fails, not just an unchanged one.
    std::set<uint64_t> seen{t.version()};
    t.SetPixel32(1, 1, Color32(1, 1, 1, 1));
    EXPECT_TRUE(seen.insert(t.version()).second);
    t.Fill(Color32(2, 2, 2, 2));
    EXPECT_TRUE(seen.insert(t.version()).second);
    std::vector<Color32> px(16, Color32(3, 3, 3, 3));
    EXPECT_TRUE(t.SetPixels32(px));
    EXPECT_TRUE(seen.insert(t.version()).second);
    // The version moves when writable access is handed out, since the texture cannot see the
    // writes made through it.
    t.MutablePixels()[0] = Color32(4, 4, 4, 4);
    EXPECT_TRUE(seen.insert(t.version()).second);
    t.Apply();
    EXPECT_TRUE(seen.insert(t.version()).second);
    uint64_t before = t.version();
    (void)t.GetPixel32(0, 0);
    (void)t.GetPixels32();
    EXPECT_EQ(t.version(), before);
}

TEST(Texture2D, CopiesAndNewTexturesNeverShareAVersion) {
    Texture2D a(2, 2);
    // A copy has equal pixels but needs its own version, because the two can change separately
    // afterwards.
    Texture2D b(a);
    Texture2D c(2, 2);
    EXPECT_NE(a.version(), b.version());
    EXPECT_NE(a.version(), c.version());
    EXPECT_NE(b.version(), c.version());
}

TEST(Texture2D, WrongPixelCountAndOutOfRangeWritesChangeNothing) {
    Texture2D t(2, 2);
    uint64_t v = t.version();
    std::vector<Color32> three(3);
    // A 2 x 2 texture needs 4 pixels; 3 are refused as a whole, with no partial write.
    EXPECT_FALSE(t.SetPixels32(three));
    t.SetPixel32(2, 0, Color32(9, 9, 9, 9));
    t.SetPixel32(-1, 0, Color32(9, 9, 9, 9));
    EXPECT_EQ(t.version(), v);
    // Reading outside the texture gives a default colour.
    EXPECT_EQ(t.GetPixel32(5, 5), Color32());
}

TEST(Texture2D, OversizedRequestsMakeAnEmptyTexture) {
    Texture2D t(Texture::MAX_SIZE + 1, 4);
    EXPECT_EQ(t.width(), 0);
    EXPECT_EQ(t.height(), 0);
    EXPECT_TRUE(t.GetPixels32().empty());
}

TEST(Texture2D, MipCountFollowsTheLargerSide) {
    // The larger side counts: 1024 is 2 to the power of 10, and halving it down to 1 gives 10 + 1
    // = 11 levels.
    EXPECT_EQ(Texture2D(1024, 256, TextureFormat::RGBA32, true).mipmapCount(), 11);
    EXPECT_EQ(Texture2D(1024, 256, TextureFormat::RGBA32, false).mipmapCount(), 1);
}

TEST(RenderTexture, ReadPixelsCopiesTheActiveTargetIntoATexture) {
    auto rt = RenderTexture::Create(4, 3);
    rt->SetPixel32(0, 0, Color32(10, 20, 30, 40));
    rt->SetPixel32(3, 2, Color32(50, 60, 70, 80));
    Texture2D t(4, 3);
    // The active target is static and could be left over from other code, so it is cleared before
    // checking that a read without one fails.
    RenderTexture::active = nullptr;
    EXPECT_FALSE(t.ReadPixels({0, 0, 4, 3}, 0, 0));
    RenderTexture::active = rt;
    ASSERT_TRUE(t.ReadPixels({0, 0, 4, 3}, 0, 0));
    RenderTexture::active = nullptr;
    EXPECT_EQ(t.GetPixel32(0, 0), Color32(10, 20, 30, 40));
    EXPECT_EQ(t.GetPixel32(3, 2), Color32(50, 60, 70, 80));
}

TEST(RenderTexture, ReadbackHookRunsBeforeEveryRead) {
    auto rt = RenderTexture::Create(2, 2);
    int calls = 0;
    // The hook gets the target before its pixels are returned, so what it writes is what the
    // caller sees. A count of 1 also shows that MutablePixels inside the hook does not call it
    // again.
    RenderTexture::readbackHook = [&](RenderTexture& r) {
        ++calls;
        r.MutablePixels()[0] = Color32(7, 7, 7, 7);
    };
    EXPECT_EQ(rt->GetPixel32(0, 0), Color32(7, 7, 7, 7));
    // The hook is static and refers to a local counter, so it must be cleared before this test
    // ends.
    RenderTexture::readbackHook = nullptr;
    EXPECT_EQ(calls, 1);
}

TEST(Material, StartsWhiteAndReadsMissingPropertiesAsEmpty) {
    Material m("Vorn/Lit");
    EXPECT_EQ(m.color(), Color::White());
    EXPECT_EQ(m.GetColor("_Nothing"), Color::Clear());
    EXPECT_EQ(m.GetFloat("_Nothing"), 0.f);
    EXPECT_EQ(m.GetTexture("_Nothing"), nullptr);
    EXPECT_FALSE(m.HasProperty("_Nothing"));
}

TEST(Material, CopyPropertiesTakesEveryValueAndKeepsShaderAndExtras) {
    auto tex = Texture2D::Create(1, 1);
    Material from("ColorMask/Lit", "from");
    from.SetColor("_RedColor", Color(1, 0, 0, 1));
    from.SetFloat("_Gloss", 0.7f);
    from.SetMainTexture(tex);
    from.renderQueue = 3000;
    Material to("Vorn/Glass", "to");
    // This property does not exist in the source; it has to survive, which shows that copying
    // merges values and does not clear the target first.
    to.SetFloat("_Only", 2.f);
    to.CopyPropertiesFromMaterial(from);
    EXPECT_EQ(to.shader, "Vorn/Glass");
    EXPECT_EQ(to.name, "to");
    EXPECT_EQ(to.GetColor("_RedColor"), Color(1, 0, 0, 1));
    EXPECT_EQ(to.GetFloat("_Gloss"), 0.7f);
    EXPECT_EQ(to.mainTexture(), tex);
    EXPECT_EQ(to.renderQueue, 3000);
    EXPECT_EQ(to.GetFloat("_Only"), 2.f);
}

TEST(Mesh, RefusesIndicesOutsideTheVertices) {
    auto m = Mesh::Create();
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Three vertices allow indices 0 to 2, so 3 is one past the end.
    std::vector<uint32_t> bad{0, 1, 3};
    EXPECT_FALSE(m->SetTriangles(bad));
    std::vector<uint32_t> good{0, 1, 2};
    // Filling submesh 1 of an empty mesh also makes submesh 0, hence a count of 2.
    EXPECT_TRUE(m->SetTriangles(good, 1));
    EXPECT_EQ(m->subMeshCount(), 2);
    m->RecalculateNormals();
    // The edges run along +X and +Y, and their cross product points along +Z, so this winding
    // gives a normal of z = 1.
    EXPECT_NEAR(m->normals[0].z, 1.f, 1e-6f);
    EXPECT_TRUE(m->IsValid());
}

TEST(Sprite, RectIsClippedToItsTexture) {
    auto t = Texture2D::Create(64, 32);
    auto s = Sprite::Create(t, Rect{48, 16, 32, 32}, {0.f, 1.f});
    // 48 + 32 = 80 passes the width of 64, leaving 16; 16 + 32 = 48 passes the height of 32,
    // leaving 16. The left edge in texture coordinates is 48 / 64 = 0.75.
    EXPECT_EQ(s->rect, (Rect{48, 16, 16, 16}));
    EXPECT_EQ(s->pivot, Vec2(0.f, 1.f));
    EXPECT_FLOAT_EQ(s->uvRect().x, 0.75f);
}

class MeshRendererTest : public testing::EngineFixture {};

TEST_F(MeshRendererTest, SharedMaterialChangesShowOnEveryRendererThatUsesIt) {
    auto shared = Material::Create("Vorn/Lit");
    auto* a = Node::Create("a")->AddComponent<MeshRenderer>();
    auto* b = Node::Create("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    a->sharedMaterial()->SetColor(Color(1, 0, 0, 1));
    EXPECT_EQ(b->sharedMaterial()->color(), Color(1, 0, 0, 1));
}

TEST_F(MeshRendererTest, OwnMaterialIsACopyMadeOnceOnFirstUse) {
    auto shared = Material::Create("Vorn/Lit", "paint");
    auto* a = Node::Create("a")->AddComponent<MeshRenderer>();
    auto* b = Node::Create("b")->AddComponent<MeshRenderer>();
    // The same material sits in both slots, so copying for slot 1 must be done by slot, not by
    // finding the material.
    a->SetSharedMaterials({shared, shared});
    b->SetSharedMaterial(shared);
    auto own = a->GetMaterial(1);
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->name, "paint (Instance)");
    EXPECT_EQ(a->GetMaterial(1), own);           // made once
    EXPECT_EQ(a->GetSharedMaterial(1), own);     // the slot now holds the copy
    EXPECT_EQ(a->GetSharedMaterial(0), shared);  // other slots untouched
    own->SetColor(Color(0, 1, 0, 1));
    EXPECT_EQ(shared->color(), Color::White());
    EXPECT_EQ(b->sharedMaterial()->color(), Color::White());
    a->SetSharedMaterial(1, shared);  // assigning drops ownership
    // With ownership dropped, the next request makes a new copy and leaves the shared material
    // unchanged.
    EXPECT_NE(a->GetMaterial(1), shared);
}

TEST_F(MeshRendererTest, ClonesShareMaterialsButOwnNone) {
    auto tmpl = Node::CreateTemplate("car");
    auto* r = tmpl->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create("Vorn/Lit"));
    // Asked for before cloning, so the template's slot already holds its own copy, and that copy
    // is what the clone receives as a shared material.
    auto own = r->material();
    Node* clone = Node::Instantiate(*tmpl);
    auto* cr = clone->GetComponent<MeshRenderer>();
    EXPECT_EQ(cr->sharedMaterial(), own);
    EXPECT_NE(cr->material(), own);  // the clone makes its own copy
    // The clone's copy goes into the clone's slot and leaves the template's as it was.
    EXPECT_EQ(r->sharedMaterial(), own);
}

}  // namespace
}  // namespace vorn
