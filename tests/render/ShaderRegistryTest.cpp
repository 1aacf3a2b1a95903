/*
 * Checks the shader registry through its public calls: which of two definitions under one name
 * wins, which names are offered to materials, how many textures may keep a define, and what the
 * game's own shaders declare. Each test registers what it needs and reads it back by name. Nothing
 * here empties the registry between tests, so each test uses shader names of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "content/art/GameShaders.h"
#include "engine/render/ShaderRegistry.h"

namespace vorn {
namespace {

// The smallest definition these tests need. Only name, queue and forMaterials vary; the fragment
// text just fills the field, since no test here compiles it.
ShaderDefinition Named(const std::string& name, int queue, bool forMaterials = true) {
    ShaderDefinition d;
    d.name = name;
    d.fragment = "void main() { o_Color = vec4(1.0); }";
    d.queue = queue;
    d.forMaterials = forMaterials;
    return d;
}

bool Listed(const std::string& name) {
    auto names = ShaderRegistry::MaterialShaderNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ShaderRegistry, AGamesShaderIsNotOverwrittenByAnEngineDefaultOfTheSameName) {
    ShaderRegistry::Register(Named("Test/Override", 2100));
    ShaderRegistry::RegisterDefault(Named("Test/Override", 3000));
    // The default comes second with 3000, yet 2100 must stay, so the outcome cannot rest on the
    // last call winning.
    EXPECT_EQ(ShaderRegistry::QueueOf("Test/Override"), 2100);
    // Registering again replaces, and tells compiled programs to go.
    uint64_t before = ShaderRegistry::version();
    ShaderRegistry::Register(Named("Test/Override", 2200));
    EXPECT_EQ(ShaderRegistry::QueueOf("Test/Override"), 2200);
    EXPECT_NE(ShaderRegistry::version(), before);
}

TEST(ShaderRegistry, PassesOfTheRendererAreNotOfferedToMaterials) {
    ShaderRegistry::Register(Named("Test/Pass", 0, false));
    ShaderRegistry::Register(Named("Test/Surface", 2000));
    EXPECT_FALSE(Listed("Test/Pass"));
    EXPECT_TRUE(Listed("Test/Surface"));
    // An unknown name still gets a queue, 2000, the same as the registered Test/Surface. Only
    // Find, with its null, tells the two apart.
    EXPECT_EQ(ShaderRegistry::QueueOf("Test/Never Registered"), 2000);
    EXPECT_EQ(ShaderRegistry::Find("Test/Never Registered"), nullptr);
}

TEST(ShaderRegistry, TooManySkippableTexturesKeepTheFirstOnesSkippable) {
    ShaderDefinition d = Named("Test/Textures", 2000);
    // Two more than the limit, each with a non-empty define. With a limit of N, indexes 0 to N-1
    // should keep theirs and the last two should lose them.
    for (int i = 0; i < ShaderDefinition::MAX_SKIPPABLE_TEXTURES + 2; ++i)
        d.textures.push_back(
            {"_Tex" + std::to_string(i), DefaultTexture::White, "NO_TEX" + std::to_string(i)});
    ShaderRegistry::Register(d);
    const ShaderDefinition* got = ShaderRegistry::Find("Test/Textures");
    ASSERT_NE(got, nullptr);
    int skippable = 0;
    for (auto& t : got->textures) skippable += t.unsetDefine.empty() ? 0 : 1;
    EXPECT_EQ(skippable, ShaderDefinition::MAX_SKIPPABLE_TEXTURES);
    EXPECT_FALSE(got->textures.front().unsetDefine.empty());
    EXPECT_TRUE(got->textures.back().unsetDefine.empty());
}

// The game's paint shaders declare the decal layer themselves; the engine knows no such name.
TEST(ShaderRegistry, GameShadersDeclareTheirOwnSkippableTextures) {
    art::GameShaders::Register();
    const ShaderDefinition* paint = ShaderRegistry::Find("Vorn/Mask Specular A");
    ASSERT_NE(paint, nullptr);
    auto decal =
        std::find_if(paint->textures.begin(), paint->textures.end(),
                     [](const ShaderTextureProperty& t) { return t.name == "_AlbedoTex"; });
    ASSERT_NE(decal, paint->textures.end());
    EXPECT_EQ(decal->fallback, DefaultTexture::Clear);
    EXPECT_FALSE(decal->unsetDefine.empty());
    EXPECT_NE(ShaderRegistry::Find("ColorMask/Lit"), nullptr);
}

}  // namespace
}  // namespace vorn
