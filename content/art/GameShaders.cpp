#include "content/art/GameShaders.h"

#include "engine/render/ShaderRegistry.h"

namespace vorn::art {
namespace {

// Layers run from paint and decal through the lit base to the clear coat, sun glint and fog. With
// _Reflection 0.6 and _Glossiness 0.75, the coat's mix weight is 0.6 x 0.2 x 0.75 = 0.09 seen
// head-on and 0.45 at a grazing angle; a further 0.135 of the mirror is added at any angle. The
// glint's exponent is then exp2(10) = 1024. Output alpha is fixed at 1, so the paint is opaque.
constexpr const char* kMaskPaint = R"(
uniform vec4 _Color;
uniform vec4 _MaskColor;
uniform sampler2D _MainTex;
uniform sampler2D _AlbedoTex;
uniform vec4 _SpecColor;
uniform float _Glossiness;
uniform vec4 _ReflectColor;
uniform float _Reflection;
#ifdef METALLIC
uniform float _Metallic;
#endif
void main() {
    vec4 tex = MainTex(_MainTex, v_UV);
    vec3 paint = tex.rgb * _MaskColor.rgb * _Color.rgb;
#ifdef MASK_B
    paint = mix(tex.rgb * _Color.rgb, paint, tex.a);
#endif
#ifdef NO_DECAL
    vec3 albedo = paint;
#else
    vec4 decal = texture(_AlbedoTex, v_UV);
    vec3 albedo = mix(paint, decal.rgb, decal.a);
#endif
    vec3 n = SurfaceNormal();
    vec3 v = ViewDir();
    vec3 r = reflect(-v, n);
    float fres = 1.0 - max(dot(n, v), 0.0);
    fres *= fres * fres * fres * fres;  // pow(x, 5) without a logarithm and an exponential
#ifdef METALLIC
    // Flakes under the coat: a broad highlight and a blurred mirror, both in the paint's colour,
    // over a darker base.
    vec3 flakes = mix(_SpecColor.rgb, albedo, _Metallic);
    vec3 c = Shade(albedo * (1.0 - 0.6 * _Metallic), n, v, flakes * 1.6, 0.42) +
             Reflection(r, 0.45) * albedo * (0.9 * _Metallic);
#else
    vec3 c = Shade(albedo, n, v, _SpecColor.rgb * 0.2, 0.3);
#endif
    // The clear coat: a sharp mirror of the surroundings, strongest at grazing angles, and a
    // tight sun glint. Low gloss (matt) blurs and dims both.
    float coat = _Reflection * (0.2 + 0.8 * fres) * _Glossiness;
    vec3 mirror = Reflection(r, _Glossiness) * _ReflectColor.rgb;
    c = mix(c, mirror, clamp(coat, 0.0, 1.0)) + mirror * (0.3 * _Reflection * _Glossiness);
    float glint = Highlight(dot(n, normalize(u_SunDir + v)), exp2(4.0 + 8.0 * _Glossiness));
    c += u_SunColor * (SunShadow() * glint * _Glossiness * _Glossiness * _Reflection * 2.5);
    o_Color = vec4(ApplyFog(c), 1.0);
}
)";

// Mask channels are weights. A red weight of 0.25 alone gives a quarter _RedColor and three
// quarters white, and a mask of zeros leaves the texture's colour unchanged. Overlapping channels
// that sum above 1 add their tints without being scaled back. Vertex colour multiplies in as well,
// so meshes coloured per vertex keep their shades.
constexpr const char* kColorMask = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform vec4 _RedColor;
uniform vec4 _GreenColor;
uniform vec4 _BlueColor;
uniform vec4 _AlphaColor;
#ifdef SPECULAR
uniform vec4 _SpecColor;
uniform float _Glossiness;
#endif
void main() {
    vec4 m = texture(_MaskTex, v_UV);
    float covered = min(m.r + m.g + m.b + m.a, 1.0);
    vec3 tint = m.r * _RedColor.rgb + m.g * _GreenColor.rgb + m.b * _BlueColor.rgb +
                m.a * _AlphaColor.rgb + vec3(1.0 - covered);
    vec3 albedo = MainTex(_MainTex, v_UV).rgb * tint * _Color.rgb * v_Color.rgb;
#ifdef SPECULAR
    vec3 c = Shade(albedo, SurfaceNormal(), ViewDir(), _SpecColor.rgb, _Glossiness);
#else
    vec3 c = Shade(albedo, SurfaceNormal(), ViewDir(), vec3(0.0), 0.0);
#endif
    o_Color = vec4(ApplyFog(c), 1.0);
}
)";

const Vec4 kWhite{1.f};

}  // namespace

std::vector<ShaderDefinition> GameShaders::Definitions() {
    const std::vector<std::pair<std::string, Vec4>> paint = {
        {"_Color", kWhite},
        {"_MaskColor", kWhite},
        {"_SpecColor", Vec4(0.6f, 0.6f, 0.6f, 1.f)},
        {"_Glossiness", Vec4(0.75f)},
        {"_ReflectColor", kWhite},
        {"_Reflection", Vec4(0.6f)},
        {"_Metallic", Vec4(0.7f)}};
    const std::vector<ShaderTextureProperty> paintTextures = {
        {"_MainTex", DefaultTexture::White, "NO_MAIN_TEX"},
        {"_AlbedoTex", DefaultTexture::Clear, "NO_DECAL"}};
    const std::vector<std::pair<std::string, Vec4>> mask = {
        {"_Color", kWhite},         {"_RedColor", kWhite},   {"_GreenColor", kWhite},
        {"_BlueColor", kWhite},     {"_AlphaColor", kWhite}, {"_SpecColor", kWhite},
        {"_Glossiness", Vec4(0.6f)}};
    const std::vector<ShaderTextureProperty> maskTextures = {
        {"_MainTex", DefaultTexture::White, "NO_MAIN_TEX"},
        {"_MaskTex", DefaultTexture::Clear, ""}};
    // Car paint keeps its lighting per pixel at any distance (its highlights are its look);
    // colour-masked props may be lit at the vertices when far.
    auto make = [](const char* name, const char* fragment, const char* defines, auto defaults,
                   auto textures, bool vertexLighting = false) {
        ShaderDefinition d;
        d.name = name;
        d.fragment = fragment;
        d.defines = defines;
        d.defaults = defaults;
        d.textures = textures;
        d.vertexLighting = vertexLighting;
        return d;
    };
    return {
        make("Vorn/Mask Specular A", kMaskPaint, "", paint, paintTextures),
        make("Custom/Mask Specular", kMaskPaint, "", paint, paintTextures),
        make("Vorn/Mask Metallic A", kMaskPaint, "#define METALLIC\n", paint, paintTextures),
        make("Vorn/Mask Specular B", kMaskPaint, "#define MASK_B\n", paint, paintTextures),
        make("ColorMask/Lit", kColorMask, "", mask, maskTextures, true),
        make("ColorMask/Lit Specular", kColorMask, "#define SPECULAR\n", mask, maskTextures, true),
    };
}

void GameShaders::Register() {
    // Moving is fine here: the vector is a temporary that lives until the loop ends and isn't read
    // again.
    for (ShaderDefinition& d : Definitions()) ShaderRegistry::Register(std::move(d));
}

}  // namespace vorn::art
