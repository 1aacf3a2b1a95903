#pragma once
// Car meshes made by code. Axes: +z forward, +y up, +x to the car's right; the origin is on
// the ground under the middle of the car.
//
// The body (with its cabin) is one paint mesh whose texture coordinates never overlap, so
// painted decals land on one place only:
//   v 0.00-0.60  the body shell, u around the cross-section, v along the length
//   v 0.60-0.75  front (u 0-0.5) and rear (u 0.5-1) ends
//   v 0.75-1.00  the cabin: roof, pillars and the panels around the windows
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Mesh.h"

namespace vorn::art {

struct CarBodySpec {
    float length = 4.4f;
    float width = 1.8f;
    float cornerRadius = 0.14f;
    // How much narrower the body gets at the bumpers (fraction of the width).
    float endTaper = 0.08f;
    // Body top and underside along the length: (position 0 = rear bumper .. 1 = front, height).
    std::vector<Vec2> top{{0.f, 0.78f}, {0.08f, 0.95f}, {0.5f, 0.98f}, {0.9f, 0.9f}, {1.f, 0.72f}};
    std::vector<Vec2> bottom{{0.f, 0.4f}, {0.1f, 0.3f}, {0.9f, 0.3f}, {1.f, 0.38f}};

    // Cabin: base and roof extents along the length (0..1 like the profiles), roof height,
    // inset of the base from the body side and of the roof from the base.
    float cabinRear = 0.2f, cabinFront = 0.66f;
    float roofRear = 0.3f, roofFront = 0.55f;
    float roofHeight = 1.45f;
    float cabinInset = 0.06f;
    float roofInset = 0.12f;
    // Width of the pillars and frames around the windows (fraction of each panel).
    float pillar = 0.08f;
    // Side windows split in two by a pillar (four-door cars).
    bool splitSideWindows = true;
};

struct CarBodyMeshes {
    std::shared_ptr<Mesh> body;     // paint mesh (submesh 0)
    std::shared_ptr<Mesh> windows;  // glass
};

enum class RimStyle { Steel, Spokes, Turbine };

class CarMeshes {
public:
    static float TopAt(const CarBodySpec& shape, float s);
    static float BottomAt(const CarBodySpec& shape, float s);
    static float HalfWidthAt(const CarBodySpec& shape, float s);
    static float ZAt(const CarBodySpec& shape, float s) { return (s - 0.5f) * shape.length; }

    static CarBodyMeshes Body(const CarBodySpec& shape);
    // Black bumpers and side skirts along the body's lower edge.
    static std::shared_ptr<Mesh> Trim(const CarBodySpec& shape);
    // Head lamps (front) or tail lamps (rear) as a pair of lamp blocks at the body's end.
    static std::shared_ptr<Mesh> Lamps(const CarBodySpec& shape, bool front, float height,
                                       Vec2 size);
    // Wheel centred at the origin, axle along x, outer face at +x. Submesh 0 tyre, 1 rim.
    static std::shared_ptr<Mesh> Wheel(float radius, float width, RimStyle style);
    // Rear wing of a given span; tall raises it on posts, otherwise a lip on the deck.
    static std::shared_ptr<Mesh> Spoiler(float span, bool tall);
    // A hood bulge (scoop) to sit on the hood.
    static std::shared_ptr<Mesh> HoodScoop(float width, float length);
    // Number plate board, facing +z, centred at the origin.
    static std::shared_ptr<Mesh> Plate(float width, float height);
    // Roof light bar with two lamp halves: submesh 0 base, 1 left lamp, 2 right lamp.
    static std::shared_ptr<Mesh> LightBar(float width);
    // Open load bed walls for a pickup between two points along the length.
    static std::shared_ptr<Mesh> BedWalls(const CarBodySpec& shape, float from, float to,
                                          float wallHeight);
    // Side mirrors on the cabin's front corners.
    static std::shared_ptr<Mesh> Mirrors(const CarBodySpec& shape);
};

}  // namespace vorn::art
