#pragma once
// Links a car model to the catalogue entry it was made from.
#include <memory>

#include "core/CarState.h"
#include "engine/Component.h"

namespace vorn {

class CarStateHolder : public Behaviour<CarStateHolder> {
public:
    std::shared_ptr<const CarState> state;
};

}  // namespace vorn
