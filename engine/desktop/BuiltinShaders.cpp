#include "engine/desktop/BuiltinShaders.h"

#include "engine/render/ShaderRegistry.h"

namespace vorn {
namespace {

constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
#ifdef INSTANCED
layout(location = 4) in mat4 a_Model;
#else
uniform mat4 u_Model;
uniform mat3 u_NormalMat;
#endif
uniform mat4 u_ViewProj;
uniform mat4 u_ShadowMatrix;
uniform float u_ShadowNormalOffset;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
out vec4 v_ShadowPos;
#ifdef VERTEX_LIT
// Lit at the corners: the town's faces are flat, so the sun's diffuse light and the ambient are
// exact per vertex, the highlights and lamps close enough at a distance. The shadow lookup and
// the fog (a distance, which does not follow a face linearly) stay per pixel.
uniform vec3 u_CameraPos;
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientGround;
uniform vec3 u_SunDir;
uniform vec3 u_SunColor;
uniform vec4 u_LightPos[4];
uniform vec4 u_LightDir[4];
uniform vec4 u_LightColor[4];
uniform float _Glossiness;
out vec3 v_Diffuse;    // ambient and lamps, times the albedo
out vec3 v_Sun;        // the sun's diffuse before its shadow
out vec4 v_Highlight;  // rgb: the lamps' highlights; a: the sun's, both times the specular
float Highlight(float nh, float shininess) {
    nh = max(nh, 0.0);
    return nh / (shininess - shininess * nh + nh);
}
void VertexLighting(vec3 p, vec3 n) {
    vec3 v = normalize(u_CameraPos - p);
    float shininess = exp2(clamp(_Glossiness, 0.0, 1.0) * 10.0 + 1.0);
    float specNorm = (shininess + 8.0) / 25.1327;
    v_Diffuse = mix(u_AmbientGround, u_AmbientSky, n.y * 0.5 + 0.5);
    v_Sun = u_SunColor * max(dot(n, u_SunDir), 0.0);
    v_Highlight = vec4(0.0, 0.0, 0.0, Highlight(dot(n, normalize(u_SunDir + v)), shininess) * specNorm);
#ifdef LOCAL_LIGHTS
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 d = u_LightPos[i].xyz - p;
        float dist2 = dot(d, d);
        vec3 l = d * inversesqrt(max(dist2, 1e-6));
        float att = clamp(1.0 - dist2 * u_LightPos[i].w, 0.0, 1.0);
        att *= att;
        if (u_LightDir[i].w > -1.5)
            att *= clamp((dot(-l, u_LightDir[i].xyz) - u_LightDir[i].w) * u_LightColor[i].w, 0.0, 1.0);
        vec3 lit = u_LightColor[i].rgb * (att * max(dot(n, l), 0.0));
        v_Diffuse += lit;
        v_Highlight.rgb += lit * (Highlight(dot(n, normalize(l + v)), shininess) * specNorm);
    }
#endif
}
#endif
void main() {
#ifdef INSTANCED
    // The cofactor matrix is the inverse transpose times the determinant: normals only need
    // its direction, and it costs three cross products instead of an inverse per vertex.
    mat3 m = mat3(a_Model);
    mat3 normalMat = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    if (dot(m[0], normalMat[0]) < 0.0) normalMat = -normalMat;
    vec4 world = a_Model * vec4(a_Position, 1.0);
#else
    mat3 normalMat = u_NormalMat;
    vec4 world = u_Model * vec4(a_Position, 1.0);
#endif
    v_WorldPos = world.xyz;
    v_Normal = normalMat * a_Normal;
    v_UV = a_UV;
    v_Color = a_Color;
    // Sampling the shadow map a little off the surface keeps lit faces free of acne.
    v_ShadowPos = u_ShadowMatrix * vec4(world.xyz + normalize(v_Normal) * u_ShadowNormalOffset, 1.0);
    gl_Position = u_ViewProj * world;
#ifdef VERTEX_LIT
    VertexLighting(world.xyz, normalize(v_Normal));
#endif
}
)";

