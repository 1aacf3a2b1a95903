/*
 * Fills in the design of the coupe as plain data, which BuildCar turns into nodes. Fields not set
 * here keep the defaults of Design. Positions along the body are fractions from the tail at 0 to
 * the nose at 1.
 */
#include "app/cars/CarDesign.h"

namespace vorn::cars {

// A low sports coupe: long hood, fastback, three spoilers, two wheel sets, hood scoop.
Design Coupe() {
    using namespace palette;
    Design coupe;
    coupe.id = "coupe";
    coupe.name = "Coupe";
    coupe.body.length = 4.5f;
    coupe.body.width = 1.9f;
    // Each pair is a position and a height, in rising order of position: 0.74 at the tail, 0.88
    // before mid-length, 0.6 at the nose.
    coupe.body.top = {{0.f, 0.74f}, {0.06f, 0.86f}, {0.45f, 0.88f}, {0.85f, 0.78f}, {1.f, 0.6f}};
    coupe.body.bottom = {{0.f, 0.32f}, {0.08f, 0.24f}, {0.92f, 0.24f}, {1.f, 0.3f}};
    coupe.body.cabinRear = 0.14f;
    coupe.body.roofRear = 0.34f;
    coupe.body.cabinFront = 0.62f;
    coupe.body.roofFront = 0.5f;
    coupe.body.roofHeight = 1.24f;
    coupe.body.roofInset = 0.16f;
    coupe.body.splitSideWindows = false;
    coupe.body.cornerRadius = 0.18f;
    coupe.wheelRadius = 0.34f;
    coupe.wheelWidth = 0.28f;
    coupe.axleRear = 0.2f;
    coupe.axleFront = 0.8f;
    // The first style is fitted at the start; the others begin hidden.
    coupe.wheelSets = {RimStyle::Spokes, RimStyle::Turbine, RimStyle::Mesh};
    coupe.body.endRound = 0.16f;
    coupe.body.endTaper = 0.12f;
    coupe.body.headShape = LampShape::Swept;
    coupe.body.tailShape = LampShape::Slim;
    coupe.body.grille = GrilleStyle::Mouth;
    coupe.body.grilleSize = {0.56f, 0.08f};
    coupe.body.grilleY = 0.48f;
    coupe.body.doors = 1;
    coupe.spoilers = true;
    coupe.hoodScoop = true;
    coupe.headLampY = 0.52f;
    coupe.headLampSize = {0.3f, 0.08f};
    coupe.tailLampY = 0.66f;
    coupe.tailLampSize = {0.42f, 0.06f};
    coupe.plateY = 0.52f;
    // Order matters, since defaultColor is an index into this list. The values in an entry are
    // positional.
    coupe.paints = {{SIGNAL_RED},
                    {INK, Lock::None, 0, 1, true},
                    {WHITE},
                    {MUSTARD, Lock::ByAd},
                    {TEAL, Lock::ByAd, 0, 1, true},
                    {ORANGE, Lock::ByTime, 24, 1, false, true},
                    {SKY, Lock::Timed, 0, 20, false, false, true},
                    {RACING_GREEN, Lock::Money, 0, 1, true},
                    {SILVER, Lock::Money, 0, 1, true}};
    return coupe;
}

}  // namespace vorn::cars
