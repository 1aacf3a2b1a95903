#pragma once
// Street furniture made by code: the town's advertising screens with their pictures, the
// scrolling bands under them and the signs over the gas stations, and "Vorn/Scrolling", the
// unlit shader that scrolls its _AlbedoTex by _AlbedoTex_OffsetX / _AlbedoTex_OffsetY.
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/ShaderRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace vorn::art {

class StreetArt {
public:
    static constexpr float kScreenWidth = 4.f, kScreenHeight = 2.25f;
    static constexpr float kScreenBottom = 2.6f;  // above the pavement
    static constexpr float kBandHeight = 0.35f;

    // Four 16:9 pictures for the screens (each its own texture).
    static std::vector<std::shared_ptr<Sprite>> ScreenPictures();
    // A repeating strip of chevrons and dots, v running along the band.
    static std::shared_ptr<Texture2D> BandTexture();
    // A round sign with a fuel pump.
    static std::shared_ptr<Texture2D> FuelSign();

    // Two legs and the screen's frame, origin on the ground between the legs, facing +z.
    static std::shared_ptr<Mesh> ScreenStand();
    // A flat rectangle facing +z centred at the origin, uv 0..1 over it (u across, v up).
    static std::shared_ptr<Mesh> Panel(float width, float height);
    // A flat strip facing +z centred at the origin with v along its length (for scrolling).
    static std::shared_ptr<Mesh> Band(float length, float height, float repeats);

    static ShaderDefinition ScrollingShader();
    static void RegisterShaders();
};

}  // namespace vorn::art
