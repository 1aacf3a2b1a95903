/*
 * Fills a default Design and returns it by value, setting some fields that the pickup, police and
 * sedan designs leave alone: roofInset, cabinInset, pillar, slidingDoor and blindRearSides.
 */
#include "app/cars/CarDesign.h"

namespace vorn::cars {

// A tall delivery van: one-box, cabin almost the whole length.
Design Van() {
    using namespace palette;
    Design van;
    van.id = "van";
    van.name = "Van";
    van.body.length = 4.9f;
    van.body.width = 1.95f;
    van.body.top = {{0.f, 1.0f}, {0.04f, 1.08f}, {0.7f, 1.1f}, {0.92f, 1.02f}, {1.f, 0.9f}};
    van.body.bottom = {{0.f, 0.45f}, {0.06f, 0.38f}, {0.94f, 0.38f}, {1.f, 0.44f}};
    // The tail is close to upright: cabinRear to roofRear runs 0.005 of the length, about 0.025 at
    // 4.9, against 0.14 or about 0.69 at the front.
    van.body.cabinRear = 0.01f;
    van.body.roofRear = 0.015f;
    van.body.cabinFront = 0.86f;
    van.body.roofFront = 0.72f;
    van.body.roofHeight = 2.1f;
    van.body.roofInset = 0.05f;
    van.body.cabinInset = 0.03f;
    van.body.pillar = 0.06f;
    van.body.cornerRadius = 0.12f;
    van.axleRear = 0.17f;
    van.axleFront = 0.84f;
    van.wheelRadius = 0.36f;
    van.body.endRound = 0.06f;
    van.body.endTaper = 0.05f;
    van.body.headShape = LampShape::Rect;
    van.body.tailShape = LampShape::Tall;
    van.body.grille = GrilleStyle::Van;
    van.body.grilleSize = {0.74f, 0.16f};
    van.body.grilleY = 0.66f;
    van.body.doors = 1;
    van.body.slidingDoor = true;
    van.body.blindRearSides = true;
    van.wheelSets = {RimStyle::Steel, RimStyle::Six};
    van.headLampY = 0.8f;
    van.headLampSize = {0.26f, 0.14f};
    van.tailLampY = 0.78f;
    van.tailLampSize = {0.12f, 0.3f};
    van.plateY = 0.66f;
    // ByTime carries its number in the third field, 36 for TEAL, and Timed in the fourth, 30 for
    // GRAPHITE, hence the 0 in between.
    van.paints = {{WHITE},
                  {SILVER},
                  {SKY},
                  {MUSTARD},
                  {CORAL, Lock::ByAd},
                  {SAGE, Lock::ByAd},
                  {TEAL, Lock::ByTime, 36},
                  {GRAPHITE, Lock::Timed, 0, 30},
                  {MIDNIGHT, Lock::Money, 0, 1, true}};
    return van;
}

}  // namespace vorn::cars
