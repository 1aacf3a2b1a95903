#pragma once
// Car meshes made by code. Axes: +z forward, +y up, +x to the car's right; the origin is on
// the ground under the middle of the car.
//
// The body (with its cabin) is one paint mesh whose texture coordinates never overlap, so
// painted decals land on one place only:
//   v 0.00-0.60  the body shell, u around the cross-section, v along the length
//   v 0.60-0.75  front (u 0-0.5) and rear (u 0.5-1) ends
//   v 0.75-1.00  the cabin: roof, pillars and the panels around the windows
// Its second submesh is the underside and the wheel wells, drawn dark.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

namespace vorn::art {

enum class LampShape { Rect, Round, Swept, Tall, Slim };
enum class GrilleStyle { Slot, Wide, Bars, Mouth, Van };

// A wheel arch cut into both sides of the body around an axle.
struct WheelArch {
    float at = 0.5f;  // position along the length (0 rear .. 1 front)
    float radius = 0.4f;
    float axleHeight = 0.33f;
};

struct CarBodySpec {
    float length = 4.4f;
    float width = 1.8f;
    float cornerRadius = 0.14f;
    // How much narrower the body gets at the bumpers (fraction of the width), and over what
    // share of the length at each end the plan rounds in.
    float endTaper = 0.08f;
    float endRound = 0.12f;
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
    // A van's load space: solid sides behind the front doors, two windows in the rear doors.
    bool blindRearSides = false;

    // Wheel wells: arches (the car's builder fills them from its wheels) and how far in from
    // the side the wells reach.
    std::vector<WheelArch> arches;
    float wellDepth = 0.36f;

    // Details on the ends and sides.
    LampShape headShape = LampShape::Rect, tailShape = LampShape::Rect;
    GrilleStyle grille = GrilleStyle::Wide;
    Vec2 grilleSize{0.7f, 0.16f};
    float grilleY = 0.52f;
    int doors = 4;             // door seams drawn on each side: 1 (two-door), 2 (four-door)
    bool slidingDoor = false;  // van: a long seam and rail on the right side
};

struct CarBodyMeshes {
    std::shared_ptr<Mesh> body;     // paint (submesh 0), underside and wells (1)
    std::shared_ptr<Mesh> windows;  // glass (0), interior seen through it (1)
};

// Rim designs; the first three keep their names on saved wheel sets.
// The first six are the catalogue's stock rims; Blade, Star and DeepDish are sold in the shop.
enum class RimStyle { Steel, Spokes, Turbine, Twin, Mesh, Six, Blade, Star, DeepDish };

class CarMeshes {
public:
    static float TopAt(const CarBodySpec& shape, float s);
    static float BottomAt(const CarBodySpec& shape, float s);
    static float HalfWidthAt(const CarBodySpec& shape, float s);
    static float ZAt(const CarBodySpec& shape, float s) { return (s - 0.5f) * shape.length; }
    // Height of the body's lower edge on its side at s: the sill, or the arch over a wheel.
    static float SideBottomAt(const CarBodySpec& shape, float s);

    static CarBodyMeshes Body(const CarBodySpec& shape);
    // Bumpers, side skirts between the arches, grille, door seams and handles, lamp housings:
    // one mesh coloured per vertex (draw it with a white material).
    static std::shared_ptr<Mesh> Trim(const CarBodySpec& shape);
    // Heights of the bumper band at one end.
    static Vec2 BumperBand(const CarBodySpec& shape, bool front);
    static constexpr float BUMPER_OUT = 0.04f;
    // Head lamps (front) or tail lamps (rear): a pair of shaped lenses on the body's end.
    static std::shared_ptr<Mesh> Lamps(const CarBodySpec& shape, bool front, float height,
                                       Vec2 size);
    // The dark surrounds of those lamps (and the head lamps' projector rings), coloured per
    // vertex: a separate mesh, since the lamps' own material changes with their state.
    static std::shared_ptr<Mesh> LampHousings(const CarBodySpec& shape, bool front, float height,
                                              Vec2 size);
    // Where a lamp's centre sits across the car (right side; the left mirrors it).
    static float LampX(const CarBodySpec& shape, bool front, Vec2 size);
    // Wheel centred at the origin, axle along x, outer face at +x. Submesh 0 tyre and brake
    // (coloured per vertex), 1 rim.
    static std::shared_ptr<Mesh> Wheel(float radius, float width, RimStyle style);
    // Rear wing of a given span; tall raises it on posts, otherwise a lip on the deck.
    static std::shared_ptr<Mesh> Spoiler(float span, bool tall);
    // A hood bulge (scoop) to sit on the hood.
    static std::shared_ptr<Mesh> HoodScoop(float width, float length);
    // Number plate board, facing +z, centred at the origin; the face maps the whole texture.
    static std::shared_ptr<Mesh> Plate(float width, float height);
    // Roof light bar with two lamp halves: submesh 0 base, 1 left lamp, 2 right lamp.
    static std::shared_ptr<Mesh> LightBar(float width);
    // Open load bed walls for a pickup between two points along the length.
    static std::shared_ptr<Mesh> BedWalls(const CarBodySpec& shape, float from, float to,
                                          float wallHeight);
    // Side mirrors on arms at the cabin's front corners: housing (0, painted), arm and glass (1).
    static std::shared_ptr<Mesh> Mirrors(const CarBodySpec& shape);
    // A picture in the paint mesh's texture space: every texel the body covers takes
    // shade(position, normal) of the surface point there (liveries). Texels outside stay clear.
    static std::shared_ptr<Texture2D> PaintBodyTexture(
        const Mesh& body, int size, const std::function<Color(const Vec3&, const Vec3&)>& shade);
};

}  // namespace vorn::art
