#pragma once
// The engine's own shaders (lit, unlit, transparent, glass, emissive, sprite, sky, water,
// projector, and the shadow-caster and interface passes) and the GLSL every lit shader is
// compiled with. The renderer registers them when it starts; a game's shaders of the same name
// take their place.
#include <string>
#include <vector>

namespace vorn {

// Vertex stage of mesh shaders that bring none of their own.
const char* MeshVertexSource();
// Lighting library put before the fragment text of lit shaders (see ShaderRegistry.h).
const char* LightingLibrarySource();
// Registers the engine's shaders with ShaderRegistry where their names are still free.
void RegisterBuiltinShaders();

}  // namespace vorn