// Shared by every lit fragment program: lights, shadows, fog.
constexpr const char* kFragmentPrelude = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
in vec4 v_ShadowPos;
out vec4 o_Color;
uniform vec3 u_CameraPos;
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientGround;
uniform vec3 u_SunDir;
uniform vec3 u_SunColor;
uniform float u_ShadowStrength;
uniform vec2 u_ShadowTexel;
uniform sampler2DShadow u_ShadowMap;
uniform vec4 u_LightPos[4];
uniform vec4 u_LightDir[4];
uniform vec4 u_LightColor[4];
uniform vec4 u_Fog;
uniform vec3 u_FogColor;
uniform float u_Time;
#ifdef VERTEX_LIT
in vec3 v_Diffuse;
in vec3 v_Sun;
in vec4 v_Highlight;
#endif

float SunShadow() {
#ifdef SHADOWS
    vec3 p = v_ShadowPos.xyz / v_ShadowPos.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One compare tap: the map's own filter makes the edge (bilinear for soft shadows, nearest
    // for hard). More taps would soften it further, but each costs the software renderer four
    // texel fetches at every lit pixel, and this one lookup is already the costliest part of
    // a street's frame.
    float s = texture(u_ShadowMap, p);
    return mix(1.0, s, u_ShadowStrength);
#else
    return 1.0;
#endif
}

// A material without a main texture reads as white without a fetch.
vec4 MainTex(sampler2D t, vec2 uv) {
#ifdef NO_MAIN_TEX
    return vec4(1.0);
#else
    return texture(t, uv);
#endif
}

vec3 Ambient(vec3 n) { return mix(u_AmbientGround, u_AmbientSky, n.y * 0.5 + 0.5); }

uniform samplerCube u_Environment;
uniform vec3 u_ReflectionTint;
// The surroundings seen in direction r; rougher surfaces read a blurrier mip level.
vec3 Reflection(vec3 r, float gloss) {
    return textureLod(u_Environment, r, (1.0 - clamp(gloss, 0.0, 1.0)) * 4.0).rgb *
           u_ReflectionTint;
}

vec3 SkyReflection(vec3 r) {
    return mix(u_AmbientGround * 0.8, u_AmbientSky * 1.35, smoothstep(-0.25, 0.6, r.y));
}

// Light from several lamps adds up past white. Above 0.6 the brightest channel bends smoothly
// towards 1 instead of clipping, and the others follow in proportion, so brightly lit paint
// keeps its shading and its hue.
vec3 Shoulder(vec3 c) {
    float m = max(max(c.r, c.g), c.b);
    float t = max(m - 0.6, 0.0) / 0.4;
    return m > 0.6 ? c * ((0.6 + 0.4 * t / (1.0 + t)) / m) : c;
}

// Blinn-Phong highlight with Schlick's rational stand-in for pow(x, n): one division instead of
// a logarithm and an exponential per light, which the software renderer feels at every pixel.
float Highlight(float nh, float shininess) {
    nh = max(nh, 0.0);
    return nh / (shininess - shininess * nh + nh);
}

vec3 Shade(vec3 albedo, vec3 n, vec3 v, vec3 specular, float gloss) {
#ifdef VERTEX_LIT
    return Shoulder(v_Diffuse * albedo + specular * v_Highlight.rgb +
                    v_Sun * SunShadow() * (albedo + specular * v_Highlight.a));
#else
    float shininess = exp2(clamp(gloss, 0.0, 1.0) * 10.0 + 1.0);
    float specNorm = (shininess + 8.0) / 25.1327;
    vec3 color = Ambient(n) * albedo;
    float ndl = max(dot(n, u_SunDir), 0.0);
    float s = Highlight(dot(n, normalize(u_SunDir + v)), shininess) * specNorm;
    color += u_SunColor * (SunShadow() * ndl) * (albedo + specular * s);
#ifdef LOCAL_LIGHTS
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 d = u_LightPos[i].xyz - v_WorldPos;
        float dist2 = dot(d, d);
        vec3 l = d * inversesqrt(max(dist2, 1e-6));
        float att = clamp(1.0 - dist2 * u_LightPos[i].w, 0.0, 1.0);
        att *= att;
        if (u_LightDir[i].w > -1.5)
            att *= clamp((dot(-l, u_LightDir[i].xyz) - u_LightDir[i].w) * u_LightColor[i].w, 0.0, 1.0);
        float nl = max(dot(n, l), 0.0);
        float sl = Highlight(dot(n, normalize(l + v)), shininess) * specNorm;
        color += u_LightColor[i].rgb * (att * nl) * (albedo + specular * sl);
    }
