#include "app/cars/CarDesign.h"

namespace vorn::cars {

// The police car: the sedan's body with a light bar and its own plate.
Design Police() {
    using namespace palette;
    Design police = Sedan();
    police.id = "police";
    police.name = "Police";
    police.lightBar = true;
    police.number = "POLICE";
    police.wheelSets = {RimStyle::Steel};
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
