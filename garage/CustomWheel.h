#pragma once
// One interchangeable wheel set of a car.
#include <vector>

#include "engine/Node.h"

namespace vorn {

struct CustomWheel {
    std::vector<Handle<Node>> wheels;

    void SetActive(bool value) {
        for (auto& w : wheels)
            if (w) w->SetActive(value);
    }
};

}  // namespace vorn
