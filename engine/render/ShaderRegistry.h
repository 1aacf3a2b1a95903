#pragma once
// The shaders materials can name: each one's program text, how it blends and culls, its draw
// queue and the defaults of the properties it declares. The engine registers its own (lit,
// unlit, glass, sky, ...) when the renderer starts; a game registers its own at start-up, before
// the first frame that draws with them. Registering a name again replaces it.
//
// The fragment text of a lit shader is compiled after the engine's lighting library, which
// gives it the interpolated surface (v_WorldPos, v_Normal, v_UV, v_Color), o_Color, and
//   Shade(albedo, n, v, specular, gloss)  sun, ambient, spot and point lights, shadow
//   SurfaceNormal(), ViewDir(), Ambient(n), Highlight(nh, shininess), SunShadow()
//   Reflection(r, gloss)  the scene's reflection of its surroundings in direction r
//   MainTex(sampler, uv)  a texture fetch that a program variant can leave out
//   ApplyFog(colour)
// Every uniform whose name starts with '_' is a material property: vec4/vec3 from colours,
// float from floats, sampler2D from textures. A property the material does not set takes the
// default declared here (white for undeclared colours, 0 for undeclared floats).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace vorn {

enum class BlendMode { Opaque, Alpha, Additive };
enum class CullMode { Back, Off };
enum class DefaultTexture { White, Black, Clear, Gray };

struct ShaderTextureProperty {
    std::string name;
    DefaultTexture fallback = DefaultTexture::White;
    // When set and the material has no texture for this property, the program is built with
    // this macro defined so it can leave the fetch out (a whole texture read per pixel on a
    // software renderer). At most MAX_SKIPPABLE_TEXTURES per shader.
    std::string unsetDefine;
};

struct ShaderDefinition {
    static constexpr int MAX_SKIPPABLE_TEXTURES = 4;

    std::string name;
    std::string fragment;
    std::string vertex;            // empty: the engine's mesh vertex stage
    bool instancedVertex = false;  // the own vertex stage handles INSTANCED (see the mesh stage)
    std::string defines;           // lines put before both stages, e.g. "#define METALLIC\n"
    int queue = 2000;  // < 2500 opaque, drawn front to back; >= 2500 blended, back to front
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool depthWrite = true;
    bool lit = true;           // compiled after the lighting library, and drawn in its variants
    bool forMaterials = true;  // false: one of the renderer's own passes
    // Its fragment stage lights through Shade() with the surface's own normal, so far surfaces
    // can be lit at the vertices instead (the engine's mesh vertex stage only).
    bool vertexLighting = false;
    std::vector<std::pair<std::string, Vec4>> defaults;  // colours (rgba) and floats (x)
    std::vector<ShaderTextureProperty> textures;
};

class ShaderRegistry {
public:
    static void Register(ShaderDefinition definition);
    // Registers only when the name is not taken (the engine's defaults yield to a game's own).
    static void RegisterDefault(ShaderDefinition definition);
    // Null for a name nobody registered. Valid until that name is registered again.
    static const ShaderDefinition* Find(std::string_view name);
    // The draw queue of a shader without compiling it (unknown names: 2000).
    static int QueueOf(std::string_view name);
    static std::vector<std::string> MaterialShaderNames();
    // Changes whenever a definition is added or replaced, so compiled programs can be dropped.
    static uint64_t version();
};

}  // namespace vorn
