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

struct ShaderProgram {
    std::string name;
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

    // Compiles every program; false (and a logged compiler message) when one fails.
    bool Build();
    void Release();

    // The program for a shader name, or Vorn/Lit with a one-time warning for unknown names.
    const ShaderProgram& Get(std::string_view shaderName);
    // Internal programs: "Vorn/ShadowCaster", "Vorn/Interface", "Vorn/Blit".
    const ShaderProgram* Find(std::string_view shaderName) const;
    static std::vector<std::string> MaterialShaderNames();

private:
    std::unordered_map<std::string, std::unique_ptr<ShaderProgram>> programs;
    std::unordered_set<std::string> warned;
};

}  // namespace vorn
