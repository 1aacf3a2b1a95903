#pragma once
// The game's own surface shaders: car paint with its decal layer ("Vorn/Mask Specular A" and
// its metallic and masked forms) and the four-channel colour mask of wheel rims and trim
// ("ColorMask/Lit"). Properties as the garage's painter sets them:
//   Mask shaders    _MainTex x _MaskColor (paint) x _Color, then the decal _AlbedoTex blended
//                   over it by its alpha; a clear coat over it mirrors the scene's environment
//                   map (sharp with high _Glossiness, strongest at grazing angles) with a sun
//                   glint, both scaled by _Reflection; _SpecColor, _ReflectColor;
//                   Metallic: _Metallic tints a broad highlight and a blurred reflection with
//                   the paint and darkens the diffuse part (flakes under the coat);
//                   B: paint only where _MainTex's alpha is high (trim, rubber)
//   ColorMask       _MainTex x tint, tint = _MaskTex.r x _RedColor + g x _GreenColor +
//                   b x _BlueColor + a x _AlphaColor (+ white for what the mask leaves);
//                   Lit Specular adds _SpecColor and _Glossiness
#include <vector>

#include "engine/render/ShaderRegistry.h"

namespace vorn::art {

struct GameShaders {
    static std::vector<ShaderDefinition> Definitions();
    // Registers every one with the engine (start-up, before the first frame).
    static void Register();
};

}  // namespace vorn::art
