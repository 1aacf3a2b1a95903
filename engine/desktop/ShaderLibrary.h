#pragma once
// Compiled GLSL programs for the shaders in ShaderRegistry, looked up by a material's shader
// name. Unknown names draw with Vorn/Lit; the first use of each such name logs a warning.
//
// Each shader is compiled on first use, once per variant it is drawn with: with or without the
// sun's shadow, with a fixed number of spot and point lights, the scene's fog
// formula, and without the fetches of declared textures the material leaves unset. The software
// renderer cannot skip work behind a branch on a uniform, so what a draw does not need is left
// out of its program altogether.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/render/ShaderRegistry.h"

namespace vorn {

class Material;

struct ShaderUniform {
    std::string name;
    GLint location = -1;
    GLenum type = 0;
    Vec4 defaultValue{0.f};
    DefaultTexture defaultTexture = DefaultTexture::White;
    int unit = -1;  // samplers
};

// Variant bits.
enum ShaderVariant : unsigned {
    VARIANT_NONE = 0,
    VARIANT_SHADOWS = 1,       // the sun's shadow (soft or hard is the map's filter)
    VARIANT_LOCAL_LIGHTS = 4,  // spot and point lights
    // Fog mode as a two-bit field: the software renderer runs every side of a branch, so each
    // program carries only the fog formula the scene uses.
    VARIANT_FOG_LINEAR = 8,
    VARIANT_FOG_EXP = 16,
    VARIANT_FOG_EXP2 = 24,
    VARIANT_FOG_MASK = 24,
    // With VARIANT_LOCAL_LIGHTS: how many lights less one. A fixed count lets the loop unroll
    // with constant array indices; a counted loop costs the software renderer a gather per light.
    VARIANT_LIGHT_COUNT_SHIFT = 5,
    VARIANT_LIGHT_COUNT_MASK = 3u << 5,
    // One bit per texture property the shader declares as skippable (in declaration order):
    // the material sets no texture there, so the program leaves that fetch out.
    VARIANT_UNSET_TEXTURE_SHIFT = 7,
    VARIANT_UNSET_TEXTURE_MASK = ((1u << ShaderDefinition::MAX_SKIPPABLE_TEXTURES) - 1) << 7,
    // Drawn instanced: the model matrix comes per instance (attributes 4-7), not as u_Model.
    // Only shaders on the engine's mesh vertex stage have this variant.
    VARIANT_INSTANCED = 1u << 11,
    // Lit at the vertices (sun, ambient, lamps, fog); only the shadow lookup is per pixel. For
    // shaders that declare vertexLighting.
    VARIANT_VERTEX_LIT = 1u << 12,
};

struct ShaderProgram {
    std::string name;
    unsigned variant = VARIANT_NONE;
    GLuint id = 0;
    int queue = 2000;  // < 2500 opaque, drawn front to back; >= 2500 blended, back to front
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool depthWrite = true;
    bool lit = true;
    bool instancing = false;                      // has an instanced variant
    std::vector<ShaderUniform> materialUniforms;  // names starting with '_'
    // Engine uniforms by name ("u_..."), and the ones set on every draw.
    GLint Uniform(std::string_view uniformName) const;
    GLint modelLoc = -1, normalLoc = -1;
    GLint lightPosLoc = -1, lightDirLoc = -1, lightColorLoc = -1;
    // Frame-wide values were last set for this camera pass; the last material set, so a run
    // of draws with one material sets its properties once.
    mutable uint64_t passStamp = 0;
    mutable const Material* lastMaterial = nullptr;
    mutable uint64_t lastMaterialVersion = 0;

    std::unordered_map<std::string, GLint> engineUniforms;
};

// One registered shader name as the library knows it, with its compiled variants.
struct ShaderEntry {
    std::string name;
    const ShaderDefinition* definition = nullptr;  // null: not registered (draws the fallback)
    std::vector<std::string> skippableTextures;    // in variant bit order
    int queue = 2000;
    std::unordered_map<unsigned, std::unique_ptr<ShaderProgram>> programs;
    std::unordered_set<unsigned> failed;
    bool warned = false;
};

class ShaderLibrary {
public:
    static constexpr const char* FALLBACK = "Vorn/Lit";

    ShaderLibrary() = default;
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;

    // Registers the engine's shaders and compiles the programs every frame needs (interface,
    // shadow caster, sky); false (and a logged compiler message) when one fails.
    bool Build();
    void Release();

    // The entry for a shader name (made on first use; unknown names get one that draws the
    // fallback). Entries live until the registry changes, which bumps generation().
    ShaderEntry& Entry(std::string_view shaderName);
    // The variant bits for the declared textures a material leaves unset.
    static unsigned UnsetTextureBits(const ShaderEntry& entry, const Material& material);
    // The program for an entry and variant, or Vorn/Lit with a one-time warning when the
    // shader is unknown or does not compile. Variant bits a shader has no use for are ignored.
    const ShaderProgram& Get(ShaderEntry& entry, unsigned variant = VARIANT_NONE);
    const ShaderProgram& Get(std::string_view shaderName, unsigned variant = VARIANT_NONE) {
        return Get(Entry(shaderName), variant);
    }
    // Internal programs: "Vorn/ShadowCaster", "Vorn/Interface", "Vorn/Sky", "Vorn/Projector";
    // null when the name is unknown or does not compile.
    const ShaderProgram* Find(std::string_view shaderName, unsigned variant = VARIANT_NONE);
    // Programs compiled so far.
    size_t programCount() const;
    // Drops every program and entry when shaders were registered since they were made; the
    // renderer calls it between frames. generation() changes whenever that happens.
    void Refresh();
    uint64_t generation() const { return gen; }

private:
    const ShaderProgram* Compile(ShaderEntry& entry, unsigned variant);

    std::unordered_map<std::string, std::unique_ptr<ShaderEntry>> entries;
    uint64_t registryVersion = 0;
    uint64_t gen = 1;
};

}  // namespace vorn
