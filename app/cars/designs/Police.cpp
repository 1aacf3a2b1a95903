#include "app/cars/CarDesign.h"

namespace vorn::cars {

// The police car: the sedan's body in markings, with a light bar, a push bar and its own plate.
Design Police() {
    using namespace palette;
    Design police = Sedan();
    police.id = "police";
    police.name = "Police";
    police.lightBar = true;
    police.livery = true;
    police.pushBar = true;
    // A longer, taller-roofed interceptor body with square lamps.
    police.body.length = 4.85f;
    police.body.width = 1.86f;
    police.body.top = {{0.f, 0.9f},  {0.06f, 1.0f}, {0.2f, 1.02f},
                       {0.6f, 1.0f}, {0.93f, 0.9f}, {1.f, 0.8f}};
    police.body.roofHeight = 1.52f;
    police.body.roofRear = 0.3f;
    police.body.roofFront = 0.56f;
    police.body.cornerRadius = 0.11f;
    police.body.headShape = LampShape::Rect;
    police.headLampY = 0.7f;
    police.headLampSize = {0.3f, 0.13f};
    police.tailLampY = 0.84f;
    police.tailLampSize = {0.3f, 0.13f};
    police.plateY = 0.7f;
    police.body.grilleY = 0.6f;
    police.body.grille = GrilleStyle::Bars;
    police.body.grilleSize = {0.6f, 0.14f};
    police.number = "POLICE";
    police.wheelSets = {RimStyle::Six};
    police.paints = {{WHITE, Lock::None, 0, 1, false, true},
                     {INK},
                     {MIDNIGHT},
                     {SILVER},
                     {SKY, Lock::ByAd},
                     {GRAPHITE, Lock::ByAd, 0, 1, true},
                     {SAGE, Lock::ByTime, 72},
                     {IVORY, Lock::Timed, 0, 10}};
    return police;
}

}  // namespace vorn::cars
