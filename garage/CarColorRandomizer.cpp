/*
 * Draws separately for each active changer below, so bodies can differ; an empty list leaves their
 * colours alone.
 */
#include "garage/CarColorRandomizer.h"

#include "engine/Random.h"
#include "garage/ActiveBelow.h"
#include "garage/CarColorChanger.h"

namespace vorn {

void CarColorRandomizer::OnEnable() {
    if (randomColors.empty()) return;
    for (auto* changer : ActiveBelow<CarColorChanger>(node()))
        changer->SetColor(randomColors[size_t(Random::Range(0, int(randomColors.size())))]);
}

}  // namespace vorn
