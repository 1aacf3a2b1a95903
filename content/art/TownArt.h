#pragma once
// The town's meshes made by code, few and reused: every building is one of a handful of unit
// buildings scaled to its lot, every lamp, tree and traffic light the same mesh. Colours are
// baked into the vertices so one white material draws a whole mesh; a material colour tints
// it (building walls take their block's tint that way).
//
// Unit meshes stand on y = 0 with their footprint in x, z in -0.5..0.5 and their top at 1.
// Props are in metres, +z the way they face.
#include <memory>

#include "engine/Math.h"
#include "engine/render/Mesh.h"

namespace vorn::art {

class MeshBuilder;

// The town's palette: the interface's inks and accent with the colours of the street.
namespace town {
inline constexpr Color kAsphalt{0.21f, 0.23f, 0.27f, 1.f};
inline constexpr Color kMarking{0.93f, 0.94f, 0.96f, 1.f};
inline constexpr Color kCentreLine{0.98f, 0.62f, 0.16f, 1.f};  // the interface's accent
inline constexpr Color kPavement{0.60f, 0.62f, 0.66f, 1.f};
inline constexpr Color kKerb{0.80f, 0.81f, 0.84f, 1.f};
inline constexpr Color kGrass{0.35f, 0.50f, 0.31f, 1.f};
inline constexpr Color kParkGrass{0.40f, 0.57f, 0.33f, 1.f};
inline constexpr Color kEarth{0.42f, 0.37f, 0.31f, 1.f};
inline constexpr Color kWindow{0.15f, 0.20f, 0.29f, 1.f};
inline constexpr Color kShopWindow{0.22f, 0.30f, 0.40f, 1.f};
inline constexpr Color kRoof{0.30f, 0.32f, 0.37f, 1.f};
inline constexpr Color kTile{0.66f, 0.34f, 0.26f, 1.f};
inline constexpr Color kMetal{0.23f, 0.27f, 0.35f, 1.f};  // poles, railings
inline constexpr Color kConcrete{0.70f, 0.71f, 0.73f, 1.f};
inline constexpr Color kAccent{0.98f, 0.62f, 0.16f, 1.f};
inline constexpr Color kEmber{0.96f, 0.36f, 0.22f, 1.f};
inline constexpr Color kPaper{0.95f, 0.96f, 0.98f, 1.f};
inline constexpr Color kLampGlow{1.f, 0.86f, 0.58f, 1.f};
// Wall tints, multiplied into the light wall colour of the building meshes.
inline constexpr Color kWallTints[] = {{0.95f, 0.93f, 0.89f, 1.f},
                                       {0.90f, 0.78f, 0.62f, 1.f},
                                       {0.62f, 0.69f, 0.80f, 1.f},
                                       {0.84f, 0.58f, 0.46f, 1.f}};
}  // namespace town

class TownArt {
public:
    // Floors of each building style: a house with a pitched roof, a block of flats, an office
    // with a shop floor, a tower with a set-back top.
    static constexpr int kBuildingStyles = 4;
    static int Floors(int style);
    static std::shared_ptr<Mesh> Building(int style);
    // A unit box in white (slabs, bridge decks, railings, kiosks: scaled and tinted).
    static std::shared_ptr<Mesh> UnitBox();
    static std::shared_ptr<Mesh> Tree();
    // Pole and arm reaching along +z; the lamp head's glass is submesh 1 (it glows at night).
    static std::shared_ptr<Mesh> StreetLamp();
    static Vec3 StreetLampBulb();  // where the light sits, below the head
    // A post with a three-lamp signal head facing +z.
    static std::shared_ptr<Mesh> TrafficLight();
    // Gas station pieces: the canopy over the pumps (x across, z deep) and one pump.
    static std::shared_ptr<Mesh> GasCanopy(float width, float depth, float height);
    static std::shared_ptr<Mesh> GasPump();
};

}  // namespace vorn::art