#endif
    return Shoulder(color);
#endif
}

vec3 ApplyFog(vec3 c) {
#if defined(FOG_LINEAR)
    float f = clamp((u_Fog.w - length(v_WorldPos - u_CameraPos)) / max(u_Fog.w - u_Fog.z, 1e-4), 0.0, 1.0);
    return mix(u_FogColor, c, f);
#elif defined(FOG_EXP)
    return mix(u_FogColor, c, exp(-u_Fog.y * length(v_WorldPos - u_CameraPos)));
#elif defined(FOG_EXP2)
    float x = u_Fog.y * length(v_WorldPos - u_CameraPos);
    return mix(u_FogColor, c, exp(-x * x));
#else
    return c;
#endif
}

vec3 SurfaceNormal() {
    vec3 n = normalize(v_Normal);
    return gl_FrontFacing ? n : -n;
}
vec3 ViewDir() { return normalize(u_CameraPos - v_WorldPos); }
)";

// Serves Vorn/Lit, Vorn/Transparent and Vorn/Emissive. Emission is added after Shade, so Shoulder
// does not compress it, and fog comes last so that glowing surfaces fade with distance too.
// Without BLENDED the alpha is written as 1 whatever the texture or vertex colour holds.
constexpr const char* kLit = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec4 _SpecColor;
uniform vec4 _EmissionColor;
#ifdef EMISSIVE
uniform vec4 _GlowColor;
uniform sampler2D _EmissionMap;
#endif
void main() {
    vec4 base = MainTex(_MainTex, v_UV) * _Color * v_Color;
    vec3 c = Shade(base.rgb, SurfaceNormal(), ViewDir(), _SpecColor.rgb, _Glossiness);
#ifdef EMISSIVE
    c += _GlowColor.rgb + _EmissionColor.rgb * texture(_EmissionMap, v_UV).rgb;
#else
    c += _EmissionColor.rgb;
#endif
#ifdef BLENDED
    o_Color = vec4(ApplyFog(c), base.a);
#else
    o_Color = vec4(ApplyFog(c), 1.0);
#endif
}
)";

// Skips Shade but still uses MainTex and ApplyFog from the prelude, so its definitions must stay
// lit even though no light reaches the colour.
constexpr const char* kUnlit = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    vec4 base = MainTex(_MainTex, v_UV) * _Color * v_Color;
#ifdef BLENDED
    o_Color = vec4(ApplyFog(base.rgb), base.a);
#else
    o_Color = vec4(ApplyFog(base.rgb), 1.0);
#endif
}
)";

// Squaring fres twice gives the fourth power, so reflection stays weak until the view is shallow.
// Head on it is 0.12 of the surroundings; at a cosine of 0.5 fres is 0.0625 and the share about
// 0.175; edge on it reaches 1. Alpha rises with it, from the default 0.35 head on to 0.80 at the
// edge, and the sun's highlight adds to alpha so that it shows even on nearly clear glass.
constexpr const char* kGlass = R"(
uniform vec4 _Color;
uniform float _Glossiness;
uniform vec4 _ReflectColor;
void main() {
    vec3 n = SurfaceNormal();
    vec3 v = ViewDir();
    float fres = 1.0 - max(dot(n, v), 0.0);
    fres *= fres;
    fres *= fres;
    vec3 refl = Reflection(reflect(-v, n), _Glossiness) * _ReflectColor.rgb;
    float shininess = exp2(clamp(_Glossiness, 0.0, 1.0) * 10.0 + 1.0);
    float specular = Highlight(dot(n, normalize(u_SunDir + v)), shininess) * SunShadow();
    float ndl = max(dot(n, u_SunDir), 0.0);
    vec3 tint = _Color.rgb * (Ambient(n) + u_SunColor * (ndl * SunShadow())) * 0.6;
    vec3 c = tint + refl * (0.12 + 0.88 * fres) + u_SunColor * specular;
    float a = clamp(_Color.a + fres * 0.45 + specular, 0.0, 1.0);
    o_Color = vec4(ApplyFog(c), a);
}
)";

