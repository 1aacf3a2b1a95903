#include "app/cars/CarDesign.h"

namespace vorn::cars {

// A calm four-door family sedan: the car every player starts with.
Design Sedan() {
    using namespace palette;
    Design sedan;
    sedan.id = "sedan";
    sedan.name = "Sedan";
    sedan.paints = {{SILVER},
                    {MIDNIGHT},
                    {IVORY},
                    {SIGNAL_RED},
                    {SAGE, Lock::ByAd},
                    {TEAL, Lock::ByAd, 0, 1, true},
                    {GRAPHITE, Lock::ByTime, 24},
                    {MUSTARD, Lock::Timed, 0, 30},
                    {INK, Lock::Money, 0, 1, true}};
    return sedan;
}

}  // namespace vorn::cars
