/*
 * Builds the base four-door design, and Police() starts from a copy of it. Whatever Police() does
 * not overwrite, such as body.bottom, cabinRear, cabinFront, doors and wheelRadius, follows a
 * change made here.
 */
#include "app/cars/CarDesign.h"

namespace vorn::cars {

// A calm four-door family sedan: the car every player starts with.
Design Sedan() {
    using namespace palette;
    Design sedan;
    sedan.id = "sedan";
    sedan.name = "Sedan";
    sedan.body.length = 4.6f;
    sedan.body.width = 1.82f;
    // Three boxes: a short boot, the cabin, a long falling hood.
    sedan.body.top = {{0.f, 0.86f},  {0.06f, 0.97f}, {0.2f, 0.99f},
                      {0.6f, 0.98f}, {0.92f, 0.86f}, {1.f, 0.74f}};
    sedan.body.bottom = {{0.f, 0.42f}, {0.1f, 0.3f}, {0.9f, 0.3f}, {1.f, 0.38f}};
    sedan.body.cabinRear = 0.2f;
    // The cabin slopes alike at both ends: 0.32 - 0.2 and 0.66 - 0.54 are both 0.12, about 0.55
    // over a length of 4.6.
    sedan.body.roofRear = 0.32f;
    sedan.body.cabinFront = 0.66f;
    sedan.body.roofFront = 0.54f;
    sedan.body.roofHeight = 1.46f;
    sedan.body.endRound = 0.13f;
    sedan.body.headShape = LampShape::Swept;
    sedan.body.tailShape = LampShape::Rect;
    sedan.body.grille = GrilleStyle::Wide;
    sedan.body.grilleSize = {0.62f, 0.13f};
    sedan.body.grilleY = 0.56f;
    sedan.body.doors = 2;
    sedan.headLampY = 0.66f;
    sedan.headLampSize = {0.34f, 0.11f};
    sedan.tailLampY = 0.8f;
    sedan.tailLampSize = {0.34f, 0.1f};
    sedan.plateY = 0.66f;
    sedan.wheelRadius = 0.33f;
    sedan.wheelSets = {RimStyle::Twin, RimStyle::Spokes};
    // Paint fields are positional, so setting a late one means writing those before it: GRAPHITE
    // spells out 1, false, false to reach its last true.
    sedan.paints = {{SILVER, Lock::None, 0, 1, true},
                    {MIDNIGHT},
                    {IVORY},
                    {SIGNAL_RED},
                    {SAGE, Lock::ByAd},
                    {TEAL, Lock::ByAd, 0, 1, true},
                    {GRAPHITE, Lock::ByTime, 24, 1, false, false, true},
                    {MUSTARD, Lock::Timed, 0, 30},
                    {INK, Lock::Money, 0, 1, true}};
    return sedan;
}

}  // namespace vorn::cars