// The waves tilt the normal and move no vertices. They are computed from the world position, so
// neighbouring water meshes at the same height line up without a seam. _color and _Color are two
// separate uniforms, as GLSL names are case sensitive, and their product tints the water. Alpha
// climbs to 1 at shallow angles: with fres at 0.125 the default 0.85 becomes about 0.87.
constexpr const char* kWater = R"(
uniform vec4 _color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _WaveScale;
uniform float _WaveSpeed;
uniform float _Glossiness;
void main() {
    vec2 p = v_WorldPos.xz * _WaveScale;
    float t = u_Time * _WaveSpeed;
    vec3 wave = vec3(sin(p.x + t) * 0.06 + sin(p.y * 1.7 + t * 1.3) * 0.04, 0.0,
                     cos(p.y + t * 0.8) * 0.06 + cos(p.x * 1.3 - t * 1.1) * 0.04);
    vec3 n = normalize(SurfaceNormal() + wave);
    vec3 v = ViewDir();
    float fres = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    vec3 base = _color.rgb * _Color.rgb * MainTex(_MainTex, v_UV).rgb;
    vec3 c = Shade(base, n, v, vec3(1.0), _Glossiness) * (1.0 - 0.5 * fres) +
             SkyReflection(reflect(-v, n)) * fres * 0.7;
    o_Color = vec4(ApplyFog(c), mix(_color.a * _Color.a, 1.0, fres));
}
)";

// Draws a receiving surface again with the projector's picture on it. A point inside the
// projector's volume has q between -1 and 1 on each axis, and q.x of -0.5 reads the texture at
// 0.25. The w test is needed because a point behind a perspective projector can still divide into
// that range. The second discard keeps the picture off faces turned away from the projector, which
// it would otherwise pass straight through to.
constexpr const char* kProjector = R"(
uniform mat4 u_ProjectorVP;
uniform vec3 u_ProjectorDir;
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    vec4 p = u_ProjectorVP * vec4(v_WorldPos, 1.0);
    vec3 q = p.xyz / p.w;
    if (p.w <= 0.0 || any(greaterThan(abs(q), vec3(1.0)))) discard;
    if (dot(normalize(v_Normal), -u_ProjectorDir) <= 0.0) discard;
    vec4 c = texture(_MainTex, q.xy * 0.5 + 0.5) * _Color;
    o_Color = vec4(ApplyFog(c.rgb), c.a);
}
)";

// Covers the screen with one triangle and needs no vertex buffer: vertex numbers 0, 1 and 2 become
// (-1, -1), (3, -1) and (-1, 3). Depth is 1, the far plane. The unprojected point is used as a
// direction, so u_InvViewProj has to come from a view without the camera's translation.
constexpr const char* kSkyVertex = R"(
uniform mat4 u_InvViewProj;
out vec3 v_Dir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 w = u_InvViewProj * vec4(p, 1.0, 1.0);
    v_Dir = w.xyz / w.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec3 v_Dir;
out vec4 o_Color;
uniform vec3 u_SunDir;
uniform vec3 u_SunColor;
uniform vec4 _SkyTint;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _SkyThickness;
uniform float _Exposure;
uniform float _SunSize;
void main() {
    vec3 d = normalize(v_Dir);
    float day = clamp(u_SunDir.y * 2.5 + 0.35, 0.0, 1.0);
    // Thicker air scatters more: a warmer, hazier horizon that reaches higher up.
    float haze = clamp((_SkyThickness - 0.4) * 1.5, 0.0, 0.8);
    vec3 horizon = mix(_HorizonColor.rgb, vec3(1.0, 0.58, 0.34), haze * (1.0 - 0.5 * day));
    float up = clamp(d.y, 0.0, 1.0);
    vec3 sky = mix(horizon, _SkyTint.rgb, pow(up, 0.5 + haze));
    vec3 ground = mix(horizon, _GroundColor.rgb, clamp(-d.y * 5.0, 0.0, 1.0));
    vec3 c = d.y >= 0.0 ? sky : ground;
    c *= mix(0.06, 1.0, day);
    float sd = max(dot(d, u_SunDir), 0.0);
    float disc = smoothstep(1.0 - _SunSize * 0.02, 1.0 - _SunSize * 0.01, sd);
    c += u_SunColor * (pow(sd, 12.0) * 0.15 + disc);
    o_Color = vec4(c * _Exposure, 1.0);
}
)";

