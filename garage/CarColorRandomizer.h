#pragma once
// Gives every car body below it a colour picked at random from a list, each time it is shown.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace vorn {

class CarColorRandomizer : public Behaviour<CarColorRandomizer> {
public:
    std::vector<Color> randomColors;

    void OnEnable() override;
};

}  // namespace vorn
