/*
 * Starts from a default Design, overwrites the fields that differ and returns the result by value.
 * Fields not named here keep the defaults of CarDesign.h, so a changed default also changes this
 * car.
 */
#include "app/cars/CarDesign.h"

namespace vorn::cars {

// A work pickup: short cab, open bed, tall wheels.
Design Pickup() {
    using namespace palette;
    Design pickup;
    pickup.id = "pickup";
    pickup.name = "Pickup";
    pickup.body.length = 5.0f;
    pickup.body.width = 1.9f;
    // Each pair is a position along the car, 0 at the rear and 1 at the front, then a height;
    // positions rise from one pair to the next.
    pickup.body.top = {{0.f, 1.0f}, {0.05f, 1.08f}, {0.6f, 1.1f}, {0.9f, 1.06f}, {1.f, 0.88f}};
    pickup.body.bottom = {{0.f, 0.55f}, {0.08f, 0.45f}, {0.92f, 0.45f}, {1.f, 0.52f}};
    pickup.body.cabinRear = 0.44f;
    pickup.body.roofRear = 0.45f;
    pickup.body.cabinFront = 0.7f;
    pickup.body.roofFront = 0.6f;
    pickup.body.roofHeight = 1.82f;
    pickup.body.splitSideWindows = false;
    pickup.body.cornerRadius = 0.1f;
    pickup.bed = true;
    // The bed ends at 0.43, just short of cabinRear at 0.44; over a length of 5 that leaves a gap
    // of 0.05, so move the two together.
    pickup.bedFrom = 0.02f;
    pickup.bedTo = 0.43f;
    pickup.wheelRadius = 0.4f;
    pickup.wheelWidth = 0.28f;
    pickup.axleRear = 0.2f;
    pickup.axleFront = 0.8f;
    pickup.body.endRound = 0.07f;
    pickup.body.endTaper = 0.05f;
    pickup.body.headShape = LampShape::Rect;
    pickup.body.tailShape = LampShape::Tall;
    pickup.body.grille = GrilleStyle::Bars;
    pickup.body.grilleSize = {0.86f, 0.26f};
    pickup.body.grilleY = 0.8f;
    pickup.body.doors = 1;
    pickup.body.wellDepth = 0.4f;
    pickup.wheelSets = {RimStyle::Six, RimStyle::Steel};
    pickup.headLampY = 0.82f;
    pickup.headLampSize = {0.26f, 0.2f};
    pickup.tailLampY = 0.86f;
    pickup.tailLampSize = {0.1f, 0.28f};
    pickup.plateY = 0.72f;
    pickup.paints = {{RACING_GREEN},
                     {IVORY},
                     {GRAPHITE},
                     {MUSTARD, Lock::None, 0, 1, false, true},
                     {SIGNAL_RED, Lock::ByAd},
                     {SKY, Lock::ByTime, 48},
                     {ORANGE, Lock::Timed, 0, 30},
                     {SILVER, Lock::Money, 0, 1, true}};
    return pickup;
}

}  // namespace vorn::cars