// Locations 0 and 4 match kMeshVertex, so the same mesh and instance buffers feed both. The define
// lets one main serve the single and the instanced case.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 a_Position;
#ifdef INSTANCED
layout(location = 4) in mat4 a_Model;
#else
uniform mat4 u_Model;
#define a_Model u_Model
#endif
uniform mat4 u_ViewProj;
void main() { gl_Position = u_ViewProj * (a_Model * vec4(a_Position, 1.0)); }
)";

// Writes no colour; the rasteriser supplies the depth, which is all a shadow map needs.
constexpr const char* kShadowFragment = R"(
void main() {}
)";

// Positions share the units of u_ScreenSize and start at the bottom left, since y is not flipped:
// x of 480 on a screen 1920 wide becomes -0.5.
constexpr const char* kInterfaceVertex = R"(
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_UV;
layout(location = 2) in vec4 a_Color;
uniform vec2 u_ScreenSize;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = vec4(a_Position / u_ScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// There is no branch for plain rectangles, so a texture must be bound for them as well; a white
// one leaves v_Color unchanged.
constexpr const char* kInterfaceFragment = R"(
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
uniform sampler2D u_Texture;
void main() { o_Color = texture(u_Texture, v_UV) * v_Color; }
)";

// A camera's finished picture, drawn again with less of its colour (screen effects).
constexpr const char* kColorCorrectionVertex = R"(
out vec2 v_UV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_UV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Saturation 0 gives grey and 1 the source unchanged; mix does not clamp, so values above 1
// strengthen the colour. Pure red has a grey of 0.299, and at 0.5 it becomes about (0.65, 0.15,
// 0.15).
constexpr const char* kColorCorrectionFragment = R"(
in vec2 v_UV;
out vec4 o_Color;
uniform sampler2D u_Source;
uniform float u_Saturation;
void main() {
    vec3 c = texture(u_Source, v_UV).rgb;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    o_Color = vec4(mix(vec3(grey), c, u_Saturation), 1.0);
}
)";

const Vec4 kWhite{1.f};
const Vec4 kBlack{0.f, 0.f, 0.f, 1.f};

// Whatever is not set here keeps the defaults of ShaderDefinition, and callers change the rest on
// the entry they have just pushed.
ShaderDefinition Def(const char* name, const char* fragment, int queue,
                     std::vector<std::pair<std::string, Vec4>> defaults) {
    ShaderDefinition d;
    d.name = name;
    d.fragment = fragment;
    d.queue = queue;
    d.defaults = std::move(defaults);
    // From 2500 up a shader blends. It then leaves depth alone, because a see-through surface that
    // wrote depth would hide others drawn behind it later.
    if (queue >= 2500) {
        d.blend = BlendMode::Alpha;
        d.depthWrite = false;
    }
    return d;
}

// NO_MAIN_TEX is the define that makes MainTex return plain white, so the name here and in
// kFragmentPrelude must stay the same.
ShaderTextureProperty MainTexture() {
    return {"_MainTex", DefaultTexture::White, "NO_MAIN_TEX"};
}

