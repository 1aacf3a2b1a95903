#pragma once
// The game's GLSL programs, looked up by a material's shader name.
//
// Material properties reach a program by name: every uniform whose name starts with '_' is a
// material property (vec4/vec3 from colours, float from floats, sampler2D from textures). A
// property the material does not set takes the shader's default below (0 / white otherwise).
//
//   Vorn/Lit               _Color, _MainTex, _Glossiness (0.2), _SpecColor (0.25 grey),
//                          _EmissionColor (black)
//   Vorn/Unlit             _Color, _MainTex
//   Vorn/Transparent       lit, blended: _Color (alpha), _MainTex, _Glossiness (0.2)
//   Vorn/Glass             blended: _Color (tint and opacity, default 0.25 alpha), _Glossiness
//                          (0.9), _ReflectColor (sky tint of the reflection)
//   Vorn/Emissive          lit plus glow: _Color, _MainTex, _GlowColor (black), _EmissionColor
//                          (black), _EmissionMap (white)
//   Vorn/Sprite            unlit, blended, both faces: _Color, _MainTex
//   Vorn/Sky               _SkyTint (zenith), _HorizonColor, _GroundColor, _SkyThickness (0.4),
//                          _Exposure (1), _SunSize (0.04)
//   Vorn/Water             blended: _color (water colour, blue), _Color, _MainTex, _WaveScale
//                          (0.35), _WaveSpeed (1), _Glossiness (0.85)
//   Vorn/Mask Specular A   car paint: _MainTex x _MaskColor (paint) x _Color, then the decal
//   (Custom/Mask Specular) _AlbedoTex (transparent by default) blended over it by its alpha;
//                          _SpecColor (white), _Glossiness (0.75), _ReflectColor, _Reflection (0.35)
//   Vorn/Mask Metallic A   the same paint with a metallic finish: _Metallic (0.7) tints the
//                          highlight with the paint and darkens the diffuse part
//   Vorn/Mask Specular B   as A, but only where _MainTex's alpha is high is the paint applied;
//                          elsewhere _MainTex shows unpainted (trim, rubber)
//   ColorMask/Lit          _MainTex x tint, tint = _MaskTex.r x _RedColor + g x _GreenColor +
//                          b x _BlueColor + a x _AlphaColor (+ white for what the mask leaves)
//   ColorMask/Lit Specular the same with _SpecColor (white) and _Glossiness (0.6)
//   Vorn/Projector         (projector pass) _MainTex x _Color, alpha blended onto receivers
// Unknown names draw with Vorn/Lit; the first use of each such name logs a warning.
//
// Each shader is compiled on first use, once per variant it is drawn with: with or without the
// sun's shadow (soft or hard) and with or without spot and point lights. The software renderer
// cannot skip work behind a branch on a uniform, so what a draw does not need is left out of its
// program altogether.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"
#include "engine/desktop/GlFunctions.h"

namespace vorn {

enum class BlendMode { Opaque, Alpha, Additive };
enum class CullMode { Back, Off };
enum class DefaultTexture { White, Black, Clear, Gray };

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
    VARIANT_SHADOWS = 1,       // soft sun shadow
    VARIANT_HARD_SHADOWS = 2,  // with VARIANT_SHADOWS: one tap instead of four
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
    // The material sets no main texture / no decal: the program skips sampling the default
    // white or clear picture, a whole texture fetch per pixel on the software renderer.
    VARIANT_NO_MAIN_TEX = 128,
    VARIANT_NO_DECAL = 256,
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
    std::vector<ShaderUniform> materialUniforms;  // names starting with '_'
    // Engine uniforms by name ("u_...").
    GLint Uniform(std::string_view uniformName) const;
    // Frame-wide values were last set for this camera pass.
    mutable uint64_t passStamp = 0;

    std::unordered_map<std::string, GLint> engineUniforms;
};

class ShaderLibrary {
public:
    static constexpr const char* FALLBACK = "Vorn/Lit";

    ShaderLibrary() = default;
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;

    // Compiles the programs every frame needs (interface, shadow caster, sky); false (and a
    // logged compiler message) when one fails.
    bool Build();
    void Release();

    // The program for a shader name and variant, or Vorn/Lit with a one-time warning for
    // unknown names. Variant bits a shader has no use for are ignored.
    const ShaderProgram& Get(std::string_view shaderName, unsigned variant = VARIANT_NONE);
    // Internal programs: "Vorn/ShadowCaster", "Vorn/Interface", "Vorn/Sky", "Vorn/Projector";
    // null when the name is unknown or does not compile.
    const ShaderProgram* Find(std::string_view shaderName, unsigned variant = VARIANT_NONE);
    static std::vector<std::string> MaterialShaderNames();
    // The draw queue a shader name stands for, without compiling it (unknown: 2000, as Vorn/Lit).
    static int QueueOf(std::string_view shaderName);
    // Programs compiled so far.
    size_t programCount() const { return programs.size(); }

private:
    const ShaderProgram* Compile(std::string_view shaderName, unsigned variant);

    std::unordered_map<std::string, std::unique_ptr<ShaderProgram>> programs;  // "name#variant"
    std::unordered_set<std::string> failed;
    std::unordered_set<std::string> warned;
};

}  // namespace vorn
