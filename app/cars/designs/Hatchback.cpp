/*
 * Describes the hatchback as plain data for BuildCar, with lengths in the same units as the coupe
 * and positions as fractions from tail to nose. What is left out, such as spoilers, stays at the
 * defaults of Design.
 */
#include "app/cars/CarDesign.h"

namespace vorn::cars {

// A short two-box hatchback with a steep tail and two wheel choices.
Design Hatchback() {
    using namespace palette;
    Design hatch;
    hatch.id = "hatchback";
    hatch.name = "Hatchback";
    hatch.body.length = 3.8f;
    hatch.body.width = 1.72f;
    hatch.body.top = {{0.f, 0.86f}, {0.06f, 0.98f}, {0.5f, 0.98f}, {0.88f, 0.88f}, {1.f, 0.7f}};
    // The rear window runs from 0.03 to 0.08 of the length, only 0.19 of 3.8, which makes the tail
    // steep.
    hatch.body.cabinRear = 0.03f;
    hatch.body.roofRear = 0.08f;
    hatch.body.cabinFront = 0.66f;
    hatch.body.roofFront = 0.5f;
    hatch.body.roofHeight = 1.5f;
    hatch.axleRear = 0.17f;
    hatch.axleFront = 0.82f;
    hatch.wheelRadius = 0.31f;
    // Two styles are enough for BuildCar to offer a wheel choice; Steel comes first and is shown
    // at the start.
    hatch.wheelSets = {RimStyle::Steel, RimStyle::Mesh};
    hatch.body.bottom = {{0.f, 0.4f}, {0.08f, 0.3f}, {0.92f, 0.3f}, {1.f, 0.38f}};
    hatch.body.endRound = 0.14f;
    hatch.body.cornerRadius = 0.16f;
    hatch.body.headShape = LampShape::Round;
    hatch.body.tailShape = LampShape::Tall;
    hatch.body.grille = GrilleStyle::Slot;
    hatch.body.grilleSize = {0.42f, 0.07f};
    hatch.body.grilleY = 0.58f;
    hatch.body.doors = 1;
    hatch.headLampY = 0.62f;
    hatch.headLampSize = {0.17f, 0.15f};
    hatch.tailLampY = 0.9f;
    hatch.tailLampSize = {0.13f, 0.26f};
    hatch.plateY = 0.66f;
    // Adding a paint at the front would shift what defaultColor points to.
    hatch.paints = {{CORAL},
                    {SKY},
                    {IVORY},
                    {SAGE, Lock::None, 0, 1, false, false, true},
                    {ORANGE, Lock::ByAd, 0, 1, false, true},
                    {TEAL, Lock::ByTime, 12},
                    {MIDNIGHT, Lock::Timed, 0, 15, true},
                    {SIGNAL_RED, Lock::Money},
                    {RACING_GREEN, Lock::ByAd, 0, 1, true, true}};
    return hatch;
}

}  // namespace vorn::cars