std::vector<ShaderDefinition> Definitions() {
    const std::vector<std::pair<std::string, Vec4>> lit = {
        {"_Color", kWhite},
        {"_Glossiness", Vec4(0.2f)},
        {"_SpecColor", Vec4(0.25f, 0.25f, 0.25f, 1.f)},
        {"_EmissionColor", kBlack}};
    std::vector<ShaderDefinition> out;
    out.push_back(Def("Vorn/Lit", kLit, 2000, lit));
    out.back().textures = {MainTexture()};
    out.back().vertexLighting = true;
    out.push_back(Def("Vorn/Unlit", kUnlit, 2000, {{"_Color", kWhite}}));
    out.back().textures = {MainTexture()};
    out.push_back(Def("Vorn/Transparent", kLit, 3000, lit));
    out.back().defines = "#define BLENDED\n";
    out.back().textures = {MainTexture()};
    out.back().vertexLighting = true;
    out.push_back(Def("Vorn/Glass", kGlass, 3000,
                      {{"_Color", Vec4(0.12f, 0.14f, 0.17f, 0.35f)},
                       {"_Glossiness", Vec4(0.9f)},
                       {"_ReflectColor", kWhite}}));
    auto emissive = lit;
    emissive.push_back({"_GlowColor", kBlack});
    out.push_back(Def("Vorn/Emissive", kLit, 2000, emissive));
    out.back().defines = "#define EMISSIVE\n";
    out.back().textures = {MainTexture(), {"_EmissionMap", DefaultTexture::White, ""}};
    out.back().vertexLighting = true;
    out.push_back(Def("Vorn/Sprite", kUnlit, 3000, {{"_Color", kWhite}}));
    out.back().defines = "#define BLENDED\n";
    out.back().cull = CullMode::Off;
    out.back().textures = {MainTexture()};
    out.push_back(Def("Vorn/Sky", kSkyFragment, 1000,
                      {{"_SkyTint", Vec4(0.30f, 0.52f, 0.86f, 1.f)},
                       {"_HorizonColor", Vec4(0.78f, 0.86f, 0.94f, 1.f)},
                       {"_GroundColor", Vec4(0.34f, 0.35f, 0.38f, 1.f)},
                       {"_SkyThickness", Vec4(0.4f)},
                       {"_Exposure", Vec4(1.f)},
                       {"_SunSize", Vec4(0.04f)}}));
    out.back().vertex = kSkyVertex;
    out.back().lit = false;
    out.back().cull = CullMode::Off;
    out.back().depthWrite = false;
    out.push_back(Def("Vorn/Water", kWater, 2900,
                      {{"_color", Vec4(0.12f, 0.32f, 0.46f, 0.85f)},
                       {"_Color", kWhite},
                       {"_WaveScale", Vec4(0.35f)},
                       {"_WaveSpeed", Vec4(1.f)},
                       {"_Glossiness", Vec4(0.85f)}}));
    out.back().textures = {MainTexture()};
    out.push_back(Def("Vorn/Projector", kProjector, 3100, {{"_Color", kWhite}}));
    out.push_back(Def("Vorn/ShadowCaster", kShadowFragment, 0, {}));
    out.back().vertex = kShadowVertex;
    out.back().instancedVertex = true;
    out.back().lit = false;
    out.back().forMaterials = false;
    out.push_back(Def("Vorn/ColorCorrection", kColorCorrectionFragment, 0, {}));
    out.back().vertex = kColorCorrectionVertex;
    out.back().lit = false;
    out.back().forMaterials = false;
    out.back().cull = CullMode::Off;
    out.back().depthWrite = false;
    out.push_back(Def("Vorn/Interface", kInterfaceFragment, 4000, {}));
    out.back().vertex = kInterfaceVertex;
    out.back().lit = false;
    out.back().forMaterials = false;
    out.back().cull = CullMode::Off;
    return out;
}

}  // namespace

// The text has no #version line, so whoever compiles it must put one first, followed by INSTANCED
// where instances are drawn.
const char* MeshVertexSource() {
    return kMeshVertex;
}
// When LOCAL_LIGHTS is defined, LIGHT_COUNT must be too, and it may not exceed 4, the size of the
// light arrays.
const char* LightingLibrarySource() {
    return kFragmentPrelude;
}

void RegisterBuiltinShaders() {
    // The temporary vector lives until the loop ends, so its elements can be moved out.
    for (ShaderDefinition& d : Definitions()) ShaderRegistry::RegisterDefault(std::move(d));
}

}  // namespace vorn
