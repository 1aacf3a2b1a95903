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
    hatch.body.cabinRear = 0.03f;
    hatch.body.roofRear = 0.08f;
    hatch.body.cabinFront = 0.66f;
    hatch.body.roofFront = 0.5f;
    hatch.body.roofHeight = 1.5f;
    hatch.axleRear = 0.17f;
    hatch.axleFront = 0.82f;
    hatch.wheelRadius = 0.31f;
    hatch.wheelSets = {RimStyle::Steel, RimStyle::Spokes};
    hatch.tailLampY = 0.85f;
    hatch.plateY = 0.6f;
    hatch.paints = {{CORAL},
                    {SKY},
                    {IVORY},
                    {SAGE},
                    {ORANGE, Lock::ByAd, 0, 1, false, true},
                    {TEAL, Lock::ByTime, 12},
                    {MIDNIGHT, Lock::Timed, 0, 15, true},
                    {SIGNAL_RED, Lock::Money},
                    {RACING_GREEN, Lock::ByAd, 0, 1, true, true}};
    return hatch;
}

}  // namespace vorn::cars
